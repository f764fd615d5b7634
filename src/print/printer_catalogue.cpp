#include "print/printer_catalogue.h"

#include "ui/ui.h"
#include "print/utskrinst.h"

namespace tallux {

Text PrinterText(const InstalledPrinter& p) { return p.device + "," + p.driver + "," + p.output; }

bool NextField(Text& text, Text& field) {
    if (text.empty()) return false;
    auto comma = text.find(',');
    if (comma == Text::npos) {
        field = text;
        text.clear();
    } else {
        field = text.substr(0, comma);
        text.erase(0, comma + 1);
    }
    return !field.empty();
}

bool ReadDriverSettings(PrinterBlock block, PrinterCatalogue& printers) {
    const Text device = block.device();
    for (const auto& p : printers.printers()) {
        if (p.device == device) {
            block.fillDevMode(device);
            block.setHarDevMode(true);
            return true;
        }
    }
    return false;
}

bool SetPrinter(std::string_view text, PrinterBlock block, PrinterCatalogue& printers, Ui& ui) {
    Text rest(text.substr(0, 160));
    const bool defaultMode = rest.size() < 2;
    if (defaultMode) rest = printers.defaultPrinter().substr(0, 160);

    block.setDevice("device");
    block.setDriver("driver");
    block.setUtenhet("output");

    if (rest.empty()) {
        ui.statusLine(Text("Ingen device funnen för \""_ansi) + rest + "\"");
        return false;
    }

    Text field;
    if (!NextField(rest, field)) return false;
    block.setDevice(field);
    if (!NextField(rest, field)) return false;
    block.setDriver(field);
    if (!NextField(rest, field)) return false;
    block.setUtenhet(field);

    if (defaultMode) ReadDriverSettings(block, printers);
    return true;
}

}  // namespace tallux
