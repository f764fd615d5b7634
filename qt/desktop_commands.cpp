#include "desktop_commands.h"

#include "app/app.h"
#include "app/club_files.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/outside_programs.h"
#include "app/session_commands.h"
#include "app/settings.h"
#include "club_commands.h"
#include "competition_commands.h"
#include "competitions/entry_tables.h"
#include "exchange_commands.h"
#include "fee_commands.h"
#include "giro_commands.h"
#include "import_log_window.h"
#include "iof_commands.h"
#include "konfig_dialog.h"
#include "member_commands.h"
#include "member_sheet_commands.h"
#include "print_commands.h"

namespace tallux {

DesktopCommands::DesktopCommands(AppContext& ctx, QWidget& window, Help& help, PrinterCatalogue& printers)
    : modem_(ctx.ui),
      picks_(&window),
      entryWindows_(&window),
      entryTables_(entryWindows_, picks_),
      editors_{settingEditors_, PrinterSettingsPorts{printers, printerChoice_, fontDialog_, ctx.ui, &help},
               &pictureFiles_},
      outside_(ctx.app, ctx.settings, ctx.ui, runner_, archiveChooser_) {
    InstallDesktopCommands({ctx, window, help, modem_.modem(), picks_, entryTables_, outside_, editors_});
}

void InstallDesktopCommands(const DesktopCommandParts& p) {
    AppContext& ctx = p.ctx;
    InstallFileStateCommands(ctx);
    InstallClubFileCommands(ctx);
    InstallMemberCommands(ctx, p.modem, &p.help);
    qt::InstallClubCommands(ctx, &p.window, &p.modem);
    InstallCompetitionCommands(ctx, &p.entryTables, &p.picks);
    InstallExchangeCommands(ctx);
    InstallPrintCommands(ctx, p.picks);
    InstallIofCommands(ctx, p.picks);
    InstallMemberSheetCommands(ctx);
    InstallGiroCommands(ctx, p.picks);
    InstallFeeCommands(ctx);
    // Backup, restore and the outside programs.
    InstallBackupCommands(ctx, p.outside);
    // Filvård ▸ Kontrollera: the report in the log window.
    QWidget* owner = &p.window;
    ctx.app.commands().add(cmd::kCheckFiles, [&ctx, owner] {
        ClubFiles files(ctx.workspace);
        QtLogList log(owner);
        files.CheckFiles(log);
    });
    Settings& settings = ctx.settings;
    App& app = ctx.app;
    Help* help = &p.help;
    QWidget* window = &p.window;
    SettingEditors* editors = &p.editors;
    app.commands().add(cmd::kSettings, [&settings, &app, help, window, editors] {
        RunKonfigDialog(settings, help, window, editors, [&app] { app.writeSettingRows(); });
        app.writeSettingRows();
    });
}

}  // namespace tallux
