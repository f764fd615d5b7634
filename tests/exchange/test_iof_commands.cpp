/*
 * Runs the IOF menu commands without a window: queued answers stand in for the file dialogs, and
 * scripted picks for the competition list. The fixture sets up one member entered in two
 * competitions and hands its own club, dialog and path to the commands through target(). A command
 * asks for a file per picked competition, works on it, and leaves the directory used in path. The
 * tests then compare the returned count, the dialogs asked, the logs ended and the stored slots.
 */
#include <gtest/gtest.h>

#include <deque>

#include "../members/test_sorting_ui.h"
#include "exchange/iof_commands.h"
#include "iof_fixture.h"

using namespace tallux;

namespace {

// Answers the file dialogs with the queued paths (ANSI); cancels when none is left.
class QueuedDialog : public FileDialog {
public:
    std::deque<std::string> answers;  // UTF-8
    // Dialogs that end in a cancel are recorded too, so this can be longer than the number of
    // answers queued.
    std::vector<FileDialogSpec> asked;
    std::optional<Text> choose(const FileDialogSpec& spec) override {
        asked.push_back(spec);
        if (answers.empty()) return std::nullopt;
        const Text a = utf8ToAnsi(answers.front());
        answers.pop_front();
        return a;
    }
};

// Wood's card is the one in the example result list, and the first competition has that list's
// date; the second is a week later.
struct IofCommands : ::testing::Test {
    test::IofClub club;
    test::ScriptedPicks picks;
    QueuedDialog dialog;
    Text path;
    int32_t early = 0, late = 0, wood = 0;

    void SetUp() override {
        wood = club.addMember({"George", "Wood", "H21", "", 794021, 0});
        early = club.addCompetition("11-07-30", {wood});
        late = club.addCompetition("11-08-06", {wood});
        path = utf8ToAnsi(club.dir.str());
        // The user marks every competition of the list.
        picks.multi = [](MultiPick& p) {
            for (int i = 0; i < p.lineCount(); ++i) p.setMarked(i, true);
            return true;
        };
    }
    // The target refers to the fixture's path instead of copying it, which is how the tests see
    // the directory a command leaves behind.
    IofCommandTarget target() {
        return IofCommandTarget{*club.session, *club.comps, club.ui, picks, dialog, path, "TALLUX test", {}};
    }
};

}  // namespace

TEST_F(IofCommands, EntryListsOneFilePerPickedCompetitionUntilADialogIsCancelled) {
    // The directory must exist beforehand, because the export does not create one.
    std::filesystem::create_directories(club.dir / "ut");
    dialog.answers = {club.dir / "ut/första.xml"};
    IofCommandTarget t = target();
    EXPECT_EQ(ExportEntryListsCommand(t), 1);
    ASSERT_EQ(dialog.asked.size(), 2u);  // the second competition's dialog was cancelled
    EXPECT_EQ(test::U(dialog.asked[0].fileName), "11-07-30-anm.xml");
    // The dialog gets the directory with a slash at its end, though path is set and later left
    // without one.
    EXPECT_EQ(test::U(dialog.asked[0].directory), club.dir.str() + "/");
    EXPECT_EQ(test::U(dialog.asked[1].fileName), "11-08-06-anm.xml");
    // The chosen file's directory is where the next dialog starts.
    EXPECT_EQ(test::U(path), club.dir / "ut");
    const std::string xml = test::readBytes(club.dir / "ut/första.xml");
    EXPECT_EQ(test::SchemaErrors(xml), "");
    EXPECT_EQ(test::XPathTexts(xml, "//i:Event/i:StartTime/i:Date"), std::vector<std::string>{"2011-07-30"});
    EXPECT_NE(club.ui.lastStatus().find("1 anm"), std::string::npos);
}

