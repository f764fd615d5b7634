// Where a print of tallux-cli goes: the PDF file named with --pdf, or the
// CUPS queue named with --printer. Used by the commands that print (print,
// fees), which are built into tallux-cli-qt only.
#pragma once

#include <QPrinterInfo>
#include <QString>

#include <cstdio>
#include <string>

#include "print/printer_catalogue.h"
#include "print/utskrinst.h"
#include "print_host.h"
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

}  // namespace tallux::cli
