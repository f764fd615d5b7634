/*
 * Lists the CUPS queues together with one built-in PDF printer and hands out the driver object
 * that reads or edits a printer's settings. A printer is described by device, driver and port
 * texts; the driver text decides in loadDriver whether a QtPrinterDriver works in its PDF or its
 * CUPS mode. That object keeps only the mode: each call sets up a fresh QPrinter through open,
 * lays any earlier settings over it, and stores the result in the caller's buffer. Queues are read
 * from CUPS again on every request, so nothing here caches them.
 */
#include "printer_catalogue_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include "cups_library.h"
#include "driver_settings_qt.h"
#include "print/devmode.h"
#include "print/utskrinst.h"

namespace tallux {

namespace {

// Text is ANSI and Qt's strings are Unicode, so both directions go through UTF-8. Names and ports
// must pass here before they are compared with, or handed to, the other side.
QString q(const Text& ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
Text ansi(const QString& s) { return utf8ToAnsi(s.toStdString()); }

struct Queue {
    QString name;
    QString uri;
    bool isDefault = false;
};

// The CUPS queues in the scheduler's order (instances of a queue are not
// printers of their own).
std::vector<Queue> cupsQueues() {
    std::vector<Queue> out;
    cups_dest_t* dests = nullptr;
    const int n = cupslib::getDests(&dests);
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance) continue;
        Queue qu;
        qu.name = QString::fromUtf8(dests[i].name);
        // The value found belongs to the destination's option array, so it is copied into the
        // QString before freeDests releases the list. A queue without the option gets an empty
        // uri, which the callers replace with kCupsOutput.
        const char* uri = cupslib::getOption("device-uri", dests[i].num_options, dests[i].options);
        qu.uri = QString::fromUtf8(uri ? uri : "");
        qu.isDefault = dests[i].is_default != 0;
        out.push_back(qu);
    }
    cupslib::freeDests(n, dests);
    return out;
}

// The active window owns the driver's dialogs.
QWidget* owner() { return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow(); }

// A driver of the desktop: "CUPS" for the queues, "PDF" for the built-in printer.
class QtPrinterDriver : public PrinterDriver {
public:
    explicit QtPrinterDriver(bool pdf) : pdf_(pdf) {}

    // The same upper bound for every device and port, so no printer has to be opened to answer.
    int settingsSize(const Text&, const Text&) override { return static_cast<int>(kDevModeMax); }

    bool copySettings(const Text& device, const Text& port, uint8_t* out, std::size_t size) override {
        if (pdf_) {
            // A QPrinter would ask CUPS for its default queue first.
            EncodeDriverSettings(PdfPrinterSettings(), out, size);
            return true;
        }
        QPrinter printer(QPrinter::HighResolution);
        // A queue that cannot be opened returns false with the buffer untouched.
        if (!open(printer, device, port)) return false;
        StoreDriverSettings(printer, out, size);
        return true;
    }

    bool setupDialog(const Text& device, const Text& port, const uint8_t* start, uint8_t* out,
                     std::size_t size) override {
        QPrinter printer(QPrinter::HighResolution);
        if (!open(printer, device, port)) return false;
        // Applied after open, so the earlier settings override the default paper chosen there.
        // With a null start the dialog opens on the printer's defaults.
        if (start) ApplyDriverSettings(printer, start, size);
        bool confirmed = false;
        if (pdf_) {
            QPageSetupDialog dialog(&printer, owner());
            dialog.setWindowTitle(QStringLiteral("Inställning: %1").arg(q(device)));
            confirmed = dialog.exec() == QDialog::Accepted;
        } else {
            QPrintDialog dialog(&printer, owner());
            dialog.setWindowTitle(QStringLiteral("Inställning: %1").arg(q(device)));
            // Paper, orientation and margins through the printer's properties.
            dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
            // The settings are this printer's: the printer is chosen in the
            // list before, and the dialog confirms the settings, it prints nothing.
            if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
                printers->setEnabled(false);
            for (auto* box : dialog.findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
            confirmed = dialog.exec() == QDialog::Accepted;
        }
        // Cancelling leaves out as it was; it is written only after the dialog was accepted.
        if (!confirmed) return false;
        StoreDriverSettings(printer, out, size);
        return true;
    }

private:
    // A QPrinter on the printer; false when there is no such printer.
    bool open(QPrinter& printer, const Text& device, const Text& port) const {
        if (pdf_) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(q(UriFromPort(port)));
            // Gives the PDF printer a fixed starting paper, since it has no queue to ask for a
            // default.
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        }
        const QPrinterInfo info = QPrinterInfo::printerInfo(q(device));
        if (info.isNull()) return false;
        printer.setPrinterName(info.printerName());
        const QPageSize paper = info.defaultPageSize();
        // When the queue reports no usable default, the QPrinter keeps the paper it already has.
        if (paper.isValid()) printer.setPageSize(paper);
        return printer.isValid();
    }

    bool pdf_;
};

}  // namespace

QtPrinterCatalogue::QtPrinterCatalogue(QString pdfFile, Queues queues)
    : pdfFile_(std::move(pdfFile)), queues_(queues) {
    if (pdfFile_.isEmpty()) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents location can be unknown or name a directory that was never created; the
        // home directory then takes its place, giving for example /home/user/tallux.pdf.
        if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
        pdfFile_ = QDir(dir).filePath(QStringLiteral("tallux.pdf"));
    }
}

InstalledPrinter QtPrinterCatalogue::pdfPrinter() const {
    return {kPdfDevice, kPdfDriver, PortFromUri(ansi(pdfFile_)).substr(0, 80)};
}

Text QtPrinterCatalogue::defaultPrinter() {
    if (queues_ == Queues::Cups)
        for (const Queue& qu : cupsQueues())
            if (qu.isDefault)
                return PrinterText(
                    {ansi(qu.name), kCupsDriver, qu.uri.isEmpty() ? Text(kCupsOutput) : PortFromUri(ansi(qu.uri))});
    // Without a default queue the reports still have somewhere to go.
    return PrinterText(pdfPrinter());
}

std::vector<InstalledPrinter> QtPrinterCatalogue::printers() {
    std::vector<InstalledPrinter> out;
    if (queues_ == Queues::Cups)
        for (const Queue& qu : cupsQueues())
            out.push_back({ansi(qu.name), kCupsDriver, qu.uri.isEmpty() ? Text(kCupsOutput) : PortFromUri(ansi(qu.uri))});
    // Added last and unconditionally, so the list is never empty, even with Queues::None.
    out.push_back(pdfPrinter());
    return out;
}

std::unique_ptr<PrinterDriver> QtPrinterCatalogue::loadDriver(const Text& driver, int& error) {
    if (driver == kCupsDriver) return std::make_unique<QtPrinterDriver>(false);
    if (driver == kPdfDriver) return std::make_unique<QtPrinterDriver>(true);
    // error is set only on this path; after a successful load it keeps the caller's value.
    error = 2;  // no such driver on this system
    return nullptr;
}

bool QtPrinterCatalogue::printerContext(const PrinterBlock& block) {
    // Answered before the queues are considered, so a PDF print needs no CUPS. A CUPS block holds
    // only while its queue still exists.
    if (block.driver() == kPdfDriver) return true;
    if (block.driver() != kCupsDriver || queues_ == Queues::None) return false;
    return !QPrinterInfo::printerInfo(q(block.device())).isNull();
}

// The cast gives null both without an application object and with a plain QCoreApplication, as in
// a console run.
bool QtPrinterCatalogue::screenContext() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace tallux
