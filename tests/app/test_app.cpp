#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_settings.h"
#include "workspace/termination.h"
#include "app/instance_lock.h"
#include "ui/messages.h"
#include "app/settings.h"
#include "store/version.h"
#include "print/printer_catalogue.h"
#include "recording_view.h"
#include "scripted_ui.h"
#include "store/text.h"
#include "testsupport.h"

using namespace tallux;
using tallux::test::RecordingHelp;
using tallux::test::RecordingView;
using tallux::test::ScriptedUi;
using tallux::test::TempDir;

namespace {

// The view holds ANSI text while the literals here are UTF-8. Comparisons with å, ä or ö go
// through this conversion; pure ASCII ones can skip it, since the bytes are the same.
std::string u(std::string_view ansi) { return ansiToUtf8(ansi); }

// Reports an empty default printer and an empty list, so results do not depend on the printers
// installed where the tests run.
class NoPrinters final : public PrinterCatalogue {
public:
    Text defaultPrinter() override { return {}; }
    std::vector<InstalledPrinter> printers() override { return {}; }
};

// The club-database operations, scripted: each call is logged and sets the
// file states as the script says.
struct ScriptedFiles final : FileStateOps {
    // Refers to the fixture's vector, which the store and settings ports also write to. It must
    // outlive this object.
    std::vector<std::string>& log;
    bool dbOpens = true;
    // Club 3 fits both limits and club 7 exceeds both, which is what the restore tests rely on.
    // Raising either number to 7 would change what the forgotten-club test means.
    int32_t fileLen = 4, count = 3;
    int32_t members = 12;
    ClubItems items{};
    explicit ScriptedFiles(std::vector<std::string>& l) : log(l) {
        // Slot i holds club i + 1. The flag tells whether the club can be chosen: club 2 keeps its
        // text but its menu item is greyed.
        items[0] = {Text("OK Linné"_ansi), true};
        items[1] = {"raderad", false};
        items[2] = {Text("IFK Göteborg"_ansi), true};
        for (int i = 3; i < 8; ++i) items[static_cast<std::size_t>(i)] = {"vakant", false};
    }
    // Opening resets the current club to 0, so a remembered club has to be selected after this
    // call. A failed open also zeroes both counts.
    void openClubDbInto(FileStates& s) override {
        log.push_back("openClubDbInto");
        s.clubDbReady = dbOpens;
        s.clubFileLen = dbOpens ? fileLen : 0;
        s.clubCount = dbOpens ? count : 0;
        s.currentClub = 0;
    }
    // Clears just the ready flag. The counts, the current club and the club name keep their old
    // values until the next open or selection.
    void closeClubDbInto(FileStates& s) override {
        log.push_back("closeClubDbInto");
        s.clubDbReady = false;
    }
    // Clubs count from 1 here, so n must be 1 to 8; 0 would index outside the items. The refresh
    // flag has no effect on the state but shows in the log, which lets a test tell the two kinds
    // of selection apart.
    void selectClubInto(FileStates& s, int n, bool refresh) override {
        log.push_back("selectClubInto " + std::to_string(n) + (refresh ? " refresh" : ""));
        s.currentClub = n;
        s.membersOpen = true;
        s.members = members;
        s.clubName = items[static_cast<std::size_t>(n - 1)].text;
    }
    // A year's files depend on the member file, so closing the latter closes the year too.
    void closeMemberFileInto(FileStates& s) override {
        log.push_back("closeMemberFileInto");
        s.membersOpen = false;
        s.yearOpen = false;
    }
    void selectYearInto(FileStates& s, int y) override {
        log.push_back("selectYearInto " + std::to_string(y));
        s.yearOpen = true;
        s.year = static_cast<int16_t>(y);
    }
    // Since a main window refresh reads the items again, this log entry doubles as the tests' sign
    // that a refresh took place.
    ClubItems readClubItems(FileStates&) override {
        log.push_back("readClubItems");
        return items;
    }
    void resetCaches(FileStates&) override { log.push_back("resetCaches"); }
};

struct ScriptedStore final : StorePort {
    std::vector<std::string>& log;
    bool ok = true;
    explicit ScriptedStore(std::vector<std::string>& l) : log(l) {}
    bool init(const std::vector<std::string>& args) override {
        // Logs the number of arguments, not their text: start({"/net"}) gives "store init 1".
        log.push_back("store init " + std::to_string(args.size()));
        return ok;
    }
    // An error number that has a message text, which the failed-store test looks up again with
    // msgtext.
    int error() const override { return 10070; }
    void shutdown() override { log.push_back("store shutdown"); }
};

// The real settings file in a temporary directory, with the order of its
// calls logged.
struct LoggedSettings final : SettingsPort {
    SettingsFilePort real;
    std::vector<std::string>& log;
    // The real port does the work on the fixture's Settings and directory; this wrapper adds log
    // entries for loading, saving and the two data directory calls. The remaining calls pass
    // through silently and so do not appear in expected logs.
    LoggedSettings(Settings& s, const std::string& dir, std::vector<std::string>& l) : real(s, dir), log(l) {}
    void load(int slot, bool useFile, std::string_view shortName) override {
        log.push_back("load " + std::to_string(slot) + " " + std::string(shortName));
        real.load(slot, useFile, shortName);
    }
    bool save() override {
        log.push_back("save");
        return real.save();
    }
    void useSlotDirectory() override { real.useSlotDirectory(); }
    void storeDataDirectoryForSlot() override {
        log.push_back("storeDataDirectory");
        real.storeDataDirectoryForSlot();
    }
    bool chooseDataDirectory() override {
        log.push_back("chooseDataDirectory");
        return real.chooseDataDirectory();
    }
    Text dataDirectoryText() const override { return real.dataDirectoryText(); }
    Text printName() const override { return real.printName(); }
    Text labelName() const override { return real.labelName(); }
    Text programName() const override { return real.programName(); }
    int16_t currentClub() const override { return real.currentClub(); }
    void setCurrentClub(int16_t n) override { real.setCurrentClub(n); }
};

// Members are built in declaration order, whatever order the initialiser list has, and several
// keep references to earlier ones: the settings port needs settings, dir and log, and the app
// needs the ui, view, help and port. Moving a declaration below one that uses it would hand out a
// reference to an object not yet built.
class AppTest : public ::testing::Test {
protected:
    AppTest()
        : cwd(std::filesystem::current_path()),
          settings(ui, printers),
          settingsPort(settings, dir.str(), log),
          files(log),
          store(log),
          app(ui, view, help, settingsPort) {
        app.setCloseRequest([this] { log.push_back("close window"); });
    }
    ~AppTest() override {
        // The destructor body runs before the members are destroyed, so the process has left the
        // temporary directory by the time TempDir goes away.
        std::filesystem::current_path(cwd);
    }
    // A settings file that remembers club n.
    void rememberClub(int16_t n) {
        // A separate Settings object writes the file, bypassing the logging port, so the log is
        // still empty when the test calls start. Call it before start, which is when the file is
        // read.
        Settings first(ui, printers);
        first.LoadSettings(kProgramSlot, true, kShortName, dir.str());
        first.setCurrentClub(n);
        // ASSERT returns from this helper alone; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(first.SaveSettings());
    }
    // Gives the entries added after a remembered position. Take log.size() before the action; from
    // must not exceed the present size.
    std::vector<std::string> since(std::size_t from) const {
        return std::vector<std::string>(log.begin() + static_cast<long>(from), log.end());
    }

