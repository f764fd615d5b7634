/*
 * Chooses where a report is drawn and keeps the user informed meanwhile. openSurface() picks a
 * preview, a PDF file or a printer queue, and releaseSurface() collects the files written or hands
 * the pages to the preview before the surface goes. The desktop host adds a progress window
 * without a loop of its own: text and Cancel clicks get through when its methods let Qt process
 * events. A cancel is therefore noticed only when the engine asks for it.
 */
#include "print_host.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "preview_window.h"
#include "print/printer_catalogue.h"
#include "print_surface.h"
#include "store/ansi.h"

namespace tallux {

namespace {

QString qtext(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// The n-th report of a command in a PDF file: FILE.pdf, FILE-2.pdf, FILE-3.pdf.
QString numberedPdf(const QString& path, int n) {
    // The suffix goes before the extension, but only when the last dot lies in the file name:
    // lista.pdf becomes lista-2.pdf, while /tmp/a.b/lista becomes /tmp/a.b/lista-2.
    if (n <= 1) return path;
    const qsizetype dot = path.lastIndexOf('.');
    const QString suffix = "-" + QString::number(n);
    return dot > path.lastIndexOf('/') ? path.left(dot) + suffix + path.mid(dot) : path + suffix;
}

}  // namespace

std::unique_ptr<Surface> QtPrintHost::openSurface(const UtskrInst& settings, bool preview, std::string_view docName) {
    const QPageLayout layout = PageLayoutOf(settings);
    // The preview comes before a given PDF output, and that before the settings' printer. A null
    // return below means that no usable printer or file was found.
    if (preview) return std::make_unique<PreviewSurface>(layout, qtext(docName));
    if (!pdf_.isEmpty()) {
        // A command that prints several reports (one letter per competition)
        // writes each to a file of its own: FILE.pdf, FILE-2.pdf, FILE-3.pdf.
        return std::make_unique<PdfSurface>(numberedPdf(pdf_, ++pdfReports_), layout);
    }
    // Reached only without a given PDF output, whose list must instead grow from report to report.
    files_.clear();
    const PrinterBlock pb = settings.printer();
    if (pb.driver() == kPdfDriver) {
        // The built-in PDF printer: its port is the file. The reports of one
        // command (a letter per competition) each get a file of their own,
        // so the second never writes over the first.
        QString file = qtext(UriFromPort(pb.utenhet()));
        if (file.startsWith("file://")) file = QUrl(file).toLocalFile();
        if (file.isEmpty()) return nullptr;
        return std::make_unique<PdfSurface>(numberedPdf(file, ++pdfReports_), layout);
    }
    const QString queue = qtext(pb.device());
    if (queue.isEmpty() || QPrinterInfo::printerInfo(queue).isNull()) return nullptr;
    auto s = std::make_unique<PrinterSurface>(queue, settings);
    if (!s->ok()) return nullptr;
    return s;
}

// The file names and the preview's pages are taken from the surface while it still exists;
// resetting it comes last.
void QtPrintHost::releaseSurface(std::unique_ptr<Surface> surface, bool preview) {
    if (auto* pdf = dynamic_cast<PdfSurface*>(surface.get())) {
        if (pdf_.isEmpty()) files_.clear();
        files_ += pdf->files();
    }
    if (preview) {
        auto* p = dynamic_cast<PreviewSurface*>(surface.get());
        if (p && showPreview) showPreview(p->document());
    }
    surface.reset();
}

// ------------------------------------------------------------ DLG_PRINTER

PrinterDialog::PrinterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("DLG_PRINTER");
    setWindowTitle("Utskrift");
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    auto* grid = new QGridLayout;
    // Places the document name (502) above the page (501). The labels are still stored by number
    // less 500, so setText() does not depend on the order on screen.
    const int order[] = {500, 502, 501, 503, 504, 505, 506, 507, 508};
    int row = 0;
    for (int c : order) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("c%1").arg(c));
        l->setMinimumWidth(360);
        labels_[c - 500] = l;
        grid->addWidget(l, row++, 0);
    }
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("c2");
    connect(cancel, &QPushButton::clicked, this, &PrinterDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(cancel, 0, Qt::AlignHCenter);
    setModal(false);
}

void PrinterDialog::setText(int control, const QString& text) {
    if (control >= 500 && control <= 508) labels_[control - 500]->setText(text);
}

QString PrinterDialog::text(int control) const {
    return control >= 500 && control <= 508 ? labels_[control - 500]->text() : QString();
}

// Cancel and Escape both end here. The window is only hidden and the flag kept, so that
// dialogCancelled() can still read it at the engine's next question.
void PrinterDialog::reject() {
    cancelled_ = true;
    hide();
}

DesktopPrintHost::DesktopPrintHost(QWidget* parent) : parent_(parent) {
    showPreview = [this](std::shared_ptr<PreviewDocument> doc) {
        // exec() returns when the user closes the preview, so releaseSurface() waits here until
        // then.
        PreviewWindow w(std::move(doc), parent_);
        w.exec();
    };
}

DesktopPrintHost::~DesktopPrintHost() {
    if (dialog_) dialog_->deleteLater();
    // Gives the window back to the user even when a report ended without enabling it. The guarded
    // pointer is null if the window was destroyed meanwhile.
    if (parent_) parent_->setEnabled(true);
}

void DesktopPrintHost::enableParent(bool on) {
    if (parent_) parent_->setEnabled(on);
}

bool DesktopPrintHost::dialogOpen() {
    dialog_ = new PrinterDialog(parent_);
    dialog_->show();
    // Lets the new window appear now, as the report may keep the thread busy before events are
    // next handled.
    QApplication::processEvents();
    return true;
}

void DesktopPrintHost::dialogText(int control, std::string_view ansi) {
    if (dialog_) dialog_->setText(control, qtext(ansi));
}

bool DesktopPrintHost::dialogCancelled() {
    if (!dialog_) return false;
    QApplication::processEvents();
    // Tested again because handling events can destroy the dialog, which sets the guarded pointer
    // to null. A cancel is reported once: the pointer is cleared below, and later calls return
    // false.
    if (!dialog_ || !dialog_->cancelled()) return false;
    dialog_->deleteLater();
    dialog_ = nullptr;
    return true;
}

void DesktopPrintHost::dialogClose() {
    if (dialog_) dialog_->deleteLater();
    dialog_ = nullptr;
}

}  // namespace tallux
