#include "printer_catalogue_qt.h"

#include <QPrinterInfo>
#include <QStringList>

namespace tallux {

namespace {

InstalledPrinter fromQueue(const QString& name) {
    return {utf8ToAnsi(name.toStdString()), kCupsDriver, kCupsOutput};
}

}  // namespace

Text QtPrinterCatalogue::defaultPrinter() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) return {};
    return PrinterText(fromQueue(name));
}

std::vector<InstalledPrinter> QtPrinterCatalogue::printers() {
    std::vector<InstalledPrinter> out;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) out.push_back(fromQueue(name));
    return out;
}

}  // namespace tallux
