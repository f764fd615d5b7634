/*
 * Shows a printer block's printer and fonts in display fields and runs the buttons that change
 * them. Each choice button works on the block from block() and then calls showPrinter, which reads
 * the block again and refreshes the displays. The derived dialog must call addBaseFields before
 * showPrinter, since that adds the fields to be filled. focus records the control that the help
 * button later looks up through helpFor.
 */
#include "print/printer_settings_dialog.h"

#include "ui/main_view.h"
#include "ui/ui.h"
#include "store/text.h"

namespace tallux {

PrinterSettingsDialog::PrinterSettingsDialog(std::string_view caption, PrinterSettingsPorts ports)
    : EntryScreen(caption), ports_(ports) {}

// Weights above 500 count as bold, so 500 itself is still "Normal". A face Arial of weight 700
// without italics at 8 points gives "Arial, Fet,  8, ", the size padded to two places; with points
// 0 the font's height stands there unpadded.
Text PrinterSettingsDialog::FontText(FontDesc font, int16_t points) {
    const bool bold = font.weight() > 500;
    const char* style = bold ? (font.italic() ? "F-Kursiv" : "Fet") : (font.italic() ? "Kursiv" : "Normal");
    const Text size = points != 0 ? IntRight(points, 2) : Text(std::to_string(font.height()));
    return font.faceName() + ", " + style + ", " + size + ", ";
}

void PrinterSettingsDialog::addBaseFields(std::string_view name) {
    addText(kNamn, kNameMax, "Inställningens namn"_ansi);
    // The printer and font texts are disabled because they only mirror the block; they change
    // through the buttons, not by typing.
    addText(kPrinterText, static_cast<int>(kPrinterTextMax)).enabled = false;
    addControl(kValj, "Välj skrivare och dess inställningar"_ansi);
    addControl(kStor, "Välj stort typsnitt"_ansi);
    addControl(kMellan, "Välj mellanstort typsnitt"_ansi);
    addControl(kLiten, "Välj litet typsnitt"_ansi);
    addText(kStorText, kFontTextMax).enabled = false;
    addText(kMellanText, kFontTextMax).enabled = false;
    addText(kLitenText, kFontTextMax).enabled = false;
    setText(kNamn, name);
}

void PrinterSettingsDialog::showPrinter() {
    PrinterBlock b = block();
    setText(kPrinterText, b.printerText());
    setText(kStorText, FontText(b.storFont(), b.storPt()));
    setText(kMellanText, FontText(b.mellanFont(), b.mellanPt()));
    setText(kLitenText, FontText(b.litenFont(), b.litenPt()));
    for (int ctl : {kPrinterText, kStorText, kMellanText, kLitenText}) redraw(ctl);
}

void PrinterSettingsDialog::tellName(std::string_view name) {
    ports_.ui.statusLine(Text("KonfigNamn: \"") + Text(name) + "\"");
}

void PrinterSettingsDialog::focus(int ctl) {
    // Kept for the help button, which has to know which control the user was in.
    lastFocus_ = ctl;
    EntryScreen::focus(ctl);
}

PrinterSettingsDialog::HelpTopic PrinterSettingsDialog::helpFor(int ctl) const {
    if (ctl == kNamn) return {};
    if (ctl == kValj) return {41002, std::string("välj"_ansi)};
    return {41002, ""};
}

void PrinterSettingsDialog::button(int ctl) {
    PrinterBlock b = block();
    switch (ctl) {
        case kValj:
            ChoosePrinter(ports_.printerChoice, b, ports_.printers, ports_.ui);
            // ChoosePrinter reports no result, so the displays are refreshed whether or not the
            // printer changed.
            showPrinter();
            return;
        case kStor:
            b.setStorPt(static_cast<int16_t>(PickFont(ports_.fonts, b, b.storFont(), ports_.printers, ports_.ui)));
            showPrinter();
            return;
        case kMellan:
            b.setMellanPt(static_cast<int16_t>(PickFont(ports_.fonts, b, b.mellanFont(), ports_.printers, ports_.ui)));
            showPrinter();
            return;
        case kLiten:
            b.setLitenPt(static_cast<int16_t>(PickFont(ports_.fonts, b, b.litenFont(), ports_.printers, ports_.ui)));
            showPrinter();
            return;
        case kCtlHelp: {
            if (!ports_.help) return;
            const HelpTopic t = helpFor(lastFocus_);
            const std::string& file = ports_.helpFile;
            // The key word goes before the context: for kValj both are set and the key word is
            // used. An empty topic, as for kNamn, opens nothing.
            if (!t.keyword.empty())
                ports_.help->showKeyword(file, t.keyword);
            else if (t.context)
                ports_.help->showContext(file, t.context);
            return;
        }
        default:
            // Buttons the base does not know go on to EntryScreen; a derived dialog that overrides
            // this must pass on the ones above in the same way.
            EntryScreen::button(ctl);
    }
}

}  // namespace tallux
