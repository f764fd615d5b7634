/*
 * Tests PickMembers, which leads from a member source to marked lines in output order. It can
 * first run the filter and sort dialogs, then lists the members that pass, runs the pick through
 * the port and sorts what was marked by the club's order. The fixture holds members in memory and
 * scripts the dialogs with callbacks that return true for OK and false for cancel. The last test
 * runs the same function on a real store file.
 */
#include <gtest/gtest.h>

#include "store/clock.h"

#include "members/member_pick.h"
#include "store/text.h"
#include "testsupport.h"
#include "test_sorting_ui.h"

namespace tallux {
namespace {

using test::A;
using test::U;

// MemberToOem changes its argument in place, so the key is built from a copy and the returned
// record stays ANSI.
MedlRec member(std::string_view efternamn, std::string_view fornamn, std::string_view lnr, std::string_view klass = "",
               std::string_view persnr = "") {
    MedlRec m;
    BlankMember(m);
    m.setEfternamn(A(efternamn));
    m.setFörnamn(A(fornamn));
    m.setLnr(lnr);
    m.setKlass(A(klass));
    m.setPersnr(persnr);
    MedlRec oem = m;
    MemberToOem(oem);
    m.setSortKey(OemToAnsiText(BuildSortKey(oem)));
    return m;
}

struct MemberPickTest : ::testing::Test {
    test::RecordingUi ui;
    test::ScriptedPicks port;
    MemberList members;
    InfoRec club;
    MultiPick pick;