    std::filesystem::path cwd;
    TempDir dir;
    std::vector<std::string> log;
    ScriptedUi ui;
    RecordingView view;
    RecordingHelp help;
    NoPrinters printers;
    Settings settings;
    LoggedSettings settingsPort;
    ScriptedFiles files;
    ScriptedStore store;
    // Declared last, so it is built after the objects it refers to and destroyed before them.
    App app;
};

}  // namespace

TEST_F(AppTest, StartOrderRestoresTheRememberedClub) {
    rememberClub(3);
    app.setFileStateOps(&files);
    app.setStore(&store);
    ASSERT_EQ(app.start({"/net"}), 0);
    // Settings come first because they hold the club to restore. The store must be up before the
    // database opens, and the club is selected after the open has reset it to 0. The final
    // readClubItems is the window being filled.
    EXPECT_EQ(log, (std::vector<std::string>{"load 7 RUZU", "store init 1", "openClubDbInto", "selectClubInto 3",
                                             "resetCaches", "readClubItems"}));
    EXPECT_TRUE(app.networkMode());
    EXPECT_TRUE(app.storeInitialised());
    EXPECT_EQ(view.caption, "TALLUX 1.70 28687WINbtre");
    // canonical resolves symbolic links in the temporary path, since the row shows the resolved
    // directory.
    EXPECT_EQ(view.row(1).value, utf8ToAnsi(std::filesystem::canonical(dir.path()).string()));
    EXPECT_EQ(u(view.row(2).value), "bitstream.stående");
    EXPECT_EQ(view.row(3).value, settings.currentLabelName());
    EXPECT_EQ(u(view.row(6).label), "Klubb:");
    EXPECT_EQ(u(view.row(6).value), "IFK Göteborg");
    EXPECT_EQ(u(view.row(5).label), "Tävlingsår:");
    // A club is open with 12 members but no year has been chosen, which has its own text, distinct
    // from the one for a club without members.
    EXPECT_EQ(u(view.row(5).value), "<ej valt/använt>");
    EXPECT_TRUE(app.buffers().allocated());
    // Room for four records of 5318 bytes, 21272 in all, and on the next line two of 7892. The
    // out-of-memory test refuses exactly these products, so the numbers must change together.
    EXPECT_EQ(app.buffers().anm.size(), 4u * 5318);
    EXPECT_EQ(app.buffers().info.size(), 2u * 7892);
    EXPECT_EQ(settings.currentClub(), 3);
}

