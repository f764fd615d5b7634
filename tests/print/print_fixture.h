// A print host over recording surfaces, a fixed clock and print settings
// with the fonts of the Courier preset, for the engine's and the reports'
// tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/messages.h"
#include "print/engine.h"
#include "print/recording_surface.h"
#include "scripted_ui.h"
#include "store/clock.h"

namespace tallux::test {

// A constant time makes the footer's date and time predictable, so tests can compare the whole
// string.
class PrintFixedClock : public ClockSource {
public:
    LocalTime now() override { return {2024, 3, 9, 14, 5, 7, 6}; }
};

// Keeps what the engine sends out. While a report is open the engine owns the surface and live
// merely points at it; releaseSurface hands ownership back to surface and clears live. Tests
// therefore look at live before prexit and at surface after it.
class RecordingHost : public PrintHost {
public:
    std::unique_ptr<Surface> openSurface(const UtskrInst&, bool preview, std::string_view docName) override {
        opened.push_back({preview, std::string(docName)});
        if (failOpen) return nullptr;
        auto s = std::make_unique<RecordingSurface>(width, height);
        // Runs before the engine gets the surface, so a fault set here can already hit the first
        // call.
        if (setup) setup(*s);
        live = s.get();
        return s;
    }
    void releaseSurface(std::unique_ptr<Surface> s, bool preview) override {
        releasedPreview = preview;
        // The cast holds because openSurface creates nothing but RecordingSurface objects. The
        // previous report's surface is destroyed here, so pointers to its operations end with it.
        surface.reset(static_cast<RecordingSurface*>(s.release()));
        live = nullptr;
    }
    void enableParent(bool on) override { parentEnabled = on; }
    bool dialogOpen() override {
        dialogShown = true;
        return true;
    }
    void dialogText(int control, std::string_view ansi) override { texts.emplace_back(control, std::string(ansi)); }
    bool dialogCancelled() override {
        ++pumps;
        // Zero means no cancel. Otherwise the first call at or past that count, with the window
        // shown, answers true and hides the window, so the cancel is reported once.
        if (cancelAtPump > 0 && pumps >= cancelAtPump && dialogShown) {
            dialogShown = false;
            return true;
        }
        return false;
    }
    void dialogClose() override { dialogShown = false; }

    // The last text shown in a control of the progress window.
    std::string text(int control) const {
        // Searched from the end, since a control may be written many times; empty if it was never
        // written.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->first == control) return it->second;
        return {};
    }

    int width = 2480, height = 3508;
    bool failOpen = false;
    std::function<void(RecordingSurface&)> setup;
    std::vector<std::pair<bool, std::string>> opened;
    RecordingSurface* live = nullptr;
    std::unique_ptr<RecordingSurface> surface;  // the last one released
    bool releasedPreview = false;
    bool parentEnabled = true;
    bool dialogShown = false;
    int pumps = 0;
    int cancelAtPump = 0;
    std::vector<std::pair<int, std::string>> texts;
};

// Large 60, medium 56, small 44 (all Courier New), one column.
inline UtskrInst CourierSettings(int16_t columns = 1) {
    // The printer block and its fonts write through to u, so returning u carries the settings made
    // by way of p and fonts.
    UtskrInst u;
    PrinterBlock p = u.printer();
    p.setDriver("CUPS");
    p.setDevice("PDF");
    p.setUtenhet("CUPS");
    const int16_t heights[3] = {60, 56, 44};
    FontDesc fonts[3] = {p.storFont(), p.mellanFont(), p.litenFont()};
    for (int i = 0; i < 3; ++i) {
        fonts[i].setHeight(heights[i]);
        fonts[i].setWeight(i < 2 ? 700 : 400);
        fonts[i].setFaceName("Courier New");
    }
    p.setKolumner(columns);
    u.setBildSkala(2);
    return u;
}

struct PrintFixture : ::testing::Test {
    ScriptedUi ui;
    RecordingHost host;
    std::unique_ptr<PrintEngine> engine;

    void SetUp() override {
        // The clock is shared by the whole program, so TearDown has to put the system clock back
        // for later tests.
        theClock().setSource(std::make_unique<PrintFixedClock>());
        engine = std::make_unique<PrintEngine>(ui, host);
        engine->setFootText("Fottext");
    }
    void TearDown() override {
        // Destroyed first, while the host and ui it refers to still exist.
        engine.reset();
        theClock().setSource(std::make_unique<SystemClockSource>());
    }
    // Valid only after a report has released its surface; before that the pointer is null.
    RecordingSurface& out() { return *host.surface; }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> v;
        for (const auto& b : ui.boxes) v.push_back(b.text);
        return v;
    }
};

}  // namespace tallux::test
