// tallux: the desktop program.
#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/commands.h"
#include "app/app_settings.h"
#include "app/app_store.h"
#include "app/instance_lock.h"
#include "app/backup_archive.h"
#include "app/club_files.h"
#include "app/outside_programs.h"
#include "app/program_usage.h"
#include "archive_pick_dialog.h"
#include "program_runner_qt.h"
#include "app/context.h"
#include "app/session_commands.h"
#include "workspace/workspace.h"
#include "app/settings.h"
#include "entry_screen_dialog.h"
#include "help_window.h"
#include "main_window.h"
#include "file_dialog_qt.h"
#include "font_pick.h"
#include "konfig_dialog.h"
#include "print_setting_window.h"
#include "printer_choice_dialog.h"
#include "desktop_commands.h"
#include "competition_commands.h"
#include "competitions/entry_tables.h"
#include "entry_table_dialog.h"
#include "iof_commands.h"
#include "member_commands.h"
#include "multi_pick_dialog.h"
#include "serial_port_qt.h"
#include "printer_catalogue_qt.h"
#include "print_commands.h"
#include "program_style.h"
#include "qt_translations.h"
#include "giro_commands.h"
#include "fee_commands.h"
#include "qt_ui.h"

namespace {

using namespace tallux;

// A termination signal closes the main window the orderly way, so the club
// record is written back and the files are closed.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    char c = 1;
    ssize_t n = ::write(signalPipe[1], &c, 1);
    (void)n;
}

void watchSignals(MainWindow& w) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &w);
    QObject::connect(n, &QSocketNotifier::activated, &w, [&w] {
        char c;
        ssize_t r = ::read(signalPipe[0], &c, 1);
        (void)r;
        w.close();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit is an ordinary write error that the store reports.
    std::signal(SIGXFSZ, SIG_IGN);
    // --help and --version answer without a display.
    if (std::string text; UsageRequested(std::vector<std::string>(argv + 1, argv + argc), text)) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("TALLUX");
    // The desktop entry tallux.desktop: the desktop shows its name and icon
    // for the window.
    QGuiApplication::setDesktopFileName("tallux");
    qt::InstallProgramStyle();
    // Qt's own dialogs (file, font, print and page-setup dialogs, standard
    // buttons) in Swedish too.
    qt::InstallSwedishQtTexts();
    std::vector<std::string> args(argv + 1, argv + argc);

    QtUi ui;
    InstanceLock lock;
    if (int status = App::CheckSingleInstance(lock, ui)) return status;

    MainWindow window;
    ui.setMainWindow(&window);
    HelpWindow help;
    qt::EntryScreenDialog::SetFormHelp(&help);
    help.installF1();  // F1 in every window: the help of the window in front
    QtPrinterCatalogue printers;
    Settings settings(ui, printers);
    SettingsFilePort settingsPort(settings);
    // The open data directory of the run: the store, the files and the
    // registers' current records.
    Workspace workspace(ui);
    EngineStorePort storePort(workspace.store, ui);
    App app(ui, window, help, settingsPort);
    app.setStore(&storePort);

    Session& session = workspace.session;
    session.setDataDirectorySource([&settings, &ui] {
        // A restore that was interrupted is finished before anything opens.
        std::string dir = settings.dataDirectory(), done;
        if (!FinishInterruptedRestore(dir, &done) || !done.empty())
            ui.messageBox(BoxKind::Info, "info", utf8ToAnsi(done));
        return dir;
    });
    session.setRememberClub([&settings](int16_t n) { settings.setCurrentClub(n); });
    AppContext ctx{app, workspace, settings};
    app.setFileStateOps(&session);
    // Every command with the ports it needs: the modem line, the picks, the
    // settings editors, backup and restore and the outside programs.
    DesktopCommands commands(ctx, window, help, printers);
    OutsidePrograms& outside = commands.outside();
    // A menu command without its operation would stay disabled unnoticed.
    for (int id : CommandsWithoutHandler(app.commands()))
        std::fprintf(stderr, "tallux: kommando %d saknar funktion och förblir släckt\n", id);

    app.setCloseRequest([&window] { window.close(); });
    window.onCommand = [&app](int id) { app.command(id); };
    window.onContextHelp = [&app](int control) { app.contextHelp(control); };
    window.onClose = [&app, &help, &outside] {
        help.quit();
        app.shutdown();
        // A last automatic backup when anything changed during the run.
        outside.AutomaticBackup("avslut", false);
    };
    watchSignals(window);

    // The remembered club is opened before the window is shown, so the window
    // paints once, with its club; a message at start-up shows it first.
    ui.setShowMainBeforeAsking(true);
    if (int code = app.start(args)) return code;
    ui.setShowMainBeforeAsking(false);
    window.show();
    int rc = qapp.exec();
    app.shutdown();
    return rc;
}