TEST_F(AppTest, ARememberedClubBeyondTheFileIsForgotten) {
    rememberClub(7);
    app.setFileStateOps(&files);
    ASSERT_EQ(app.start({}), 0);
    // Club 7 lies past the scripted file, so no selectClubInto appears. No store is attached
    // either, hence no "store init" entry.
    EXPECT_EQ(log, (std::vector<std::string>{"load 7 RUZU", "openClubDbInto", "resetCaches", "readClubItems"}));
    // The stale number is cleared in the settings as well, so it will not be tried again from
    // there.
    EXPECT_EQ(settings.currentClub(), 0);
    EXPECT_FALSE(app.networkMode());
    EXPECT_EQ(view.row(6).value, "<klubb ej vald>");
    EXPECT_EQ(view.row(5).value, "<inga medlemmar inmatade>");
}

TEST_F(AppTest, WithoutAClubDatabaseEverythingThatNeedsOneIsGrey) {
    files.dbOpens = false;
    app.setFileStateOps(&files);
    ASSERT_EQ(app.start({}), 0);
    EXPECT_EQ(view.row(6).value, "<filer saknas>");
    EXPECT_EQ(view.row(5).value, "<inga medlemmar inmatade>");
    // Walks the whole command table instead of a list of ids, so a newly added command with a rule
    // other than Always is covered without touching the test.
    for (const auto& c : CommandTable()) {
        SCOPED_TRACE(c.id);
        if (c.id >= 111 && c.id <= 148 && c.rule == Rule::ClubItem) {
            EXPECT_EQ(view.text(c.id), "vakant");
            EXPECT_FALSE(view.enabled(c.id));
        }
        if (c.rule != Rule::Always) {
            EXPECT_FALSE(view.enabled(c.id));
        }
    }
    // Always-enabled commands are enabled only where this build has them.
    EXPECT_TRUE(view.enabled(2599));
    EXPECT_TRUE(view.enabled(901));
    EXPECT_TRUE(view.enabled(2501));
    EXPECT_TRUE(view.enabled(2503));
    EXPECT_FALSE(view.enabled(153));   // no operation registered
    EXPECT_FALSE(view.enabled(2504));  // the editor is not part of this build
}

