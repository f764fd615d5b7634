#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>

#include <filesystem>

#include "app/app.h"
#include "desktop_commands.h"
#include "app/commands.h"
#include "app/app_store.h"
#include "app/club_files.h"
#include "app/context.h"
#include "app/session_commands.h"
#include "club_form_dialog.h"
#include "members/club_register.h"
#include "ui/messages.h"
#include "workspace/workspace.h"
#include "app/app_settings.h"
#include "app/settings.h"
#include "store/version.h"
#include "help_window.h"
#include "main_window.h"
#include "print/printer_catalogue.h"
#include "progress_window.h"
#include "program_style.h"
#include "qt_ui.h"

using namespace tallux;

namespace {

class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

QString text(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(name);
    return l ? l->text() : QString("<none>");
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    struct Program {
        QTemporaryDir dir;
        QtUi ui;
        MainWindow window;
        HelpWindow help;
        NoPrinters printers;
        Settings settings{ui, printers};
        SettingsFilePort port{settings, dir.path().toStdString()};
        App app{ui, window, help, port};
        explicit Program(bool startNow = true) {
            ui.setMainWindow(&window);
            app.setCloseRequest([this] { window.close(); });
            window.onCommand = [this](int id) { app.command(id); };
            window.onContextHelp = [this](int c) { app.contextHelp(c); };
            window.onClose = [this] {
                help.quit();
                app.shutdown();
            };
            window.show();
            if (startNow) app.start({});
        }
    };
    // The program with its open data directory and the file commands, as the
    // desktop wires them.
    struct FullProgram : Program {
        Workspace workspace{ui};
        EngineStorePort storePort{workspace.store, ui};
        AppContext ctx{app, workspace, settings};
        FullProgram() : Program(false) {
            app.setStore(&storePort);
            workspace.session.setDataDirectorySource([this] { return settings.dataDirectory(); });
            workspace.session.setRememberClub([this](int16_t n) { settings.setCurrentClub(n); });
            app.setFileStateOps(&workspace.session);
            InstallFileStateCommands(ctx);
            InstallClubFileCommands(ctx);
            // Skapa nya and the other entries of the catalogue as the desktop
            // runs them.
            InstallCatalogueCommands(ctx, &window);
            // Ny and Importera open dialogs of their own; here it is enough
            // that they are there to be enabled.
            app.commands().add(cmd::kNewClub, [] {});
            app.commands().add(cmd::kImport, [] {});
        }
    };
    QString cwd_;

private slots:
    void init() { cwd_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(cwd_); }

    void captionRowsAndGreyedMenus() {
        Program p;
        QCOMPARE(p.window.windowTitle(), QString("TALLUX 1.70 28687WINbtre"));
        QCOMPARE(text(&p.window, "c2101"), QString("Databibliotek:"));
        QCOMPARE(text(&p.window, "c2201"), QDir(p.dir.path()).canonicalPath());
        QCOMPARE(text(&p.window, "c2202"), QString::fromUtf8("bitstream.stående"));
        QVERIFY(!text(&p.window, "c2203").isEmpty());
        QCOMPARE(text(&p.window, "c2106"), QString("Klubb:"));
        QCOMPARE(text(&p.window, "c2206"), QString("<filer saknas>"));
        QCOMPARE(text(&p.window, "c2105"), QString::fromUtf8("Tävlingsår:"));
        QCOMPARE(text(&p.window, "c2205"), QString("<inga medlemmar inmatade>"));
        QVERIFY(!p.window.findChild<QLabel*>("c2104")->isVisible());
        QVERIFY(p.window.findChild<QWidget*>("c2306")->isVisible());

        // Menus from the command table, greyed by rule.
        QCOMPARE(p.window.action(111)->text(), QString("vakant"));
        QVERIFY(!p.window.action(111)->isEnabled());
        QVERIFY(!p.window.action(310)->isEnabled());
        QVERIFY(!p.window.action(320)->isEnabled());
        QVERIFY(!p.window.action(135)->isEnabled());
        QVERIFY(p.window.action(2599)->isEnabled());
        QVERIFY(p.window.action(901)->isEnabled());
        QCOMPARE(p.window.action(320)->shortcut(), QKeySequence("Alt+T"));
        QCOMPARE(p.window.action(140)->text(), QString::fromUtf8("&Ändra"));
        QCOMPARE(p.window.action(901)->text(), QString::fromUtf8("&Innehåll\tF1"));

        // Buttons.
        QCOMPARE(p.window.button(2502)->text(), QString::fromUtf8("Inställningar"));
        QVERIFY(p.window.button(2501)->isEnabled());
        QVERIFY(p.window.button(2503)->isEnabled());
        QVERIFY(!p.window.button(2504)->isEnabled());
        QVERIFY(!p.window.button(2505)->isVisible());
        QVERIFY(!p.window.button(2506)->isVisible());
    }

    // The menus hold the command table, in its order, once opened: each menu
    // of the menu bar gets its items when it first opens.
    void menusOpenWithTheCommandTable() {
        Program p;
        // What each menu should hold, from the table: items ("m<id>") and
        // submenus ("menu_<name>"), in order of first mention.
        QMap<QString, QStringList> expected;
        QStringList tops;
        for (const auto& c : CommandTable()) {
            const QStringList parts = QString::fromStdString(ansiToUtf8(c.path)).split('|');
            for (int i = 0; i < parts.size(); ++i) {
                const QString entry = "menu_" + parts[i];
                QStringList& in = i == 0 ? tops : expected[parts.mid(0, i).join('|')];
                if (!in.contains(entry)) in << entry;
            }
            expected[parts.join('|')] << QString("m%1").arg(c.id);
        }
        QStringList shownTops;
        for (QAction* a : p.window.menuBar()->actions()) shownTops << (a->menu() ? a->menu()->objectName() : "?");
        QCOMPARE(shownTops, tops);
        QCOMPARE(p.window.menuBar()->actions().first()->text(), QString("&Klubb"));
        std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& path) {
            QStringList got;
            for (QAction* a : m->actions()) {
                if (a->menu()) {
                    got << a->menu()->objectName();
                    walk(a->menu(), path + "|" + a->menu()->objectName().mid(5));
                } else {
                    got << a->objectName();
                }
            }
            QCOMPARE(got, expected.value(path));
        };
        for (QAction* a : p.window.menuBar()->actions()) {
            QMenu* m = a->menu();
            // Opened as the user opens it; opened again it holds the same.
            for (int round = 0; round < 2; ++round) {
                m->popup(p.window.mapToGlobal(QPoint(0, 0)));
                QTRY_VERIFY(m->isVisible());
                walk(m, m->objectName().mid(5));
                m->hide();
            }
        }
        // The items keep the state the program gave them before any menu opened.
        QCOMPARE(p.window.findChild<QMenu*>("menu_Välj")->actions().first(), p.window.action(111));
        QVERIFY(!p.window.action(111)->isEnabled());
        QCOMPARE(p.window.findChild<QMenu*>("menu_Hjälp")->actions().first()->text(),
                 QString::fromUtf8("&Innehåll\tF1"));
    }

