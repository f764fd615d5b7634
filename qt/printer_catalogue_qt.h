// The installed printers from the system's CUPS queues (through libcups:
// each queue with its device URI as the port), the built-in PDF printer
// (its port is the file written), and their drivers: the settings of a
// printer come from a QPrinter on it, and its setup dialog is Qt's print
// dialog (CUPS) or page set-up dialog (PDF). The default printer is CUPS's
// default queue, or the PDF printer when CUPS names none. A catalogue
// without the queues (for a print that only writes PDF files) has the PDF
// printer alone and never asks CUPS.
#pragma once

#include <QString>

#include "print/printer_catalogue.h"

namespace tallux {

class QtPrinterCatalogue : public PrinterCatalogue {
public:
    // pdfFile: the file the built-in PDF printer writes; empty: tallux.pdf
    // in the user's documents directory.
    enum class Queues { Cups, None };
    explicit QtPrinterCatalogue(QString pdfFile = {}, Queues queues = Queues::Cups);

    Text defaultPrinter() override;
    std::vector<InstalledPrinter> printers() override;
    std::unique_ptr<PrinterDriver> loadDriver(const Text& driver, int& error) override;
    bool printerContext(const PrinterBlock& block) override;
    bool screenContext() override;

    InstalledPrinter pdfPrinter() const;

private:
    QString pdfFile_;
    Queues queues_;
};

}  // namespace tallux
