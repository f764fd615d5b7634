/*
 * Splits printer texts into fields, stores them in a printer block and fetches the driver's
 * settings for it. SetPrinter takes the fields off the text one at a time with NextField, and
 * calls ReadDriverSettings only when it fell back to the default printer. ReadDriverSettings takes
 * driver, device and port from the block, so those fields must be set first.
 */
#include "print/printer_catalogue.h"

#include <vector>

#include "ui/messages.h"
#include "ui/ui.h"
#include "print/utskrinst.h"

namespace tallux {

Text PrinterText(const InstalledPrinter& p) { return p.device + "," + p.driver + "," + p.output; }

Text PortFromUri(std::string_view uri) {
    Text out;
    for (char c : uri) {
        if (c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

Text UriFromPort(std::string_view port) {
    Text out;
    for (std::size_t i = 0; i < port.size(); ++i) {
        // Close to the end compare sees fewer than three characters, so a cut-off "%2" is copied
        // as it stands.
        if (port.compare(i, 3, "%2C") == 0) {
            out += ',';
            i += 2;
        } else {
            out += port[i];
        }
    }
    return out;
}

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

bool ReadDriverSettings(PrinterBlock block, PrinterCatalogue& printers, Ui& ui) {
    const Text module = (block.driver() + ".drv").substr(0, 80);
    int error = 0;
    std::unique_ptr<PrinterDriver> driver = printers.loadDriver(block.driver(), error);
    if (!driver) {
        ShowAnsiMessage(ui, 201, Text("Error! Kan ej ladda drivern \"") + module + "\"");
        return false;
    }
    const Text device = block.device(), port = block.utenhet();
    const int size = driver->settingsSize(device, port);
    // DevMode has a fixed size, so larger settings are refused before anything is copied.
    if (size <= 0 || size > static_cast<int>(PrinterBlock::kDevModeSize)) return false;
    // The driver fills a separate buffer first, so a failed copy leaves the block's DevMode
    // untouched.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(size));
    if (!driver->copySettings(device, port, buffer.data(), buffer.size())) return false;
    std::copy(buffer.begin(), buffer.end(), block.devMode());
    block.setHarDevMode(true);
    return true;
}

bool SetPrinter(std::string_view text, PrinterBlock block, PrinterCatalogue& printers, Ui& ui) {
    Text rest(text.substr(0, kPrinterTextMax));
    const bool defaultMode = rest.size() < 2;
    if (defaultMode) rest = printers.defaultPrinter().substr(0, kPrinterTextMax);

    // The placeholders go in first and stay in the fields a short text lacks: "PDF-fil,PDF" sets
    // device and driver, leaves the port as "output" and returns false.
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

    // The result is ignored: the default printer stays set even when its settings could not be
    // read. A printer named in the text leaves DevMode as it was.
    if (defaultMode) ReadDriverSettings(block, printers, ui);
    return true;
}

}  // namespace tallux
