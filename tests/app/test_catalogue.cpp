// The runner's reading of the common options and its answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue.h"
#include "app/command_ids.h"
#include "exchange/import.h"
#include "exchange/member_import.h"
#include "exchange/member_sheet_commands.h"
#include "store/ansi.h"
#include "ui/messages.h"
#include "member_fixture.h"
#include "members/club_register.h"

using namespace tallux;

namespace {

// A front end with no workspace to give: openWorkspace counts the attempt and hands back null, so
// an entry that asks for an open workspace cannot reach its run function. ports() and
// currentWorkspace() are left to the base class, so the runner talks through its own ports over
// the two lists kept here.
class RecordingHost final : public CommandHost {
public:
    void error(std::string_view utf8) override { errors.emplace_back(utf8); }
    void output(std::string_view utf8) override { outputs.emplace_back(utf8); }
    Workspace* openWorkspace(const CommandEntry&, CommandRun&) override {
        ++opened;
        return nullptr;
    }
    std::string openProblem(int) override { return {}; }
    std::vector<std::string> errors, outputs;
    int opened = 0;
};

// The run function holds both pointers, so the counter and the options must outlive the entry. It
// copies the options out for comparison after the call and answers 0, so status 0 with a count of
// 1 means that the line was accepted and run once.
CommandEntry probeEntry(CommandNeeds needs, int* ran, CommonOptions* seen) {
    return {0, "prov", "prov --data KATALOG --club N", "ett prov", needs, [ran, seen](CommandRun& r) {
                ++*ran;
                *seen = r.options;
                return 0;
            }};
}

}  // namespace

// Each row is one command line and the status it must give. An accepted line (0) states the club
// and year the run function must see; a refused one (2) states how its error begins, and its club
// and year are not looked at.
TEST(CommandCatalogue, TheCommonOptionsAreReadStrictly) {
    struct Case {
        std::vector<std::string> args;
        int status;
        int club, year;
        std::string says;
    };
    // Data::Name asks for the directory's name without opening it, so "d" need not exist. With the
    // club required, leaving out --club gives the usage, while --club without a value gives the
    // club number message. The optional year stays 0 when it is not given.
    const CommandNeeds needs{.data = CommandNeeds::Data::Name, .club = Take::Required, .year = Take::Optional,
                             .competitions = Take::Optional};
    // Numbers must be digits from end to end: "01" is read as 1, but "1x", "+1" and " 1" are
    // refused, as are 0 and 9 outside 1..8. Up to two letters may follow a competition's date, so
    // "26-04-18AB" passes, "26-04-18ABC" is one too long and "26-04-18 A" fails on its space.
    for (const Case& c : std::vector<Case>{
             {{"--data", "d", "--club", "3"}, 0, 3, 0, ""},
             {{"--data=d", "--club=8", "--year=10"}, 0, 8, 10, ""},
             {{"--data", "d", "--club", "01"}, 0, 1, 0, ""},
             {{"--data", "d", "--club", "1x"}, 2, 0, 0, "tallux-cli prov: klubbnumret ska vara 1..8"},
             {{"--data", "d", "--club", "0"}, 2, 0, 0, "tallux-cli prov: klubbnumret ska vara 1..8"},
             {{"--data", "d", "--club", "9"}, 2, 0, 0, "tallux-cli prov: klubbnumret ska vara 1..8"},
             {{"--data", "d", "--club", "+1"}, 2, 0, 0, "tallux-cli prov: klubbnumret ska vara 1..8"},
             {{"--data", "d", "--club", " 1"}, 2, 0, 0, "tallux-cli prov: klubbnumret ska vara 1..8"},
             {{"--data", "d", "--club"}, 2, 0, 0, "tallux-cli prov: klubbnumret ska vara 1..8"},
             {{"--data", "d"}, 2, 0, 0, "Användning: tallux-cli prov"},
             {{"--club", "1"}, 2, 0, 0, "Användning: tallux-cli prov"},
             {{"--data", "d", "--club", "1", "--year", "0"}, 2, 0, 0, "tallux-cli prov: tävlingsåret ska vara 1..10"},
             {{"--data", "d", "--club", "1", "--year", "11"}, 2, 0, 0, "tallux-cli prov: tävlingsåret ska vara 1..10"},
             {{"--data", "d", "--club", "1", "--competition", "26-04-18"}, 0, 1, 0, ""},
             {{"--data", "d", "--club", "1", "--competition", "26-04-18AB"}, 0, 1, 0, ""},
             {{"--data", "d", "--club", "1", "--competition", "26-04-18ABC"}, 2, 0, 0, "tallux-cli prov: tävlingsdatum skrivs ÅÅ-MM-DD"},
             {{"--data", "d", "--club", "1", "--competition", "26/04/18"}, 2, 0, 0, "tallux-cli prov: tävlingsdatum skrivs ÅÅ-MM-DD"},
             {{"--data", "d", "--club", "1", "--competition", "26-04-18 A"}, 2, 0, 0, "tallux-cli prov: tävlingsdatum skrivs ÅÅ-MM-DD"},
         }) {
        int ran = 0;
        CommonOptions seen;
        RecordingHost host;
        const CommandEntry e = probeEntry(needs, &ran, &seen);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(RunCommandEntry(e, c.args, host), c.status) << line;
        EXPECT_EQ(ran, c.status == 0 ? 1 : 0) << line;
        if (c.status == 0) {
            EXPECT_EQ(seen.club, c.club) << line;
            EXPECT_EQ(seen.year, c.year) << line;
            EXPECT_TRUE(host.errors.empty()) << line;
        } else {
            ASSERT_EQ(host.errors.size(), 1u) << line;  // one message (with the usage under it)
            // Found at position 0 means that the error starts with the expected text; what follows
            // it is left free.
            EXPECT_EQ(host.errors[0].find(c.says), 0u) << line << ": " << host.errors[0];
        }
        EXPECT_EQ(host.opened, 0) << line;  // the entry opens nothing itself
    }
}

