// Every command of the main window's command table and every visible button
// has its operation once the desktop has wired its commands: a menu item
// without one would stay disabled whatever the file state, and nobody would
// notice. And every command of the catalogue that names a menu number names
// one of the table.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <QtTest>

#include "app/app.h"
#include "app/catalogue.h"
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
#include "members/club_register.h"
#include "multi_pick_dialog.h"
#include "print/printer_catalogue.h"
#include "print_setting_window.h"
#include "printer_choice_dialog.h"
#include "program_runner_qt.h"
#include "qt_ui.h"
#include "serial_port_qt.h"
#include "store/ansi.h"
#include "workspace/workspace.h"

using namespace tallux;

namespace {

class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

// The desktop program's parts, wired as the program wires them.
struct Desktop {
    QTemporaryDir dir;
    QtUi ui;
    MainWindow window;
    HelpWindow help;
    NoPrinters printers;
    Settings settings{ui, printers};
    SettingsFilePort port{settings, dir.path().toStdString()};
    Workspace workspace{ui};
    EngineStorePort storePort{workspace.store, ui};
    App app{ui, window, help, port};
    AppContext ctx{app, workspace, settings};
    Desktop() {
        ui.setMainWindow(&window);
        app.setStore(&storePort);
        app.setFileStateOps(&workspace.session);
        commands.emplace(ctx, window, help, printers);
    }
    std::optional<DesktopCommands> commands;
};

// A data directory with its club database and club 1, open on the desktop.
void openClubOne(Workspace& ws, const QTemporaryDir& data) {
    QVERIFY(ws.open(data.path().toStdString()));
    ws.store.CreateFileBlock(ws.session.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
    ws.session.OpenClubDb();
    QVERIFY(ws.session.clubDbReady());
    BlankClub(ws.session.club);
    ws.session.club.setKlubbnamn("Kontrollklubben");
    QCOMPARE(AddNewClub(ws.session), 1);
    QVERIFY(ws.session.membersOpen());
}

// The lines of the log window the next command shows, read when it is up;
// the window is closed.
void readLogWindow(const std::shared_ptr<QStringList>& lines) {
    QTimer::singleShot(0, [lines] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "ImportLogWindow" || !w->isVisible()) continue;
            const QAbstractItemModel* m = w->findChild<QListView*>("logText")->model();
            for (int r = 0; r < m->rowCount(); ++r) *lines << m->index(r, 0).data().toString();
            qobject_cast<QDialog*>(w)->accept();
        }
    });
}

}  // namespace

