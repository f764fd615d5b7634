// Where a print of tallux-cli goes: the PDF file named with --pdf, or the
// CUPS queue named with --printer. Used by the commands that print (print,
// fees), which are built into tallux-cli-qt only.
#pragma once

#include <QApplication>
#include <QPrinterInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print/printer_catalogue.h"
#include "print/utskrinst.h"
#include "print_host.h"
#include "printer_catalogue_qt.h"
#include "store/ansi.h"

namespace tallux::cli {

// The host writes the PDF file, or the printer block names the queue; false
// (with the message on standard error) for a queue that does not exist.
inline bool SetPrintOutput(QtPrintHost& host, PrinterBlock& pb, const std::string& pdf, const std::string& queue,
                           const char* command) {
    if (!pdf.empty()) {
        host.setPdfOutput(QString::fromStdString(pdf));
        return true;
    }
    if (QPrinterInfo::printerInfo(QString::fromStdString(queue)).isNull()) {
        std::fprintf(stderr, "tallux-cli %s: skrivaren \"%s\" finns inte\n", command, queue.c_str());
        return false;
    }
    pb.setDevice(utf8ToAnsi(queue));
    pb.setDriver(kCupsDriver);
    pb.setUtenhet(kCupsOutput);
    return true;
}

// What every print of tallux-cli sets up: the Qt application without a
// display, the printers, the host writing the PDF file or printing on the
// queue, and the engine with the program's pictures.
class CliPrint {
    // Printing needs a window system's fonts and printers, not a display.
    // Qt's own notes (a missing runtime directory and the like) are not the
    // user's business; its critical messages still go to standard error.
    static int& offscreen() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
        });
        static int argc = 1;
        return argc;
    }
    static char** arguments() {
        static char arg0[] = "tallux-cli";
        static char* argv[] = {arg0, nullptr};
        return argv;
    }
    QApplication app_{offscreen(), arguments()};  // before everything of Qt below

public:
    CliPrint(Ui& ui, std::string pdf, std::string queue, const char* command)
        : ui_(ui), pdf_(std::move(pdf)), queue_(std::move(queue)), command_(command) {}

    // The printers a preset chooses among: a print to PDF files only does
    // not ask CUPS for its default queue.
    QtPrinterCatalogue& printers() {
        if (!printers_)
            printers_.emplace(QString(), pdf_.empty() ? QtPrinterCatalogue::Queues::Cups
                                                      : QtPrinterCatalogue::Queues::None);
        return *printers_;
    }
    // The output of the print setting's printer, never the preview, then
    // the engine; false (the message told) when the queue does not exist.
    bool start(UtskrInst& settings) {
        PrinterBlock pb = settings.printer();
        pb.setForhandstitt(false);
        if (!SetPrintOutput(host, pb, pdf_, queue_, command_)) return false;
        engine_.emplace(ui_, host, ProgramPictures(ui_, &decoder_));
        return true;
    }
    PrintEngine& engine() { return *engine_; }
    PictureSource pictures() { return ProgramPictures(ui_, &decoder_); }
    // The print's own printer block (label sheets): the queue, when printed on one.
    void setQueue(PrinterBlock& pb) const {
        pb.setForhandstitt(false);
        if (!pdf_.empty()) return;
        pb.setDevice(utf8ToAnsi(queue_));
        pb.setDriver(kCupsDriver);
        pb.setUtenhet(kCupsOutput);
    }
    // Where the pages went: the queue, or the PDF files written.
    std::string where() const {
        return pdf_.empty() ? "skrivaren " + queue_ : host.pdfFiles().join(", ").toStdString();
    }
    bool toPdf() const { return !pdf_.empty(); }

    QtPrintHost host;

private:
    Ui& ui_;
    std::string pdf_, queue_;
    const char* command_;
    QtBitmapDecoder decoder_;
    std::optional<QtPrinterCatalogue> printers_;
    std::optional<PrintEngine> engine_;
};

}  // namespace tallux::cli
