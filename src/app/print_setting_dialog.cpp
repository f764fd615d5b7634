/*
 * Edits a private copy of the current print setting. The constructor builds the controls and fills
 * them from the copy, and validate() writes them back into the copy before it stores that copy and
 * its name in the settings. Until then the settings keep their old values, so leaving the dialog
 * another way needs no undoing. Buttons and help topics not handled here go on to the base dialog.
 */
#include "app/print_setting_dialog.h"

#include <algorithm>

#include "exchange/ixport_file.h"
#include "print/pictures.h"

namespace tallux {

PrintSettingDialog::PrintSettingDialog(Settings& settings, PrinterSettingsPorts ports, FileDialog* files)
    : PrinterSettingsDialog(Caption(), ports), settings_(settings), files_(files), copy_(settings.currentPrint()) {
    addBaseFields(settings.currentPrintName());
    const UtskrInst u = copy_.utskrInst();
    PrinterBlock pb = copy_.printer();
    addText(kFottext, static_cast<int>(PrintSetting::kFottextMax), "Text längst ned på varje sida"_ansi);
    addNumber16(kKolumner, "Antal spalter på sidan, 1 till 8"_ansi, -99, 999);
    addFlag(kForhandstitt, "Visa utskriften på skärmen i stället för på skrivaren"_ansi);
    for (int c = kBild1; c <= kBild21; ++c) addFlag(c, "Avslutningsbild"_ansi);
    addControl(kValjBild, "Välj en egen bild (Windows Bitmap)"_ansi);
    addText(kBildfil, static_cast<int>(UtskrInst::kBildfilMax), "Den egna bildens fil"_ansi);
    addNumber16(kBildSkala, "Antal bilder i bredd, 1 till 20"_ansi, -99, 999);
    addFlag(kBildAktiv, "Skriv ut den egna bilden"_ansi);

    setText(kFottext, copy_.fottext());
    setNumber(kKolumner, pb.kolumner());
    setFlag(kForhandstitt, pb.forhandstitt());
    // Picture i belongs to control kBild1 + i - 1, so picture 1 is control 201 and picture 21 is
    // control 221; validate() uses the same rule.
    for (int i = 1; i <= 21; ++i) setFlag(kBild1 + i - 1, u.avslutningsbild(i));
    setText(kBildfil, u.bildfil());
    setNumber(kBildSkala, u.bildSkala());
    setFlag(kBildAktiv, u.bildAktiv());
    showPrinter();
}

bool ChoosePictureFile(FileDialog& dialog, Text& path) {
    Text start = "*.BMP";
    const std::size_t slash = path.rfind('/');
    if (slash != Text::npos) start = path.substr(0, slash + 1) + start;
    if (!RunFileDialog(dialog, FileDialogKind::Open, true, start, "Windows Bitmap|*.bmp|", "Välj filnamn"_ansi))
        return false;
    path = start;
    return true;
}

void PrintSettingDialog::button(int ctl) {
    if (ctl == kValjBild) {
        if (!files_) return;
        Text path = text(kBildfil);
        if (ChoosePictureFile(*files_, path)) {
            // Only the field gets the cut text; path stays whole, since the comparison below needs
            // its full length.
            setText(kBildfil, path.substr(0, UtskrInst::kBildfilMax));
            redraw(kBildfil);
            if (path.size() > UtskrInst::kBildfilMax)
                showStatus(Text("Sökvägen är längre än "_ansi) + std::to_string(UtskrInst::kBildfilMax) +
                           " tecken och har kortats");
        }
        return;
    }
    PrinterSettingsDialog::button(ctl);
}

PrinterSettingsDialog::HelpTopic PrintSettingDialog::helpFor(int ctl) const {
    if (ctl == kFottext) return {};
    if ((ctl >= kValjBild && ctl <= kBildAktiv) || (ctl >= kBild1 && ctl <= kBild21))
        return {41002, "avslutningsbilder"};
    return PrinterSettingsDialog::helpFor(ctl);
}

OkResult PrintSettingDialog::validate() {
    // Numbers out of range are moved to the nearest end, not refused: 12 columns become 8, and 0
    // becomes 1.
    const int16_t columns = static_cast<int16_t>(std::clamp<int32_t>(number(kKolumner), 1, 8));
    const int16_t scale = static_cast<int16_t>(std::clamp<int32_t>(number(kBildSkala), 1, 20));
    setNumber(kKolumner, columns);
    setNumber(kBildSkala, scale);

    copy_.setFottext(text(kFottext));
    // Starting from the copy's own block keeps the values that are not written below.
    UtskrInst u = copy_.utskrInst();
    PrinterBlock pb = u.printer();
    pb.setKolumner(columns);
    pb.setForhandstitt(flag(kForhandstitt));
    for (int i = 1; i <= 21; ++i) u.setAvslutningsbild(i, flag(kBild1 + i - 1));
    u.setBildfil(text(kBildfil));
    u.setBildSkala(scale);
    u.setBildAktiv(flag(kBildAktiv));
    copy_.setUtskrInst(u);

    settings_.currentPrint() = copy_;
    const Text name = text(kNamn);
    // The name is not part of PrintSetting but lies in the settings by number, so it is stored
    // separately.
    settings_.setPrintName(settings_.currentPrintIndex(), name);
    tellName(name);
    return {};
}

}  // namespace tallux
