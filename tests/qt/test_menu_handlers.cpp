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
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <QtTest>

#include "app/app.h"
#include "app/backup_archive.h"
#include "app/catalogue.h"
#include "app/app_settings.h"
#include "app/app_store.h"
#include "app/commands.h"
#include "app/context.h"
#include "app/konfig.h"
#include "app/outside_programs.h"
#include "app/settings.h"
#include "archive_pick_dialog.h"
#include "competitions/competition_source.h"
#include "competitions/entry_tables.h"
#include "desktop_commands.h"
#include "entry_table_dialog.h"
#include "file_dialog_qt.h"
#include "font_pick.h"
#include "help_window.h"
#include "konfig_dialog.h"
#include "main_window.h"
#include "club_form_dialog.h"
#include "store/text.h"
#include "store/version.h"
#include "exchange/member_import.h"
#include "members/member_source.h"
#include "ui/picks.h"
#include "member_import_dialog.h"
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

// Answers the next file dialog with fn once it is up (polling, since a
// message may come first); what it proposed is kept.
struct FileDialogAnswer {
    QString title, directory, proposed;
    bool seen = false;
};
void answerFileDialog(const std::shared_ptr<FileDialogAnswer>& answer, std::function<void(QFileDialog&)> fn,
                      int tries = 200) {
    QTimer::singleShot(10, [answer, fn, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            answer->seen = true;
            answer->title = d->windowTitle();
            answer->directory = d->directory().absolutePath();
            answer->proposed = d->selectedFiles().value(0);
            fn(*d);
            return;
        }
        if (tries > 0) answerFileDialog(answer, fn, tries - 1);
    });
}