TEST_F(AppTest, ClubItemsYearItemsAndRulesFollowTheState) {
    rememberClub(1);
    app.setFileStateOps(&files);
    // An item needs both a rule that holds and a registered operation to be enabled. Empty
    // operations are registered here so that the rules alone decide for these ids.
    for (int id : {111, 112, 113, 121, 125, 130, 310, 320, 402, 411}) app.commands().add(id, [] {});
    ASSERT_EQ(app.start({}), 0);
    EXPECT_EQ(u(view.text(111)), "OK Linné");
    EXPECT_EQ(u(view.text(141)), "OK Linné");
    EXPECT_TRUE(view.enabled(111));
    // The check mark follows the current club: club 1 is item 111, club 3 item 113.
    EXPECT_TRUE(view.checked(111));
    EXPECT_FALSE(view.checked(113));
    EXPECT_EQ(view.text(112), "raderad");
    EXPECT_FALSE(view.enabled(112));
    EXPECT_TRUE(view.enabled(113));
    EXPECT_FALSE(view.enabled(141));  // Radera has no operation in this build
    // Member file open with members, no year: B and M yes, Y and C no.
    EXPECT_TRUE(view.enabled(310));
    EXPECT_TRUE(view.enabled(402));
    EXPECT_FALSE(view.enabled(320));
    EXPECT_FALSE(view.enabled(411));
    EXPECT_TRUE(view.enabled(121));
    EXPECT_FALSE(view.everChecked(121));  // check marks untouched while no year is open

    // The state is changed directly, which draws nothing; refreshMainWindow has to be called
    // before the view is looked at.
    app.states().yearOpen = true;
    app.states().year = 5;
    app.refreshMainWindow();
    // Year n belongs to item 120 + n, so year 5 checks 125 and leaves 121 unchecked. The row pads
    // the number to two places, giving " 5".
    EXPECT_TRUE(view.checked(125));
    EXPECT_FALSE(view.checked(121));
    EXPECT_EQ(view.row(5).value, " 5");
    EXPECT_TRUE(view.enabled(320));
    EXPECT_FALSE(view.enabled(411));  // no competitions yet
    app.states().competitions = 2;
    app.refreshMainWindow();
    EXPECT_TRUE(view.enabled(411));

    // An empty member file: "<inga medlemmar inmatade>" even with a year open.
    app.states().members = 0;
    app.refreshMainWindow();
    EXPECT_EQ(view.row(5).value, "<inga medlemmar inmatade>");
    EXPECT_FALSE(view.enabled(320));
    EXPECT_FALSE(view.enabled(402));
}

TEST_F(AppTest, CommandsRunOnlyWhenEnabledAndRefreshAfterwards) {
    app.setFileStateOps(&files);
    int runs = 0;
    app.commands().add(310, [&] { ++runs; });
    // The last argument turns off the refresh after the command, for operations that do their own.
    app.commands().add(121, [&] { app.states().year = 1; }, false);
    ASSERT_EQ(app.start({}), 0);
    app.command(310);  // no member file open: greyed, nothing happens
    EXPECT_EQ(runs, 0);
    app.command(4711);  // no such command
    // No refresh follows this change, yet the next command runs: permission is judged from the
    // state at the moment of the command, not from the menu as last drawn.
    app.states().membersOpen = true;
    std::size_t before = log.size();
    app.command(310);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(since(before), std::vector<std::string>{"readClubItems"});  // the refresh
    before = log.size();
    // rowWrites counts rows written to the view, a second proof beside the log that no refresh
    // took place.
    int writes = view.rowWrites;
    app.command(121);  // refreshes itself when something changed
    EXPECT_EQ(since(before), std::vector<std::string>{});
    EXPECT_EQ(view.rowWrites, writes);
}

TEST_F(AppTest, ExitAndClosingOrder) {
    rememberClub(1);
    app.setFileStateOps(&files);
    app.setStore(&store);
    ASSERT_EQ(app.start({}), 0);
    std::size_t before = log.size();
    app.command(2599);
    EXPECT_EQ(help.quits, 1);
    // Exit asks the window to close and ends the help; files and store stay open until shutdown is
    // called.
    EXPECT_EQ(since(before), std::vector<std::string>{"close window"});
    before = log.size();
    app.shutdown();
    // Closing goes from the inside out: member file before club database, both before the store
    // beneath them, and the settings last.
    EXPECT_EQ(since(before), (std::vector<std::string>{"closeMemberFileInto", "closeClubDbInto", "store shutdown",
                                                       "storeDataDirectory", "save"}));
    EXPECT_FALSE(app.buffers().allocated());
    app.shutdown();  // a second close does nothing
    // The five entries are those of the first shutdown listed above; the second adds none.
    EXPECT_EQ(log.size(), before + 5);
    // The remembered club is in the file for the next start.
    Settings next(ui, printers);
    next.LoadSettings(kProgramSlot, true, kShortName, dir.str());
    EXPECT_EQ(next.currentClub(), 1);
}

TEST_F(AppTest, AFailedStoreIsReportedAndNotShutDown) {
    store.ok = false;
    app.setStore(&store);
    // A store that fails to start does not stop the program: start still returns 0 after the
    // message box.
    ASSERT_EQ(app.start({}), 0);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().caption, "info");
    // The message table is in the OEM character set while boxes take ANSI, hence the conversion.
    EXPECT_EQ(ui.boxes.back().text, OemToAnsiText(msgtext(10070)));
    EXPECT_FALSE(app.storeInitialised());
    app.shutdown();
    // Shutdown is tied to a successful init, so a store that never started is left alone.
    EXPECT_EQ(std::count(log.begin(), log.end(), "store shutdown"), 0);
}