class TestMenuHandlers : public QObject {
    Q_OBJECT

private slots:
    void everyMenuCommandAndButtonHasItsOperation() {
        Desktop d;
        QStringList missing;
        for (int id : CommandsWithoutHandler(d.app.commands())) {
            const Command* c = FindCommand(id);
            missing << QString("%1 %2").arg(id).arg(c ? QString::fromLatin1(c->text.data(), int(c->text.size()))
                                                      : QString("(knapp)"));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // A command left without one is named, a button too.
        d.app.commands().remove(cmd::kRebuildFiles);
        d.app.commands().remove(cmd::kExit);
        d.app.commands().remove(cmd::kDataDirectory);
        QCOMPARE(CommandsWithoutHandler(d.app.commands()),
                 (std::vector<int>{cmd::kRebuildFiles, cmd::kExit, cmd::kDataDirectory}));
    }

    // Every entry of the catalogue that names a menu command is what the
    // desktop runs for it, unless the desktop keeps dialogs of its own for
    // it; and they are the objects tallux-cli finds by name.
    void theDesktopRunsTheEntriesOfTheCatalogue() {
        Desktop d;
        const std::vector<const CommandEntry*>& wired = d.commands->catalogueEntries();
        QStringList names;
        for (const CommandEntry* e : wired) names << QString::fromUtf8(e->name.data(), int(e->name.size()));
        names.sort();
        QCOMPARE(names, (QStringList{"check", "copy", "import", "init", "rebuild"}));
        for (const CommandEntry& e : Catalogue()) {
            if (e.id == 0) continue;
            const QString what = QString::fromUtf8(e.name.data(), int(e.name.size()));
            QVERIFY2(FindCommand(e.id), qPrintable(what));
            QVERIFY2(d.app.commands().has(e.id), qPrintable(what));
            QVERIFY2(DesktopRunsItsOwn(e.id) || std::find(wired.begin(), wired.end(), &e) != wired.end(),
                     qPrintable(what));
            QVERIFY(FindCommandEntry(e.id) == &e);
            if (!e.name.empty()) QVERIFY(FindCommandEntry(e.name) == &e);
        }
    }

    // Klubb ▸ Importera runs tallux-cli import's entry: the files from the
    // pick dialog, its log list in the log window, the folder kept for the
    // next time.
    void importeraReadsThePickedFilesIntoTheOpenClub() {
        Desktop d;
        QTemporaryDir data;
        openClubOne(d.workspace, data);
        if (QTest::currentTestFailed()) return;
        const QString file = QString(TALLUX_SOURCE_DIR) + "/tests/data/import-corpus/club.txt";
        auto lines = std::make_shared<QStringList>();
        bool picked = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != "DLG_FILEPICK" || !w->isVisible()) continue;
                auto* name = w->findChild<QLineEdit*>("c100");
                QTest::keyClicks(name, file);
                readLogWindow(lines);
                w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                picked = true;
            }
        });
        // An automatic backup after Importera would go here, not into the
        // home directory.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QVERIFY(d.app.commands().run(cmd::kImport));
        if (oldHome.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldHome);
        QVERIFY(picked);
        const QString all = lines->join("\n");
        QVERIFY2(all.contains(QString("importerar \"%1\"").arg(file)), qPrintable(all));
        QVERIFY2(all.contains("Adderade:   2"), qPrintable(all));
        QCOMPARE(lines->last(), QString("IMPORT KLAR!"));
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.block().importExportPath())),
                 QString(TALLUX_SOURCE_DIR) + "/tests/data/import-corpus");
        // The file's club, added beside Kontrollklubben, is open with the
        // member tallux-cli import leaves in it too.
        QVERIFY(d.workspace.session.membersOpen());
        QCOMPARE(d.workspace.session.currentClub(), 2);
        QCOMPARE(d.workspace.session.memberCount(), 1);
    }

    // Klubb ▸ Filvård ▸ Kontrollera runs the check of tallux-cli check over
    // the data directory, across the files too, and shows it in the log
    // window; the club is open again afterwards.
    void kontrolleraShowsTheCheckInTheLogWindow() {
        Desktop d;
        QTemporaryDir data;
        Workspace& ws = d.workspace;
        openClubOne(ws, data);
        if (QTest::currentTestFailed()) return;

        auto lines = std::make_shared<QStringList>();
        readLogWindow(lines);
        QVERIFY(d.app.commands().run(cmd::kCheckFiles));
        const QString all = lines->join("\n");
        QVERIFY2(all.contains("MedlReda: postlängd 7892"), qPrintable(all));
        QVERIFY2(all.contains("Medl01: postlängd 1113"), qPrintable(all));
        QVERIFY2(all.contains("Klubb 1 (Kontrollklubben):"), qPrintable(all));
        QCOMPARE(lines->last(), QString("Alla filer är hela."));
        QVERIFY(ws.session.membersOpen());
        QCOMPARE(ws.session.currentClub(), 1);

        // What lies between the files: the club record counts a member the
        // member file does not hold.
        ws.session.club.setKategoriAntal(0, 5);
        QVERIFY(ws.session.WriteCurrentClubBack());
        lines->clear();
        readLogWindow(lines);
        QVERIFY(d.app.commands().run(cmd::kCheckFiles));
        QVERIFY2(lines->join("\n").contains("klubbposten räknar 5 medlemmar i avgiftsrad 0"),
                 qPrintable(lines->join("\n")));
        QVERIFY(lines->last().startsWith("Fel hittades"));
    }
};

QTEST_MAIN(TestMenuHandlers)
#include "test_menu_handlers.moc"
