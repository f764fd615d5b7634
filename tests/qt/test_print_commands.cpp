// Utskrifter on the main window: the member list enabled once a club with
// members is open, the pick in front, and "förhandstitt" of the print
// setting in use opening the preview window; the PDF printer's save dialog;
// giro forms in the giro-form label setting; one preview for the full entry
// report.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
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
#include "giro_commands.h"
#include "giro/etikettinst.h"
#include "print_host.h"
#include "printer_catalogue_qt.h"
#include "help_window.h"
#include "main_window.h"
#include "preview_window.h"
#include "print/printer_catalogue.h"
#include <QMessageBox>
#include <QRegularExpression>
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
    Workspace w(ui);
    QVERIFY(w.open(dir.toStdString()));
    w.store.CreateFileBlock(w.session.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
    w.session.OpenClubDb();
    BlankClub(w.session.club);
    w.session.club.setKlubbnamn("OK Tälje"_ansi);
    w.session.club.setPostgiro("12 34 56-7");
    w.session.club.setGiroTyp(0);
    int32_t n = 0;
    w.session.WriteClub(true, n);
    w.session.CreateMemberFile();
    std::vector<int32_t> recs;
    for (const char* name : {"Åkesson", "Öberg", "Ärlebäck"}) {
        w.members.Blank();
        w.members.current.setEfternamn(utf8ToAnsi(name));
        w.members.current.setFörnamn("Åsa"_ansi);
        w.members.current.setKlass("D21");
        int32_t rec = 0;
        QVERIFY(w.members.SaveMember(true, rec));
        recs.push_back(rec);
    }
    // Year 1: two competitions with every member entered.
    w.session.CloseYearFiles();
    w.session.club.setTävlingsår(1);
    w.session.OpenYearFiles(true);
    QVERIFY(w.session.yearOpen());
    for (int c = 1; c <= 2; ++c) {
        w.competitions.NewCompetition();
        AnmRec& a = w.competitions.current;
        a.setCompDate("24-05-0" + std::to_string(c));
        a.setCompName("Sprinten " + std::to_string(c));
        a.setOrganiser("OK Linne");
        for (std::size_t i = 0; i < recs.size(); ++i) {
            EntrySlot e{};
            e.setMemberRecNo(recs[i]);
            e.setEntryClass("D21");
            a.setEntry(static_cast<int>(i) + 1, e);
        }
        a.setCntOrdOther(static_cast<int16_t>(recs.size()));  // the entries counted, as the entry screen keeps them
        int32_t rec = 0;
        QVERIFY(w.competitions.StoreCompetition(true, rec));
    }
    QVERIFY(w.session.WriteCurrentClubBack());
    w.close();
}

// The main window with the print and giro commands on a club of three
// members with two competitions, the club chosen; message boxes are
// answered and kept.
struct Desktop {
    QTemporaryDir dir;
    QtUi ui;
    MainWindow window;
    HelpWindow help;
    QtPrinterCatalogue printers{dir.filePath("tallux.pdf")};
    Settings settings{ui, printers};
    SettingsFilePort port{settings, dir.path().toStdString()};
    Workspace workspace{ui};
    EngineStorePort storePort{workspace.store, ui};
    App app{ui, window, help, port};
    AppContext ctx{app, workspace, settings};
    MarkAll picks;
    QStringList boxes;
    QTimer boxWatch;
    std::function<QString(QFileDialog*)> saveAnswer;

    Desktop() {
        makeClub(dir.path(), ui);
        ui.setMainWindow(&window);
        app.setStore(&storePort);
        workspace.session.setDataDirectorySource([this] { return settings.dataDirectory(); });
        app.setFileStateOps(&workspace.session);
        InstallFileStateCommands(ctx);
        InstallPrintCommands(ctx, picks);
        InstallGiroCommands(ctx, picks);
        window.onCommand = [this](int id) { app.command(id); };
        window.show();
        QVERIFY(app.start({}) == 0);
        app.command(111);  // Klubb ▸ Välj ▸ OK Tälje
        QVERIFY(workspace.session.membersOpen());
        // Modal windows: boxes are kept and closed, the save dialog answered.
        QObject::connect(&boxWatch, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                boxes << box->text();
                box->accept();
            } else if (auto* f = qobject_cast<QFileDialog*>(w); f && f->objectName() == "PdfSaveDialog" && saveAnswer) {
                const QString file = saveAnswer(f);
                saveAnswer = nullptr;
                if (file.isEmpty()) {
                    f->reject();
                } else {
                    // As a user types it into the name field.
                    f->findChild<QLineEdit*>("fileNameEdit")->setText(file);
                    QMetaObject::invokeMethod(f, "accept");
                }
            }
        });
        boxWatch.start(20);
    }
    // The print setting and the giro setting print on the built-in PDF printer.
    void usePdfPrinter() {
        const Text pdf = utf8ToAnsi("PDF-fil,PDF," + PortFromUri(dir.filePath("tallux.pdf").toStdString()));
        QVERIFY(SetPrinter(pdf, settings.currentPrint().printer(), printers, ui));
        for (int k = 1; k <= kSettingCount; ++k) {
            EtikettInst e;
            if (!settings.ReadLabelSetting(k, e)) continue;
            QVERIFY(SetPrinter(pdf, e.printer(), printers, ui));
            settings.SelectLabelSetting(k);
            settings.currentLabel() = e;
        }
        settings.SelectLabelSetting(1);
        DesktopPrintHost::lastPdfFolder().clear();
    }
    void answerSaveDialog(std::function<QString(QFileDialog*)> answer) { saveAnswer = std::move(answer); }
    QString status() const { return window.findChild<QLabel*>("c2999")->text(); }
};

