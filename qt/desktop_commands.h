// Every command of the main window's command table wired to its operation,
// as the desktop program runs them: one place, so that a test can hold
// that no menu item is left without one.
#pragma once

#include "app/konfig.h"
#include "app/outside_programs.h"
#include "archive_pick_dialog.h"
#include "competitions/entry_tables.h"
#include "entry_table_dialog.h"
#include "file_dialog_qt.h"
#include "font_pick.h"
#include "multi_pick_dialog.h"
#include "print_setting_window.h"
#include "printer_choice_dialog.h"
#include "program_runner_qt.h"
#include "serial_port_qt.h"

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

// The desktop's ports of its commands, made once for the run (the modem
// line, the picks, the entry tables, the settings editors, the outside
// programs), with every command wired to them.
class DesktopCommands {
public:
    DesktopCommands(AppContext& ctx, QWidget& window, Help& help, PrinterCatalogue& printers);
    OutsidePrograms& outside() { return outside_; }

private:
    DesktopModem modem_;
    QtPickPort picks_;
    qt::QtEntryTables entryWindows_;
    EntryTables entryTables_;
    QtPrinterChoiceView printerChoice_;
    QtFontDialog fontDialog_;
    QtFileDialog pictureFiles_;
    QtSettingEditors settingEditors_;
    SettingEditors editors_;
    QtProgramRunner runner_;
    QtArchiveChooser archiveChooser_;
    OutsidePrograms outside_;
};

}  // namespace tallux
