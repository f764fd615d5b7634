// Every command of the main window's command table and every visible button
// has its operation once the desktop has wired its commands: a menu item
// without one would stay disabled whatever the file state, and nobody would
// notice. And every command of the catalogue that names a menu number names
// one of the table.
#include <QTemporaryDir>
#include <QtTest>

#include "app/app.h"
#include "app/app_settings.h"
#include "app/app_store.h"
#include "app/commands.h"
#include "app/context.h"
#include "app/konfig.h"
#include "app/outside_programs.h"
#include "app/settings.h"
#include "archive_pick_dialog.h"
#include "competitions/entry_tables.h"
#include "desktop_commands.h"
#include "entry_table_dialog.h"
#include "file_dialog_qt.h"
#include "font_pick.h"
#include "help_window.h"
#include "konfig_dialog.h"
#include "main_window.h"
#include "multi_pick_dialog.h"
#include "print/printer_catalogue.h"
#include "print_setting_window.h"
#include "printer_choice_dialog.h"
#include "program_runner_qt.h"
#include "qt_ui.h"
#include "serial_port_qt.h"
#include "workspace/workspace.h"

using namespace tallux;

namespace {

class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

}  // namespace

class TestMenuHandlers : public QObject {
    Q_OBJECT

private slots:
    void everyMenuCommandAndButtonHasItsOperation() {
        QTemporaryDir dir;
        QtUi ui;
        MainWindow window;
        ui.setMainWindow(&window);
        HelpWindow help;
        NoPrinters printers;
        Settings settings(ui, printers);
        SettingsFilePort port(settings, dir.path().toStdString());
        Workspace workspace(ui);
        EngineStorePort storePort(workspace.store, ui);
        App app(ui, window, help, port);
        app.setStore(&storePort);
        AppContext ctx{app, workspace, settings};
        app.setFileStateOps(&workspace.session);
        DesktopModem modem(ui);
        QtPickPort picks(&window);
        qt::QtEntryTables entryWindows(&window);
        EntryTables entryTables(entryWindows, picks);
        QtPrinterChoiceView printerChoice;
        QtFontDialog fontDialog;
        QtFileDialog pictureFiles;
        QtSettingEditors settingEditors;
        SettingEditors editors{settingEditors, PrinterSettingsPorts{printers, printerChoice, fontDialog, ui, &help},
                               &pictureFiles};
        QtProgramRunner runner;
        QtArchiveChooser archiveChooser;
        OutsidePrograms outside(app, settings, ui, runner, archiveChooser);
        InstallDesktopCommands({ctx, window, help, modem.modem(), picks, entryTables, outside, editors});

        QStringList missing;
        for (int id : CommandsWithoutHandler(app.commands())) {
            const Command* c = FindCommand(id);
            missing << QString("%1 %2").arg(id).arg(c ? QString::fromLatin1(c->text.data(), int(c->text.size()))
                                                      : QString("(knapp)"));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // A command left without one is named, a button too.
        app.commands().remove(cmd::kRebuildFiles);
        app.commands().remove(cmd::kExit);
        app.commands().remove(cmd::kDataDirectory);
        QCOMPARE(CommandsWithoutHandler(app.commands()), (std::vector<int>{cmd::kRebuildFiles, cmd::kExit, cmd::kDataDirectory}));
    }
};

QTEST_MAIN(TestMenuHandlers)
#include "test_menu_handlers.moc"