    // Added in neither name nor number order, so a list in either order must come from sorting.
    void SetUp() override {
        BlankClub(club);
        members.Add(member("Öberg", "Per", "0004", "H21E", "550101"));
        members.Add(member("Andersson", "Eva", "0002", "D16", "080202"));
        members.Add(member("Åberg", "Lisa", "0003", "", "560303"));
        members.Add(member("Ärlig", "Bo", "0001", "H10", "140404"));
        members.Add(member("Berg", "Anna", "0005", "", "XX"));
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < pick.lineCount(); ++i) out.push_back(U(pick.line(i)));
        return out;
    }
    // Follows the marks in their order and reads each member by record number. One that can no
    // longer be read is left out, so the result may be shorter than MarkedCount().
    std::vector<std::string> output() {
        std::vector<std::string> out;
        MedlRec m;
        for (int i = 0; i < pick.MarkedCount(); ++i)
            if (members.ReadMemberByNumber(pick.MarkedRecord(i), m)) out.push_back(U(m.Efternamn()));
        return out;
    }
    // On a fresh list kToggle marks every line; true then ends the pick as accepted.
    void markAll() {
        port.multi = [](MultiPick& p) { p.button(MultiPick::kToggle); return true; };
    }
};

TEST_F(MemberPickTest, ListsMembersInSwedishOrderWithOrWithoutNumbers) {
    ASSERT_TRUE(PickMembers(ui, port, members, club, pick, "Välj medlem(mar)"_ansi, {}));
    // Å, Ä and Ö come after Z in that order; ANSI byte order would put Ä before Å.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Andersson Eva", "Berg Anna", "Åberg Lisa", "Ärlig Bo", "Öberg Per"}));
    EXPECT_EQ(pick.lineWidth(), 34);
    EXPECT_EQ(pick.capacity(), 6);
    EXPECT_TRUE(pick.toggleAllowed());
    EXPECT_EQ(ui.progress[0], "[Vänta medlemslista...!!]");
    EXPECT_EQ(ui.progress[1], "Antal   1 [  5]");
    EXPECT_EQ(ui.progressDepth, 0);

    MultiPick numbered;
    MemberPickOptions o;
    o.showNumbers = true;
    ASSERT_TRUE(PickMembers(ui, port, members, club, numbered, "Välj", o));
    // Showing numbers also changes the order: by name Ärlig would be fourth.
    EXPECT_EQ(U(numbered.line(0)), "0001 Ärlig Bo");
}

TEST_F(MemberPickTest, LinesAreCutTo33) {
    MedlRec m = member("Wachtmeister af Johannishus", "Maximilianella", "1234");
    // The surname is cut to 18; a blank and the 14 letters of the first name make exactly 33. The
    // number puts five characters in front, which leaves room for nine letters of the first name.
    EXPECT_EQ(U(MemberPickLine(m, false)), "Wachtmeister af Jo Maximilianella");
    EXPECT_EQ(MemberPickLine(m, true).size(), 33u);
    EXPECT_EQ(U(MemberPickLine(m, true)), "1234 Wachtmeister af Jo Maximilia");
}

TEST_F(MemberPickTest, TheFilterLeavesOutMembersWithoutAClass) {
    club.setFilterAktiva(1);
    MemberPickOptions o;
    o.filterOn = true;
    ASSERT_TRUE(PickMembers(ui, port, members, club, pick, "Välj", o));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Andersson Eva", "Ärlig Bo", "Öberg Per"}));
    o.filterOn = false;  // the same settings do nothing with the filter off
    MultiPick all;
    ASSERT_TRUE(PickMembers(ui, port, members, club, all, "Välj", o));
    EXPECT_EQ(all.lineCount(), 5);
}

TEST_F(MemberPickTest, AskedDialogsChangeTheClubAndACancelledOneEndsThePick) {
    // The birth years are read against the year 2026.
    struct In2026 final : ClockSource {
        LocalTime now() override { return LocalTime{.year = 2026, .month = 3, .day = 1}; }
    };
    theClock().setSource(std::make_unique<In2026>());
    theClock().ReadClock();
    // The clock is shared, so the system source must come back even when an ASSERT leaves the test
    // early; a destructor sees to that.
    struct Restore {
        ~Restore() {
            theClock().setSource(std::make_unique<SystemClockSource>());
            theClock().ReadClock();
        }
    } restore;
    MemberPickOptions o;
    o.filterOn = o.askFilter = o.askSort = true;
    port.filter = [](FilterDialog& d) { d.setFodelsear("<56"); return true; };
    port.sort = [](SortDialog& d) { d.doubleClick(0); return true; };  // efternamn descending
    markAll();
    ASSERT_TRUE(PickMembers(ui, port, members, club, pick, "Välj", o));
    EXPECT_EQ(club.FilterFödelseår(), "<56");
    EXPECT_EQ(club.Sortering(1), -1);
    // Born 1955 passes "<56"; Ärlig (2014) and Andersson (2008) are younger.
    EXPECT_EQ(output(), (std::vector<std::string>{"Öberg"}));

    const InfoRec before = club;
    // The double click is written to the club at once and the callback does not call cancel(), so
    // the change must be undone after it returns false.
    port.sort = [](SortDialog& d) { d.doubleClick(3); return false; };
    MultiPick cancelled;
    EXPECT_FALSE(PickMembers(ui, port, members, club, cancelled, "Välj", o));
    EXPECT_EQ(cancelled.MarkedCount(), 0);
    EXPECT_EQ(club, before);
    port.filter = [](FilterDialog& d) { d.setFodelsear(""); return false; };
    EXPECT_FALSE(PickMembers(ui, port, members, club, cancelled, "Välj", o));
    EXPECT_EQ(club, before);
    // The one run is the accepted pick; neither cancelled dialog let the list open.
    EXPECT_EQ(port.multiRuns, 1);
}

TEST_F(MemberPickTest, MarkedMembersComeInTheClubsOutputOrder) {
    SortSpec byClass{};
    byClass[8] = 1;
    SetSortSpec(club, byClass);
    markAll();
    ASSERT_TRUE(PickMembers(ui, port, members, club, pick, "Välj", {}));
    // H21E, H10, D16, then the members without a class.
    EXPECT_EQ(output(), (std::vector<std::string>{"Öberg", "Ärlig", "Andersson", "Berg", "Åberg"}));
    EXPECT_NE(std::find(ui.progress.begin(), ui.progress.end(), "Vänta sorterar...!!"), ui.progress.end());

    MemberPickOptions unsorted;
    unsorted.sortWanted = false;
    MultiPick listOrder;
    ASSERT_TRUE(PickMembers(ui, port, members, club, listOrder, "Välj", unsorted));
    EXPECT_EQ(listOrder.MarkedLine(0), 0);
    EXPECT_EQ(listOrder.MarkedLine(4), 4);
}

TEST_F(MemberPickTest, NoSortFieldUsedGivesSortKeyOrderAndAGoneMemberGoesLast) {
    SetSortSpec(club, SortSpec{});
    port.multi = [this](MultiPick& p) {
        p.button(MultiPick::kToggle);
        members.Remove(p.recordNumber(0));  // Andersson is deleted while the list is open
        return true;
    };
    ASSERT_TRUE(PickMembers(ui, port, members, club, pick, "Välj", {}));
    // The removed member still counts as marked; output() skips it because the read fails.
    ASSERT_EQ(pick.MarkedCount(), 5);
    EXPECT_EQ(U(pick.line(pick.MarkedLine(4))), "Andersson Eva");
    EXPECT_EQ(output(), (std::vector<std::string>{"Berg", "Åberg", "Ärlig", "Öberg"}));
}

TEST_F(MemberPickTest, AllSixOpenSortsLeaveTheListEmpty) {
    std::vector<std::unique_ptr<Sort>> busy;
    // Fills whatever places are free, so sorts already open do not matter. The vector keeps the
    // new ones alive while PickMembers looks for a place.
    while (Sort::OpenSorts() < kMaxOpenSorts) {
        busy.push_back(std::make_unique<Sort>(ui));
        busy.back()->SortOpen(1);
    }
    EXPECT_FALSE(PickMembers(ui, port, members, club, pick, "Välj", {}));
    EXPECT_EQ(port.multiRuns, 0);
    EXPECT_EQ(ui.boxes.back(), "info: För många olika sorteringar pågående under samma tid. Max: 5");
}

TEST(MemberPickOnFile, WalksTheMemberFileInKeyOrderAndReadsByNumber) {
    test::TempDir dir;
    Store store;
    store.InitIsam(0, 200);
    KeyDescrs keys{};
    keys[0] = {30, true};
    const std::string name = dir / "Medl01";
    store.CreateFileBlock(name, static_cast<int32_t>(medl::kSize), 1, keys);
    BlockHandle h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK());
    // The record is turned to OEM before its key is built and before it is stored. Its number is
    // known only after AddRec, so it is then set in the record and written again with PutRec.
    auto add = [&](std::string_view efternamn, std::string_view fornamn) {
        MedlRec m = member(efternamn, fornamn, "0001");
        MemberToOem(m);
        const Text key = BuildSortKey(m);
        const int32_t n = store.AddRec(h, m.data());
        m.setRecNo(n);
        store.PutRec(h, n, m.data());
        store.AddKey(h, 1, n, key);
        return n;
    };
    add("Öberg", "Per");
    const int32_t gone = add("Berg", "Anna");
    add("Åberg", "Lisa");
    add("Andersson", "Eva");
    // The key text is read from the stored record, so this must come before DeleteRec.
    store.DeleteKey(h, 1, gone, [&] { MedlRec m; store.GetRec(h, gone, m.data()); return m.SortKey(); }());
    store.DeleteRec(h, gone);
    ASSERT_TRUE(store.StoreOK());

