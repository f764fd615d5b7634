// Backup, restore and the editor with real programs on PATH: small scripts
// named backup, restore, mwbackup and lumeditw that record their arguments,
// started through QProcess as the desktop starts them.
#include "store/verify.h"  // before Qt, whose "slots" is a macro

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/app_settings.h"
#include "app/outside_programs.h"
#include "workspace/session.h"
#include "app/settings.h"
#include "store/version.h"
#include "help_window.h"
#include "main_window.h"
#include "print/printer_catalogue.h"
#include "program_runner_qt.h"
#include "store/isam.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// A catalogue with no default printer and an empty list, so that Settings can be built without the
// result depending on the printers of the machine that runs the tests.
class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

// Answers from a script; while the "backup/restore klar!" box is up it waits
// for the outside program to finish and notes whether the files were closed.
class RecordingUi final : public Ui {
public:
    // Set by Program's constructor to ask its session; messageBox tests it before the call, so an
    // unset function counts as "not closed".
    std::function<bool()> filesClosed;
    // The file the recorder script touches as its last step. Left empty, the box is answered at
    // once, which the tests that start no recorder rely on.
    QString doneMarker;
    std::vector<std::string> statusLines, boxes;
    // Answers for askDirectory, used up from the front. An empty queue answers with an empty
    // string, and that is how a test plays the user cancelling.
    std::deque<std::string> directories;
    std::vector<std::string> titles, presets;
    bool closedDuringBox = false;

    void statusLine(std::string_view a) override { statusLines.push_back(ansiToUtf8(a)); }
    // Boxes are kept in UTF-8 so that tests can compare them with literals, while the test for the
    // closing text works on the raw ANSI argument, the same bytes for plain ASCII.
    BoxAnswer messageBox(BoxKind kind, std::string_view, std::string_view a) override {
        boxes.push_back(ansiToUtf8(a));
        if (a == "backup/restore klar!" && !doneMarker.isEmpty()) {
            // QTest::qWait keeps Qt's events running between the looks at the marker. After ten
            // seconds the wait is given up, and the state of the files is noted all the same.
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(doneMarker) && t.elapsed() < 10000) QTest::qWait(20);
            // Noted before the box is answered: the caller is still held in messageBox here, and
            // once it goes on it may open the files again.
            closedDuringBox = filesClosed && filesClosed();
        }
        return kind == BoxKind::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view title, std::string_view preset) override {
        titles.push_back(ansiToUtf8(title));
        presets.push_back(std::string(preset));
        if (directories.empty()) return {};
        std::string d = directories.front();
        directories.pop_front();
        return d;
    }
    void textOutput(std::string_view) override {}
};

// Takes the first archive, or -1 when there is none, and keeps the length of the list so that a
// test can tell how many were offered.
class FirstArchive final : public ArchiveChooser {
public:
    int offered = 0;
    int chooseArchive(const std::string&, const std::vector<ArchiveInfo>& list) override {
        offered = static_cast<int>(list.size());
        return list.empty() ? -1 : 0;
    }
};

// The same body serves under different names, since the output is named after $0: run as
// bin/backup it writes backup.args with one argument to a line, then copies those arguments that
// are regular files into backup.copy. A directory such as the target is listed but not copied. The
// .done marker comes last, so whoever sees it can read the arguments and the copies in full.
const char* const kRecorder =
    "#!/bin/sh\n"
    "out=\"$TALLUX_REC/$(basename \"$0\")\"\n"
    "printf '%s\\n' \"$@\" > \"$out.args\"\n"
    "mkdir -p \"$out.copy\"\n"
    "for a in \"$@\"; do [ -f \"$a\" ] && cp \"$a\" \"$out.copy/\"; done\n"
    "touch \"$out.done\"\n";

