// Every command of the main window's command table wired to its operation,
// as the desktop program runs them: one place, so that a test can hold
// that no menu item is left without one.
#pragma once

class QWidget;

namespace tallux {

struct AppContext;
class EntryTables;
class Help;
class Modem;
class OutsidePrograms;
class PickPort;
struct SettingEditors;

struct DesktopCommandParts {
    AppContext& ctx;
    QWidget& window;        // the main window, owner of the dialogs
    Help& help;
    Modem& modem;           // the program's one modem line
    PickPort& picks;
    EntryTables& entryTables;
    OutsidePrograms& outside;
    SettingEditors& editors;  // the print and label settings editors of the settings dialog
};

void InstallDesktopCommands(const DesktopCommandParts& parts);

}  // namespace tallux
