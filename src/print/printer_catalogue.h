// The installed printers of the system, as the print settings see them, and
// their drivers. On the desktop every CUPS queue is a printer: the device is
// the queue name, the driver is "CUPS" and the port the queue's device URI
// (with any comma written %2C, since a printer text separates its fields
// with commas). One more printer is built in: "PDF" with the driver "PDF",
// whose port is the file the PDF is written to. A printer text joins the
// three with commas: "device,driver,port".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class PrinterBlock;
class Ui;

struct InstalledPrinter {
    Text device;  // ANSI
    Text driver;
    Text output;  // the port
};

// A printer driver, loaded for the length of one operation. Its settings
// for a printer are a block of bytes (DevMode, devmode.h).
class PrinterDriver {
public:
    virtual ~PrinterDriver() = default;
    // The bytes the printer's settings take; 0 or less when it has none.
    virtual int settingsSize(const Text& device, const Text& port) = 0;
    // The printer's current settings into out (size bytes); true when copied.
    virtual bool copySettings(const Text& device, const Text& port, uint8_t* out, std::size_t size) = 0;
    // The driver's own setup dialog, starting from start (size bytes) or,
    // when start is null, from the printer's current settings; the result
    // goes into out (size bytes). True when the user confirmed.
    virtual bool setupDialog(const Text& device, const Text& port, const uint8_t* start, uint8_t* out,
                             std::size_t size) = 0;
};

class PrinterCatalogue {
public:
    virtual ~PrinterCatalogue() = default;
    // The printer text of the system's default printer; empty when there is none.
    virtual Text defaultPrinter() = 0;
    // Every installed printer, one entry per port, in the system's order.
    virtual std::vector<InstalledPrinter> printers() = 0;
    // Loads the driver of that name; null when it cannot be loaded, error
    // then holds the system's error number.
    virtual std::unique_ptr<PrinterDriver> loadDriver(const Text& driver, int& error) {
        (void)driver;
        error = 2;
        return nullptr;
    }
    // Whether the printer of a block can be asked for its fonts (an
    // information context on it can be opened).
    virtual bool printerContext(const PrinterBlock& block) {
        (void)block;
        return false;
    }
    // Whether the screen can be asked for its fonts.
    virtual bool screenContext() { return true; }
};

inline constexpr const char* kCupsDriver = "CUPS";
inline constexpr const char* kCupsOutput = "CUPS";
inline constexpr const char* kPdfDevice = "PDF-fil";
inline constexpr const char* kPdfDriver = "PDF";
inline constexpr std::size_t kPrinterTextMax = 160;

Text PrinterText(const InstalledPrinter& p);

// A device URI or file as a port: every comma written %2C; and back.
Text PortFromUri(std::string_view uri);
Text UriFromPort(std::string_view port);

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
// HarDevMode set; unchanged when the driver cannot be loaded (an information
// box says so) or gives no settings that fit.
bool ReadDriverSettings(PrinterBlock block, PrinterCatalogue& printers, Ui& ui);

}  // namespace tallux
