/*
 * Checks the choosing of a single value, of lines in a marked list and of competitions without
 * opening a window. ScriptedPicks takes the place of the dialog: it runs a lambda on the pick
 * object, and the bool returned tells OK from cancel. PickCompetitions fills a MultiPick from a
 * CompetitionList, and MarkedCompetition leads from a mark back to the competition record. The
 * fixture's members are new for each test, but the clock is global, so it has to be put back after
 * a test has replaced it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "competitions/picks.h"
#include "store/clock.h"
#include "../members/test_sorting_ui.h"

namespace tallux {
namespace {

using test::A;
using test::U;

// ------------------------------------------------------------ value pick

TEST(ValuePick, ListsDistinctNonEmptyCandidatesSortedWithTheCurrentSelected) {
    // The current value is also among the candidates, yet it is listed once. It is the result
    // before anything has been selected.
    ValuePick p(A("OK Linné"), {A("Ärla IF"), "Alvik", A("OK Linné")});
    EXPECT_EQ(p.items(), (std::vector<Text>{"Alvik", A("OK Linné"), A("Ärla IF")}));
    EXPECT_TRUE(p.worthShowing());
    EXPECT_EQ(p.result(), A("OK Linné"));
    EXPECT_EQ(U(p.caption()), "Välj");
}

TEST(ValuePick, TakesAtMostFourCandidatesOf64Characters) {
    // The current value takes one of the four places, so b, c and d fill the rest and e is left
    // out.
    ValuePick p("a", {"b", "c", "d", "e"});
    EXPECT_EQ(p.items().size(), 3u + 1u);
    EXPECT_EQ(std::find(p.items().begin(), p.items().end(), "e"), p.items().end());
    // The 70 characters are cut to 64 before duplicates are looked for. The cut text then equals
    // the first candidate, which leaves two items instead of three.
    ValuePick longOnes(Text(70, 'x'), {Text(64, 'x'), "y"});
    EXPECT_EQ(longOnes.items(), (std::vector<Text>{Text(64, 'x'), "y"}));
}

TEST(ValuePick, ShowsNothingWhenThereIsNothingToChooseBetween) {
    test::ScriptedPicks port;
    // Both calls leave one distinct value at most, since empty and blank candidates do not count.
    // The port is then not asked at all, and the empty result means that nothing was chosen.
    EXPECT_EQ(PickValue(port, "Vårloppet", {"Vårloppet", "Vårloppet", "Vårloppet"}), "");
    EXPECT_EQ(PickValue(port, "", {"", "   ", "Höstträffen"}), "");
    EXPECT_EQ(port.valueRuns, 0);

    // The list is sorted to Dag, Natt, so index 0 is the candidate and not the current value.
    // Nothing selected (-1) and a cancelled dialog both give the empty text, but here the dialog
    // did run each time.
    port.value = [](ValuePick& p) { p.select(0); return true; };
    EXPECT_EQ(PickValue(port, "Natt", {"Dag"}), "Dag");
    port.value = [](ValuePick& p) { p.select(-1); return true; };
    EXPECT_EQ(PickValue(port, "Natt", {"Dag"}), "");
    port.value = [](ValuePick& p) { p.select(0); return false; };
    EXPECT_EQ(PickValue(port, "Natt", {"Dag"}), "");
    EXPECT_EQ(port.valueRuns, 3);
}

// ------------------------------------------------------------ multiple pick

MultiPick filled(int n, bool toggle = true) {
    // The capacity is one more than the number of lines, so each AddLine fits. Line i carries
    // record number 10 + i, which keeps line indexes and record numbers apart in the checks.
    MultiPick p;
    p.PickRecords("Välj", n + 1, 34, toggle);
    for (int i = 0; i < n; ++i) p.AddLine("rad " + std::to_string(i), 10 + i);
    return p;
}

TEST(MultiPick, MarksCountsAndHandsBackMarkedLinesAscending) {
    MultiPick p = filled(5);
    EXPECT_EQ(p.countText(), "  0 [  5]");
    p.toggleMark(3);
    p.toggleMark(1);
    p.toggleMark(4);
    p.toggleMark(4);
    EXPECT_EQ(p.countText(), "  2 [  5]");
    test::ScriptedPicks port;
    EXPECT_TRUE(p.Run(port));
    EXPECT_EQ(p.MarkedCount(), 2);
    EXPECT_EQ(p.MarkedLine(0), 1);
    EXPECT_EQ(p.MarkedLine(1), 3);
    EXPECT_EQ(p.MarkedLine(2), -1);
    EXPECT_EQ(p.MarkedLine(-1), -1);
    EXPECT_EQ(p.MarkedRecord(1), 13);
    EXPECT_FALSE(p.AllMarked());
}

TEST(MultiPick, NegativeRecordNumbersArePreMarkedAndKeptAbsolute) {
    MultiPick p;
    p.PickRecords("Välj", 10, 43, false);
    p.AddLine("a", 5);
    // The sign is only a way to ask for a mark: the line starts marked and its record number is
    // kept as 7.
    p.AddLine("b", -7);
    EXPECT_TRUE(p.marked(1));
    EXPECT_EQ(p.recordNumber(1), 7);
    test::ScriptedPicks port;
    ASSERT_TRUE(p.Run(port));
    // No script touches the marks here, so the one counted comes from the list itself.
    EXPECT_EQ(p.MarkedCount(), 1);
    EXPECT_EQ(p.MarkedRecord(0), 7);
}

TEST(MultiPick, AllaMarksEveryLineAndIngenUnmarksThem) {
    MultiPick p = filled(3);
    EXPECT_EQ(p.toggleText(), "&Alla");
    p.button(MultiPick::kToggle);
    EXPECT_TRUE(p.AllMarked());
    EXPECT_EQ(p.toggleText(), "&Ingen");
    EXPECT_EQ(p.countText(), "  3 [  3]");
    // One unmarked line is enough to turn the text back to Alla, because the button unmarks only
    // when all lines are marked.
    p.toggleMark(0);
    EXPECT_EQ(p.toggleText(), "&Alla");
    p.button(MultiPick::kToggle);  // not all marked: marks all again
    EXPECT_TRUE(p.AllMarked());
    p.button(MultiPick::kToggle);
    EXPECT_EQ(p.countText(), "  0 [  3]");

    // Without the toggle the button shows dashes, and pressing it leaves the marks alone.
    MultiPick fixed = filled(3, false);
    EXPECT_EQ(fixed.toggleText(), "----");
    fixed.button(MultiPick::kToggle);
    EXPECT_EQ(fixed.countText(), "  0 [  3]");
}

// Marks set one at a time while the dialog runs (every line, out of order,
// twice, with lines pre-marked from the list and after a caller's order)
// give the marked lines as a fresh count of them would, at every step.
TEST(MultiPick, MarkedLinesFollowEachMarkAsAWholeCountWould) {
    MultiPick p;
    p.PickRecords("Välj", 40, 34, true);
    for (int i = 0; i < 30; ++i) p.AddLine("rad", i % 7 == 0 ? -(10 + i) : 10 + i);
    test::ScriptedPicks port;
    port.multi = [](MultiPick& m) {
        // Builds the expected answer from marked() alone, in ascending line order, and compares it
        // with what MarkedCount and MarkedLine give. The two ways of asking must agree after every
        // change.
        auto expectWhole = [&m] {
            std::vector<int> want, got;
            for (int i = 0; i < m.lineCount(); ++i)
                if (m.marked(i)) want.push_back(i);
            for (int i = 0; i < m.MarkedCount(); ++i) got.push_back(m.MarkedLine(i));
            EXPECT_EQ(got, want);
        };
        // A fixed seed gives the same sequence in each run, so a failure can be repeated. Unsigned
        // arithmetic wraps on overflow, which the multiplication relies on.
        unsigned r = 7;
        for (int step = 0; step < 200; ++step) {
            r = r * 1103515245u + 12345u;
            int line = static_cast<int>((r >> 8) % 32) - 1;  // -1 and 30 are out of range
            if (step % 50 == 49) {
                m.SetMarkedOrder({5, 2});
                line = step % 30;
            }
            if (step % 3 == 0) {
                m.toggleMark(line);
            } else {
                m.setMarked(line, (r >> 20) & 1);
            }
            expectWhole();
        }
        m.button(MultiPick::kToggle);
        expectWhole();
        return true;
    };
    EXPECT_TRUE(p.Run(port));
    EXPECT_EQ(p.MarkedCount(), 30);
}

TEST(MultiPick, EmptyListIsNotShownFullListRefusesAndCancelUnmarks) {
    test::ScriptedPicks port;
    MultiPick empty;
    empty.PickRecords("Välj", 5, 34, true, &port);
    // An empty list returns false without running the dialog. The cursor that PickRecords was
    // given the port for has still been switched on and off again when Run returns.
    EXPECT_FALSE(empty.Run(port));
    EXPECT_EQ(port.multiRuns, 0);
    EXPECT_EQ(port.cursor, (std::vector<bool>{true, false}));

    MultiPick p;
    p.PickRecords("Välj", 2, 34, true);
    EXPECT_TRUE(p.AddLine("a", 1));
    EXPECT_TRUE(p.AddLine("b", -2));
    EXPECT_FALSE(p.AddLine("c", 3));
    EXPECT_EQ(p.lineCount(), 2);
    // Cancelling clears both the mark set in the dialog and the one that line b had from its
    // negative number. MarkedRecord then has no line to answer for and gives -1.
    port.multi = [](MultiPick& m) { m.setMarked(0, true); return false; };
    EXPECT_FALSE(p.Run(port));
    EXPECT_EQ(p.MarkedCount(), 0);
    EXPECT_EQ(p.MarkedRecord(0), -1);
}

// ------------------------------------------------------------ competition pick

AnmRec competition(std::string_view date, std::string_view organiser, std::string_view entry = "",
                   std::string_view local = "", std::string_view late = "") {
    // Deadlines are stored as a weekday followed by a date, so the bare dates passed in get a
    // weekday put in front. An omitted deadline becomes the first of January 2024.
    AnmRec a;
    a.setCompDate(date);
    a.setOrganiser(A(organiser));
    a.setCompWeekday(A("Söndag"));
    a.setEntryDeadline(A(entry.empty() ? std::string("Måndag 2024-01-01") : "Måndag " + std::string(entry)));
    a.setLocalEntryDeadline(A(local.empty() ? std::string("Fredag 2024-01-01") : "Fredag " + std::string(local)));
    a.setLateEntryDeadline(A(late.empty() ? std::string("Tisdag 2024-01-01") : "Tisdag  " + std::string(late)));
    return a;
}

class FixedClock : public ClockSource {
public:
    // Gives the same time at each call, so what counts as today cannot change while a test runs.
    explicit FixedClock(LocalTime t) : t_(t) {}
    LocalTime now() override { return t_; }

private:
    LocalTime t_;
};

struct CompetitionPickTest : ::testing::Test {
    test::RecordingUi ui;
    test::ScriptedPicks port;
    CompetitionList list;
    MultiPick pick;

    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (int i = 0; i < pick.lineCount(); ++i) out.push_back(U(pick.line(i)));
        return out;
    }
    // Reads marked competitions from index 0 until MarkedCompetition gives no positive number. One
    // that cannot be read therefore also hides those after it.
    std::vector<std::string> walk() {
        std::vector<std::string> out;
        AnmRec a;
        for (int i = 0; MarkedCompetition(list, pick, i, a) > 0; ++i) out.push_back(U(a.CompDate()));
        return out;
    }
    void markAll() {
        port.multi = [](MultiPick& p) { p.button(MultiPick::kToggle); return true; };
    }
    // Runs after every test of the fixture, also when an ASSERT has ended it early, so a fixed
    // time does not leak into later tests.
    void TearDown() override { theClock().setSource(std::make_unique<SystemClockSource>()); }
};

TEST_F(CompetitionPickTest, LinesShowTheFullDateEntriesMarkAndOrganiserInDateOrder) {
    AnmRec withEntries = competition("24-05-23", "OK Ravinen", "", "", "2024-05-10");
    withEntries.setCntOrdYouth(2);
    list.Add(withEntries);
    list.Add(competition("24-05-02", "Järfälla OK med ett mycket långt klubbnamn", "", "", "2024-04-20"));
    // The competitions were added with the later date first, so the order of the lines comes from
    // the listing and not from the adding.
    EXPECT_TRUE(PickCompetitions(ui, port, list, pick, "Välj tävling(ar)"_ansi, 0, 0, 0, "2024-01-01"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"2024-05-02 ..   Järfälla OK med ett mycket",
                                                  "2024-05-23 .. X OK Ravinen"}));
    // The date, the dots and the entries mark take 16 characters, and the organiser is cut at 26:
    // 16 + 26 = 42. The size is taken from the stored text, since å and ä take two bytes each in
    // UTF-8.
    EXPECT_EQ(pick.line(0).size(), 42u);
    EXPECT_EQ(pick.lineWidth(), 43);
    EXPECT_EQ(pick.capacity(), 3);
    EXPECT_EQ(U(pick.caption()), "Välj tävling(ar)");
    EXPECT_EQ(ui.progress.front(), "[Vänta listar...!!]");
    EXPECT_EQ(ui.progress[1], "Antal   1 [  2]");
    // Each progress display that was opened must also have been closed.
    EXPECT_EQ(ui.progressDepth, 0);
}

TEST_F(CompetitionPickTest, FromTodayListsTodayButNotYesterdayByTheClock) {
    list.Add(competition("24-05-22", "Igår", "", "", "2024-05-01"));
    list.Add(competition("24-05-23", "Idag", "", "", "2024-05-01"));
    list.Add(competition("24-06-16", "Senare", "", "", "2024-05-01"));
    LocalTime t;
    t.year = 2024, t.month = 5, t.day = 23, t.hour = 8, t.weekday = 4;
    theClock().setSource(std::make_unique<FixedClock>(t));
    // No date is passed as today, so it comes from the clock set above. The first 16 characters of
    // a line are plain ASCII, which makes it possible to cut the UTF-8 text there.
    ASSERT_TRUE(PickCompetitions(ui, port, list, pick, "Välj", 1, 0, 0));
    EXPECT_EQ(pick.lineCount(), 2);
    EXPECT_EQ(U(pick.line(0)).substr(16), "Idag");

    MultiPick all;
    ASSERT_TRUE(PickCompetitions(ui, port, list, all, "Välj", 0, 0, 0));
    EXPECT_EQ(all.lineCount(), 3);

    // Order 4 lists only the competitions up to today.
    MultiPick past;
    // The same arguments with order 4 turn the limit round: the 22nd and the 23rd are listed and
    // June is left out. Today belongs to both selections.
    ASSERT_TRUE(PickCompetitions(ui, port, list, past, "Välj", 1, 0, 4));
    EXPECT_EQ(past.lineCount(), 2);
    EXPECT_EQ(U(past.line(1)).substr(16), "Idag");
}

TEST_F(CompetitionPickTest, WithEntriesCountsTeamsAndCountedIndividualEntriesOnly) {
    AnmRec feeCatZero = competition("24-05-01", "Nollkategori", "", "", "2024-04-01");
    EntrySlot s;
    s.setMemberRecNo(4);
    s.setFeeCat(0);  // entered, but not counted in any fee category
    feeCatZero.setEntry(1, s);
    list.Add(feeCatZero);
    AnmRec counted = competition("24-05-02", "Individuell", "", "", "2024-04-01");
    // One counted entry is enough to be listed, whereas the filled slot above has no counter
    // behind it.
    counted.setCntLateOther(1);
    list.Add(counted);
    // The second argument is the team total, which gets a competition listed without individual
    // entries.
    list.Add(competition("24-05-03", "Stafett", "", "", "2024-04-01"), 2);
    AnmRec cancelled = competition("24-05-04", "Lagstruket", "", "", "2024-04-01");
    cancelled.setCntOrdElite(3);
    list.Add(cancelled, -1);  // a team total below 0 decides: no entries
    ASSERT_TRUE(PickCompetitions(ui, port, list, pick, "Välj", 0, 1, 0, "2024-01-01"));
    std::vector<std::string> organisers;
    for (const auto& l : listed()) organisers.push_back(l.substr(16));
    EXPECT_EQ(organisers, (std::vector<std::string>{"Individuell", "Stafett"}));
}

TEST_F(CompetitionPickTest, OrderFiveGivesDateOrderAndDeadlineWithinADate) {
    list.Add(competition("24-05-23", "A", "2024-05-10", "", "2024-05-20"));
    list.Add(competition("24-05-02", "B", "2024-04-20", "", "2024-04-28"));
    list.Add(competition("24-06-16", "C", "2024-06-01", "", "2024-06-10"));
    // B and D share a date, and D comes first through its entry deadline, 18 April against 20
    // April. The other two follow by date.
    list.Add(competition("24-05-02", "D", "2024-04-18", "", "2024-04-28"));
    markAll();
    ASSERT_TRUE(PickCompetitions(ui, port, list, pick, "Välj", 0, 0, 5, "2024-01-01"));
    std::vector<std::string> org;
    AnmRec a;
    for (int i = 0; MarkedCompetition(list, pick, i, a) > 0; ++i) org.push_back(U(a.Organiser()));
    EXPECT_EQ(org, (std::vector<std::string>{"D", "B", "A", "C"}));
    EXPECT_NE(std::find(ui.progress.begin(), ui.progress.end(), "Vänta sorterar...!!"), ui.progress.end());
}

TEST_F(CompetitionPickTest, DeadlineOrdersSortByTheirDeadlineThenTheDate) {
    // entry, local, late deadlines chosen so that each order differs.
    list.Add(competition("24-05-01", "X", "2024-04-03", "2024-04-01", "2024-04-22"));
    list.Add(competition("24-05-08", "Y", "2024-04-02", "2024-04-05", "2024-04-21"));
    list.Add(competition("24-05-15", "Z", "2024-04-01", "2024-04-03", "2024-04-20"));
    struct Case { int order; std::vector<std::string> want; };
    // Order 1 goes by the local deadline: X 1 April, Z 3 April, Y 5 April. Order 2 takes the entry
    // deadline and order 3 the late one, and both run from Z to X. Orders 0 and 5 follow the
    // competition date. Order 4 is not among the cases, as it depends on today.
    const Case cases[] = {
        {0, {"X", "Y", "Z"}}, {1, {"X", "Z", "Y"}}, {2, {"Z", "Y", "X"}}, {3, {"Z", "Y", "X"}}, {5, {"X", "Y", "Z"}},
    };
    for (const Case& c : cases) {
        MultiPick p;
        markAll();
        ASSERT_TRUE(PickCompetitions(ui, port, list, p, "Välj", 0, 0, c.order, "2024-01-01"));
        std::vector<std::string> got;
        AnmRec a;
        for (int i = 0; MarkedCompetition(list, p, i, a) > 0; ++i) got.push_back(U(a.Organiser()));
        EXPECT_EQ(got, c.want) << "order " << c.order;
    }
}

TEST(CompetitionSortKey, KeysOfEachOrder) {
    const AnmRec a = competition("24-05-23", "A", "2024-05-10", "2024-05-08", "2024-05-20");
    EXPECT_EQ(CompetitionSortKey(a, 1, "2024-01-01"), "24-05-0824-05-23");
    EXPECT_EQ(CompetitionSortKey(a, 2, "2024-01-01"), "24-05-1024-05-23");
    EXPECT_EQ(CompetitionSortKey(a, 3, "2024-01-01"), "24-05-2024-05-23");
    // With today in June the competition is past, and its full date leads the key. With today on 1
    // May it is still to come, and the local deadline leads with a two-digit year. Among dates in
    // 2024 the past ones sort first, since "20" is less than "24".
    EXPECT_EQ(CompetitionSortKey(a, 4, "2024-06-01"), "2024-05-2324-05-08");
    EXPECT_EQ(CompetitionSortKey(a, 4, "2024-05-01"), "24-05-082024-05-23");
    EXPECT_EQ(CompetitionSortKey(a, 5, "2024-01-01"), "2024-05-2324-05-10");
    AnmRec noDeadlines;
    noDeadlines.setCompDate("xx");
    EXPECT_EQ(CompetitionSortKey(noDeadlines, 1, ""), "x");  // only non-digits: the last one stays
    EXPECT_EQ(DeadlineDate(A("Lördag   2024-05-04")), "2024-05-04");
    // A date without a weekday in front is not taken as a deadline.
    EXPECT_EQ(DeadlineDate("2024-05-04"), "");
}

TEST_F(CompetitionPickTest, AMarkedCompetitionThatIsGoneEndsTheWalk) {
    const int32_t first = list.Add(competition("24-05-01", "A", "", "", "2024-04-01"));
    list.Add(competition("24-05-02", "B", "", "", "2024-04-01"));
    markAll();
    ASSERT_TRUE(PickCompetitions(ui, port, list, pick, "Välj", 0, 0, 0, "2024-01-01"));
    ASSERT_EQ(pick.MarkedCount(), 2);
    list.Remove(first);
    AnmRec a;
    // The mark is still there after the record has been removed, so the lookup must report -1
    // itself. An index past the last mark gives the same answer. B can still be read by its own
    // index, although a walk from 0 would stop before it.
    EXPECT_EQ(MarkedCompetition(list, pick, 0, a), -1);
    EXPECT_EQ(MarkedCompetition(list, pick, 5, a), -1);
    EXPECT_GT(MarkedCompetition(list, pick, 1, a), 0);
}

TEST_F(CompetitionPickTest, CancelAndAnEmptyYearGiveNothing) {
    EXPECT_FALSE(PickCompetitions(ui, port, list, pick, "Välj", 0, 0, 0, "2024-01-01"));
    EXPECT_EQ(port.multiRuns, 0);
    list.Add(competition("24-05-01", "A", "", "", "2024-04-01"));
    // The script marks all lines and then cancels, so the walk shows that no mark outlives a
    // cancel.
    port.multi = [](MultiPick& p) { p.button(MultiPick::kToggle); return false; };
    EXPECT_FALSE(PickCompetitions(ui, port, list, pick, "Välj", 0, 0, 5, "2024-01-01"));
    EXPECT_TRUE(walk().empty());
}

}  // namespace
}  // namespace tallux
