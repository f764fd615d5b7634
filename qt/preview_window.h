// "Förhandstitt": every page of a report in a window, with page
// navigation and zoom, from which the user prints the pages on a printer
// of choice or saves them as a PDF file.
#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QPrinter;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tallux {

struct PreviewDocument;
class PreviewPage;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(std::shared_ptr<PreviewDocument> doc, QWidget* parent = nullptr);

    int page() const { return page_; }
    void showPage(int page);  // 0-based, clamped
    // Zoom entries: "Hela sidan", "Sidbredd", then percentages.
    void setZoom(int index);
    double scale() const;  // screen pixels per device unit
    QString pageText() const;
    QPushButton* printButton() const { return print_; }
    QPushButton* pdfButton() const { return pdf_; }

    // The printing and saving behind the buttons (the dialogs are asked first).
    bool printTo(QPrinter& printer);
    bool saveTo(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refresh();
    void print();
    void savePdf();

    std::shared_ptr<PreviewDocument> doc_;
    int page_ = 0;
    QScrollArea* scroll_ = nullptr;
    PreviewPage* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
};

}  // namespace tallux
