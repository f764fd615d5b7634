/*
 * Runs sessions against real files in a temporary directory and checks that club, member and year
 * data agree after restarts, damage and failed writes. A Session holds the current club record and
 * the open file blocks of a Store; MemberStore and CompetitionStore work through it, and saving or
 * taking out a member also moves the counts in the club record. The steps build on each other: the
 * club database is opened first, then a club with its member file, then a year with its entry and
 * team files. Several tests change files between these steps and look at what the next opening
 * makes of them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/member_store.h"
#include "workspace/competition_store.h"
#include "scripted_ui.h"
#include "store/blockfile.h"
#include "store/text.h"
#include "testsupport.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// Sessions refer to the store and the ui kept here. Those made in a test body are destroyed before
// the fixture's members, so the references stay valid.
struct SessionFixture : ::testing::Test {
    test::TempDir dir;
    test::ScriptedUi ui;
    Store store;
    int16_t remembered = -1;

    void SetUp() override {
        store.InitIsam(0, 200);
        ASSERT_TRUE(store.StoreOK());
    }

    std::unique_ptr<Session> open() {
        // Each call gives a new session on the same directory and store, so a second call after
        // the first session is gone plays the part of a restart. The callback records the club
        // number to remember; -1 means it was never called.
        auto s = std::make_unique<Session>(store, ui);
        s->setDataDirectory(dir.str());
        s->setRememberClub([this](int16_t n) { remembered = n; });
        return s;
    }

    // A club database with one club named name; the club's member file exists.
    void makeClub(Session& s, const std::string& name) {
        // The database file has to be created first, because OpenClubDb does not make a missing
        // one but reports it. An ASSERT that fails in this helper leaves the helper only, not the
        // test that called it.
        store.CreateFileBlock(s.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        ASSERT_TRUE(store.StoreOK());
        s.OpenClubDb();
        ASSERT_TRUE(s.clubDbReady());
        BlankClub(s.club);
        s.club.setKlubbnamn(name);
        int32_t n = 0;
        s.WriteClub(true, n);
        // The record is the first in a new file, so adding it must answer number 1. The tests rely
        // on this when they select club 1 and expect file names ending in 01.
        ASSERT_EQ(n, 1);
        s.CreateMemberFile();
        ASSERT_TRUE(s.membersOpen());
    }

    bool exists(const std::string& name) { return fs::exists(dir.path() / name); }
};

}  // namespace

TEST_F(SessionFixture, EmptyDirectoryHasNoClubDatabase) {
    auto s = open();
    s->OpenClubDb();
    EXPECT_FALSE(s->clubDbReady());
    EXPECT_EQ(ui.lastStatus(), "Datafiler saknas/ ej i aktuellt bibliotek");
    FileStates st;
    ClubItems items = s->readClubItems(st);
    // Without a database the items are still filled in, each as a vacant place that is not live.
    for (const auto& it : items) {
        EXPECT_EQ(it.text, "vakant");
        EXPECT_FALSE(it.live);
    }
}

TEST_F(SessionFixture, ChoosingAYearCreatesItsFilesAndTheSameYearChangesNothing) {
    auto s = open();
    makeClub(*s, "OK Tälje"_ansi.data());
    EXPECT_EQ(remembered, 1);
    EXPECT_EQ(ui.statusLines.front(), "Filerna öppna...."_ansi);
    // A new club remembers year slot 1, but its files are not made until chosen.
    EXPECT_FALSE(s->yearOpen());
    EXPECT_FALSE(exists("Anm0101.Dat"));
    // The file names join the year slot and the club number, two digits each: slot 3 of club 1
    // gives Anm0301, slot 10 gives Anm1001.
    EXPECT_TRUE(s->SelectYear(3));
    EXPECT_TRUE(s->yearOpen());
    EXPECT_TRUE(exists("Anm0301.Dat"));
    EXPECT_TRUE(exists("Anm0301.Ix"));
    EXPECT_TRUE(exists("Lag0301.Dat"));
    // The return value tells whether the year changed, so choosing the open year again gives
    // false.
    EXPECT_FALSE(s->SelectYear(3));
    EXPECT_TRUE(s->SelectYear(10));
    EXPECT_TRUE(exists("Anm1001.Dat"));

    FileStates st;
    ClubItems items = s->readClubItems(st);
    EXPECT_EQ(items[0].text, "OK Tälje"_ansi);
    EXPECT_TRUE(items[0].live);
    EXPECT_EQ(items[1].text, "vakant");
    EXPECT_TRUE(st.membersOpen);
    EXPECT_TRUE(st.yearOpen);
    EXPECT_EQ(st.year, 10);
}

TEST_F(SessionFixture, ARestartRestoresTheClubAndItsYearWithoutCreatingFiles) {
    {
        auto s = open();
        makeClub(*s, "Klubb");
        ASSERT_TRUE(s->SelectYear(4));
        s->CloseMemberFile();  // writes the club record with its year back
    }
    // Removing the entry file and its index makes the stored year point at missing files.
    // Selecting the club must then open the members without the year, unlike SelectYear, which
    // creates what is missing.
    fs::remove(dir.path() / "Anm0401.Dat");
    fs::remove(dir.path() / "Anm0401.Ix");
    auto s = open();
    s->OpenClubDb();
    s->SelectClub(1);
    EXPECT_TRUE(s->membersOpen());
    EXPECT_FALSE(s->yearOpen());
    EXPECT_FALSE(exists("Anm0401.Dat"));
    EXPECT_EQ(s->year(), 0);  // the missing year is forgotten
}

TEST_F(SessionFixture, AYearFileThatCannotBeOpenedIsNeverReplaced) {
    auto s = open();
    makeClub(*s, "Klubb");
    ASSERT_TRUE(s->SelectYear(2));
    // The files are closed first so that the damage is done to a file the session no longer holds.
    s->CloseYearFiles();
    // Damage the entry file's header: the year's competitions must survive.
    {
        // The inner block closes the stream, which writes the bytes out before the size is taken
        // and the year is opened again.
        std::fstream f(dir / "Anm0201.Dat", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.write("garbage!", 8);
    }
    auto before = fs::file_size(dir.path() / "Anm0201.Dat");
    // Clearing the year makes the next SelectYear(2) a real change; with 2 still in the record it
    // would count as the year already chosen.
    s->club.setTävlingsår(0);
    s->SelectYear(2);
    EXPECT_FALSE(s->yearOpen());
    EXPECT_EQ(s->year(), 0);
    EXPECT_EQ(fs::file_size(dir.path() / "Anm0201.Dat"), before);
    std::ifstream f(dir / "Anm0201.Dat", std::ios::binary);
    char head[8];
    f.read(head, 8);
    EXPECT_EQ(std::string(head, 8), "garbage!");
}

TEST_F(SessionFixture, AnIndexLeftOpenIsRebuiltKeepingRecordNumbers) {
    auto s = open();
    makeClub(*s, "Klubb");
    MemberStore members(*s);
    // The names are entered out of alphabetical order, so record numbers (Ek 1, Al 2, Björk 3)
    // differ from key order and a rebuild that renumbered the members would show.
    const char* names[] = {"Ek", "Al", "Björk"};
    for (const char* n : names) {
        members.Blank();
        members.current.setEfternamn(utf8ToAnsi(n));
        int32_t rec = 0;
        ASSERT_TRUE(members.SaveMember(true, rec));
    }
    // Leave the member file without closing it: copy its files as they are
    // while open, the way a crash leaves them.
    fs::copy_file(dir.path() / "Medl01.Dat", dir.path() / "Crash.Dat");
    fs::copy_file(dir.path() / "Medl01.Ix", dir.path() / "Crash.Ix");
    // Closing puts the member files in a properly closed state, so the copies taken while they
    // were open are laid over them afterwards.
    s->CloseMemberFile();
    fs::copy_file(dir.path() / "Crash.Dat", dir.path() / "Medl01.Dat", fs::copy_options::overwrite_existing);
    fs::copy_file(dir.path() / "Crash.Ix", dir.path() / "Medl01.Ix", fs::copy_options::overwrite_existing);

    // Clearing the list leaves just the titles that selecting the club adds, so one title means
    // one rebuild.
    ui.progressTitles.clear();
    s->SelectClub(1);
    ASSERT_TRUE(s->membersOpen());
    ASSERT_EQ(ui.progressTitles.size(), 1u);
    EXPECT_EQ(ui.progressTitles[0], "Indexerar \"" + s->blockPath("Medl01") + "\"");
    EXPECT_EQ(ui.progressLines.back(), "Indexrecord:    3");
    int32_t rec = 0;
    std::vector<std::string> order;
    // The rewind places the reading before the first key, and its result is not used. Each
    // kReadNext then gives the next member in key order until atEnd.
    for (KeyRead r = members.ReadMember(kReadRewind, "", rec); ;) {
        r = members.ReadMember(kReadNext, "", rec);
        if (r.atEnd) break;
        if (r.found) order.push_back(ansiToUtf8(members.current.Efternamn()) + "#" + std::to_string(rec));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Al#2", "Björk#3", "Ek#1"}));
}

TEST_F(SessionFixture, MembersAreCountedInTheirCategoryAndTheCapacityHolds) {
    auto s = open();
    makeClub(*s, "Klubb");
    // The code must be set before a member is saved, or the member would not be counted in
    // category 1. Index 0 holds the total, and index 5 takes members whose code matches no
    // category.
    s->club.setKategoriKod(1, "A");
    MemberStore members(*s);
    int32_t rec = 0;
    members.Blank();
    members.current.setEfternamn("Ek");
    members.current.setAv("A");
    ASSERT_TRUE(members.SaveMember(true, rec));
    EXPECT_EQ(s->club.KategoriAntal(1), 1);
    EXPECT_EQ(s->club.KategoriAntal(0), 1);
    // A change moves the count to the new category.
    ASSERT_TRUE(members.TakeOutMember(false, rec, "", false));
    EXPECT_EQ(s->club.KategoriAntal(1), 0);
    members.current.setAv("ZZ");
    ASSERT_TRUE(members.SaveMember(false, rec));
    EXPECT_EQ(s->club.KategoriAntal(5), 1);
    EXPECT_EQ(s->club.KategoriAntal(0), 1);
    // The change reused the member's record instead of adding a second one.
    EXPECT_EQ(store.UsedRecs(s->memberBlock()), 1);
    // Deleting counts the member out and says so.
    ASSERT_TRUE(members.TakeOutMember(true, rec, "", false));
    EXPECT_EQ(s->club.KategoriAntal(5), 0);
    EXPECT_EQ(s->club.KategoriAntal(0), 0);
    // rfind with position 0 tests the start of the status line only, since the rest of the text is
    // not fixed here.
    EXPECT_EQ(ui.lastStatus().rfind("Medlemmen \"Ek", 0), 0u);
    // The second removal must fail without counting again, or the total would fall below 0.
    EXPECT_FALSE(members.TakeOutMember(true, rec, "", false));  // already gone
    EXPECT_EQ(s->club.KategoriAntal(0), 0);
}

TEST_F(SessionFixture, CompetitionsKeepTheirTeamRecordAndTheCapacityHolds) {
    auto s = open();
    makeClub(*s, "Klubb");
    ASSERT_TRUE(s->SelectYear(1));
    CompetitionStore comps(*s);
    comps.NewCompetition();
    EXPECT_EQ(comps.current.LateFactor(), "*1.5");
    EXPECT_EQ(comps.current.FeeElite(), 100.0_kr);
    comps.current.setCompDate("26-05-01");
    // A team total above 0 makes StoreCompetition write a team record too and put its number into
    // the competition.
    comps.team.setTeamTotal(2);
    int32_t rec = 0;
    ASSERT_TRUE(comps.StoreCompetition(true, rec));
    EXPECT_EQ(rec, 1);
    EXPECT_EQ(comps.current.TeamRecNo(), 1);
    EXPECT_TRUE(comps.HasEntries());
    // A team record whose total has become 0 is dropped at the next read.
    comps.team.setTeamTotal(0);
    int32_t t = 1;
    // The team record is stored directly, so the competition still refers to record 1 when it is
    // read next. The read finds the total 0, frees the record and sets the reference to 0.
    ASSERT_TRUE(comps.StoreTeamRecord(false, t));
    int32_t r = 0;
    KeyRead kr = comps.ReadCompetition(kReadFind, "26-05-01", r);
    ASSERT_TRUE(kr.found);
    EXPECT_EQ(comps.current.TeamRecNo(), 0);
    EXPECT_EQ(store.UsedRecs(s->teamBlock()), 0);
    ASSERT_TRUE(comps.RemoveCompetition(true, true, r, ""));
    EXPECT_EQ(ui.lastStatus(), "Anmälningen \"26-05-01\", raderad..."_ansi);
    EXPECT_EQ(store.UsedRecs(s->entryBlock()), 0);
}

TEST_F(SessionFixture, AGarbageIndexIsRebuiltWhenTheMemberFileOpens) {
    auto s = open();
    makeClub(*s, "Klubb");
    MemberStore members(*s);
    // Two members make the order of keys and records differ: Al sorts first but is record 2, and
    // it must still be record 2 after the rebuild.
    for (const char* n : {"Ek", "Al"}) {
        members.Blank();
        members.current.setEfternamn(n);
        int32_t rec = 0;
        ASSERT_TRUE(members.SaveMember(true, rec));
    }
    s->CloseMemberFile();
    {
        // The index is replaced by 3000 equal bytes while the data file stays whole, so the keys
        // have to be built again from the member records.
        std::ofstream f(dir / "Medl01.Ix", std::ios::binary | std::ios::trunc);
        f << std::string(3000, '\x5a');
    }
    ui.progressTitles.clear();
    s->SelectClub(1);
    ASSERT_TRUE(s->membersOpen());
    EXPECT_EQ(ui.progressTitles.size(), 1u);
    int32_t rec = 0;
    KeyRead r = members.ReadMember(kReadFind, "Al", rec);
    EXPECT_FALSE(r.found);  // the key is the whole 30-character sort key
    // A search accepts the short key that the exact find refused.
    r = members.ReadMember(kReadSearch, "Al", rec);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(rec, 2);
    EXPECT_EQ(members.current.Efternamn(), "Al");
}

// A change of a member that cannot be written leaves the member in the
// register: its old key is put back and it is counted in its category again.
TEST_F(SessionFixture, AChangeThatCannotBeWrittenKeepsTheMemberFindable) {
    auto s = open();
    makeClub(*s, "Klubb");
    s->club.setKategoriKod(1, "A");
    MemberStore members(*s);
    members.Blank();
    members.current.setEfternamn("Ek");
    members.current.setAv("A");
    int32_t rec = 0;
    ASSERT_TRUE(members.SaveMember(true, rec));
    // This removes the old key and counts the member out, so a failed save afterwards has both to
    // put back.
    ASSERT_TRUE(members.TakeOutMember(false, rec, "", false));
    members.current.setEfternamn("Al");
    {
        int calls = 0;
        // The first sync fails with EIO and later ones succeed, which lets the old state be
        // written back. The function holds a reference to calls, so it must be cleared before the
        // block ends.
        store::SetSyncFaultForTesting([&calls](int) { return calls++ == 0 ? EIO : 0; });
        EXPECT_FALSE(members.SaveMember(false, rec));
        store::SetSyncFaultForTesting({});
    }
    EXPECT_FALSE(store.StoreOK());
    // A separate variable keeps rec unchanged, so the test can show that the old key leads to the
    // same record.
    int32_t found = 0;
    KeyRead r = members.ReadMember(kReadSearch, "Ek", found);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(found, rec);
    EXPECT_EQ(members.current.Efternamn(), "Ek");  // the change did not stay
    EXPECT_EQ(s->club.KategoriAntal(1), 1);
    EXPECT_EQ(s->club.KategoriAntal(0), 1);
}

namespace {

// Two programs in network mode enter competitions into the same year: each
// read the club record before the other wrote it. The statistics of the year
// keep what both counted, as the member counts do.
TEST_F(SessionFixture, NetworkWritersKeepEachOthersYearStatistics) {
    {
        // The club and its year are set up by a session that then closes, so that the year is in
        // the stored club record and both programs find year 3 open after SelectClub.
        auto s = open();
        makeClub(*s, "Klubb");
        ASSERT_TRUE(s->SelectYear(3));
        s->CloseMemberFile();
        s->CloseClubDb();
    }
    test::ScriptedUi uiB;
    // Each program gets a store of its own on the same directory, as two processes would; sharing
    // one would hide the conflict.
    Store sa, sb;
    sa.InitIsam(2, 200);
    sb.InitIsam(2, 200);
    Session a(sa, ui), b(sb, uiB);
    CompetitionStore ca(a), cb(b);
    for (Session* s : {&a, &b}) {
        s->setDataDirectory(dir.str());
        s->OpenClubDb();
        s->SelectClub(1);
        ASSERT_TRUE(s->yearOpen());
        ASSERT_EQ(s->year(), 3);
    }
    // Each enters a competition and counts its entries into the club record.
    auto enter = [](Session& s, CompetitionStore& c, const char* date, int ordinary, int late, Money fee, int row) {
        // Row 0 holds the year's total, so each competition is counted there and in its own row.
        // The sums start from the session's own copy of the club record, which may lack what the
        // other program wrote.
        c.NewCompetition();
        c.current.setCompDate(date);
        for (int r : {0, row}) {
            s.club.setStatAntalOrdinarie(3, r, s.club.StatAntalOrdinarie(3, r) + ordinary);
            s.club.setStatAntalEfteranm(3, r, s.club.StatAntalEfteranm(3, r) + late);
            s.club.setStatAvgiftOrdinarie(3, r, s.club.StatAvgiftOrdinarie(3, r) + fee * ordinary);
            s.club.setStatAvgiftEfteranm(3, r, s.club.StatAvgiftEfteranm(3, r) + fee * late);
        }
        int32_t no = 0;
        return c.StoreCompetition(true, no);
    };
    // Ordinary entries add up to 3 + 2 + 1 = 6 and their fees to 300 + 100 + 10 = 410; late ones
    // to 1 + 0 + 2 = 3 and 100 + 0 + 20 = 120. If each write simply replaced the record, the last
    // one would leave 4 ordinary entries: the 3 that a knew of and its new one.
    ASSERT_TRUE(enter(a, ca, "26-05-01", 3, 1, 100.0_kr, 1));
    ASSERT_TRUE(enter(b, cb, "26-05-02", 2, 0, 50.0_kr, 2));
    ASSERT_TRUE(enter(a, ca, "26-05-03", 1, 2, 10.0_kr, 2));
    int32_t n = 1;
    // Reading the record by number replaces b's copy with the stored one, so the sums are checked
    // as they are in the file.
    ASSERT_TRUE(b.ReadClub(kReadNumber, {}, n));
    const InfoRec& c = b.club;
    EXPECT_EQ(c.StatAntalOrdinarie(3, 0), 6);
    EXPECT_EQ(c.StatAntalEfteranm(3, 0), 3);
    EXPECT_EQ(c.StatAvgiftOrdinarie(3, 0), 410.0_kr);
    EXPECT_EQ(c.StatAvgiftEfteranm(3, 0), 120.0_kr);
    EXPECT_EQ(c.StatAntalOrdinarie(3, 1), 3);
    // Row 2 was counted by both programs, 2 by b and 1 by a.
    EXPECT_EQ(c.StatAntalOrdinarie(3, 2), 3);
    EXPECT_EQ(c.StatAvgiftEfteranm(3, 2), 20.0_kr);
    EXPECT_EQ(sa.UsedRecs(a.entryBlock()), 3);
    // The club form's change of the name keeps the member the other one
    // added meanwhile.
    a.club.setKlubbnamn("Nytt namn");
    MemberStore mb(b);
    BlankMember(mb.current);
    mb.current.setEfternamn("Berg");
    mb.current.setAv("A");
    int32_t m = 0;
    ASSERT_TRUE(mb.SaveMember(true, m));
    n = 1;
    a.WriteClub(false, n);
    EXPECT_TRUE(sa.StoreOK());
    ASSERT_TRUE(b.ReadClub(kReadNumber, {}, n));
    EXPECT_EQ(b.club.Klubbnamn(), "Nytt namn");
    EXPECT_EQ(b.club.KategoriAntal(0), 1);
    EXPECT_EQ(b.club.StatAntalOrdinarie(3, 0), 6);
    for (Session* s : {&a, &b}) {
        // The member file is closed first because that writes the club record back, which needs
        // the club database still open.
        s->CloseMemberFile();
        s->CloseClubDb();
    }
}

}  // namespace
