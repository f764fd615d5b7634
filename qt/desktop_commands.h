// Every command of the main window's command table wired to its operation,
// as the desktop program runs them: one place, so that a test can hold
// that no menu item is left without one.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/catalogue.h"
#include "app/konfig.h"
#include "app/outside_programs.h"
#include "archive_pick_dialog.h"
#include "competitions/entry_tables.h"
#include "entry_table_dialog.h"
#include "file_dialog_qt.h"
#include "import_log_window.h"
#include "member_import_dialog.h"
#include "font_pick.h"
#include "multi_pick_dialog.h"
#include "print_setting_window.h"
#include "printer_choice_dialog.h"
#include "program_runner_qt.h"
#include "serial_port_qt.h"

class QWidget;

namespace tallux {

struct AppContext;
struct ClubRegisterEnv;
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

// Returns the entries of the catalogue it wired (InstallCatalogueCommands).
std::vector<const CommandEntry*> InstallDesktopCommands(const DesktopCommandParts& parts);

// The desktop's front end of the catalogue of commands: an entry runs in the
// open data directory with the club and year that are open, its report in
// the log window, what went wrong on the status line, the files it reads
// from the pick dialog (starting in the import/export folder of the
// settings), and its questions, choosers and progress through the
// workspace's Ui.
class DesktopCommandHost final : public CommandHost, private CommandPorts {
public:
    DesktopCommandHost(AppContext& ctx, QWidget* owner, PickPort* picks = nullptr,
                       std::shared_ptr<ClubRegisterEnv> clubForm = {}, BackupPort* backups = nullptr)
        : ctx_(ctx), owner_(owner), picks_(picks), clubForm_(std::move(clubForm)), backups_(backups) {}
    // Runs the entry (with the sub-command a menu command stands for); its
    // exit status.
    int run(const CommandEntry& entry, std::string_view sub = {});

    void error(std::string_view utf8) override;
    void output(std::string_view utf8) override { error(utf8); }
    Workspace* openWorkspace(const CommandEntry&, CommandRun&) override;
    std::string openProblem(int club) override;
    CommandPorts* ports() override { return this; }
    Workspace* currentWorkspace() override;
    std::string messagePrefix(const CommandEntry&) override { return {}; }

private:
    LogListSink& report() override;
    void problem(std::string_view utf8) override { error(utf8); }
    void done(std::string_view) override {}
    bool chooseFiles(std::string_view title, const std::vector<std::string>& given,
                     std::vector<std::string>& paths) override;
    PickPort* picks() override { return picks_; }
    void withFiles(std::string_view given, const std::function<void(FileDialog&, std::string&)>& fn) override;
    bool show(int style, std::string_view utf8) override;
    MemberImportPreview* memberImportPreview() override;
    ClubRegisterEnv* clubForm() override { return clubForm_.get(); }
    BackupPort* backups(CommandRun&) override { return backups_; }

    AppContext& ctx_;
    QWidget* owner_;
    PickPort* picks_;
    std::shared_ptr<ClubRegisterEnv> clubForm_;
    BackupPort* backups_;
    std::optional<QtLogList> log_;
    std::optional<QtMemberImportPreview> preview_;
};

// Gives every menu number of an entry of the catalogue a handler that runs
// it through the runner; a menu command that stands for a sub-command runs
// the entry with it (Exportera's items, the IOF lists). A command that has
// a handler already keeps it (the test of the menu handlers names such an
// entry). picks: the pick dialogs of the runs; clubForm: the club form
// Klubb ▸ Ny fills the new club in; backups: the outside programs, folder
// question and open files of Backup and Restore. Returns the entries it wired.
std::vector<const CommandEntry*> InstallCatalogueCommands(AppContext& ctx, QWidget* owner,
                                                          PickPort* picks = nullptr,
                                                          std::shared_ptr<ClubRegisterEnv> clubForm = {},
                                                          BackupPort* backups = nullptr);

// The desktop's ports of its commands, made once for the run (the modem
// line, the picks, the entry tables, the settings editors, the outside
// programs), with every command wired to them.
class DesktopCommands {
public:
    DesktopCommands(AppContext& ctx, QWidget& window, Help& help, PrinterCatalogue& printers);
    OutsidePrograms& outside() { return outside_; }
    // The entries of the catalogue the menu commands run.
    const std::vector<const CommandEntry*>& catalogueEntries() const { return catalogueEntries_; }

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
    std::vector<const CommandEntry*> catalogueEntries_;
};

}  // namespace tallux
