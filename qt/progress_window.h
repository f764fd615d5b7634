// DLG_COUNTW / DLG_COUNTW1: the modeless progress window "Information" with
// up to eight text lines (101..108) and, in DLG_COUNTW, a Cancel button (2).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tallux {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(int lines, const QString& title, bool cancel, QWidget* parent = nullptr);
    void setLine(int line, const QString& text);  // line 1..8
    QString line(int n) const;
    int lineCount() const { return lines_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelPressed();

protected:
    void reject() override;  // Escape counts as Cancel when there is one

private:
    QLabel* labels_[8] = {};
    QPushButton* cancel_ = nullptr;
    int lines_ = 8;
};

}  // namespace tallux
