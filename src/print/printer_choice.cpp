/*
 * Lets the user pick a printer and the report fonts for a printer block. open builds the sorted
 * list and preselects the current printer; ok and setup then pass the selected entry, or the
 * current text when no row is selected, through SetPrinter into the block. setup goes on to the
 * driver's own dialog, whose settings reach the block only when confirmed. PickFont works apart
 * from the list and needs only the block's printer.
 */
#include "print/printer_choice.h"

#include <algorithm>
#include <set>

#include "ui/messages.h"
#include "store/text.h"

namespace tallux {

PrinterChoice::PrinterChoice(PrinterBlock block, PrinterCatalogue& printers, Ui& ui)
    : block_(block), printers_(printers), ui_(ui) {}

void PrinterChoice::open() {
    current_ = block_.printerText().substr(0, kPrinterTextMax);
    entries.clear();
    selected = -1;
    std::set<Text> devices;
    for (const InstalledPrinter& p : printers_.printers()) {
        if (!devices.count(p.device)) {
            // The limit counts devices, not entries: once 20 are known a new device is skipped,
            // but further ports of a known one are still listed. A device takes up a place even
            // when the checks below drop its entry.
            if (devices.size() >= kMaxDevices) continue;
            devices.insert(p.device);
        }
        if (p.driver.empty() || p.output.empty()) continue;
        const Text entry = PrinterText(p);
        if (UpperText(entry).find("NONE") != Text::npos) continue;
        entries.push_back(entry);
    }
    // Case decides only between entries that are otherwise equal, which keeps their order fixed.
    std::sort(entries.begin(), entries.end(), [](const Text& a, const Text& b) {
        const Text ua = UpperText(a), ub = UpperText(b);
        return ua != ub ? ua < ub : a < b;
    });
    const Text key = UpperText(current_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only the first key.size() characters are compared, so a shortened current text still
        // finds its full entry; chosenText hands on at most 80 characters.
        if (UpperText(entries[i]).compare(0, key.size(), key) == 0) {
            selected = static_cast<int>(i);
            break;
        }
    }
}

Text PrinterChoice::chosenText() const {
    if (selected >= 0 && selected < static_cast<int>(entries.size()))
        return entries[static_cast<std::size_t>(selected)].substr(0, kEntryMax);
    return current_;
}

void PrinterChoice::ok() { SetPrinter(chosenText(), block_, printers_, ui_); }

void PrinterChoice::setup() {
    const Text text = chosenText();
    if (SetPrinter(text, block_, printers_, ui_)) {
        // Another printer or port: its settings start from the driver's own.
        if (text.find(current_) == Text::npos) block_.setHarDevMode(false);
        int error = 0;
        std::unique_ptr<PrinterDriver> driver = printers_.loadDriver(block_.driver(), error);
        if (!driver) {
            ShowAnsiMessage(ui_, 201, Text("Error! Kan ej ladda drivern \"") + block_.driver() + "\" fel: " +
                                          std::to_string(error));
        } else {
            const Text device = block_.device(), port = block_.utenhet();
            const int size = driver->settingsSize(device, port);
            if (size > static_cast<int>(PrinterBlock::kDevModeSize)) {
                // These settings do not fit in DevMode, so the flag is cleared and the bytes
                // already there no longer count as settings.
                block_.setHarDevMode(false);
            } else if (size > 0) {
                const auto n = static_cast<std::size_t>(size);
                std::vector<uint8_t> buffer(block_.devMode(), block_.devMode() + n);
                // With a null start the driver begins from the printer's current settings; this is
                // also the case when the flag was cleared above for another printer.
                const uint8_t* start = block_.harDevMode() ? buffer.data() : nullptr;
                std::vector<uint8_t> result(n);
                if (driver->setupDialog(device, port, start, result.data(), n)) {
                    std::copy(result.begin(), result.end(), block_.devMode());
                    block_.setHarDevMode(true);
                }
            }
        }
    }
    // Updated even when the driver's dialog was cancelled, so the next setup compares its entry
    // with this one.
    current_ = text;
}

void ChoosePrinter(PrinterChoiceView& view, PrinterBlock block, PrinterCatalogue& printers, Ui& ui) {
    PrinterChoice choice(block, printers, ui);
    choice.open();
    view.run(choice);
}

// An exact half goes up only when whole is odd: 85 gives 8 and rest 5 and stays 8, while 95 gives
// 9 and rest 5 and becomes 10.
int PointsFromTenths(int tenths) {
    int whole = tenths / 10, rest = tenths % 10;
    if (rest > 5 || (rest == 5 && (whole % 2) != 0)) ++whole;
    return whole;
}

int PickFont(FontDialog& dialog, const PrinterBlock& block, FontDesc font, PrinterCatalogue& printers, Ui& ui) {
    bool printerFonts = true;
    if (!printers.printerContext(block)) {
        ShowAnsiMessage(ui, 201, Text("Kan ej skapa device context för utenheten "_ansi) + block.driver());
        // A missing printer context does not stop the choice; the dialog still opens, with the
        // screen's fonts.
        printerFonts = false;
        if (!printers.screenContext()) ShowAnsiMessage(ui, 1, "Kan ej skapa device context för skärmen"_ansi);
    }
    std::optional<int> tenths = dialog.choose(font, printerFonts);
    if (!tenths) return 0;
    return PointsFromTenths(*tenths);
}

}  // namespace tallux