TEST_F(AppTest, OutOfMemoryForRecordBuffersEndsWithCode8) {
    struct Case {
        int32_t failingSize;
        const char* message;
    };
    const std::vector<Case> cases = {
        {4 * 5318, "Minnet slut vid allokering av \"AnmRec\"  5318 x3   900"},
        {4 * 1113, "Minnet slut vid allokering av \"MedlRec\""},
        {2 * 7892, "Minnet slut vid allokering av \"InfoRec\""},
        {4 * 741, "Minnet slut vid allokering av \"LagRec\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedUi ui2;
        RecordingView view2;
        App a(ui2, view2, help, settingsPort);
        // The first function grants or refuses a request by its size, so exactly one buffer fails
        // per case. The second supplies the amount of free memory, the 900 at the end of the first
        // message.
        a.setMemoryProbe([&](int32_t n) { return n != c.failingSize; }, [] { return int64_t{900}; });
        EXPECT_EQ(a.start({}), kExitOutOfMemory);
        EXPECT_EQ(ui2.lastStatus(), c.message);
        // Holds for the later cases too, where earlier buffers had already been granted: a failed
        // start keeps none of them.
        EXPECT_FALSE(a.buffers().allocated());
    }
}

TEST_F(AppTest, TooLittleMemoryForTheSettingsEndsWithCode8BeforeTheyAreRead) {
    ScriptedUi ui2;
    RecordingView view2;
    App a(ui2, view2, help, settingsPort);
    // Refuses just the settings' own memory, which is asked for before the file is loaded, so
    // nothing is logged.
    a.setMemoryProbe([](int32_t n) { return n != kSettingsMemory; }, [] { return int64_t{900}; });
    std::size_t before = log.size();
    EXPECT_EQ(a.start({}), kExitOutOfMemory);
    ASSERT_EQ(ui2.boxes.size(), 1u);
    EXPECT_EQ(ui2.boxes[0].text, "Minnesbrist!!");
    EXPECT_EQ(ui2.boxes[0].caption, "info");
    EXPECT_EQ(log.size(), before);  // the settings file was not touched
}

TEST_F(AppTest, DataDirectoryButtonReopensWithNoClubSelected) {
    rememberClub(1);
    app.setFileStateOps(&files);
    ASSERT_EQ(app.start({}), 0);
    ASSERT_TRUE(app.states().membersOpen);
    TempDir other;
    // The answer ends in a slash, but the row expected below does not: the directory is shown
    // without it.
    ui.directoryAnswers.push_back(other.str() + "/");
    std::size_t before = log.size();
    app.command(2501);
    // The files of the old directory are closed before the chooser appears. After reopening there
    // is no selectClubInto, because a club number from the old directory says nothing about the
    // new one.
    EXPECT_EQ(since(before), (std::vector<std::string>{"closeMemberFileInto", "closeClubDbInto", "chooseDataDirectory",
                                                       "openClubDbInto", "readClubItems"}));
    ASSERT_EQ(ui.directoryPrompts.size(), 1u);
    EXPECT_EQ(ui.directoryPrompts[0].title, "databibliotek");
    EXPECT_EQ(view.row(1).value, utf8ToAnsi(other.str()));
    EXPECT_EQ(app.states().currentClub, 0);
    EXPECT_EQ(view.row(6).value, "<klubb ej vald>");
}

TEST_F(AppTest, InfoBoxAndHelp) {
    ASSERT_EQ(app.start({}), 0);
    app.command(2503);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Info);
    EXPECT_EQ(ui.boxes[0].caption, InfoBoxCaption());
    // rfind with position 0 looks at the start only, so 0 means the text begins with this line.
    EXPECT_EQ(ui.boxes[0].text.rfind("TALLUX 1.70 28687WINbtre\r\n", 0), 0u);

    app.command(901);
    app.command(905);
    app.command(999);
    for (int c : {2501, 2502, 2503, 2504, 2599, 2101, 0}) app.contextHelp(c);
    // Three help commands and seven context requests; the contexts therefore start at index 3.
    ASSERT_EQ(help.requests.size(), 10u);
    EXPECT_EQ(help.requests[0].file, "TALLUX.hlp");
    EXPECT_EQ(help.requests[0].context, 0);
    EXPECT_EQ(help.requests[1].file, "winhelp.hlp");
    EXPECT_EQ(help.requests[2].keyword, "ABOUTIT");
    // In the order of the ids above: 2501 and 2502 have topics of their own, the next three give
    // 0, and 2101 and 0 share 41003.
    const int want[] = {41000, 41002, 0, 0, 0, 41003, 41003};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(help.requests[static_cast<std::size_t>(3 + i)].context, want[i]) << i;
}