// The line is wrong on purpose: --data is missing and 9x is no club number, which would otherwise
// give status 2. Help must still win with status 0, so it has to be looked for before the options
// are judged.
TEST(CommandCatalogue, HelpIsTheUsageAndRunsNothing) {
    int ran = 0;
    CommonOptions seen;
    RecordingHost host;
    const CommandEntry e = probeEntry({.data = CommandNeeds::Data::Open, .club = Take::Required}, &ran, &seen);
    for (const char* help : {"--help", "-h"}) {
        host.outputs.clear();
        EXPECT_EQ(RunCommandEntry(e, {"--club", "9x", help}, host), 0);
        ASSERT_FALSE(host.outputs.empty());
        EXPECT_EQ(host.outputs[0], "Användning: tallux-cli prov --data KATALOG --club N");
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(host.opened, 0);
    EXPECT_TRUE(host.errors.empty());
}

// Status 1 is kept apart from the 2 of a badly written command line: here the options are right,
// but the host answers null when asked for a workspace, and the run function must not be called
// without one.
TEST(CommandCatalogue, AWorkspaceThatCannotStartEndsTheRunWithOne) {
    int ran = 0;
    CommonOptions seen;
    RecordingHost host;
    const CommandEntry e = probeEntry({.data = CommandNeeds::Data::Open, .club = Take::Required}, &ran, &seen);
    EXPECT_EQ(RunCommandEntry(e, {"--data", "d", "--club", "2"}, host), 1);
    EXPECT_EQ(host.opened, 1);
    EXPECT_EQ(ran, 0);
}

namespace {

// A front end that keeps its data directory open, as the desktop does.
class OpenHost final : public CommandHost {
public:
    explicit OpenHost(Workspace& ws) : ws_(ws) {}
    void error(std::string_view utf8) override { errors.emplace_back(utf8); }
    void output(std::string_view utf8) override { outputs.emplace_back(utf8); }
    Workspace* openWorkspace(const CommandEntry&, CommandRun&) override {
        ++opened;
        return &ws_;
    }
    Workspace* currentWorkspace() override { return &ws_; }
    std::string openProblem(int) override { return "stängd"; }
    std::vector<std::string> errors, outputs;
    int opened = 0;

private:
    Workspace& ws_;
};

using CatalogueOnAnOpenWorkspace = test::MemberFileFixture;

}  // namespace

// The runner keeps what the front end has open (no second open of the club
// database, no new selection of the club), also when the front end's last
// store call failed; the run talks through the ports of its host, or the
// runner's own over the host's output and errors.
TEST_F(CatalogueOnAnOpenWorkspace, WhatIsOpenIsKeptAndTheRunTalksThroughThePorts) {
    addMember("Ek"_ansi, "Anna"_ansi);
    int selected = 0, reopened = 0;
    // Both callbacks count. The first runs when the session selects a club, the second when it
    // asks for its data directory, so two zeros after the run show that neither was taken up anew.
    session->setRememberClub([&](int16_t) { ++selected; });
    const std::string data = dir.str();
    session->setDataDirectorySource([&] {
        ++reopened;
        return data;
    });
    // No file exists for this block, so the attempt leaves the store's last status as failed. The
    // runner must not take that status for a closed club database; the assertion makes sure that
    // the failure is really in place.
    store.OpenFileBlock(session->blockPath("Saknas"));
    ASSERT_FALSE(store.StoreOK());

    OpenHost host(workspace);
    Workspace* seen = nullptr;
    int members = -1;
    const CommandEntry open{0, "prov", "prov --data KATALOG --club N", "ett prov",
                            {.data = CommandNeeds::Data::Open, .club = Take::Required}, [&](CommandRun& r) {
                                seen = r.workspace;
                                members = r.workspace->session.memberCount();
                                r.ports->reportLine("rad");
                                r.problem("något gick fel");
                                r.done("Klar");
                                return 0;
                            }};
    CommonOptions options;
    options.data = data;
    options.club = 1;
    EXPECT_EQ(RunCommandEntry(open, options, host), 0);
    EXPECT_EQ(seen, &workspace);
    EXPECT_EQ(members, 1);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(reopened, 0);
    EXPECT_TRUE(session->membersOpen());
    // OpenHost gives no ports of its own, so the runner's are used: the report line and the
    // closing message go to output in the order they were made, and the problem goes to error with
    // the command's name before it.
    EXPECT_EQ(host.outputs, (std::vector<std::string>{"rad", "Klar"}));
    EXPECT_EQ(host.errors, (std::vector<std::string>{"tallux-cli prov: något gick fel"}));

    // An entry that names its directory only is handed the open workspace
    // and opens nothing.
    seen = nullptr;
    // Answers 3, which is neither success nor one of the runner's own statuses seen above, so the
    // check below can tell that the run function's answer passes through unchanged.
    const CommandEntry named{0, "prov", "prov --data KATALOG", "ett prov", {.data = CommandNeeds::Data::Name},
                             [&](CommandRun& r) {
                                 seen = r.workspace;
                                 return 3;
                             }};
    host.opened = 0;
    EXPECT_EQ(RunCommandEntry(named, options, host), 3);
    EXPECT_EQ(seen, &workspace);
    EXPECT_EQ(host.opened, 0);

    // Another club is selected for a run that names it, and a club that is
    // not there is told in the host's words.
    options.club = 2;
    host.errors.clear();
    // The run ends with 1, yet the selection is tried: the callback's count goes from 0 to 1. The
    // error is the host's openProblem() text behind the usual prefix.
    EXPECT_EQ(RunCommandEntry(open, options, host), 1);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"tallux-cli prov: stängd"}));
}

