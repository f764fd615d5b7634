// The installed printers from the system's CUPS queues (through QPrinterInfo).
#pragma once

#include "print/printer_catalogue.h"

namespace tallux {

class QtPrinterCatalogue : public PrinterCatalogue {
public:
    Text defaultPrinter() override;
    std::vector<InstalledPrinter> printers() override;
};

}  // namespace tallux