TEST_F(IofCommands, ResultListsGoIntoThePickedCompetitionWithALogEach) {
    dialog.answers = {TALLUX_TEST_DATA "/iof/ResultList1.xml", TALLUX_TEST_DATA "/iof/EntryList1.xml"};
    CollectingLogList log;
    IofCommandTarget t = target();
    // Two files are read but one counts: the entry list is refused for the second competition. Its
    // log is ended all the same, hence 2 below.
    EXPECT_EQ(ImportResultListsCommand(t, log), 1);
    EXPECT_EQ(club.slotOf(early, wood).Placing(), 1);
    EXPECT_EQ(club.slotOf(late, wood).Placing(), 0);  // its file was no result list
    EXPECT_EQ(log.ended, 2);
    EXPECT_EQ(test::U(path), TALLUX_TEST_DATA "/iof");
}

TEST_F(IofCommands, AFileOfSeveralRacesAsksWhichRaceWhenNoneIsOnTheCompetitionsDay) {
    // 11-07-30 and 11-08-06 are days of neither race: the first try is refused, then the race is asked for.
    dialog.answers = {TALLUX_TEST_DATA "/iof/tvadagars-resultat.xml", TALLUX_TEST_DATA "/iof/tvadagars-resultat.xml"};
    // The first competition gets race 2; the empty answer cancels the question for the second,
    // which therefore stays unread and leaves the count at 1.
    club.ui.numberAnswers = {2, std::nullopt};
    CollectingLogList log;
    IofCommandTarget t = target();
    EXPECT_EQ(ImportResultListsCommand(t, log), 1);
    ASSERT_EQ(club.ui.numberPrompts.size(), 2u);
    EXPECT_EQ(test::U(club.ui.numberPrompts[0]), "Vilken etapp ska läsas in?");
    EXPECT_EQ(log.ended, 3);  // refused, read as race 2; refused (the question then cancelled)
    // The last log is the second competition's refusal.
    bool refused = false;
    // The date in the text ties the refusal to the second competition, as the first one's would
    // name 2011-07-30.
    for (const auto& l : log.lines) refused |= test::U(l).find("ingen etapp med tävlingens datum 2011-08-06") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(IofCommands, StartTimesEventsAndCardsFromTheirMenus) {
    dialog.answers = {TALLUX_TEST_DATA "/iof/StartList1.xml"};
    CollectingLogList log;
    IofCommandTarget t = target();
    EXPECT_EQ(ImportStartListsCommand(t, log), 1);
    // Start times are stored as seconds after midnight, so 10:00:00 is 36000.
    EXPECT_EQ(club.slotOf(early, wood).StartTime(), 10 * 3600);
    ASSERT_EQ(dialog.asked.size(), 2u);  // the second competition's dialog was cancelled
    EXPECT_EQ(test::U(dialog.asked[0].title), "Startlista för 11-07-30");
    EXPECT_EQ(test::U(dialog.asked[1].title), "Startlista för 11-08-06");

    // The earlier answer has been used up, so the queue is simply filled again; asked, however,
    // keeps growing through the test, which is why back() is used further down.
    dialog.answers = {TALLUX_TEST_DATA "/iof/EventList1.xml"};
    EXPECT_TRUE(ImportEventListCommand(t, log));
    // The two competitions from SetUp are still there, and the event list has added one.
    EXPECT_EQ(club.allCompetitions().size(), 3u);

    dialog.answers = {club.dir / "medlemmar.xml"};
    EXPECT_TRUE(ExportMembersIofCommand(t));
    EXPECT_EQ(test::U(dialog.asked.back().fileName), "medlemmar.xml");
    EXPECT_EQ(test::SchemaErrors(test::readBytes(club.dir / "medlemmar.xml")), "");
    dialog.answers = {TALLUX_TEST_DATA "/iof/CompetitorList1.xml"};
    EXPECT_TRUE(ImportMembersIofCommand(t, *club.members, log));
    // The import succeeds even when no card changes: true means the file was read, not that a
    // member was altered.
    EXPECT_EQ(test::U(club.ui.lastStatus()), "Brickor ändrade för 0 medlemmar.");
}