TEST_F(AppTest, RowsOutsideOneToSixGoToTheStatusLine) {
    app.setRow(9, "KonfigNamn", "Arial");
    EXPECT_EQ(ui.lastStatus(), "KonfigNamn. Arial");
    app.setRow(2, "", std::string(80, 'u'));
    // Row values are cut to 56 characters: of 80, 24 are dropped.
    EXPECT_EQ(view.row(2).value, std::string(56, 'u'));
}

TEST(StartErrors, Texts) {
    // The number is right-aligned in three places after the text, so 1 gets two spaces before it
    // and -1 gets one. An unknown code, as 7 below, has no text and is shown with "error" and the
    // number again.
    EXPECT_EQ(u(StartErrorText(1)), "Programmet körs redan.  1");
    EXPECT_EQ(u(StartErrorText(-1)), "Ogiltigt fönster. -1");
    EXPECT_EQ(StartErrorText(-2), "Minnesbrist. -2");
    EXPECT_EQ(StartErrorText(-3), "Ogiltig client. -3");
    EXPECT_EQ(StartErrorText(-4), "Ogiltigt child. -4");
    EXPECT_EQ(u(StartErrorText(-5)), "Ogiltigt huvudfönster. -5");
    EXPECT_EQ(StartErrorText(7), "  7 error7");
}

TEST(InstanceLock, ASecondInstanceIsRefusedAndACrashedOneDoesNotBlock) {
    TempDir dir;
    const std::string path = dir / "tallux.lock";
    InstanceLock first(path);
    ScriptedUi ui;
    // 0 means the lock was taken and the program may go on; the refused second lock gives 1 and
    // the single message box.
    EXPECT_EQ(App::CheckSingleInstance(first, ui), 0);
    InstanceLock second(path);
    EXPECT_EQ(App::CheckSingleInstance(second, ui), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(u(ui.boxes[0].text), "Programmet körs redan.  1");
    EXPECT_TRUE(first.held());  // the first instance is untouched
    first.release();
    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);
    second.release();

    // A process that ends without releasing (a crash) leaves the lock free.
    pid_t child = fork();
    if (child == 0) {
        InstanceLock l(path);
        // _exit skips destructors, so the child's lock object gets no chance to release and the
        // system alone must free it. Exit status 3 reports that the lock could not be taken.
        _exit(l.acquire() == InstanceLock::Result::Acquired ? 0 : 3);
    }
    int status = 0;
    // The lock is free for certain only once the child has ended, so the wait must come before the
    // new attempt below.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    InstanceLock after(path);
    EXPECT_EQ(after.acquire(), InstanceLock::Result::Acquired);
}

TEST(InstanceLock, DefaultPathUsesTheRuntimeDirectory) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, since the pointer from getenv may become invalid when the variable is
    // changed.
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(InstanceLock::DefaultPath(), "/run/user/1000/tallux.lock");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(InstanceLock::DefaultPath(), "/tmp/tallux-" + std::to_string(getuid()) + "/tallux.lock");
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(TerminationHandlers, LastRegisteredRunsFirstAndACloseRemovesItsOwn) {
    // One instance serves the whole process, and these handlers capture a local vector by
    // reference. runAll must empty the list before the test returns.
    TerminationHandlers& t = TerminationHandlers::instance();
    std::vector<std::string> ran;
    t.add("CloseClubDb", [&] { ran.push_back("CloseClubDb"); });
    t.add("CloseMemberFile", [&] { ran.push_back("CloseMemberFile"); });
    t.add("CloseYearFiles", [&] { ran.push_back("CloseYearFiles"); });
    // Removing and adding again moves the handler to the end of the list. The order is then club,
    // year, member, and it runs backwards from there.
    t.remove("CloseMemberFile");
    EXPECT_FALSE(t.has("CloseMemberFile"));
    t.add("CloseMemberFile", [&] { ran.push_back("CloseMemberFile"); });
    t.runAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"CloseMemberFile", "CloseYearFiles", "CloseClubDb"}));
    EXPECT_TRUE(t.names().empty());
}
