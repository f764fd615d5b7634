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
#include "store/text.h"

class QLabel;
class QWidget;

namespace tallux {

struct PreviewDocument;

// Batch printing: no windows. The surface is the settings' printer: the
// CUPS queue named by Device, or for the built-in PDF printer (driver
// "PDF") the file its port names. A PDF output given here replaces the
// printer. A queue that takes no jobs is told and opens nothing; a job the
// queue refused, a stopped queue and a PDF file that could not be written
// whole are told when the report is done.
class QtPrintHost : public PrintHost {
public:
    // Every report of the host goes to this PDF file (the second to
    // FILE-2.pdf, and so on, and a report with a part name, an entry letter,
    // to FILE-DATE-NAME.pdf); pdfFiles() then lists the files of them all.
    void setPdfOutput(QString path) {
        pdf_ = std::move(path);
        pdfReports_ = 0;
        files_.clear();
    }
    // Where the host tells what went wrong; without it nothing is told.
    void setUi(Ui* ui) { ui_ = ui; }
    std::unique_ptr<Surface> openSurface(const UtskrInst& settings, bool preview, std::string_view docName) override;
    void releaseSurface(std::unique_ptr<Surface> surface, bool preview) override;
    void nextPartName(std::string_view ansi) override { part_ = Text(ansi); }
    bool openTold() override { return told_; }
    // The files the PDF outputs wrote, each whole.
    const QStringList& pdfFiles() const { return files_; }
    // Whether a report since the last setPdfOutput failed to reach its file
    // or its printer (the user was told).
    bool failed() const { return failed_; }
    // The preview's pages when the report is done (the desktop shows them).
    std::function<void(std::shared_ptr<PreviewDocument>)> showPreview;
    // The built-in PDF printer on the desktop: asks where to write the
    // report, from the proposed file; an empty answer cancels the print.
    std::function<QString(const QString& proposed)> askPdfFile;
    // A PDF file written whole.
    std::function<void(const QString& file)> pdfWritten;
    // Before the PDF printer writes a part (an entry letter) over a file of
    // its name in the folder chosen for the first part: true to replace it.
    std::function<bool(const QString& file)> confirmReplace;

protected:
    // A queue that keeps its jobs: the desktop shows a box, batch printing
    // a line.
    virtual void tellStopped(std::string_view ansi);
    Ui* ui_ = nullptr;

private:
    QString pdf_;
    QStringList files_;
    int pdfReports_ = 0;
    Text part_;
    QStringList partFiles_;  // the files the parts of this host took
    QString partFolder_;     // where the save dialog put the first part
    QString queue_;
    bool told_ = false;
    bool failed_ = false;
};

// The file of a report written as one of several documents: the given
// file's name, a dash and the part's name with its letters plain (å to a,
// blanks to dashes), beside the given file; anmalan.pdf with
// "26-04-18 Vårsprinten" gives anmalan-26-04-18-Varsprinten.pdf.
QString PartPdfFile(const QString& file, std::string_view partAnsi);
// The file name proposed for a report: its title with plain letters and .pdf.
QString ReportPdfName(std::string_view docNameAnsi);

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
    // The folder the PDF printer's save dialog last wrote to, in this run of
    // the program; empty before the first.
    static QString& lastPdfFolder();
    void enableParent(bool on) override;
    bool dialogOpen() override;
    void dialogText(int control, std::string_view ansi) override;
    bool dialogCancelled() override;
    void dialogClose() override;
    PrinterDialog* dialog() const { return dialog_; }

protected:
    void tellStopped(std::string_view ansi) override;

private:
    QPointer<QWidget> parent_;
    QPointer<PrinterDialog> dialog_;
};

}  // namespace tallux