    StoreMemberSource source(store, h);
    EXPECT_EQ(source.MemberCount(), 3);
    std::vector<std::string> walked;
    source.VisitMembers([&](int32_t, const MedlRec& m) { walked.push_back(U(m.Efternamn())); return true; });
    // The file's own key order is the OEM byte order.
    EXPECT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked[0], "Andersson");
    MedlRec m;
    EXPECT_FALSE(source.ReadMemberByNumber(gone, m));

    test::RecordingUi ui;
    test::ScriptedPicks port;
    port.multi = [](MultiPick& p) { p.button(MultiPick::kToggle); return true; };
    InfoRec club;
    BlankClub(club);
    MultiPick pick;
    ASSERT_TRUE(PickMembers(ui, port, source, club, pick, "Välj", {}));
    std::vector<std::string> got;
    for (int i = 0; i < pick.MarkedCount(); ++i) {
        ASSERT_TRUE(source.ReadMemberByNumber(pick.MarkedRecord(i), m));
        got.push_back(U(m.Efternamn()) + " " + U(m.Förnamn()));
    }
    // Neither the order of adding nor of record numbers: a new club sorts on surname first.
    EXPECT_EQ(got, (std::vector<std::string>{"Andersson Eva", "Åberg Lisa", "Öberg Per"}));
    // Closed before store and dir go out of scope; dir, declared first, is destroyed last.
    store.CloseFileBlock(h);
    EXPECT_TRUE(store.StoreOK());
}

}  // namespace
}  // namespace tallux
