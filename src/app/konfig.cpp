/*
 * Carries values between the settings object and the dialog's transfer fields: open() copies them
 * in, the select and edit methods change the settings at once, and klart() writes back the
 * DatorID. Rows count from 0 and settings from 1, so a 1 is added or taken off at each crossing.
 * After a selection or an edit the row is read back from the settings, so the list shows what is
 * in force even when a change was refused. editPrint() and editLabel() index the name lists, so
 * open() must have filled them.
 */
#include "app/konfig.h"

#include "ui/main_view.h"
#include "app/print_setting_dialog.h"
#include "app/settings.h"
#include "giro/label_setup_dialog.h"
#include "store/version.h"

namespace tallux {

namespace {

// Without a "(" find gives npos and the whole text is kept. The result is a view into s and lives
// no longer than it.
std::string_view upToParen(std::string_view s) { return s.substr(0, s.find('(')); }

// The setting of the list entry at row, or the first one whose name matches
// the entry's text up to "(", 1..10; 0 when none. The row decides first, so
// that settings of the same name (the presets 8 to 10) can each be chosen.
int settingFor(const std::vector<Text>& names, int row, std::string_view text) {
    const std::string_view key = upToParen(text);
    if (row >= 0 && row < static_cast<int>(names.size()) &&
        upToParen(names[static_cast<std::size_t>(row)]) == key)
        return row + 1;
    // Whole names are compared here, so the first of several equal names wins, and a name that
    // itself holds a "(" can be found by its row alone.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

bool EditPrintSetting(Settings& settings, SettingEditors& editors) {
    PrintSettingDialog dialog(settings, editors.ports, editors.files);
    return editors.view.run(dialog);
}

bool EditLabelSetup(Settings& settings, SettingEditors& editors) {
    const int k = settings.currentLabelIndex();
    Text name = settings.labelName(k);
    LabelSetupDialog dialog(settings.currentLabel(), name, editors.ports);
    if (!editors.view.run(dialog)) return false;
    // The name stays in the local variable until the view reports "&Klart"; a cancelled dialog
    // leaves the stored name alone.
    settings.setLabelName(k, name);
    return true;
}

KonfigDialog::KonfigDialog(Settings& settings, SettingEditors* editors) : settings_(settings), editors_(editors) {}

Text KonfigDialog::caption() { return "konfiguration:\"VOZ\"-fil"; }

void KonfigDialog::open() {
    datorID = settings_.datorID();
    openedDatorID_ = datorID;
    printNames.clear();
    labelNames.clear();
    for (int k = 1; k <= kSettingCount; ++k) {
        printNames.push_back(settings_.printName(k));
        labelNames.push_back(settings_.labelName(k));
    }
    printRow = settings_.currentPrintIndex() - 1;
    labelRow = settings_.currentLabelIndex() - 1;
}

bool KonfigDialog::selectPrint(int row, std::string_view text) {
    const int k = settingFor(printNames, row, text);
    // The tests run from left to right: no match, or the setting already current, stops before
    // SelectPrintSetting.
    bool changed = k > 0 && k != settings_.currentPrintIndex() && settings_.SelectPrintSetting(k);
    printRow = settings_.currentPrintIndex() - 1;
    return changed;
}

bool KonfigDialog::selectLabel(int row, std::string_view text) {
    const int k = settingFor(labelNames, row, text);
    bool changed = k > 0 && k != settings_.currentLabelIndex() && settings_.SelectLabelSetting(k);
    labelRow = settings_.currentLabelIndex() - 1;
    return changed;
}

bool KonfigDialog::enabled(int control) const {
    if (control == kAndraEtikett || control == kAndraUtskrift) return editors_ != nullptr;
    return true;
}

bool KonfigDialog::editPrint() {
    if (!editors_) return false;
    const bool done = EditPrintSetting(settings_, *editors_);
    // Read again after the dialog, and the entry is refreshed after a cancel too.
    const int k = settings_.currentPrintIndex();
    printNames[static_cast<std::size_t>(k - 1)] = settings_.printName(k);
    printRow = k - 1;
    return done;
}

bool KonfigDialog::editLabel() {
    if (!editors_) return false;
    const bool done = EditLabelSetup(settings_, *editors_);
    const int k = settings_.currentLabelIndex();
    labelNames[static_cast<std::size_t>(k - 1)] = settings_.labelName(k);
    labelRow = k - 1;
    return done;
}

bool KonfigDialog::klart() {
    // An untouched field is not stored. A changed one is cut, so 35 typed characters are stored as
    // the first 31.
    if (datorID != openedDatorID_) settings_.setDatorID(datorID.substr(0, kDatorIDMax));
    return true;
}

KonfigDialog::HelpTopic KonfigDialog::helpFor(int control) {
    switch (control) {
        case kDatorID: return {true, 41002, "datorid"};
        case kUtskrifter: return {true, 41005, ""};
        case kEtiketter:
        case kAndraEtikett:
        case kAndraUtskrift: return {};
        default: return {true, 41002, ""};
    }
}

void KonfigDialog::showHelp(int control, Help& help) {
    const HelpTopic t = helpFor(control);
    if (!t.any) return;
    const std::string file = std::string(kProgramName) + ".hlp";
    // A keyword goes before a context number: kDatorID has both and opens by "datorid".
    if (!t.keyword.empty())
        help.showKeyword(file, t.keyword);
    else
        help.showContext(file, t.context);
}

}  // namespace tallux
