// A printer catalogue with a fixed list, for tests of the settings.
#pragma once

#include <vector>

#include "print/printer_catalogue.h"

namespace tallux::test {

class FixedPrinters : public PrinterCatalogue {
public:
    Text defaultText;
    std::vector<InstalledPrinter> installed;

    // One installed CUPS queue that is the default.
    static FixedPrinters withDefault(const Text& queue) {
        FixedPrinters p;
        p.installed.push_back({queue, kCupsDriver, kCupsOutput});
        p.defaultText = PrinterText(p.installed.back());
        return p;
    }
    Text defaultPrinter() override { return defaultText; }
    std::vector<InstalledPrinter> printers() override { return installed; }
};

// Little-endian reads straight from bytes, independent of the code under test.
inline int le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
inline std::string zText(const uint8_t* p, std::size_t width) {
    std::size_t n = 0;
    while (n < width && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
inline std::string lenText(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

}  // namespace tallux::test
