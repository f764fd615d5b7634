// Where the report engine prints on the desktop and in tallux-cli: the
// CUPS queue named by the print settings (or a PDF file), the preview, and
// on the desktop the progress window "Utskrift" with its Cancel button.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "print/engine.h"

class QLabel;
class QWidget;

namespace tallux {

struct PreviewDocument;

// Batch printing: no windows. The surface is the settings' printer: the
// CUPS queue named by Device, or for the built-in PDF printer (driver
// "PDF") the file its port names. A PDF output given here replaces the
// printer.
class QtPrintHost : public PrintHost {
public:
    // Every report of the host goes to this PDF file (the second to
    // FILE-2.pdf, and so on); pdfFiles() then lists the files of them all.
    void setPdfOutput(QString path) {
        pdf_ = std::move(path);
        pdfReports_ = 0;
        files_.clear();
    }
    std::unique_ptr<Surface> openSurface(const UtskrInst& settings, bool preview, std::string_view docName) override;
    void releaseSurface(std::unique_ptr<Surface> surface, bool preview) override;
    // The files the last PDF output wrote (one a print job).
    const QStringList& pdfFiles() const { return files_; }
    // The preview's pages when the report is done (the desktop shows them).
    std::function<void(std::shared_ptr<PreviewDocument>)> showPreview;

private:
    QString pdf_;
    QStringList files_;
    int pdfReports_ = 0;
};

// DLG_PRINTER "Utskrift": the device (500), the page (501), the document
// name (502), the progress (503), five status lines (504..508) and Cancel (2).
// The window's own close button is disabled.
class PrinterDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterDialog(QWidget* parent = nullptr);
    void setText(int control, const QString& text);
    QString text(int control) const;
    bool cancelled() const { return cancelled_; }

protected:
    void reject() override;  // Escape is Cancel

private:
    QLabel* labels_[9] = {};
    bool cancelled_ = false;
};

// The desktop: the window the report starts from is disabled while it
// prints, the progress window shows, and the preview opens a window.
class DesktopPrintHost : public QtPrintHost {
public:
    explicit DesktopPrintHost(QWidget* parent);
    ~DesktopPrintHost() override;
    void enableParent(bool on) override;
    bool dialogOpen() override;
    void dialogText(int control, std::string_view ansi) override;
    bool dialogCancelled() override;
    void dialogClose() override;
    PrinterDialog* dialog() const { return dialog_; }

private:
    QPointer<QWidget> parent_;
    QPointer<PrinterDialog> dialog_;
};

}  // namespace tallux
