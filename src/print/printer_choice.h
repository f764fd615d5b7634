// The printer choice dialog DLG_UTENH ("utenhet"): every installed printer
// on every port as "device,driver,port" (list 701, kept in alphabetical
// order), "OK" (1), "Inställning" (702: the driver's own setup dialog) and
// "Avbryt" (2). And the font choice of the print settings: the platform's
// font dialog limited to the fonts of the chosen printer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "print/printer_catalogue.h"
#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

class Ui;

class PrinterChoice {
public:
    static constexpr int kList = 701, kOk = 1, kSetup = 702, kCancel = 2;
    static constexpr std::size_t kMaxDevices = 20;
    static constexpr std::size_t kEntryMax = 80;

    PrinterChoice(PrinterBlock block, PrinterCatalogue& printers, Ui& ui);

    static Text caption() { return "utenhet"; }

    // On opening: the current printer text from the block, the list and the
    // preselected entry. Listing changes nothing in the block.
    void open();

    // The list entries in alphabetical order, and the selected row (-1: none).
    std::vector<Text> entries;
    int selected = -1;
    const Text& currentText() const { return current_; }

    // "Inställning": the printer of the selected entry into the block and its
    // driver's setup dialog; what the user confirms becomes the block's
    // DevMode.
    void setup();
    // "OK": the selected entry (or the current printer text) becomes the
    // block's printer; the driver settings stay as they are.
    void ok();

private:
    Text chosenText() const;

    PrinterBlock block_;
    PrinterCatalogue& printers_;
    Ui& ui_;
    Text current_;
};

// The window of DLG_UTENH.
class PrinterChoiceView {
public:
    virtual ~PrinterChoiceView() = default;
    // Shows the dialog modally over the presenter (already opened).
    virtual void run(PrinterChoice& choice) = 0;
};

// The printer choice behind "Välj": DLG_UTENH over the block.
void ChoosePrinter(PrinterChoiceView& view, PrinterBlock block, PrinterCatalogue& printers, Ui& ui);

// The platform's font dialog.
class FontDialog {
public:
    virtual ~FontDialog() = default;
    // Starts from the font description; on OK writes the choice into it and
    // returns the chosen size in tenths of a point. printerFonts: only the
    // fonts a printer can use are offered (false: the screen's fonts).
    virtual std::optional<int> choose(FontDesc font, bool printerFonts) = 0;
};

// Whole points from tenths, halves to the even number (105 -> 10, 115 -> 12).
int PointsFromTenths(int tenths);

// The font choice behind "Stor", "Mellan" and "Liten": the chosen size in
// whole points, 0 when the user cancelled (font is then unchanged).
int PickFont(FontDialog& dialog, const PrinterBlock& block, FontDesc font, PrinterCatalogue& printers, Ui& ui);

}  // namespace tallux