// An argument with blanks stays one entry, because the recorder ends each with a line feed. A file
// that is not there gives an empty list, so a program that did not run shows up as a failed
// comparison.
std::vector<std::string> lines(const QString& path) {
    std::ifstream in(path.toStdString());
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// One running program over a data directory with one club, its member file
// and the settings file beside them.
struct Program {
    // The order of the members matters: the paths are made from root, and settings, port, session,
    // app and programs are given references to members declared above them. Destruction runs
    // backwards, so the temporary directory is removed after everything that has files in it is
    // gone.
    QTemporaryDir root;
    std::string data = (root.path() + "/data").toStdString();
    std::string bin = (root.path() + "/bin").toStdString();
    QString rec = root.path() + "/rec";
    std::string target = (root.path() + "/target").toStdString();
    RecordingUi ui;
    MainWindow window;
    HelpWindow help;
    NoPrinters printers;
    Settings settings{ui, printers};
    SettingsFilePort port{settings, data};
    Store store;
    Session session{store, ui};
    App app{ui, window, help, port};
    QtProgramRunner runner;
    FirstArchive chooser;
    OutsidePrograms programs{app, settings, ui, runner, chooser};

    // Builds the club on disk through the session first, then saves settings that remember club 1,
    // and then starts the app. The tests expect the club to be open as soon as the constructor
    // returns.
    Program() {
        fs::create_directories(data);
        fs::create_directories(bin);
        fs::create_directories(target);
        QDir().mkpath(rec);
        // Both variables hold for the whole process and are overwritten by the next Program. The
        // scripts inherit TALLUX_REC to know where to record, and XDG_DATA_HOME puts the default
        // backup folder under root instead of in the user's own data.
        qputenv("TALLUX_REC", rec.toUtf8());
        qputenv("XDG_DATA_HOME", (root.path() + "/xdg").toUtf8());
        store.InitIsam(0, 200);
        store.CreateFileBlock(data + "/MedlReda", blocks::kClubRecLen, 0, blocks::NoKeys());
        session.setDataDirectory(data);
        session.OpenClubDb();
        BlankClub(session.club);
        session.club.setKlubbnamn("OK Kvistra");
        int32_t n = 0;
        session.WriteClub(true, n);
        session.CreateMemberFile();
        session.CloseMemberFile();
        // These functions capture this, so a Program has to stay where it was built. The session
        // asks the settings for the data directory when it needs it and hands them the club to
        // remember.
        session.setDataDirectorySource([this] { return settings.dataDirectory(); });
        session.setRememberClub([this](int16_t c) { settings.setCurrentClub(c); });
        app.setFileStateOps(&session);
        settings.LoadSettings(kProgramSlot, true, kShortName, data);
        // Set and saved before app.start, so that the start finds a remembered club to open.
        settings.setCurrentClub(1);
        settings.SaveSettings();
        app.start({});
        // The search path is the test's own bin directory, and an empty $VISUAL keeps the
        // developer's editor out, so a program is found there only if the test has put it there.
        programs.setPath(bin);
        programs.setProgramDirectory(root.path().toStdString() + "/prog");
        programs.setVisual("");
        // Both must be shut, the club database and the member file; one of them still open counts
        // as not closed.
        ui.filesClosed = [this] { return !session.clubDbReady() && !session.membersOpen(); };
    }
    // The stream is a temporary, closed at the end of its statement, so the file is complete
    // before its mode is set and before it can be started. The mode is replaced outright: rwx for
    // the owner, or rw for a file that can be found but not run.
    void script(const std::string& name, const char* body = kRecorder, bool executable = true) {
        const std::string p = bin + "/" + name;
        std::ofstream(p) << body;
        fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    // Asks for club 1 as well as open files, so reopening with another club or with none does not
    // pass.
    bool clubOpen() const { return session.clubDbReady() && session.membersOpen() && session.currentClub() == 1; }
    // Files that share the data directory but are not its data: the
    // program's own when the data lie beside it, a letter of the user's.
    void addStrangers() {
        // The same four names are left out in dataFiles; a name added here has to be added there
        // too.
        for (const char* n : {"tallux", "tallux-cli", "brev.txt", "libextra.so.1"}) std::ofstream(data + "/" + n) << "x";
    }
    // The files of the data directory ("*.*": its data files, the operation
    // journal with them, and the settings file lying there), none of the
    // strangers.
    std::vector<std::string> dataFiles() const {
        // Full paths, directories left out, sorted because directory_iterator promises no order.
        // The tests compare this list entry by entry, so the program has to pass its files in the
        // same order, for example MedlReda.Dat before RUZU.VOZ.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string n = e.path().filename().string();
            if (n == "tallux" || n == "tallux-cli" || n == "brev.txt" || n == "libextra.so.1") continue;
            if (e.is_regular_file()) out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace

// Each case builds its own Program, hence its own directories and a fresh club. The usual course
// is to put a script in bin, queue the directory answers, run the command, wait for the marker and
// then read what the script recorded.
class TestOutsidePrograms : public QObject {
    Q_OBJECT
private slots:
    void backupProgramGetsTheDataFilesAndTheTargetWhileTheFilesAreClosed() {
        Program p;
        p.script("backup");
        p.addStrangers();
        QVERIFY(p.clubOpen());
        // Has to be set before the command runs, since the box that waits for it comes up inside
        // DosBackupRestore.
        p.ui.doneMarker = p.rec + "/backup.done";
        p.ui.directories.push_back(p.target + "/");
        p.programs.DosBackupRestore(false);
        QCOMPARE(p.ui.titles.back(), std::string("backup till.."));
        // The preset is the backup folder, with its separator.
        QCOMPARE(p.ui.presets.back(), (p.root.path() + "/xdg/tallux/backups/").toStdString());
        // Listed after the run, so a file that the run itself left among the data would also make
        // the comparison fail.
        std::vector<std::string> expected = p.dataFiles();
        expected.push_back(p.target);  // one trailing separator removed
        QCOMPARE(lines(p.rec + "/backup.args"), expected);
        // Two files are asked for by name, so that the test does not rest on the helper's listing
        // alone.
        QVERIFY(std::find(expected.begin(), expected.end(), p.data + "/RUZU.VOZ") != expected.end());
        QVERIFY(std::find(expected.begin(), expected.end(), p.data + "/MedlReda.Dat") != expected.end());
        QVERIFY(p.ui.closedDuringBox);
        QCOMPARE(p.ui.boxes.back(), std::string("backup/restore klar!"));
        QVERIFY(p.clubOpen());  // reopened with the remembered club
        QCOMPARE(std::string(p.settings.block().backupMal()), p.target + "/");
        // What the program copied while it ran is whole: no index was open.
        for (const char* block : {"Medl01", "MedlReda"}) {
            // Checks the copies the recorder took, not the originals, which are open again by now.
            // The block is named without an extension.
            VerifyReport r = verifyBlock((p.rec + "/backup.copy/").toStdString() + block);
            QVERIFY2(r.ok, block);
            for (const auto& n : r.notes) QVERIFY2(n.find("öppet") == std::string::npos, n.c_str());
        }
    }

    // The mirror of the backup: the chosen directory goes in front of the data files instead of
    // after them. The script merely records, so the data are unchanged and the club can be opened
    // again.
    void restoreProgramGetsTheSourceFirst() {
        Program p;
        p.script("restore");
        p.addStrangers();
        p.ui.doneMarker = p.rec + "/restore.done";
        p.ui.directories.push_back(p.target);
        p.programs.DosBackupRestore(true);
        QCOMPARE(p.ui.titles.back(), std::string("restore från.."));
        std::vector<std::string> expected{p.target};
        for (const auto& f : p.dataFiles()) expected.push_back(f);
        QCOMPARE(lines(p.rec + "/restore.args"), expected);
        QVERIFY(p.ui.closedDuringBox);
        QVERIFY(p.clubOpen());
    }

    // No directory is queued, so askDirectory answers with an empty string. The stored target is
    // still offered as the preset, and is then cleared by the empty answer.
    void aCancelledTargetStartsNothingAndForgetsTheTarget() {
        Program p;
        p.script("backup");
        p.settings.block().setBackupMal("/media/usb/");
        p.programs.DosBackupRestore(false);
        QCOMPARE(p.ui.presets.back(), std::string("/media/usb/"));
        QVERIFY(!QFile::exists(p.rec + "/backup.args"));
        QCOMPARE(std::string(p.settings.block().backupMal()), std::string());
        QVERIFY(p.clubOpen());
    }

    // Each file is found as the backup program but fails at a different point: no permission to
    // execute, contents that are no known format, and a script whose interpreter does not exist.
    void failedStartsShowTheirTexts() {
        struct Case {
            const char* name;
            const char* body;
            bool executable;
            const char* text;
        };
        const Case cases[] = {
            {"backup.pif", kRecorder, false, "Fel exe-format eller error i exe-filen"},
            {"backup.exe", "no program at all\n", true, "Okänt exe-filformat"},
            {"backup", "#!/no/such/interpreter\n", true, "Filen för ej funnen \""},
        };
        for (const auto& c : cases) {
            // A new Program for each case, so that the file of the case before is not in bin as
            // another candidate.
            Program p;
            p.script(c.name, c.body, c.executable);
            p.ui.directories.push_back(p.target);
            p.programs.DosBackupRestore(false);
            // The failure is the last box but one, and the size is unsigned, so without two boxes
            // the index below would wrap around.
            QVERIFY2(p.ui.boxes.size() >= 2, c.name);
            const std::string failure = p.ui.boxes[p.ui.boxes.size() - 2];
            // A prefix test, as the texts go on after the part compared: the third stops at the
            // quotation mark that opens the file name.
            QVERIFY2(failure.rfind(c.text, 0) == 0, failure.c_str());
            // The box "backup/restore klar!" follows also after a failed start.
            QCOMPARE(p.ui.boxes.back(), std::string("backup/restore klar!"));
            QVERIFY(p.clubOpen());
        }
    }

    // No box holds the program up here, so the test itself waits for the marker. The one argument
    // lies in the program directory that Program's constructor set.
    void windowsBackupGetsItsSetupFile() {
        Program p;
        p.script("mwbackup");
        p.programs.WindowsBackup();
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(p.rec + "/mwbackup.done") && t.elapsed() < 10000) QTest::qWait(20);
        QCOMPARE(lines(p.rec + "/mwbackup.args"),
                 std::vector<std::string>{p.root.path().toStdString() + "/prog/RUZU.set"});
        // On the status line, and the files open again at once.
        const auto& st = p.ui.statusLines;
        auto klar = std::find(st.begin(), st.end(), "backup/restore klar!");
        QVERIFY(klar != st.end());
        // The search begins at the "klar" line, so it also proves the order: the files are
        // reported open after the backup is reported done, not just at some time before.
        QVERIFY(std::find(klar, st.end(), "Filerna öppna....") != st.end());
        QVERIFY(p.clubOpen());
    }

    // Nothing is put in bin, so the search fails. An unchanged count of status lines shows that
    // the command gave up before it began to close files.
    void windowsBackupMissingClosesNothing() {
        Program p;
        const auto closedBefore = p.ui.statusLines.size();
        p.programs.WindowsBackup();
        QCOMPARE(p.ui.boxes.back(), std::string("Kan ej finna filen \"mwbackup.com/exe\" på PATH"));
        QCOMPARE(p.ui.statusLines.size(), closedBefore);  // no "Filerna stängda.."
        QVERIFY(p.clubOpen());
    }

    // Documents 2 and 5 are set and the gaps between them give no empty arguments. The name with
    // blanks has to arrive as one argument, so two lines are expected.
    void theEditorGetsTheDocumentsAsArguments() {
        Program p;
        p.script("lumeditw");
        p.settings.block().setDokument(2, "brev med blanksteg.txt");
        p.settings.block().setDokument(5, "lista.txt");
        p.programs.StartEditor();
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(p.rec + "/lumeditw.done") && t.elapsed() < 10000) QTest::qWait(20);
        QCOMPARE(lines(p.rec + "/lumeditw.args"), (std::vector<std::string>{"brev med blanksteg.txt", "lista.txt"}));
        QVERIFY(p.clubOpen());  // the editor runs beside the open files
    }

    void withoutLumeditwTheDesktopsEditorOpensTheDocuments() {
        Program p;
        p.settings.block().setDokument(1, "brev.txt");
        p.settings.block().setDokument(3, "lista.txt");
        // Gives up silently after ten seconds; the comparison that follows then fails on the
        // missing output.
        auto waitFor = [&](const QString& marker) {
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(marker) && t.elapsed() < 10000) QTest::qWait(20);
        };
        // $VISUAL, split at its blanks, with the documents after its own words.
        p.script("mitt-redigeringsprogram");
        p.programs.setVisual(p.bin + "/mitt-redigeringsprogram --nytt-fönster");
        p.programs.StartEditor();
        waitFor(p.rec + "/mitt-redigeringsprogram.done");
        QCOMPARE(lines(p.rec + "/mitt-redigeringsprogram.args"),
                 (std::vector<std::string>{"--nytt-fönster", "brev.txt", "lista.txt"}));
        // Without $VISUAL: xdg-open once for each document.
        p.programs.setVisual("");
        // Not the usual recorder, which overwrites its output: this script runs once for each
        // document, so it appends its arguments and names the marker after the document, letting
        // each run be waited for.
        p.script("xdg-open",
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$TALLUX_REC/xdg-open.args\"\n"
                 "touch \"$TALLUX_REC/xdg-open.$1.done\"\n");
        const QByteArray path = qgetenv("PATH");
        // bin goes in front so that this xdg-open hides one installed on the system; the old path
        // stays behind it because the script needs touch. It is put back as soon as the programs
        // are started.
        qputenv("PATH", QByteArray::fromStdString(p.bin) + ":" + path);
        p.programs.StartEditor();
        qputenv("PATH", path);
        waitFor(p.rec + "/xdg-open.brev.txt.done");
        waitFor(p.rec + "/xdg-open.lista.txt.done");
        auto opened = lines(p.rec + "/xdg-open.args");
        // The two runs are separate processes and may write in either order.
        std::sort(opened.begin(), opened.end());
        QCOMPARE(opened, (std::vector<std::string>{"brev.txt", "lista.txt"}));
    }

    // A lumeditw that is there but may not be run gives an error number; one that is gone gives
    // the text about the missing file. Both are told on the status line, not in a box.
    void anEditorThatCannotStartTellsOnTheStatusLine() {
        Program p;
        p.script("lumeditw", kRecorder, false);
        p.programs.StartEditor();
        QCOMPARE(p.ui.statusLines.back(), std::string("Fel vid körning av program. Error nr:  11"));
        // Without lumeditw, $VISUAL and documents: nothing to start.
        fs::remove(p.bin + "/lumeditw");
        p.programs.StartEditor();
        QCOMPARE(p.ui.statusLines.back(), std::string("Fel vid körning av program. Kan ej finna filen \"lumeditw\""));
    }

    // The first call has no earlier archive to compare with and makes one, the second finds
    // nothing changed and is skipped, and renaming the club makes the third real again.
    void automaticBackupsOnlyWhenSomethingChanged() {
        Program p;
        const std::string folder = p.programs.backupFolder();
        BackupResult first = p.programs.AutomaticBackup("indexbygg");
        QVERIFY2(first.ok && !first.skipped, first.message.c_str());
        QVERIFY(p.clubOpen());  // closed around the archive and opened again
        QVERIFY(p.programs.AutomaticBackup("import").skipped);
        p.session.club.setKlubbnamn("Nytt namn");
        p.session.WriteCurrentClubBack();
        BackupResult second = p.programs.AutomaticBackup("import");
        QVERIFY(second.ok && !second.skipped);
        auto list = ListArchives(folder);
        QCOMPARE(list.size(), std::size_t(2));
        // The newest comes first. The skipped call left nothing behind, so the two archives are
        // "indexbygg" and "import".
        QCOMPARE(list[0].reason, std::string("import"));
        QVERIFY(list[0].automatic);
        // The number kept is a setting.
        p.settings.block().setKeptBackups(1);
        p.session.club.setKlubbnamn("Tredje namnet");
        p.session.WriteCurrentClubBack();
        QVERIFY(!p.programs.AutomaticBackup("radera").skipped);
        list = ListArchives(folder);
        // The new archive would have been the third; with one to keep, the two older ones are
        // removed and "radera" is left.
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list[0].reason, std::string("radera"));
    }

    // With bin empty, the built-in backup writes an archive into the chosen directory. Club name,
    // printer name and remembered club are then all changed, so that each one found with its old
    // value must have come from the restore.
    void withoutBackupProgramsTheProgramsOwnBackupAndRestoreRun() {
        Program p;
        p.settings.setPrintName(p.settings.currentPrintIndex(), "Klubbens skrivare");
        p.ui.directories.push_back(p.target + "/");
        p.programs.DosBackupRestore(false);
        QVERIFY(p.clubOpen());
        auto archives = ListArchives(p.target);
        QCOMPARE(archives.size(), std::size_t(1));
        QVERIFY(archives[0].readable);
        // The entry is the club's number and its name, here 1 and "OK Kvistra".
        QCOMPARE(archives[0].clubs, std::vector<std::string>{"1 OK Kvistra"});

        // The club is renamed afterwards; the restore brings the old name back.
        p.session.club.setKlubbnamn("Nytt namn");
        p.session.WriteCurrentClubBack();
        p.settings.setPrintName(p.settings.currentPrintIndex(), "Annan skrivare");
        // With no club remembered, the open club 1 found after the restore has to come from the
        // restored settings.
        p.settings.setCurrentClub(0);
        p.ui.directories.push_back(p.target);
        p.programs.DosBackupRestore(true);
        QCOMPARE(p.chooser.offered, 1);
        QVERIFY(p.clubOpen());
        // Compares the ten characters of "OK Kvistra", so that padding after the name in the
        // record does not matter.
        QCOMPARE(ansiToUtf8(p.session.club.Klubbnamn()).substr(0, 10), std::string("OK Kvistra"));
        QVERIFY(p.ui.boxes.back().find("är återställd") != std::string::npos);
        // The settings come back too (and with them the remembered club),
        // but keep this run's data directory; the window shows them.
        QCOMPARE(ansiToUtf8(p.settings.currentPrintName()), std::string("Klubbens skrivare"));
        QCOMPARE(p.window.findChild<QLabel*>("c2202")->text(), QString("Klubbens skrivare"));
        QCOMPARE(p.settings.dataDirectory(), p.data);
        // What was replaced waits in its own directory.
        const std::string msg = p.ui.boxes.back();
        // The directory is cut out of the box text, from the start of its path up to the next
        // quotation mark, because the rest of its name is not known beforehand.
        const auto at = msg.find(p.data + "/ersatt-");
        QVERIFY(at != std::string::npos);
        QVERIFY(fs::is_directory(msg.substr(at, msg.find('"', at) - at)));
    }
};

// The variant with a full application object is needed, since Program holds real windows.
QTEST_MAIN(TestOutsidePrograms)
#include "test_outside_programs.moc"
