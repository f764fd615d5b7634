#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <filesystem>

#include "app/app.h"
#include "app/app_settings.h"
#include "app/settings.h"
#include "store/version.h"
#include "help_window.h"
#include "main_window.h"
#include "print/printer_catalogue.h"
#include "progress_window.h"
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
        Program() {
            ui.setMainWindow(&window);
            app.setCloseRequest([this] { window.close(); });
            window.onCommand = [this](int id) { app.command(id); };
            window.onContextHelp = [this](int c) { app.contextHelp(c); };
            window.onClose = [this] {
                help.quit();
                app.shutdown();
            };
            window.show();
            app.start({});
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
        // F1 on a focused button.
        QApplication::setActiveWindow(&p.window);
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        p.window.button(2501)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.window.button(2501)));
        QTest::keyClick(p.window.button(2501), Qt::Key_F1);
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

    void progressWindowsNestAndCancel() {
        Program p;
        QVERIFY(p.ui.progressOpen(3, "Indexerar", true));
        QVERIFY(p.ui.progressOpen(2, "Inre", false));
        QCOMPARE(p.ui.progressLevel(), 2);
        ProgressWindow* outer = p.ui.progressWindow(1);
        ProgressWindow* inner = p.ui.progressWindow(2);
        QCOMPARE(outer->windowTitle(), QString("Information"));
        QVERIFY(inner->pos().y() > outer->pos().y());
        QVERIFY(!p.window.isEnabled());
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
        QVERIFY(p.ui.progressOpen(3, "Vänta... medlemmar", false));
        QVERIFY(!d.isEnabled());
        p.ui.progressClose();
        QVERIFY(d.isEnabled());
        QCOMPARE(d.focusWidget(), list);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
