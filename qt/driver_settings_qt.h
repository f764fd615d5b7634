// The driver settings (DevMode bytes, print/devmode.h) of a QPrinter: what
// the print and page set-up dialogs chose (paper, orientation, margins,
// copies, duplex, colour, resolution and the printer's own CUPS options),
// read from a printer and handed back to it when it is opened.
#pragma once

#include <cstddef>
#include <cstdint>

#include "print/devmode.h"

class QPrinter;

namespace tallux {

// The settings as a QPrinter holds them.
DriverSettings DriverSettingsOf(const QPrinter& printer);
// The settings of the built-in PDF printer on A4, as a QPrinter writing PDF
// holds them (Qt's default margins, one collated copy in colour), made
// without a QPrinter: a QPrinter asks the printer system for its default
// queue as it is made, which a PDF file does not need.
DriverSettings PdfPrinterSettings();
// Sets a QPrinter from settings. The printer's own options are set only on
// the queue the settings were made for.
void ApplyDriverSettings(QPrinter& printer, const DriverSettings& s);

// The same through the DevMode bytes: nothing is changed when the bytes do
// not hold settings.
void ApplyDriverSettings(QPrinter& printer, const uint8_t* devMode, size_t len);
// Writes the printer's settings into devMode (capacity bytes); the bytes used.
size_t StoreDriverSettings(const QPrinter& printer, uint8_t* devMode, size_t capacity);

}  // namespace tallux
