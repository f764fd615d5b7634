// The print settings dialog DLG_PR ("Utskriftsinställning") on the current
// print setting: the base's name, printer and fonts, and 102 "Fottext:",
// 107 "kolumner" (1..8), 108 "förhandstitt", the closing pictures 201..221,
// the own picture 127 (chosen with "Välj" 126), its scale 128 (1..20) and
// 129 "Aktiv". Nothing changes in the settings until "&Klart".
#pragma once

#include "app/settings.h"
#include "print/printer_settings_dialog.h"

namespace tallux {

class FileDialog;

class PrintSettingDialog : public PrinterSettingsDialog {
public:
    static constexpr int kFottext = 102, kKolumner = 107, kForhandstitt = 108;
    static constexpr int kValjBild = 126, kBildfil = 127, kBildSkala = 128, kBildAktiv = 129;
    static constexpr int kBild1 = 201, kBild21 = 221;

    PrintSettingDialog(Settings& settings, PrinterSettingsPorts ports, FileDialog* files);

    static Text Caption() { return Text("Utskriftsinställning"_ansi); }

    PrinterBlock block() override { return copy_.printer(); }
    void button(int ctl) override;
    HelpTopic helpFor(int ctl) const override;

    // The setting as the dialog holds it.
    const PrintSetting& working() const { return copy_; }

protected:
    // Clamps the numbers, stores everything into the current print
    // setting and its name, and says the name on the status line.
    OkResult validate() override;

private:
    Settings& settings_;
    FileDialog* files_;
    PrintSetting copy_;
};

// The picture file choice behind "Välj" (126): the open dialog for a
// Windows bitmap; on OK the chosen path is in path (true).
bool ChoosePictureFile(FileDialog& dialog, Text& path);

}  // namespace tallux
