// The settings dialog (DLG_KONFIG): the computer identity, the ten print
// settings and the ten label settings with the current ones selected.
// Controls: edit 101 "DatorID:", list 104 "Utskrifter:", list 103
// "Etiketter", buttons 107 and 106 "Ändra vald" (print and label setting
// editors), 1 "&Klart".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print/printer_settings_dialog.h"
#include "store/ansi.h"

namespace tallux {

class FileDialog;
class Help;
class LabelSetupDialog;
class PrintSettingDialog;
class Settings;

// The windows of the print and label settings dialogs.
class SettingEditorsView {
public:
    virtual ~SettingEditorsView() = default;
    // Show the dialog modally; true when it was closed with "&Klart".
    virtual bool run(PrintSettingDialog& dialog) = 0;
    virtual bool run(LabelSetupDialog& dialog) = 0;
};

// What the editors of the settings dialog need.
struct SettingEditors {
    SettingEditorsView& view;
    PrinterSettingsPorts ports;
    FileDialog* files = nullptr;
};

// DLG_PR on the current print setting, DLG_ETIKETT on the current label
// setup; true when the user pressed "&Klart" (the setting and its name are
// then changed in memory).
bool EditPrintSetting(Settings& settings, SettingEditors& editors);
bool EditLabelSetup(Settings& settings, SettingEditors& editors);

class KonfigDialog {
public:
    static constexpr int kDatorID = 101, kEtiketter = 103, kUtskrifter = 104;
    static constexpr int kAndraEtikett = 106, kAndraUtskrift = 107, kKlart = 1;
    static constexpr std::size_t kDatorIDMax = 31;

    // Without editors the buttons "Ändra vald" are disabled.
    explicit KonfigDialog(Settings& settings, SettingEditors* editors = nullptr);

    // The caption: konfiguration:"VOZ"-fil.
    static Text caption();

    // Fills the transfer data from the settings (on opening).
    void open();

    // Transfer data, ANSI.
    Text datorID;                  // 101
    std::vector<Text> printNames;  // 104, settings 1..10 in order
    std::vector<Text> labelNames;  // 103
    int printRow = 0;              // selected row of 104 (0-based)
    int labelRow = 0;              // selected row of 103

    // A list selection changed to the entry at row with the given text:
    // the setting whose name equals the text up to its first "(" becomes
    // current (the old one is written to the settings file first). Returns
    // whether the current setting changed; printRow / labelRow then show
    // the current setting either way.
    bool selectPrint(int row, std::string_view text);
    bool selectLabel(int row, std::string_view text);

    // Whether a control can be used.
    bool enabled(int control) const;

    // "Ändra vald" (107 / 106): the editor of the current print or label
    // setting; afterwards its (maybe new) name replaces the list entry,
    // which stays selected. True when the editor was closed with "&Klart".
    bool editPrint();
    bool editLabel();

    // "Klart": stores 101 into DatorID when it was changed. The dialog may close.
    bool klart();

    // Context help of a control.
    struct HelpTopic {
        bool any = false;
        int context = 0;
        std::string keyword;
    };
    static HelpTopic helpFor(int control);
    static void showHelp(int control, Help& help);

private:
    Settings& settings_;
    SettingEditors* editors_;
    Text openedDatorID_;
};

}  // namespace tallux
