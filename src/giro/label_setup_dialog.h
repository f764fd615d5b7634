// The label settings dialog DLG_ETIKETT ("Etikettinställning") on the
// current label setup: the base's name, printer and fonts, the sheet's
// measures 102..109 (tenths of a millimetre; 102 "toppmarginal" and 106
// "vänstermarginal" may be negative), 110 "Antal kopior av varje:", 111
// "Bilder" and 120 "förhandstitt" (the sheets on the screen). Nothing
// changes in the settings until "&Klart".
#pragma once

#include <array>

#include "giro/etikettinst.h"
#include "print/printer_settings_dialog.h"

namespace tallux {

class LabelSetupDialog : public PrinterSettingsDialog {
public:
    static constexpr int kToppmarginal = 102, kBredd = 103, kAntalIBredd = 104, kDelningXLed = 105;
    static constexpr int kVanstermarginal = 106, kHojd = 107, kAntalIHojdled = 108, kDelningYLed = 109;
    static constexpr int kKopior = 110, kBilder = 111, kForhandstitt = 120;
    static constexpr int kFirstNumber = 102, kLastNumber = 110;

    // The setup, its name, and where "&Klart" stores them.
    LabelSetupDialog(EtikettInst& setup, Text& name, PrinterSettingsPorts ports);

    static Text Caption() { return Text("Etikettinställning"_ansi); }
    // The numbers 102..110 a setup edited from blank starts from.
    static std::array<int16_t, 9> BlankValues() { return {50, 900, 3, 900, 50, 360, 8, 360, 1}; }

    PrinterBlock block() override { return copy_.printer(); }

protected:
    // Stores the fields that the user changed (labels across at most 8),
    // then Bilder and the name, and says the name on the status line.
    OkResult validate() override;

private:
    static int16_t get(const EtikettInst& e, int ctl);
    static void put(EtikettInst& e, int ctl, int16_t v);

    EtikettInst& setup_;
    Text& name_;
    EtikettInst copy_;
    std::array<int32_t, 9> opened_{};
};

}  // namespace tallux
