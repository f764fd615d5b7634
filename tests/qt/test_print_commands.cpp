// Utskrifter ▸ Medlemmar ▸ Medlemslista on the main window: enabled once a
// club with members is open, the pick in front, and "förhandstitt" of the
// print setting in use opening the preview window.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/app.h"
#include "app/app_settings.h"
#include "app/app_store.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/session_commands.h"
#include "app/settings.h"
#include "help_window.h"
#include "main_window.h"
#include "preview_window.h"
#include "print/printer_catalogue.h"
#include "print_commands.h"
#include "qt_ui.h"
#include "store/ansi.h"
#include "ui/picks.h"
#include "workspace/workspace.h"

using namespace tallux;

namespace {

// An empty catalogue: the settings built on it see no queue and no default, so the test does not
// depend on the printers of the machine it runs on.
class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

// Every member marked; the order dialog answered OK.
class MarkAll final : public PickPort {
public:
    int sorts = 0;
    bool runValuePick(ValuePick&) override { return true; }
    // Marks go in through the pick's own setMarked, line by line, and the returned true stands for
    // OK, so the command carries on with the whole list.
    bool runMultiPick(MultiPick& p) override {
        for (int i = 0; i < p.lineCount(); ++i) p.setMarked(i, true);
        return true;
    }
    bool runFilter(FilterDialog&) override { return true; }
    bool runSort(SortDialog&) override { ++sorts; return true; }
};

// A club database with one club of three members in dir.
void makeClub(const QString& dir, QtUi& ui) {
    // This workspace lives just for the setup. It is closed before returning, so the test can open
    // the same directory again through a workspace of its own.
    Workspace w(ui);
    QVERIFY(w.open(dir.toStdString()));
    w.store.CreateFileBlock(w.session.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
    w.session.OpenClubDb();
    BlankClub(w.session.club);
    w.session.club.setKlubbnamn("OK Tälje"_ansi);
    int32_t n = 0;
    w.session.WriteClub(true, n);
    w.session.CreateMemberFile();
    for (const char* name : {"Åkesson", "Öberg", "Ärlebäck"}) {
        w.members.Blank();
        w.members.current.setEfternamn(utf8ToAnsi(name));
        w.members.current.setFörnamn("Åsa"_ansi);
        int32_t rec = 0;
        QVERIFY(w.members.SaveMember(true, rec));
    }
    w.close();
}

}  // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT

private slots:
    void theMemberListOpensThePreviewWithItsPages() {
        QTemporaryDir dir;
        // The working directory is put back in the last line of the test. A failing QCOMPARE or
        // QVERIFY returns at once and skips that line.
        const QString cwd = QDir::currentPath();
        QtUi ui;
        makeClub(dir.path(), ui);

        MainWindow window;
        ui.setMainWindow(&window);
        HelpWindow help;
        NoPrinters printers;
        Settings settings(ui, printers);
        SettingsFilePort port(settings, dir.path().toStdString());
        Workspace workspace(ui);
        EngineStorePort storePort(workspace.store, ui);
        // Declared after the window, the file port, the workspace and the store port, app is
        // destroyed before them, so what it was handed outlives it.
        App app(ui, window, help, port);
        app.setStore(&storePort);
        workspace.session.setDataDirectorySource([&settings] { return settings.dataDirectory(); });
        AppContext ctx{app, workspace, settings};
        app.setFileStateOps(&workspace.session);
        InstallFileStateCommands(ctx);
        MarkAll picks;
        InstallPrintCommands(ctx, picks);
        // Menu actions reach the application through this hook. The trigger() below takes that
        // route, while app.command(111) goes past the window.
        window.onCommand = [&app](int id) { app.command(id); };
        window.show();
        QCOMPARE(app.start({}), 0);

        QVERIFY(!window.action(cmd::kPrintMemberListAll)->isEnabled());
        app.command(111);  // Klubb ▸ Välj ▸ OK Tälje
        QVERIFY(workspace.session.membersOpen());
        QVERIFY(window.action(cmd::kPrintMemberListAll)->isEnabled());
        QVERIFY(window.action(4012)->isEnabled());

        settings.currentPrint().printer().setForhandstitt(true);
        QString shown;
        // The preview is modal: look for it until it shows, then close it.
        QTimer look;
        // The timer must be running before trigger(), which does not return while the modal
        // preview is open. The preview's own event loop delivers the ticks, and accept() ends that
        // loop so the test can go on.
        connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) {
                    shown = p->windowTitle() + " | " + p->pageText();
                    p->accept();
                }
        });
        look.start(20);
        window.action(cmd::kPrintMemberListAll)->trigger();
        // If no visible preview was found, shown is still empty and this comparison fails. The
        // three members fit on one page.
        QCOMPARE(shown, QString::fromUtf8("Förhandstitt - TALLUX:medlemsrapport | Sida 1 av 1"));
        // The order dialog was asked for exactly once on the way to the report.
        QCOMPARE(picks.sorts, 1);
        QVERIFY(window.isEnabled());
        app.shutdown();
        QDir::setCurrent(cwd);
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