namespace {

// The ports of a front end that shows its messages and has a file dialog
// and a preview of a sheet, as the desktop has.
class ShowingPorts final : public CommandPorts, private LogListSink {
public:
    // A file dialog played from a list: each question takes the front answer, and an empty list
    // gives nullopt, as a cancelled dialog does. A test must queue one answer for each dialog that
    // is to succeed.
    struct Dialog final : FileDialog {
        std::optional<Text> choose(const FileDialogSpec& spec) override {
            asked.push_back(spec);
            if (answers.empty()) return std::nullopt;
            auto a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        std::vector<std::optional<Text>> answers;
        std::vector<FileDialogSpec> asked;
    };
    struct Preview final : MemberImportPreview {
        bool confirm(const MemberImportPlan& plan) override {
            ++shown;
            lines = plan.ReportLines();
            return answer;
        }
        bool answer = false;
        int shown = 0;
        std::vector<std::string> lines;
    };
    // The class is its own report sink, and the private base keeps that conversion inside it.
    // begin, line and end do nothing, so report lines vanish and the test looks at shown instead.
    LogListSink& report() override { return *this; }
    void problem(std::string_view utf8) override { problems.emplace_back(utf8); }
    void done(std::string_view utf8) override { closing.emplace_back(utf8); }
    // Passes the same dialog and the same folder by reference on each call, so a folder that one
    // entry stores here is where the next one starts.
    void withFiles(std::string_view, const std::function<void(FileDialog&, std::string&)>& fn) override {
        fn(dialog, folder);
    }
    bool show(int style, std::string_view utf8) override {
        shown.emplace_back(style, std::string(utf8));
        return true;
    }
    MemberImportPreview* memberImportPreview() override { return &preview; }

