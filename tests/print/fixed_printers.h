// A printer catalogue with a fixed list and a scripted driver, for tests of
// the print settings.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "print/devmode.h"
#include "print/printer_catalogue.h"
#include "print/utskrinst.h"

namespace tallux::test {

class FixedPrinters : public PrinterCatalogue {
public:
    Text defaultText;
    std::vector<InstalledPrinter> installed;
    std::set<Text> drivers = {kCupsDriver};  // the drivers that load
    int loadError = 2;
    int settingsBytes = 600;                 // what the size query answers
    bool confirm = true;                     // the setup dialog's answer
    int16_t dialogOrientation = 2;           // what the user picks in it
    bool printerContextWorks = true, screenContextWorks = true;
    std::vector<std::string> calls;          // "load CUPS", "size", "copy", "dialog 6", "dialog 14"

    // One installed CUPS queue that is the default.
    static FixedPrinters withDefault(const Text& queue) {
        FixedPrinters p;
        p.installed.push_back({queue, kCupsDriver, kCupsOutput});
        p.defaultText = PrinterText(p.installed.back());
        return p;
    }
    Text defaultPrinter() override { return defaultText; }
    std::vector<InstalledPrinter> printers() override { return installed; }

    std::unique_ptr<PrinterDriver> loadDriver(const Text& driver, int& error) override {
        calls.push_back("load " + driver);
        if (!drivers.count(driver)) {
            error = loadError;
            return nullptr;
        }
        return std::make_unique<Driver>(*this);
    }
    bool printerContext(const PrinterBlock& block) override {
        return printerContextWorks && installedDevice(block.device());
    }
    bool screenContext() override { return screenContextWorks; }

    bool installedDevice(const Text& device) const {
        return std::any_of(installed.begin(), installed.end(), [&](const auto& p) { return p.device == device; });
    }

    // The settings a device starts from: portrait A4, one copy.
    static DriverSettings defaults(const Text& device) {
        DriverSettings s;
        s.device = device;
        s.fields = DriverSettings::kDmOrientation | DriverSettings::kDmPaperSize | DriverSettings::kDmCopies;
        s.paperCode = kPaperA4;
        s.paperName = "A4";
        s.options = {{"Resolution", "600dpi"}};
        return s;
    }

private:
    class Driver : public PrinterDriver {
    public:
        explicit Driver(FixedPrinters& p) : p_(p) {}
        int settingsSize(const Text&, const Text&) override {
            p_.calls.push_back("size");
            return p_.settingsBytes;
        }
        bool copySettings(const Text& device, const Text&, uint8_t* out, std::size_t size) override {
            p_.calls.push_back("copy");
            if (!p_.installedDevice(device)) return false;
            EncodeDriverSettings(defaults(device), out, size);
            return true;
        }
        bool setupDialog(const Text& device, const Text&, const uint8_t* start, uint8_t* out,
                         std::size_t size) override {
            p_.calls.push_back(start ? "dialog 14" : "dialog 6");
            DriverSettings s = defaults(device);
            if (start) DecodeDriverSettings(start, size, s);
            if (!p_.confirm) return false;
            s.orientation = p_.dialogOrientation;
            EncodeDriverSettings(s, out, size);
            return true;
        }

    private:
        FixedPrinters& p_;
    };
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
