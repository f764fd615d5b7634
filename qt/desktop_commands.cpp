/*
 * Ties the main window's menu numbers to their operations and serves as the front end through
 * which catalogue entries run. InstallDesktopCommands adds the dedicated handlers first;
 * InstallCatalogueCommands then gives the remaining numbers a handler that calls
 * DesktopCommandHost::run. During a run the entry calls back into that one shared host for files,
 * messages and its report. The handlers keep pointers to the ports made by DesktopCommands, so
 * that object must outlive them.
 */
#include "desktop_commands.h"

#include <QApplication>

#include "app/app.h"
#include "app/catalogue.h"
#include "app/club_files.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/outside_programs.h"
#include "app/session_commands.h"
#include "app/settings.h"
#include "club_commands.h"
#include "competition_commands.h"
#include "competitions/entry_tables.h"
#include "exchange/import.h"
#include "file_pick_dialog.h"
#include "fee_commands.h"
#include "giro_commands.h"
#include "import_log_window.h"
#include "iof_commands.h"
#include "konfig_dialog.h"
#include "member_commands.h"
#include "print_commands.h"
#include "store/ansi.h"
#include "ui/messages.h"

namespace tallux {

// The members are built in the order the header declares them, and later ones hold references to
// earlier ones: entryTables_ to the windows and picks, editors_ to the editors and views, outside_
// to the runner and chooser. Keep that order when adding a port. The commands are wired in the
// body, when all ports exist.
DesktopCommands::DesktopCommands(AppContext& ctx, QWidget& window, Help& help, PrinterCatalogue& printers)
    : modem_(ctx.ui),
      picks_(&window),
      entryWindows_(&window),
      entryTables_(entryWindows_, picks_),
      editors_{settingEditors_, PrinterSettingsPorts{printers, printerChoice_, fontDialog_, ctx.ui, &help},
               &pictureFiles_},
      outside_(ctx.app, ctx.settings, ctx.ui, runner_, archiveChooser_) {
    catalogueEntries_ =
        InstallDesktopCommands({ctx, window, help, modem_.modem(), picks_, entryTables_, outside_, editors_});
}

// The catalogue must come last: it skips a number that already has a handler, so the commands
// installed before it keep their own.
std::vector<const CommandEntry*> InstallDesktopCommands(const DesktopCommandParts& p) {
    AppContext& ctx = p.ctx;
    InstallFileStateCommands(ctx);
    InstallClubFileCommands(ctx);
    InstallMemberCommands(ctx, p.modem, &p.help);
    std::shared_ptr<ClubRegisterEnv> clubForm = qt::InstallClubCommands(ctx, &p.window, &p.modem);
    InstallCompetitionCommands(ctx, &p.entryTables, &p.picks);
    InstallPrintCommands(ctx, p.picks);
    InstallGiroCommands(ctx, p.picks);
    InstallFeeCommands(ctx);
    // Backup, restore and the outside programs.
    InstallBackupCommands(ctx, p.outside);
    Settings& settings = ctx.settings;
    App& app = ctx.app;
    Help* help = &p.help;
    QWidget* window = &p.window;
    SettingEditors* editors = &p.editors;
    // The setting rows are written when the dialog asks for it through the callback, and once more
    // after it closes, whatever its outcome.
    app.commands().add(cmd::kSettings, [&settings, &app, help, window, editors] {
        RunKonfigDialog(settings, help, window, editors, [&app] { app.writeSettingRows(); });
        app.writeSettingRows();
    });
    // The commands of the catalogue (Kontrollera, Kopiera, Indexbygg, Skapa
    // nya, Ny, Importera, Importera medlemmar, Exportera's items, the IOF lists, Gör
    // anmälningslista): the same entries tallux-cli runs.
    // Backup and Restore ("dosver 5") run over the outside programs.
    return InstallCatalogueCommands(ctx, window, &p.picks, std::move(clubForm), &p.outside);
}

// ------------------------------------------------------------ the catalogue

int DesktopCommandHost::run(const CommandEntry& e, std::string_view sub) {
    // Club and year are filled in just when the entry takes them and they are open. With the
    // members open but no year, an entry taking both gets the club and leaves the year at its
    // default.
    Session& s = ctx_.session;
    CommonOptions options;
    options.data = s.dataDirectory();
    if (e.needs.club != Take::No && s.membersOpen()) options.club = s.currentClub();
    if (e.needs.year != Take::No && s.membersOpen() && s.yearOpen()) options.year = s.year();
    // Each run starts with a new log, which report() hands out while the entry runs, and gives it
    // up after the status is known.
    log_.emplace(owner_);
    std::vector<std::string> args;
    if (!sub.empty()) args.emplace_back(sub);
    const int status = RunCommandEntry(e, options, *this, std::move(args));
    log_.reset();
    return status;
}

void DesktopCommandHost::error(std::string_view utf8) {
    ShowAnsiMessage(ctx_.ui, style::kStatus, utf8ToAnsi(utf8));
}

Workspace* DesktopCommandHost::openWorkspace(const CommandEntry&, CommandRun&) { return &ctx_.workspace; }

Workspace* DesktopCommandHost::currentWorkspace() { return &ctx_.workspace; }

// Club 0 stands for the club database itself; 7 gives "klubb 7 kan inte öppnas: " and the reason.
// The store's text is ANSI and is converted, as the runner's texts are UTF-8.
std::string DesktopCommandHost::openProblem(int club) {
    const std::string why = ansiToUtf8(StoreErrorText(ctx_.session.openFailure()));
    return (club == 0 ? std::string("klubbdatabasen kan inte öppnas: ")
                      : "klubb " + std::to_string(club) + " kan inte öppnas: ") + why;
}

LogListSink& DesktopCommandHost::report() {
    // Covers a report asked for outside run(), which would otherwise find no log.
    if (!log_) log_.emplace(owner_);
    return *log_;
}

// Starts from the import/export path in the settings and stores the path back even when nothing
// was chosen, cut to the length the setting holds.
bool DesktopCommandHost::chooseFiles(std::string_view, const std::vector<std::string>&, std::vector<std::string>& paths) {
    QtFilePickView view(QApplication::activeWindow());
    Text path = ctx_.settings.block().importExportPath();
    const bool chosen = PickImportFiles(path, ctx_.session.dataDirectory(), view, paths);
    ctx_.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
    return chosen;
}

void DesktopCommandHost::withFiles(std::string_view, const std::function<void(FileDialog&, std::string&)>& fn) {
    QtFileDialog dialog(QApplication::activeWindow());
    Text path = ctx_.settings.block().importExportPath();
    fn(dialog, path);
    ctx_.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

bool DesktopCommandHost::show(int style, std::string_view utf8) {
    // Cut after the conversion, so the limit counts ANSI characters and cannot split a UTF-8
    // sequence: "å" is two bytes before it and one after.
    ShowAnsiMessage(ctx_.ui, style, utf8ToAnsi(utf8).substr(0, kMessageTextMax));
    return true;
}

MemberImportPreview* DesktopCommandHost::memberImportPreview() {
    // Replaces the preview of an earlier call, so a pointer from that call is no longer valid.
    preview_.emplace(QApplication::activeWindow());
    return &*preview_;
}

std::vector<const CommandEntry*> InstallCatalogueCommands(AppContext& ctx, QWidget* owner, PickPort* picks,
                                                          std::shared_ptr<ClubRegisterEnv> clubForm,
                                                          BackupPort* backups) {
    // The handlers share the host and keep it alive; it goes away with the last of them.
    auto host = std::make_shared<DesktopCommandHost>(ctx, owner, picks, std::move(clubForm), backups);
    std::vector<const CommandEntry*> wired;
    for (const CommandEntry& e : Catalogue()) {
        // The handlers and the returned list keep this address, so the catalogue's entries must
        // stay in place for the whole run.
        const CommandEntry* entry = &e;
        bool any = false;
        for (int id : MenuIds(e)) {
            // Decided for each number: an entry with two numbers, one of them taken, is still
            // wired for the other and listed once.
            if (ctx.app.commands().has(id)) continue;
            // An owned copy, because the handler runs long after this loop.
            const std::string sub(MenuSubCommand(e, id));
            ctx.app.commands().add(id, [host, entry, sub] { host->run(*entry, sub); });
            any = true;
        }
        if (any) wired.push_back(entry);
    }
    return wired;
}

}  // namespace tallux