    Dialog dialog;
    Preview preview;
    std::string folder;
    std::vector<std::string> problems, closing;
    std::vector<std::pair<int, std::string>> shown;

private:
    void begin(std::string_view) override {}
    void line(std::string_view) override {}
    void end() override {}
};

class ShowingHost final : public CommandHost {
public:
    explicit ShowingHost(Workspace& ws) : ws_(ws) {}
    void error(std::string_view utf8) override { errors.emplace_back(utf8); }
    void output(std::string_view) override {}
    Workspace* openWorkspace(const CommandEntry&, CommandRun&) override { return &ws_; }
    Workspace* currentWorkspace() override { return &ws_; }
    std::string openProblem(int) override { return "stängd"; }
    CommandPorts* ports() override { return &showing; }
    ShowingPorts showing;
    std::vector<std::string> errors;

private:
    Workspace& ws_;
};

}  // namespace

// Exportera's spreadsheet items and Importera medlemmar run their entries
// with the menu's sub-command: the file from the file dialog in the folder
// the last one left (which becomes the chosen file's), the closing message
// shown in the desktop's style, and a sheet written only when its preview
// says so.
TEST_F(CatalogueOnAnOpenWorkspace, TheSheetItemsRunTheirEntriesThroughTheDialogPorts) {
    addMember("Berg"_ansi, "Anna"_ansi, "H21"_ansi);
    ShowingHost host(workspace);
    ShowingPorts& p = host.showing;
    p.folder = utf8ToAnsi(dir.str());
    CommonOptions options;
    options.data = dir.str();
    options.club = 1;
    // Goes the menu's way: the id finds the entry, and MenuSubCommand gives the word that tells
    // the entry which item was chosen. The id is the only thing that differs between the runs.
    auto run = [&](int id) {
        const CommandEntry* e = FindCommandEntry(id);
        EXPECT_NE(e, nullptr);
        return RunCommandEntry(*e, options, host, {std::string(MenuSubCommand(*e, id))});
    };

    const std::string csv = dir.str() + "/ut/m.csv";
    std::filesystem::create_directories(dir.str() + "/ut");
    p.dialog.answers = {utf8ToAnsi(csv)};
    EXPECT_EQ(run(cmd::kExportMembersCsv), 0);
    ASSERT_EQ(p.dialog.asked.size(), 1u);
    EXPECT_EQ(p.dialog.asked[0].fileName, "medlemmar.csv");
    EXPECT_EQ(p.dialog.asked[0].title, "Spara medlemmarna som..."_ansi);
    EXPECT_EQ(p.shown.back(), (std::pair<int, std::string>{0, "Medlemmar skrivna till CSV-filen: 1."}));
    EXPECT_EQ(p.folder, utf8ToAnsi(dir.str() + "/ut"));
    EXPECT_TRUE(p.closing.empty());
    // A cancelled dialog writes nothing and keeps the folder.
    EXPECT_EQ(run(cmd::kExportMembersXlsx), 1);
    // The single queued answer was used up by the CSV export, so this dialog came back cancelled:
    // status 1 and no file under the proposed name.
    EXPECT_EQ(p.dialog.asked.back().fileName, "medlemmar.xlsx");
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/ut/medlemmar.xlsx"));
    EXPECT_EQ(p.folder, utf8ToAnsi(dir.str() + "/ut"));
    p.dialog.answers = {utf8ToAnsi(dir.str() + "/ut/m.xlsx")};
    EXPECT_EQ(run(cmd::kExportMembersXlsx), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/ut/m.xlsx"));
    EXPECT_EQ(p.shown.back().first, style::kStatus);

    // The sheet: the preview first; nothing written until it says yes.
    const std::string sheet = dir.str() + "/ut/in.csv";
    // The temporary stream is closed at the end of this statement, so the import finds the whole
    // file. Its one person, Ek, is not the member Berg who is already there.
    std::ofstream(sheet) << "Efternamn;Förnamn;Klass\nEk;Bo;H35\n";
    p.dialog.answers = {utf8ToAnsi(sheet)};
    EXPECT_EQ(run(cmd::kImportMembersSheet), 1);
    EXPECT_EQ(p.dialog.asked.back().title, "Läs in medlemmar från..."_ansi);
    EXPECT_EQ(p.preview.shown, 1);
    EXPECT_FALSE(p.preview.lines.empty());
    EXPECT_EQ(p.shown.back(), (std::pair<int, std::string>{style::kStatus, "Inget importerades."}));
    EXPECT_EQ(session->memberCount(), 1);
    p.preview.answer = true;
    p.dialog.answers = {utf8ToAnsi(sheet)};
    EXPECT_EQ(run(cmd::kImportMembersSheet), 0);
    EXPECT_EQ(session->memberCount(), 2);
    // Ek matches no member, so none is changed and one is new: 1 + 1 = 2 members.
    EXPECT_EQ(p.shown.back(), (std::pair<int, std::string>{style::kInfo + style::kAsFilled, "Medlemmar ändrade: 0, nya: 1."}));
    // A file that cannot be read is told in a box.
    p.dialog.answers = {utf8ToAnsi(dir.str() + "/ut/saknas.csv")};
    EXPECT_EQ(run(cmd::kImportMembersSheet), 1);
    EXPECT_EQ(p.shown.back().first, style::kInfo + style::kAsFilled);
    // Still the two earlier previews, one refused and one accepted: a file that cannot be read
    // stops before a plan is shown.
    EXPECT_EQ(p.preview.shown, 2);
    EXPECT_TRUE(p.problems.empty());
    EXPECT_TRUE(host.errors.empty());
}