// Runs fn on the next visible window of type W once it is up (polling).
template <typename W>
void whenUp(std::function<void(W&)> fn, int tries = 200) {
    QTimer::singleShot(10, [fn, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<W*>(w); found && found->isVisible()) {
                fn(*found);
                return;
            }
        if (tries > 0) whenUp<W>(fn, tries - 1);
    });
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Answers every window the next command puts up until stop is set: the
// folder question with folder (its title kept), the archive chooser with
// its first archive, a question yes; the boxes' texts are kept.
struct BackupAnswers {
    QString folder;
    QStringList titles, boxes;
    int archivesPicked = 0;
    bool stop = false;
};
void answerBackupWindows(const std::shared_ptr<BackupAnswers>& a) {
    QTimer::singleShot(10, [a] {
        if (a->stop) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                a->titles << d->windowTitle();
                d->setDirectory(a->folder);
                d->selectFile(a->folder + "/dir.dir");
                static_cast<QDialog*>(d)->accept();
            } else if (auto* pick = qobject_cast<ArchivePickDialog*>(w)) {
                ++a->archivesPicked;
                pick->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                a->boxes << box->text();
                QAbstractButton* yes = nullptr;
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QMessageBox::YesRole || box->buttonRole(b) == QMessageBox::AcceptRole)
                        yes = b;
                if (yes) yes->click(); else box->accept();
            }
        }
        answerBackupWindows(a);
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
        QCOMPARE(names, (QStringList{"add-club", "backup", "check", "copy", "export", "import", "import-members", "init", "iof", "number-members", "rebuild", "restore"}));
        for (const CommandEntry& e : Catalogue()) {
            for (int id : MenuIds(e)) {
                const QString what = QString("%1 %2").arg(QString::fromUtf8(e.name.data(), int(e.name.size()))).arg(id);
                QVERIFY2(FindCommand(id), qPrintable(what));
                QVERIFY2(d.app.commands().has(id), qPrintable(what));
                QVERIFY2(std::find(wired.begin(), wired.end(), &e) != wired.end(), qPrintable(what));
                QVERIFY2(FindCommandEntry(id) == &e, qPrintable(what));
            }
            if (!e.name.empty()) QVERIFY(FindCommandEntry(e.name) == &e);
        }
        // A menu command that stands for a sub-command names it.
        const CommandEntry* numbering = FindCommandEntry(cmd::kPrintMakeEntryForm);
        QVERIFY(numbering && numbering->name == "number-members");
        QVERIFY(MenuSubCommand(*numbering, cmd::kPrintMakeEntryForm).empty());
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

    // Klubb ▸ Filvård ▸ Backup runs tallux-cli backup's entry: the folder
    // asked (and remembered), a checked archive of the data files written
    // there while they are closed, its name in the box; Restore puts it back
    // from the archive chosen there, after asking, with an automatic backup
    // of what was restored; the club is open again after each.
    void backupAndRestoreGoThroughTheFolderAsked() {
        // No outside backup or restore program: the program's own.
        const QByteArray oldPath = qgetenv("PATH");
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        QTemporaryDir home, out;
        qputenv("PATH", (home.path() + "/no-programs").toUtf8());
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        struct Restore {
            QByteArray path, home;
            QString cwd = QDir::currentPath();
            ~Restore() {
                QDir::setCurrent(cwd);
                qputenv("PATH", path);
                if (home.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", home);
            }
        } restoreEnv{oldPath, oldHome};
        Desktop d;
        QTemporaryDir data;
        openClubOne(d.workspace, data);
        if (QTest::currentTestFailed()) return;
        // The settings of the data directory, as the program starts on it.
        Session& s = d.workspace.session;
        s.setDataDirectorySource([&d] { return d.settings.dataDirectory(); });
        s.setRememberClub([&d](int16_t c) { d.settings.setCurrentClub(c); });
        const std::string settingsDir = d.dir.path().toStdString();
        d.settings.LoadSettings(kProgramSlot, true, kShortName, settingsDir);
        d.settings.block().setProgramBibliotek(kProgramSlot, data.path().toStdString());
        d.settings.setCurrentClub(1);
        QVERIFY(d.settings.SaveSettings());
        d.settings.LoadSettings(kProgramSlot, true, kShortName, settingsDir);
        QCOMPARE(d.settings.dataDirectory(), data.path().toStdString());
        d.window.onCommand = [&d](int id) { d.app.command(id); };
        QCOMPARE(d.app.start({}), 0);

        auto a = std::make_shared<BackupAnswers>();
        a->folder = out.path();
        answerBackupWindows(a);
        QAction* backup = d.window.action(cmd::kBackupDos5);
        QVERIFY(backup && backup->isEnabled());
        backup->trigger();
        a->stop = true;
        QCOMPARE(a->titles, QStringList{"backup till.."});
        QCOMPARE(a->boxes.size(), 1);
        QVERIFY2(a->boxes[0].startsWith("Säkerhetskopian är sparad: " + out.path() + "/tallux-"), qPrintable(a->boxes[0]));
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.block().backupMal())), out.path() + "/");
        const std::vector<ArchiveInfo> archives = ListArchives(out.path().toStdString());
        QCOMPARE(archives.size(), std::size_t(1));
        QCOMPARE(archives[0].dataDirectory, data.path().toStdString());
        QVERIFY(!archives[0].automatic);
        QCOMPARE(VerifyArchive(archives[0].path), std::string());
        QStringList names;
        for (const ArchiveFile& f : archives[0].files) names << QString::fromStdString(f.name);
        // The data files and the settings file in use.
        names.sort();
        QCOMPARE(names, (QStringList{"Medl01.Dat", "Medl01.Ix", "MedlReda.Dat", "RUZU.VOZ"}));
        QVERIFY(s.membersOpen());
        QCOMPARE(s.currentClub(), 1);

        // A change after the backup, which the restore takes back.
        s.club.setKlubbnamn("Ändrad klubb");
        QVERIFY(s.WriteCurrentClubBack());
        a = std::make_shared<BackupAnswers>();
        a->folder = out.path();
        answerBackupWindows(a);
        d.window.action(cmd::kRestoreDos5)->trigger();
        a->stop = true;
        QCOMPARE(a->titles, QStringList{"restore från.."});
        QCOMPARE(a->archivesPicked, 1);
        QCOMPARE(a->boxes.size(), 2);
        QVERIFY2(a->boxes[0].startsWith("Filerna i \"" + data.path() + "\" ersätts med säkerhetskopian från "),
                 qPrintable(a->boxes[0]));
        QVERIFY2(a->boxes[1].startsWith("Säkerhetskopian från "), qPrintable(a->boxes[1]));
        QVERIFY(s.membersOpen());
        QCOMPARE(s.currentClub(), 1);
        QCOMPARE(QString::fromStdString(ansiToUtf8(s.club.Klubbnamn())).trimmed(), QString("Kontrollklubben"));
        // The automatic backup of the restored files, in the backup folder.
        const std::vector<ArchiveInfo> automatic = ListArchives(home.path().toStdString() + "/tallux/backups");
        QCOMPARE(automatic.size(), std::size_t(1));
        QVERIFY(automatic[0].automatic);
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

    // Klubb ▸ Exportera runs tallux-cli export's entry with the item's
    // sub-command: the file from the file dialog, which proposes the file's
    // name and starts where the last export went; the fields the import
    // could not read back in the log window.
    void exporteraWritesTheChosenFile() {
        Desktop d;
        QTemporaryDir data, out;
        Workspace& ws = d.workspace;
        openClubOne(ws, data);
        if (QTest::currentTestFailed()) return;
        ws.session.club.setKlubbnamn("Kontroll, klubben");
        QVERIFY(ws.session.WriteCurrentClubBack());
        d.settings.block().setImportExportPath(utf8ToAnsi(out.path().toStdString()));

        // The club record; its name's comma is named in the log window.
        const QString club = out.filePath("klubb.txt");
        auto answer = std::make_shared<FileDialogAnswer>();
        auto lines = std::make_shared<QStringList>();
        answerFileDialog(answer, [&, lines](QFileDialog& f) {
            f.selectFile(club);
            readLogWindow(lines);
            static_cast<QDialog&>(f).accept();
        });
        QVERIFY(d.app.commands().run(cmd::kExportClub));
        QVERIFY(answer->seen);
        QCOMPARE(answer->title, QString("Spara fil som..."));
        QCOMPARE(answer->directory, out.path());
        QVERIFY2(readAll(club).contains("Kontroll"), qPrintable(readAll(club)));
        QVERIFY2(lines->join("\n").startsWith("LOGGLISTA EXPORT"), qPrintable(lines->join("\n")));

        // The members as CSV: the name proposed in the folder kept from the
        // last export; a file in another folder becomes the next start.
        QTemporaryDir other;
        const QString csv = other.filePath("lista.csv");
        answer = std::make_shared<FileDialogAnswer>();
        answerFileDialog(answer, [&](QFileDialog& f) {
            f.findChild<QLineEdit*>("fileNameEdit")->setText(csv);
            static_cast<QDialog&>(f).accept();
        });
        QVERIFY(d.app.commands().run(cmd::kExportMembersCsv));
        QCOMPARE(answer->title, QString("Spara medlemmarna som..."));
        QCOMPARE(answer->proposed, out.filePath("medlemmar.csv"));
        QVERIFY(QFile::exists(csv));
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.block().importExportPath())), other.path());

        // A cancelled dialog writes nothing and keeps the folder.
        answer = std::make_shared<FileDialogAnswer>();
        answerFileDialog(answer, [](QFileDialog& f) { f.reject(); });
        QVERIFY(d.app.commands().run(cmd::kExportMembersXlsx));
        QCOMPARE(answer->proposed, other.filePath("medlemmar.xlsx"));
        QVERIFY(!QFile::exists(other.filePath("medlemmar.xlsx")));
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.block().importExportPath())), other.path());
    }

    // The IOF menu items run tallux-cli iof's entry with their sub-command:
    // an event list chosen in the file dialog into the open year, its log
    // in the log window; the members written where the dialog says.
    void theIofListsGoThroughTheFileDialog() {
        Desktop d;
        QTemporaryDir data, out;
        Workspace& ws = d.workspace;
        openClubOne(ws, data);
        if (QTest::currentTestFailed()) return;
        ws.session.club.setTävlingsår(1);
        ws.session.OpenYearFiles(true);
        QVERIFY(ws.session.yearOpen());

        const QString events = QString(TALLUX_SOURCE_DIR) + "/tests/data/iof/tavlingar-2024.xml";
        auto answer = std::make_shared<FileDialogAnswer>();
        auto lines = std::make_shared<QStringList>();
        answerFileDialog(answer, [&, lines](QFileDialog& f) {
            f.findChild<QLineEdit*>("fileNameEdit")->setText(events);
            readLogWindow(lines);
            static_cast<QDialog&>(f).accept();
        });
        QVERIFY(d.app.commands().run(cmd::kImportEventsIof));
        QCOMPARE(answer->title, QString("Tävlingslista för tävlingsår 1"));
        QVERIFY2(!lines->isEmpty(), "no log window");
        StoreCompetitionSource source(ws.store, ws.session.entryBlock(), ws.session.teamBlock());
        int competitions = 0;
        source.VisitCompetitions([&](int32_t, const AnmRec&) { return ++competitions, true; });
        QVERIFY2(competitions > 0, qPrintable(lines->join("\n")));
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.block().importExportPath())),
                 QString(TALLUX_SOURCE_DIR) + "/tests/data/iof");

        const QString members = out.filePath("klubben.xml");
        answer = std::make_shared<FileDialogAnswer>();
        answerFileDialog(answer, [&](QFileDialog& f) {
            f.findChild<QLineEdit*>("fileNameEdit")->setText(members);
            static_cast<QDialog&>(f).accept();
        });
        QVERIFY(d.app.commands().run(cmd::kExportMembersIof));
        QCOMPARE(answer->title, QString("Spara medlemmarna som..."));
        QCOMPARE(answer->proposed, QString(TALLUX_SOURCE_DIR) + "/tests/data/iof/medlemmar.xml");
        QVERIFY2(readAll(members).contains("CompetitorList"), qPrintable(readAll(members)));
    }

    // Importera medlemmar runs tallux-cli import-members' entry: the sheet
    // from the file dialog, its changes in the preview, written only when
    // the user says Importera there.
    void importeraMedlemmarWritesWhatThePreviewAccepts() {
        Desktop d;
        QTemporaryDir data, out;
        Workspace& ws = d.workspace;
        openClubOne(ws, data);
        if (QTest::currentTestFailed()) return;
        const QString sheet = out.filePath("nya.csv");
        {
            QFile f(sheet);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QString("Medlemsnr;Efternamn;Förnamn;Telefon\n;Berg;Anna;111\n").toUtf8());
        }
        auto run = [&](bool accept) {
            auto answer = std::make_shared<FileDialogAnswer>();
            answerFileDialog(answer, [&, accept](QFileDialog& f) {
                f.findChild<QLineEdit*>("fileNameEdit")->setText(sheet);
                whenUp<MemberImportDialog>([accept](MemberImportDialog& preview) {
                    if (!accept) return preview.reject();
                    // The box that tells what was written.
                    whenUp<QMessageBox>([](QMessageBox& box) { box.accept(); });
                    preview.importButton()->click();
                });
                static_cast<QDialog&>(f).accept();
            });
            QVERIFY(d.app.commands().run(cmd::kImportMembersSheet));
            QCOMPARE(answer->title, QString("Läs in medlemmar från..."));
        };
        run(false);
        QCOMPARE(ws.session.memberCount(), 0);
        run(true);
        QCOMPARE(ws.session.memberCount(), 1);
        QCOMPARE(QString::fromStdString(ansiToUtf8(d.settings.block().importExportPath())), out.path());
    }

    // Gör anmälningslista runs tallux-cli number-members' entry with the
    // desktop's picks: only the members picked are numbered.
    void gorAnmalningslistaNumbersThePickedMembers() {
        Desktop d;
        QTemporaryDir data, out;
        Workspace& ws = d.workspace;
        openClubOne(ws, data);
        if (QTest::currentTestFailed()) return;
        const std::string sheet = out.filePath("nya.csv").toStdString();
        {
            QFile f(QString::fromStdString(sheet));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QString("Medlemsnr;Efternamn;Förnamn;Klass\n;Berg;Anna;H21\n;Ek;Bo;H35\n").toUtf8());
        }
        MemberImportPlan plan;
        std::string error;
        QVERIFY2(PlanMemberImport(ws.session, sheet, plan, error), error.c_str());
        Text message;
        QVERIFY(ApplyMemberImport(ws.session, ws.members, plan, message));
        StoreMemberSource members(ws.store, ws.session.memberBlock());
        std::vector<int32_t> recNos;
        members.VisitMembers([&](int32_t recNo, const MedlRec&) { return recNos.push_back(recNo), true; });
        QCOMPARE(recNos.size(), std::size_t(2));

        // The entry numbers by record: the second, picked alone, becomes the
        // first; the other keeps what it had (numbering all would leave
        // 0001, 0002).
        auto numbers = [&] {
            QStringList n;
            for (int32_t recNo : recNos) {
                MedlRec m;
                members.ReadMemberByNumber(recNo, m);
                n << QString::fromStdString(ansiToUtf8(m.Lnr()));
            }
            return n;
        };
        const QStringList before = numbers();
        QCOMPARE(before, (QStringList{"0001", "0002"}));
        MarkRecordPicks picks({recNos[1]}, false);
        DesktopCommandHost host(d.ctx, &d.window, &picks);
        // "Anmälningsnumren kommer att förstöras. Fortsätta": yes.
        whenUp<QMessageBox>([](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                if (box.buttonRole(b) == QMessageBox::YesRole || box.buttonRole(b) == QMessageBox::AcceptRole)
                    return b->click();
        });
        QCOMPARE(host.run(*FindCommandEntry(cmd::kPrintMakeEntryForm)), 0);
        QCOMPARE(numbers(), (QStringList{before[0], "0001"}));
    }

    // Klubb ▸ Ny runs tallux-cli add-club's entry with the club form: the
    // club named there is added with its member file; a cancelled form adds
    // nothing and the club that was open is open again.
    void nyFillsTheNewClubInTheClubForm() {
        Desktop d;
        QTemporaryDir data;
        Workspace& ws = d.workspace;
        openClubOne(ws, data);
        if (QTest::currentTestFailed()) return;
        d.settings.setCurrentClub(1);
        auto form = [](const QString& name) {
            whenUp<qt::ClubFormDialog>([name](qt::ClubFormDialog& f) {
                if (name.isEmpty()) return f.cancelButton()->click();
                auto* field = f.findChild<QLineEdit*>(QStringLiteral("c%1").arg(ClubForm::kName));
                field->setText(name);
                f.okButton()->click();
            });
        };
        form({});
        QVERIFY(d.app.commands().run(cmd::kNewClub));
        ws.session.RefreshClubCounts();
        QCOMPARE(ws.session.clubCount(), 1);
        QCOMPARE(ws.session.currentClub(), 1);
        QVERIFY(ws.session.membersOpen());

        form(QString("Älvsjö OK"));
        QVERIFY(d.app.commands().run(cmd::kNewClub));
        ws.session.RefreshClubCounts();
        QCOMPARE(ws.session.clubCount(), 2);
        QCOMPARE(ws.session.currentClub(), 2);
        QVERIFY(ws.session.membersOpen());
        QCOMPARE(QString::fromStdString(ansiToUtf8(TrimRight(ws.session.club.Klubbnamn()))), QString("Älvsjö OK"));
    }
};

QTEST_MAIN(TestMenuHandlers)
#include "test_menu_handlers.moc"
