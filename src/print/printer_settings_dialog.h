// The base of the print settings dialog (DLG_PR) and the label settings
// dialog (DLG_ETIKETT): the setting's name (101), the printer (119, chosen
// with "Välj" 118) and the three report fonts (112..114, chosen with
// "&Stor" 115, "&Mellan" 116 and "&Liten" 117). The dialog works on a copy
// of the printer block; the derived dialog stores the copy on "&Klart".
#pragma once

#include <string>
#include <string_view>

#include "ui/entry_screen.h"
#include "print/printer_choice.h"
#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

class Help;
class PrinterCatalogue;
class Ui;

// What the settings dialogs need from the platform.
struct PrinterSettingsPorts {
    PrinterCatalogue& printers;
    PrinterChoiceView& printerChoice;
    FontDialog& fonts;
    Ui& ui;
    Help* help = nullptr;
    std::string helpFile = "TALLUX.hlp";
};

class PrinterSettingsDialog : public EntryScreen {
public:
    static constexpr int kNamn = 101, kStorText = 112, kMellanText = 113, kLitenText = 114;
    static constexpr int kStor = 115, kMellan = 116, kLiten = 117, kValj = 118, kPrinterText = 119;
    static constexpr int kNameMax = 40, kFontTextMax = 60;

    // A font as its display shows it: face, style ("Fet", "F-Kursiv",
    // "Normal", "Kursiv"), the point size right-aligned in 2 (the height
    // when no size was chosen), each followed by ", ".
    static Text FontText(FontDesc font, int16_t points);

    // 118: printer choice; 115..117: font choice; 998: help.
    void button(int ctl) override;
    void focus(int ctl) override;

    // The printer block being edited (the dialog's copy).
    virtual PrinterBlock block() = 0;

    // The help of a control: a key word, or a context (0: none).
    struct HelpTopic {
        int context = 0;
        std::string keyword;
    };
    virtual HelpTopic helpFor(int ctl) const;

protected:
    PrinterSettingsDialog(std::string_view caption, PrinterSettingsPorts ports);
    // Adds the base's fields; the derived dialog calls it first.
    void addBaseFields(std::string_view name);
    // 119 and 112..114 from the block.
    void showPrinter();
    // "KonfigNamn: \"name\"" on the status line of the main window.
    void tellName(std::string_view name);

    PrinterSettingsPorts ports_;

private:
    int lastFocus_ = 0;
};

}  // namespace tallux
