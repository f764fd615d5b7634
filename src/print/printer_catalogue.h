// The installed printers of the system, as the print settings see them. On
// the desktop every printer is a CUPS queue: the device is the queue name,
// the driver is "CUPS" and the output is "CUPS" (the queue knows its own
// device). A printer text joins the three with commas: "device,driver,output".
#pragma once

#include <string>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class PrinterBlock;
class Ui;

struct InstalledPrinter {
    Text device;  // ANSI
    Text driver;
    Text output;
};

class PrinterCatalogue {
public:
    virtual ~PrinterCatalogue() = default;
    // The printer text of the system's default printer; empty when there is none.
    virtual Text defaultPrinter() = 0;
    // Every installed printer, in the system's order.
    virtual std::vector<InstalledPrinter> printers() = 0;
};

inline constexpr const char* kCupsDriver = "CUPS";
inline constexpr const char* kCupsOutput = "CUPS";

Text PrinterText(const InstalledPrinter& p);

// Moves the characters before the first comma of text into field (all of
// them without a comma) and removes them and the comma from text; true when
// field is not empty. An empty text gives false and leaves field unchanged.
bool NextField(Text& text, Text& field);

// Sets the printer of a block from a printer text. A text of fewer than two
// characters takes the system's default printer and its driver settings.
// When no printer is found the status line says so and the fields read
// "device", "driver", "output". True when all three fields were found.
bool SetPrinter(std::string_view text, PrinterBlock block, PrinterCatalogue& printers, Ui& ui);

// The driver's current settings of the block's printer into DevMode, with
// HarDevMode set; unchanged when the printer is not installed.
bool ReadDriverSettings(PrinterBlock block, PrinterCatalogue& printers);

}  // namespace tallux