// The preview windows that open (each is modal): their title and page,
// each closed once seen.
struct PreviewWatch {
    QStringList seen;
    QTimer look;
    PreviewWatch() {
        QObject::connect(&look, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) {
                    seen << p->windowTitle() + " | " + p->pageText();
                    p->accept();
                }
        });
        look.start(20);
    }
};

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

    void thePdfPrinterAsksWhereToSaveAndTheStatusLineNamesTheFile() {
        Desktop d;
        d.usePdfPrinter();
        QString proposed;
        bool confirms = false;
        const QString chosen = d.dir.filePath("mina/lista.pdf");
        QDir(d.dir.path()).mkpath("mina");
        d.answerSaveDialog([&](QFileDialog* f) {
            proposed = QDir(f->directory()).filePath(f->findChild<QLineEdit*>("fileNameEdit")->text());
            confirms = !f->testOption(QFileDialog::DontConfirmOverwrite);
            return chosen;
        });
        d.window.action(cmd::kPrintMemberListAll)->trigger();
        // In the folder of the printer's file, the report's name proposed.
        QCOMPARE(proposed, d.dir.filePath("medlemsrapport.pdf"));
        QVERIFY(confirms);  // a file that is there is replaced only when the user says so
        QVERIFY2(QFile::exists(chosen), qPrintable(d.status() + " | " + d.boxes.join("|")));
        QVERIFY(!QFile::exists(d.dir.filePath("tallux.pdf")));
        QCOMPARE(d.status(), QString("Utskriften är sparad i ") + chosen);
        // The next print starts in the folder last used.
        d.answerSaveDialog([&](QFileDialog* f) {
            proposed = QDir(f->directory()).filePath(f->findChild<QLineEdit*>("fileNameEdit")->text());
            return QString();  // Avbryt
        });
        d.window.action(cmd::kPrintMemberListAll)->trigger();
        QCOMPARE(proposed, d.dir.filePath("mina/medlemsrapport.pdf"));
        QVERIFY(d.boxes.isEmpty());  // a cancelled save dialog is no error
        d.app.shutdown();
    }

    void entryLettersOnThePdfPrinterAreAFileEachInTheFolderChosenOnce() {
        Desktop d;
        d.usePdfPrinter();
        QDir(d.dir.path()).mkpath("brev");
        QString proposed;
        int asked = 0;
        d.answerSaveDialog([&](QFileDialog* f) {
            ++asked;
            proposed = f->findChild<QLineEdit*>("fileNameEdit")->text();
            return d.dir.filePath("brev/" + proposed);
        });
        d.window.action(411)->trigger();  // Anmälningsbrev, both competitions
        QCOMPARE(asked, 1);
        QCOMPARE(proposed, QString("anmalan-24-05-01-Sprinten-1.pdf"));
        QVERIFY(QFile::exists(d.dir.filePath("brev/anmalan-24-05-01-Sprinten-1.pdf")));
        QVERIFY(QFile::exists(d.dir.filePath("brev/anmalan-24-05-02-Sprinten-2.pdf")));
        QCOMPARE(d.status(), "Utskriften är sparad i " + d.dir.filePath("brev/anmalan-24-05-02-Sprinten-2.pdf"));
        QVERIFY(d.boxes.isEmpty());
        // On the screen the letters are one preview, a page each.
        d.settings.currentPrint().printer().setForhandstitt(true);
        PreviewWatch previews;
        d.window.action(411)->trigger();
        QCOMPARE(previews.seen, QStringList({QString::fromUtf8("Förhandstitt - TALLUX:anmälan | Sida 1 av 2")}));
        d.app.shutdown();
    }

    void giroFormsTakeTheGiroSettingWhenTheCurrentOneIsForLabels() {
        Desktop d;
        d.usePdfPrinter();
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.currentLabelName())).trimmed(), QString("Laser 2x7"));
        QVERIFY(!IsGiroFormLayout(d.settings.currentLabel()));
        QString note;
        const QString file = d.dir.filePath("giro.pdf");
        d.answerSaveDialog([&](QFileDialog*) {
            note = d.status();
            return file;
        });
        d.window.action(cmd::kPrintMemberFeeGiro)->trigger();
        QCOMPARE(note, QString::fromUtf8("Giroblanketterna skrivs med etikettinställningen \"Giroblanketter\"; den "
                                         "aktuella \"Laser 2x7\" är inte gjord för giroblanketter."));
        QVERIFY(d.boxes.isEmpty());
        // Three forms on one sheet of the giro setting's fanfold paper, not A4.
        QProcess info;
        info.start("pdfinfo", {file});
        QVERIFY(info.waitForFinished(20000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(out.contains(QRegularExpression("Pages: +1\n")), qPrintable(out));
        QVERIFY2(!out.contains("(A4)"), qPrintable(out));
        QCOMPARE(d.settings.currentLabelName(), Text("Laser 2x7"));  // the current setting stays
        d.app.shutdown();
    }

    void labelsAndGiroFormsCanBePreviewed() {
        Desktop d;
        PreviewWatch previews;
        // Förhandstitt of the label setting (the label settings dialog's 120).
        d.settings.currentLabel().printer().setForhandstitt(true);
        d.window.action(cmd::kPrintMemberLabels)->trigger();
        // The giro setting's own förhandstitt, as the dialog stores it.
        EtikettInst giro;
        QVERIFY(d.settings.ReadLabelSetting(EtikettInst::kGiroPreset, giro));
        giro.printer().setForhandstitt(true);
        QVERIFY(d.settings.SelectLabelSetting(EtikettInst::kGiroPreset));
        d.settings.currentLabel() = giro;
        d.window.action(cmd::kPrintMemberFeeGiro)->trigger();
        QCOMPARE(previews.seen, QStringList({QString::fromUtf8("Förhandstitt - TALLUX:medlemsadresser | Sida 1 av 1"),
                                        QString::fromUtf8("Förhandstitt - TALLUX:medlemsgiro | Sida 1 av 1")}));
        QVERIFY(d.boxes.isEmpty());
        d.app.shutdown();
    }

    // The menu commands of one report that write a file instead of printing
    // (Resultatbörs ▸ Ventura and HTML, Märkestagning ▸ Ventura): the file
    // dialog in the import/export folder, the file written there, the folder
    // kept for the next time; no page printed.
    void resultsAndBadgesWriteTheirFilesInTheFolderChosen() {
        Desktop d;
        d.usePdfPrinter();
        const QString folder = d.dir.filePath("ut");
        QDir(d.dir.path()).mkpath("ut");
        QString name;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* f = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!f || f->objectName() == "PdfSaveDialog" || name.isEmpty()) return;
            f->setDirectory(folder);
            f->findChild<QLineEdit*>("fileNameEdit")->setText(name);
            name.clear();
            QMetaObject::invokeMethod(f, "accept");
        });
        answer.start(20);
        const struct {
            int id;
            const char* file;
            const char* holds;
        } forms[] = {{cmd::kPrintResultExchangeVentura, "res.txt", "@Resultat_huvu = Resultatb"},
                     {cmd::kPrintResultExchangeHtml, "res.html", "<html"},
                     {cmd::kPrintBadgesVentura, "marken.txt", ""}};
        for (const auto& form : forms) {
            name = form.file;
            QVERIFY2(d.window.action(form.id)->isEnabled(), form.file);
            d.window.action(form.id)->trigger();
            QFile f(folder + "/" + form.file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(QString(form.file) + " | " + d.status() + " | " + d.boxes.join("|")));
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.isEmpty(), form.file);
            QVERIFY2(QString::fromLatin1(bytes).contains(QString::fromLatin1(form.holds), Qt::CaseInsensitive), bytes.constData());
            QVERIFY2(ansiToUtf8(d.settings.block().importExportPath()).rfind(folder.toStdString(), 0) == 0,
                     ansiToUtf8(d.settings.block().importExportPath()).c_str());
        }
        QVERIFY(!QFile::exists(d.dir.filePath("tallux.pdf")));
        d.app.shutdown();
    }

    void theFullEntryReportIsOnePreview() {
        Desktop d;
        d.settings.currentPrint().printer().setForhandstitt(true);
        PreviewWatch previews;
        d.window.action(407)->trigger();  // Full anmälningsrapport
        // Three members and the summary: one window, four pages.
        QCOMPARE(previews.seen, QStringList({QString::fromUtf8("Förhandstitt - TALLUX:anmälningar | Sida 1 av 4")}));
        d.app.shutdown();
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