    // The menu bar's extension button and a tool bar's carry the style's own
    // icons, whenever they are read.
    void extensionIconsAreTheStylesOwn() {
        std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
        std::unique_ptr<QStyle> style(qt::NewProgramStyle(QStyleFactory::create("Fusion")));
        for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
            for (auto dir : {Qt::LeftToRight, Qt::RightToLeft}) {
                QStyleOption opt;
                opt.direction = dir;
                const QIcon mine = style->standardIcon(which, &opt);
                const QIcon theirs = base->standardIcon(which, &opt);
                QVERIFY(!mine.isNull());
                for (int size : {8, 16}) {
                    QCOMPARE(mine.actualSize(QSize(size, size)), theirs.actualSize(QSize(size, size)));
                    QCOMPARE(mine.pixmap(size).toImage(), theirs.pixmap(size).toImage());
                }
            }
        // A menu bar too narrow for its menus shows the button with the icon.
        QApplication::setStyle(qt::NewProgramStyle());
        {
            QMenuBar bar;
            for (const char* t : {"&Klubb", "&Register", "&Utskrifter", "&Hjälp"})
                bar.addMenu(QString::fromUtf8(t))->addAction("x");
            bar.resize(90, bar.sizeHint().height());
            bar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bar));
            auto* ext = bar.findChild<QToolButton*>("qt_menubar_ext_button");
            QVERIFY(ext);
            QTRY_VERIFY(ext->isVisible());
            QCOMPARE(ext->icon().pixmap(16).toImage(),
                     base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());
        }
        QApplication::setStyle("Fusion");
    }

    void altXClosesAndSavesTheSettings() {
        Program p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        p.window.activateWindow();
        QTest::keyClick(&p.window, Qt::Key_X, Qt::AltModifier);
        QTRY_VERIFY(!p.window.isVisible());
        QFileInfo f(QDir(p.dir.path()).filePath("RUZU.VOZ"));
        QVERIFY(f.exists());
        QCOMPARE(f.size(), qint64(42757));
    }

    void helpOpensAtTheRightPage() {
        Program p;
        p.app.command(901);
        QVERIFY(p.help.isVisible());
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/index.html"));
        QVERIFY(p.help.browser()->toPlainText().contains(QString::fromUtf8("Innehåll")));
        p.app.command(999);
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/om.html"));
        p.app.command(905);
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/hjalp_om_hjalp.html"));
        // "What's this" (Shift+F1, then a click) on a button gives its help;
        // F1 itself opens the contents, as the Hjälp menu shows.
        QHelpEvent help(QEvent::WhatsThis, QPoint(2, 2), p.window.button(2501)->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(p.window.button(2501), &help);
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/databibliotek.html"));
        p.app.contextHelp(2502);
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/installningar.html"));
        p.app.contextHelp(2999);
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/huvudfonster.html"));
        // The key words of the settings dialogs exist as anchors.
        for (const char* k : {"datorid", "välj", "avslutningsbilder"}) {
            QString page = HelpWindow::PageForKeyword("TALLUX.hlp", utf8ToAnsi(k));
            QVERIFY2(page.contains('#'), k);
            p.help.showKeyword("TALLUX.hlp", utf8ToAnsi(k));
            QVERIFY(p.help.browser()->toHtml().contains("name=\"" + page.section('#', 1) + "\""));
        }
        QCOMPARE(HelpWindow::PageForContext("TALLUX.hlp", 41005), QString("qrc:/help/installningar.html#utskrifter"));
        // Every page is in the resources.
        for (int c : {0, 41000, 41002, 41003})
            QVERIFY(QFile::exists(HelpWindow::PageForContext("TALLUX.hlp", c).mid(3)));
        p.window.close();
        QVERIFY(!p.help.isVisible());
    }

    // Skapa nya in an empty folder: the window follows the new club database
    // at once (Ny and Importera enabled, row 6 "<klubb ej vald>").
    void createNewRefreshesTheWindow() {
        auto p = std::make_unique<FullProgram>();  // an empty directory
        QVERIFY(QTest::qWaitForWindowExposed(&p->window));
        QCOMPARE(p->app.start({}), 0);
        QCOMPARE(text(&p->window, "c2206"), QString("<filer saknas>"));
        QVERIFY(!p->window.action(cmd::kNewClub)->isEnabled());
        QVERIFY(!p->window.action(cmd::kImport)->isEnabled());
        p->window.action(cmd::kCreateClubDb)->trigger();
        QCOMPARE(text(&p->window, "c2999"), QString::fromUtf8("Filerna öppna...."));
        QCOMPARE(text(&p->window, "c2206"), QString("<klubb ej vald>"));
        QVERIFY(p->window.action(cmd::kNewClub)->isEnabled());
        QVERIFY(p->window.action(cmd::kImport)->isEnabled());
        QVERIFY(QFile::exists(QDir(p->dir.path()).filePath("MedlReda.Dat")));
        p->window.close();
    }

    // A question whose Ja destroys data answers Nej to Enter; others Ja.
    void enterKeepsTheDataOfADestructiveQuestion() {
        Program p;
        for (auto [kind, answer] : {std::pair{BoxKind::YesNoDestroys, BoxAnswer::No}, {BoxKind::YesNo, BoxAnswer::Yes}}) {
            QTimer::singleShot(0, [] {
                QTRY_VERIFY(QApplication::activeModalWidget());
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
            });
            QCOMPARE(p.ui.messageBox(kind, "??", "MRDataBas: OK Tälje raderas "_ansi), answer);
        }
    }

    // The Hjälp button of a modal form opens the form's own page over it, where
    // it can be used while the form is open; F1 on the main window opens the
    // contents, and the contents list a page for each register and command.
    void formHelpOpensItsPageOverTheForm() {
        Program p;
        qt::EntryScreenDialog::SetFormHelp(&p.help);
        InfoRec club{};
        BlankClub(club);
        struct NoDialogs : ClubDialogs {
            bool runClubForm(ClubForm&) override { return false; }
            bool runAddress(AddressDialog&) override { return false; }
            bool runGirotext(GirotextDialog&) override { return false; }
        } dialogs;
        ClubForm form(club, dialogs);
        qt::ClubFormDialog d(form, &p.window);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            struct Close {
                QDialog& d;
                ~Close() { d.reject(); }
            } close{d};
            QTRY_VERIFY(d.isVisible());
            QTest::mouseClick(d.helpButton(), Qt::LeftButton);
            QWidget* h = p.help.formHelp();
            QVERIFY(h && h->isVisible());
            QCOMPARE(p.help.currentPage(), QString("qrc:/help/klubbregister.html"));
            QVERIFY(!p.help.isVisible());         // not the window behind the form
            QCOMPARE(h->parentWidget(), static_cast<QWidget*>(&d));  // a window of the form: not blocked by it
            QTRY_VERIFY(h->isActiveWindow());
            QVERIFY(QApplication::activeModalWidget() == &d);
            checked = true;
        });
        d.exec();
        QVERIFY(checked);
        QVERIFY(!p.help.formHelp() || !p.help.formHelp()->isVisible());  // it went with the form

        QApplication::setActiveWindow(&p.window);
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        QTest::keyClick(&p.window, Qt::Key_F1);
        QCOMPARE(p.help.currentPage(), QString("qrc:/help/index.html"));
        qt::EntryScreenDialog::SetFormHelp(nullptr);

        QFile index(":/help/index.html");
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QString contents = QString::fromUtf8(index.readAll());
        for (const char* page : {"medlemmar", "tavlingar", "anmalan", "laganmalan", "marken", "import", "export",
                                 "klubbregister", "filvard", "installningar", "databibliotek", "utskrifter"}) {
            const QString file = QString("%1.html").arg(page);
            QVERIFY2(contents.contains("href=\"" + file + "\""), page);
            QVERIFY2(QFile::exists(":/help/" + file), page);
        }
        for (const char* k : {"MEDLEMMAR", "TAVLINGAR", "KLUBBREGISTER", "GIROTEXT", "ADRESS", "ANMALAN", "LAGANMALAN"})
            QVERIFY2(QFile::exists(HelpWindow::PageForKeyword("TALLUX.hlp", k).mid(3).section('#', 0, 0)), k);
    }

    void progressWindowsNestAndCancel() {
        Program p;
        QVERIFY(p.ui.progressOpen(3, "Indexerar", true));
        QVERIFY(p.ui.progressOpen(2, "Inre", false));
        QCOMPARE(p.ui.progressLevel(), 2);
        ProgressWindow* outer = p.ui.progressWindow(1);
        ProgressWindow* inner = p.ui.progressWindow(2);
        QCOMPARE(outer->windowTitle(), QString("Information"));
        QVERIFY(inner->pos().y() > outer->pos().y());
        // The windows show, and their owners are disabled, once the work has
        // lasted a tenth of a second (before that no event is handled).
        QVERIFY(!outer->isVisible());
        QTest::qWait(110);
        QVERIFY(!p.ui.progressCancelled());
        QVERIFY(outer->isVisible() && inner->isVisible());
        QVERIFY(!p.window.isEnabled());
        QVERIFY(!outer->isEnabled());
        QVERIFY(!inner->cancelButton());
        p.ui.progressLine(1, "Indexrecord:   12");
        QCOMPARE(inner->line(1), QString("Indexrecord:   12"));
        p.ui.progressClose();
        QVERIFY(!p.ui.progressCancelled());
        QTest::mouseClick(outer->cancelButton(), Qt::LeftButton);
        QVERIFY(p.ui.progressCancelled());
        QVERIFY(p.window.isEnabled());
        p.ui.progressClose();
        QCOMPARE(p.ui.progressLevel(), 0);
        QVERIFY(p.window.isEnabled());
    }

    // A loop that reports 3000 lines as fast as it can: every text is kept,
    // the labels take a new text only about ten times a second, and the
    // window shows the last state.
    void progressShowsTheLastStateAndFewUpdates() {
        Program p;
        QVERIFY(p.ui.progressOpen(4, "Importerar", true));
        ProgressWindow* w = p.ui.progressWindow(1);
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i <= 3000; ++i) {
            p.ui.progressLine(2, ("Add: " + std::to_string(i)).c_str());
            p.ui.progressLine(3, ("Medlem " + std::to_string(i)).c_str());
            QVERIFY(!p.ui.progressCancelled());
        }
        const qint64 ms = timer.elapsed();
        QCOMPARE(w->line(2), QString("Add: 3000"));
        QCOMPARE(w->line(3), QString("Medlem 3000"));
        QVERIFY2(w->labelUpdates() <= 2 * (ms / 100 + 1), qPrintable(QString::number(w->labelUpdates())));
        QTest::qWait(110);
        QVERIFY(!p.ui.progressCancelled());
        QVERIFY(w->isVisible());
        QCOMPARE(w->shownLine(2), QString("Add: 3000"));
        QCOMPARE(w->shownLine(3), QString("Medlem 3000"));
        // Cancel is seen at the next look after the click.
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        QTest::qWait(110);
        QVERIFY(p.ui.progressCancelled());
        p.ui.progressClose();
    }

    void progressGivesTheFocusBack() {
        // A window that fills itself under a progress window is used by
        // keyboard afterwards: its list has the focus again.
        Program p;
        QDialog d;
        auto* list = new QListWidget(&d);
        list->addItems({"Ek Lars", "Öberg Åsa"});
        new QLineEdit(&d);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        list->setFocus();
        // Work that ends at once shows no window and leaves the owner as it was.
        QVERIFY(p.ui.progressOpen(3, "Vänta... medlemmar", false));
        p.ui.progressLine(1, "Antal    1 [   2]");
        p.ui.progressClose();
        QVERIFY(d.isEnabled());
        QCOMPARE(d.focusWidget(), list);
        // Longer work disables it while the window shows.
        QVERIFY(p.ui.progressOpen(3, "Vänta... medlemmar", false));
        QTest::qWait(110);
        p.ui.progressLine(1, "Antal    1 [   2]");
        QVERIFY(!d.isEnabled());
        p.ui.progressClose();
        QVERIFY(d.isEnabled());
        QCOMPARE(d.focusWidget(), list);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
