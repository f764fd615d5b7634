// A sheet printer over a recording surface, with the label presets on a
// fixed printer and the program's own pictures.
#pragma once

#include <memory>

#include "../print/fixed_printers.h"
#include "../print/print_fixture.h"
#include "giro/sheet.h"
#include "print/pictures.h"

namespace tallux::test {

struct SheetFixture : PrintFixture {
    EtikettInst setup;
    UtskrInst printSetting = CourierSettings();
    std::unique_ptr<SheetPrinter> sheet;

    void SetUp() override {
        PrintFixture::SetUp();
        usePreset(2);
        sheet = std::make_unique<SheetPrinter>(*engine, ui, PictureSource{[this](std::string_view n) {
                                                                              return LoadPicture(n, ui);
                                                                          },
                                                                          {}});
    }
    void usePreset(int k) {
        auto printers = FixedPrinters::withDefault("Etiketter");
        EtikettInst::buildPreset(k, setup, printers, ui);
    }
    // A sheet of across x down cells of 50 x 30 mm, without pictures.
    void useGrid(int across, int down) {
        usePreset(2);
        setup.setVanstermarginal(0);
        setup.setToppmarginal(0);
        setup.setBredd(500);
        setup.setDelningXLed(500);
        setup.setHojd(300);
        setup.setDelningYLed(300);
        setup.setAntalIBredd(static_cast<int16_t>(across));
        setup.setAntalIHojdled(static_cast<int16_t>(down));
        setup.setBilder(false);
    }
    static Label label(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        Label l;
        l[0] = Text(a);
        l[1] = Text(b);
        l[2] = Text(c);
        return l;
    }
    // The device rectangle of a cell.
    static SheetRect device(const SheetRect& r) {
        return {SheetToDevice(r.left), SheetToDevice(r.top), SheetToDevice(r.right), SheetToDevice(r.bottom)};
    }
    static bool inside(const RecordingSurface::Op& op, const SheetRect& d) {
        return op.x >= d.left && op.x < d.right && op.y >= d.top && op.y < d.bottom;
    }
};

}  // namespace tallux::test
