/*
 * Builds clubs in temporary installations, exports club, members and competitions as text, and
 * checks the result line by line, byte by byte or by importing it into a second, empty
 * installation. Export functions get an ExportTarget that ties together the session, the
 * registers, the screen, the save dialog and, where wanted, a log list. Registers work with ANSI
 * text, the test source is UTF-8 and the exported members are in code page 850, so texts are
 * converted at each border. The clock is global: tests that fix it call ReadClock before exporting
 * and put the system clock back afterwards.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "exchange_fixture.h"

using namespace tallux;
using tallux::test::U;

namespace {

// A club built through the registers' own operations.
void buildClub(test::Installation& inst, bool withLeaver = true) {
    // The ASSERT macros below return from this function only. A caller carries on after such a
    // failure, although the test is already marked as failed.
    inst.addClub("IK Ymer", 2);
    Session& s = *inst.session;
    s.club.setBankgiro("5050-1234");
    s.club.setPostgiro("12 34 56-7");
    s.club.setGiroTyp(0);
    s.club.setKategoriKod(1, "A");
    SetCategoryFee(s.club, 1, 250.0_kr);
    s.club.setAnmAvgiftÖvriga(65.0_kr);
    s.club.setKlubbadress(1, utf8ToAnsi("Box 12"));
    s.club.setKlubbadress(2, utf8ToAnsi("503 31 Borås"));
    s.club.setKlubbkassör(1, utf8ToAnsi("Åsa Kassör"));
    s.club.setGirotext(1, "Medlemsavgift");
    s.club.setGirotext(2, utf8ToAnsi("för år 2024"));
    // The members differ in which numbers they have: Erik has only a ranking, Åsa and Bo only a
    // chip number and Eva neither. This shows in the export, where a 0 becomes an empty field.
    struct M {
        const char* lnr;
        const char* sur;
        const char* first;
        int32_t si;
        int32_t ranking;
    } ms[] = {{"0001", "Andersson", "Erik", 0, 1234}, {"0002", "Öberg", "Åsa", 445566, 0},
              {"0003", "Berg", "Bo", 7, 0}, {"0004", "Ek", "Eva", 0, 0}};
    // The order matters: in an empty register these members get record numbers 1 to 4, and the
    // entries and the removal of Eva further down refer to them by those numbers.
    for (const auto& m : ms) {
        MedlRec& c = inst.members->current;
        // The current record is reused for each member, so it is blanked first to keep values from
        // the one before out of it.
        BlankMember(c);
        c.setLnr(m.lnr);
        c.setEfternamn(utf8ToAnsi(m.sur));
        c.setFörnamn(utf8ToAnsi(m.first));
        c.setAdress("Gatan 1");
        c.setAv("A");
        c.setKlass("H21");
        c.setBrickSI(m.si);
        c.setRanking(m.ranking);
        int32_t rn = 0;
        ASSERT_TRUE(inst.members->SaveMember(true, rn));
    }
    CompetitionStore& cs = *inst.comps;
    // A competition without entries, one with entries, one with teams.
    cs.NewCompetition();
    cs.current.setCompDate("24-04-01");
    cs.current.setCompName("Tom");
    int32_t rn = 0;
    ASSERT_TRUE(cs.StoreCompetition(true, rn));
    cs.NewCompetition();
    cs.current.setCompDate("24-05-01");
    cs.current.setCompName(utf8ToAnsi("Vårtävlingen"));
    cs.current.setOrganiser("OK Arr");
    cs.current.setExtraFee1(20.0_kr);
    cs.current.setOrgGiroKind(2);
    cs.current.setEntryAddress(1, utf8ToAnsi("Väg 1"));
    // Each entry gets its own fee category and run time, so a mixed-up column shows. Only Åsa's
    // class is D21, only Bo's entry is late and only Erik's has a badge.
    for (int i = 1; i <= 3; ++i) {
        EntrySlot e{};
        e.setMemberRecNo(i);
        e.setEntryClass(i == 2 ? "D21" : "H21");
        e.setFeeCat(i);
        e.setLate(i == 3);
        e.setRunTime(3000 + i);
        e.setBadge(i == 1 ? 2 : 0);
        cs.current.setEntry(i, e);
    }
    // Points to Eva's record and sets no fee category. It is entered only when she is to leave, so
    // that the other variant has no entry without a member behind it.
    EntrySlot gone{};
    gone.setMemberRecNo(4);
    gone.setEntryClass("H40");
    if (withLeaver) cs.current.setEntry(4, gone);
    rn = 0;
    ASSERT_TRUE(cs.StoreCompetition(true, rn));
    cs.NewCompetition();
    cs.current.setCompDate("24-06-01");
    cs.current.setCompName("Stafett");
    TeamSlot t{};
    t.setTeams(2);
    t.setTeamClass("H21");
    t.setFee(300.0_kr);
    cs.team.setSlot(1, t);
    // The totals are worked out after the slot has been filled and before the competition is
    // stored, so that the stored record holds both.
    TeamTotals(cs.team);
    rn = 0;
    ASSERT_TRUE(cs.StoreCompetition(true, rn));
    // Eva leaves the club after her entry.
    if (withLeaver) {
        // Eva is taken out only after the competition has been stored. The entry then keeps a
        // record number without a member, which the export has to cope with.
        ASSERT_TRUE(inst.members->TakeOutMember(true, 4, {}, false));
    }
}

struct Files {
    std::string club, members, comps;
};

Files exportAll(test::Installation& inst, const std::string& tag) {
    // The tag goes in front of each name, so several exports can lie in the same directory without
    // overwriting each other.
    Files f{inst.dir / (tag + "-klubb.txt"), inst.dir / (tag + "-medl.txt"), inst.dir / (tag + "-tavl.txt")};
    Text path = utf8ToAnsi(inst.dir.str());
    // Pairs each path with the function that writes it. The first pair is spelled out because the
    // element type of the list is deduced from it, and the path is held by pointer so that the
    // dialog gets the name kept in f.
    for (auto [file, fn] : {std::pair{&f.club, &ExportClub}, {&f.members, &ExportMembers}, {&f.comps, &ExportCompetitions}}) {
        FixedFileDialog d(utf8ToAnsi(*file));
        ExportTarget t{*inst.session, *inst.members, *inst.comps, inst.ui, d, path};
        // An export returns the number of lines written, and 0 would mean that nothing was. EXPECT
        // lets the remaining exports run even if one fails.
        EXPECT_GT(fn(t), 0);
    }
    return f;
}

// Drops lines that begin with a semicolon and keeps empty ones, since an empty line would be a
// difference worth seeing.
std::vector<std::string> withoutComments(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.empty() || l[0] != ';') out.push_back(l);
    return out;
}

}  // namespace

TEST(Export, TheClubMembersAndCompetitionsAreWrittenAsTheImportReadsThem) {
    test::Installation inst;
    theClock().setSource(std::make_unique<test::FixedClock>());
    // The fixed source takes effect in the stamped date and time once the clock has been read, so
    // this comes before the club is built and exported.
    ReadClock();
    buildClub(inst);
    Files f = exportAll(inst, "a");
    // The system clock is put back before the checks, because a failing ASSERT leaves the test at
    // once and would otherwise leave the fixed time behind.
    theClock().setSource(std::make_unique<SystemClockSource>());

    auto club = test::readLines(f.club);
    // Two comment lines, the section name, the club line, four lines of addresses and officers and
    // nine of giro text make 17.
    ASSERT_EQ(club.size(), 17u);
    EXPECT_EQ(club[0], "; IK Ymer 2024-03-09 14:05:07");
    EXPECT_EQ(club[1], "; Grenvik Sport-Data, Per Yllmar, 2024-03-09");
    EXPECT_EQ(club[2], "*Bas");
    // Giro type 0 is written as PG. Fee categories not in use keep their places with an empty code
    // and 0.00, so the columns after them do not move.
    EXPECT_EQ(club[3], "IK Ymer,5050-1234,12 34 56-7,PG,A,250.00,,0.00,,0.00,,0.00,ZZ,0.00,100.00,30.00,65.00,0");
    EXPECT_EQ(club[4], "Box 12,503 31 Borås,,,");
    // Five address fields are always written here: two filled ones and three empty, which gives
    // the three commas at the end.
    EXPECT_EQ(club[7], "Åsa Kassör,,,,");
    EXPECT_EQ(club[8], "Medlemsavgift");
    EXPECT_EQ(club[9], "för år 2024");
    // Only two of the nine giro texts are set. The other seven are written as a full stop, so each
    // keeps a line of its own.
    for (int i = 10; i <= 16; ++i) EXPECT_EQ(club[static_cast<std::size_t>(i)], ".");

    auto ms = test::readLines(f.members);
    // Three heading lines and three members: Eva has left and is not written.
    ASSERT_EQ(ms.size(), 6u);
    EXPECT_EQ(ms[0], ";IK Ymer 2024-03-09 14:05:07");
    EXPECT_EQ(ms[2], "*Personer");
    EXPECT_EQ(ms[3], "0001,Andersson,Erik,Gatan 1,,,,,A,,,,,H21,1234,,,");
    // Åsa is number 0002 but comes last, because the members follow the surname and not the member
    // number: Andersson, Berg, Öberg.
    EXPECT_EQ(ms[5], "0002,Öberg,Åsa,Gatan 1,,,,,A,,,445566,,H21,,,,");

    auto cs = test::readLines(f.comps);
    // The first competition has no entry lines, the second has one section for each entry and the
    // third a team section. Eva's entry keeps its class H40, but a fixed text stands where her
    // name would be. Late is the column after the fee category, and it is 1 for Bo alone.
    std::vector<std::string> want = {
        "*AnmVal", "2", "*Tävling",
        "Tom,", "Söndag,24-04-01,Måndag   20240000,Fredag   20240000,Onsdag   20240000",
        "100.00,30.00,65.00,*1.5,0,0", ",,PG,10.00,0.00,0.00,0.00", ",,,,",
        "Vårtävlingen,OK Arr", "Söndag,24-05-01,Måndag   20240000,Fredag   20240000,Onsdag   20240000",
        "100.00,30.00,65.00,*1.5,0,0", ",,BN,10.00,20.00,0.00,0.00", "Väg 1,,,,",
        "*MedlAnm", "Erik,Andersson,H21,1,0,0,0,0,0,0,0,3001,0, S",
        "*MedlAnm", "Åsa,Öberg,D21,2,0,0,0,0,0,0,0,3002,0,  ",
        "*MedlAnm", "Bo,Berg,H21,3,1,0,0,0,0,0,0,3003,0,  ",
        "*MedlAnm", "Okänd,ev. raderad medlem,H40,0,0,0,0,0,0,0,0,0,0,  ",
        "*Tävling", "Stafett,", "Söndag,24-06-01,Måndag   20240000,Fredag   20240000,Onsdag   20240000",
        "100.00,30.00,65.00,*1.5,0,0", ",,PG,10.00,0.00,0.00,0.00", ",,,,",
        "*Laganm", "2,H21,300.00,0,0,0,0"};
    EXPECT_EQ(withoutComments(cs), want);
}

TEST(Export, ARoundTripThroughAnEmptyInstallationGivesTheSameFiles) {
    test::Installation first;
    // Entries are exported with the member's name and not the record number. Leaving Eva out means
    // that each name in the competitions can be found among the exported members.
    buildClub(first, false);
    Files a = exportAll(first, "a");

    test::Installation second;
    // The members come before the competitions, whose entries refer to them by name. If the import
    // is not complete, its log is printed with the failure.
    auto r = second.import({a.club, a.members, a.comps});
    EXPECT_TRUE(r.complete) << ::testing::PrintToString(r.log);
    Files b = exportAll(second, "b");
    for (auto [x, y] : {std::pair{a.club, b.club}, {a.members, b.members}, {a.comps, b.comps}}) {
        auto la = test::readLines(x), lb = test::readLines(y);
        // Both lists are indexed with the same i below, so different lengths have to end the test
        // here.
        ASSERT_EQ(la.size(), lb.size()) << x;
        for (std::size_t i = 0; i < la.size(); ++i) {
            if (i < 2) continue;  // the date and time of the export
            EXPECT_EQ(la[i], lb[i]) << x << " line " << i;
        }
    }
    // The counters rebuilt by the import equal the register's own recount.
    int32_t rn = 0;
    ASSERT_TRUE(second.comps->ReadCompetition(kReadFind, "24-05-01", rn).found);
    // Erik and Åsa are ordinary entries and Bo is late, which gives 2 and 1. The elite sum of
    // 100.00 is one ordinary entry at the elite fee.
    EXPECT_EQ(second.comps->current.CntOrd(), 2);
    EXPECT_EQ(second.comps->current.CntLate(), 1);
    EXPECT_EQ(second.comps->current.SumOrdElite(), 100.0_kr);
}

TEST(Export, AmountsWithOreGoOutWithAFullStopAndComeBackExact) {
    test::Installation first;
    buildClub(first, false);
    CompetitionStore& cs = *first.comps;
    cs.NewCompetition();
    cs.current.setCompDate("24-07-01");
    cs.current.setCompName("Öresloppet"_ansi);
    // The amounts cover the cases that are easily lost in text: a single decimal that needs a zero
    // added (150.50), a zero that must stay in front of the 5 (0.05) and a minus sign (-5.50).
    cs.current.setFeeElite(150.5_kr);
    cs.current.setFeeYouth(0.05_kr);
    cs.current.setStartListFee(12.3_kr);
    cs.current.setExtraFee2(-5.5_kr);
    int32_t rn = 0;
    ASSERT_TRUE(cs.StoreCompetition(true, rn));
    Files a = exportAll(first, "a");
    auto lines = test::readLines(a.comps);
    // Looks for the line that holds the date between two commas. The fees stand on the line after
    // it and the giro details on the next, so the check below makes sure that both exist before
    // they are read.
    std::size_t at = 0;
    while (at < lines.size() && lines[at].find(",24-07-01,") == std::string::npos) ++at;
    ASSERT_LT(at + 2, lines.size());
    EXPECT_EQ(lines[at + 1], "150.50,0.05,65.00,*1.5,0,0");
    EXPECT_EQ(lines[at + 2], ",,PG,12.30,0.00,-5.50,0.00");

    test::Installation second;
    auto r = second.import({a.club, a.members, a.comps});
    EXPECT_TRUE(r.complete) << ::testing::PrintToString(r.log);
    ASSERT_TRUE(second.comps->ReadCompetition(kReadFind, "24-07-01", rn).found);
    const AnmRec& back = second.comps->current;
    // The stored number is read directly and compared exactly. That works for 150.5, which a
    // binary floating-point number holds without rounding.
    EXPECT_EQ(GetReal(back.data(), anm::FeeElite), 150.5);
    EXPECT_EQ(back.FeeYouth(), 0.05_kr);
    EXPECT_EQ(back.StartListFee(), 12.3_kr);
    EXPECT_EQ(back.ExtraFee2(), -5.5_kr);
}

TEST(Export, ACancelledSaveDialogWritesNothingAndKeepsThePath) {
    test::Installation inst;
    inst.addClub("K", 1);
    // An empty optional is how a file dialog reports that the user cancelled.
    struct Cancel : FileDialog {
        std::optional<Text> choose(const FileDialogSpec&) override { return std::nullopt; }
    } d;
    Text path = "/start/dir";
    ExportTarget t{*inst.session, *inst.members, *inst.comps, inst.ui, d, path};
    // Cancelling counts as 0 lines written. The path keeps its value, so the next dialog can start
    // from the same directory.
    EXPECT_EQ(ExportMembers(t), 0);
    EXPECT_EQ(path, "/start/dir");
    EXPECT_EQ(inst.ui.lastStatus(), "Import/export av    0 rader 000");
}

// Old data that the forms refuse today: each field the import would not read
// back as it stands is named in the log list and on the status line.
TEST(Export, FieldsThatWouldNotReadBackAreNamedInTheLogAndStatus) {
    test::Installation inst;
    buildClub(inst, false);
    Session& s = *inst.session;
    // An asterisk opens a section name and a semicolon a comment. Giro text 3 has a line to itself
    // and the first address field begins its line, so either text would be taken for something
    // other than data.
    s.club.setGirotext(3, "*Obs");
    s.club.setKlubbadress(1, ";Box 12");
    CompetitionStore& cs = *inst.comps;
    int32_t rn = 0;
    // Reading the competition makes it the current one and sets rn, which the rewrite below needs
    // to reach the same record.
    ASSERT_TRUE(cs.ReadCompetition(kReadFind, "24-06-01", rn).found);
    // The comma separates the fields, so a comma inside a name would split it in two when read.
    cs.current.setCompName(utf8ToAnsi("Hösttrimmen, medeldistans"));
    // The slot is changed in a local copy, which has to be put back with setSlot before the record
    // is rewritten.
    TeamSlot t = cs.team.Slot(1);
    t.setTeamClass(utf8ToAnsi("Öppen Åldersklass, Änglarna"));
    cs.team.setSlot(1, t);
    ASSERT_TRUE(cs.RewriteCompetition(rn));

    struct Case {
        int32_t (*fn)(ExportTarget&);
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {&ExportClub,
         {"Klubben \"IK Ymer\": girotext rad 3 börjar med \"*\"", "Klubben \"IK Ymer\": klubbadress rad 1 börjar med \";\""}},
        {&ExportCompetitions,
         {"Tävling \"Hösttrimmen, medeldistans\": namn innehåller \",\"",
          "Tävling \"Hösttrimmen, medeldistans\": lagklass rad 1 innehåller \",\""}},
        {&ExportMembers, {}},
    };
    for (const auto& c : cases) {
        CollectingLogList log;
        // All three cases use the same output name, since only the log and the status line are
        // looked at.
        FixedFileDialog d(utf8ToAnsi(inst.dir / "ut.txt"));
        Text path;
        ExportTarget target{s, *inst.members, cs, inst.ui, d, path, &log};
        EXPECT_GT(c.fn(target), 0);
        std::vector<std::string> logged;
        for (const auto& l : log.lines) logged.push_back(ansiToUtf8(l));
        // Each message is looked for anywhere in the log, because the list also holds headings and
        // closing lines.
        for (const auto& n : c.named) {
            EXPECT_NE(std::find(logged.begin(), logged.end(), n), logged.end()) << n << "\n"
                                                                                 << ::testing::PrintToString(logged);
        }
        if (c.named.empty()) {
            // When no field is named the log stays entirely empty, without even a heading, and the
            // status line does not mention reading back.
            EXPECT_TRUE(log.lines.empty());
            EXPECT_EQ(ansiToUtf8(inst.ui.lastStatus()).find("läses inte tillbaka"), std::string::npos);
        } else {
            EXPECT_EQ(log.ended, 1);
            const std::string status = ansiToUtf8(inst.ui.lastStatus());
            // Searching backwards from position 0 can only match at the very start, so this tests
            // how the status begins. Two named fields give a text that starts with "2 fält".
            EXPECT_EQ(status.rfind(std::to_string(c.named.size()) + " fält läses inte tillbaka som de står. Rätta ", 0), 0u)
                << status;
        }
    }
}

// The save dialog of the first export of a run starts in the data directory.
TEST(Export, TheFirstSaveDialogStartsInTheDataDirectory) {
    test::Installation inst;
    inst.addClub("K", 1);
    FixedFileDialog d(utf8ToAnsi(inst.dir / "ut.txt"));
    // The empty path stands for a run in which no directory has been chosen yet. The result of the
    // export is not needed, only the directory the dialog was asked to open in.
    Text path;
    ExportTarget t{*inst.session, *inst.members, *inst.comps, inst.ui, d, path};
    ExportClub(t);
    EXPECT_EQ(ansiToUtf8(d.lastSpec.directory), inst.session->dataDirectory() + "/");
}

// The member lines byte for byte as they reach the disk: trailing blanks
// dropped, leading ones kept, fields at their full width, the optional
// numbers empty only when 0, negative numbers, a deleted member passed over,
// a code page 850 character without a Windows-1252 twin written as its
// look-alike, and the fields that would not read back named in member order.
TEST(Export, TheMemberLinesAreWrittenByteForByte) {
    test::Installation inst;
    inst.addClub("IK Ymer", 1);
    // The third row fills the text fields and takes the chip numbers to both ends of the 32-bit
    // range. The lowest value is written as -2147483647 - 1, because 2147483648 is too large for
    // an int before the minus sign is applied.
    struct M {
        const char *lnr, *sur, *first, *addr, *postnr, *ort, *persnr, *ut, *av, *tel, *funkt, *klass;
        int32_t si, em, ranking, x1, x2;
    } ms[] = {
        {"0001", "Andersson  ", " Erik", "Gatan 1", "123 45", "Borås", "700101-1234", "A", "B", "08-123456", "Ordf",
         "H21", 12345, 0, -7, 3, 0},
        {"*12", "Ö", "Åsa", "Box 1, vån 2", "", "", "", "", "", "", "", "D21", 0, 99, 0, -32768, 32767},
        {"", "Abcdefghijklmnopqr", "Abcdefghijklmn", "Abcdefghijklmnopqrstuv", "1234567", "Abcdefghijkl",
         "12345678901", "AB", "CD", "01234567890123", "Funktion", "Klass123", 2147483647, -2147483647 - 1, 1, 1, -1},
        {"0004", "Lämnat", "Klubben", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0},
        {"0005", "Berg", "Bo", "", "", "", "", "", "", "", "Kass", "", 0, 0, 0, 0, 0},
    };
    std::vector<int32_t> recs;
    for (const auto& m : ms) {
        MedlRec& c = inst.members->current;
        BlankMember(c);
        c.setLnr(m.lnr);
        c.setEfternamn(utf8ToAnsi(m.sur));
        c.setFörnamn(utf8ToAnsi(m.first));
        c.setAdress(utf8ToAnsi(m.addr));
        c.setPostnr(m.postnr);
        c.setAdrort(utf8ToAnsi(m.ort));
        c.setPersnr(m.persnr);
        c.setUt(m.ut);
        c.setAv(m.av);
        c.setTelefon(m.tel);
        c.setFunkt(m.funkt);
        c.setKlass(m.klass);
        c.setBrickSI(m.si);
        c.setBrickEM(m.em);
        c.setRanking(m.ranking);
        c.setExtra1(m.x1);
        c.setExtra2(m.x2);
        int32_t rn = 0;
        ASSERT_TRUE(inst.members->SaveMember(true, rn));
        // SaveMember sets rn to the number of the new record. The list keeps the order of the
        // table, so recs[3] is the member to delete and recs[4] is Bo.
        recs.push_back(rn);
    }
    ASSERT_TRUE(inst.members->DeleteMember(recs[3], {}, false));
    // Bo's function holds a box-drawing line (code page 850 0xC4), which
    // Windows-1252 lacks: it reads as '-' and goes out as '-'.
    Store& st = inst.store;
    // The bytes are put straight into the store. Through the member register the text would count
    // as Windows-1252, where 0xC4 is the letter Ä and not a line character.
    MedlRec raw;
    st.GetRec(inst.session->memberBlock(), recs[4], raw.data());
    ASSERT_TRUE(st.StoreOK());
    raw.setFunkt("K\xC4s");
    st.PutRec(inst.session->memberBlock(), recs[4], raw.data());
    ASSERT_TRUE(st.StoreOK());

    theClock().setSource(std::make_unique<test::FixedClock>());
    ReadClock();
    CollectingLogList log;
    const std::string out = inst.dir / "medl.txt";
    FixedFileDialog d(utf8ToAnsi(out));
    Text path;
    ExportTarget t{*inst.session, *inst.members, *inst.comps, inst.ui, d, path, &log};
    // Three heading lines and four members: the fifth one was deleted.
    EXPECT_EQ(ExportMembers(t), 7);
    theClock().setSource(std::make_unique<SystemClockSource>());

    // The lines follow the surname, so the member without a number comes first and Ö last. In code
    // page 850 å is 0x86, Å is 0x8F and Ö is 0x99. Andersson loses the trailing blanks while Erik
    // keeps the leading one, and each member line ends with a comma before CR and LF.
    const std::string want = std::string(";IK Ymer 2024-03-09 14:05:07\r\n") +
                             "; Grenvik Sport-Data, Per Yllmar, 2024-03-09\r\n"
                             "*Personer\r\n"
                             ",Abcdefghijklmnopqr,Abcdefghijklmn,Abcdefghijklmnopqrstuv,1234567,Abcdefghijkl,12345678901,"
                             "AB,CD,01234567890123,Funktion,2147483647,-2147483648,Klass123,1,1,-1,\r\n"
                             "0001,Andersson, Erik,Gatan 1,123 45,Bor\x86s,700101-1234,A,B,08-123456,Ordf,12345,,H21,-7,3,,\r\n"
                             "0005,Berg,Bo,,,,,,,,K-s,,,,,,,\r\n"
                             "*12,\x99,\x8Fsa,Box 1, V\x86n 2,,,,,,,,,99,D21,,-32768,32767,\r\n";
    // The whole content is compared as bytes, so line ends and the code page are checked along
    // with the text.
    EXPECT_EQ(test::readBytes(out), want);

    std::vector<std::string> logged;
    for (const auto& l : log.lines) logged.push_back(ansiToUtf8(l));
    // Here the complete log is compared, headings and blank lines included. Both messages concern
    // the same member, the number before the address.
    const std::vector<std::string> named = {"LOGGLISTA EXPORT", "", "Fält som importen inte kan läsa tillbaka som de står:",
                                            "Medlem \"Åsa Ö\": löpnummer börjar med \"*\"",
                                            "Medlem \"Åsa Ö\": adress innehåller \",\"", "",
                                            "Rätta fälten och exportera igen."};
    EXPECT_EQ(logged, named);
    // The status line has room for the count and the first field named; the second is found only
    // in the log.
    EXPECT_EQ(ansiToUtf8(inst.ui.lastStatus()),
              "2 fält läses inte tillbaka som de står. Rätta Medlem \"Åsa Ö\": löpnummer börjar med \"*\"");
}

// Every byte a stored text can hold (code page 850, trailing blanks among
// them) goes out as the member read into the register and written back in
// code page 850 gives it; afterwards the current member and the recent
// members offered by the member form are those that reading each member in
// turn leaves, converted for the screen.
TEST(Export, EveryStoredByteGoesOutAsTheMemberReadsAndTheRecentMembersStay) {
    test::Installation inst;
    inst.addClub("IK Ymer", 1);
    const Field* texts[] = {&medl::Lnr,    &medl::Efternamn, &medl::Förnamn, &medl::Adress,
                            &medl::Postnr, &medl::Adrort,    &medl::Persnr,  &medl::Ut,
                            &medl::Av,     &medl::Telefon,   &medl::Funkt,   &medl::Klass};
    std::vector<int32_t> recs;
    for (int i = 0; i < 7; ++i) {
        MedlRec& c = inst.members->current;
        BlankMember(c);
        c.setEfternamn("Namn" + std::to_string(i));
        // The first member gets ranking 0 and so an empty field. The others get negative rankings,
        // and the first chip number is negative as well.
        c.setBrickSI(i * 1000 - 2);
        c.setRanking(-i);
        int32_t rn = 0;
        ASSERT_TRUE(inst.members->SaveMember(true, rn));
        recs.push_back(rn);
    }
    Store& st = inst.store;
    const BlockHandle block = inst.session->memberBlock();
    // Runs on from field to field and from member to member without starting over, so a given byte
    // value turns up in different fields and positions.
    int byte = 0;
    for (const int32_t rn : recs) {
        MedlRec raw;
        st.GetRec(block, rn, raw.data());
        for (const Field* f : texts) {
            std::string v;
            for (uint32_t k = 0; k < f->width; ++k) v.push_back(static_cast<char>(byte++ % 256));
            // Every other field ends in blanks, of code page 850 (0x20) and
            // its no-break space (0xFF).
            if (rn % 2 == 0 && f->width > 3) v.replace(v.size() - 2, 2, " \xFF");
            SetText(raw.data(), *f, v);
        }
        st.PutRec(block, rn, raw.data());
        ASSERT_TRUE(st.StoreOK());
    }
    // What reading each member as the current one gives, in key order.
    inst.members->cache.reset();
    std::string want = "*Personer\r\n";
    int32_t recNo = 0;
    // Rewinding comes first, so that reading on starts with the first member in key order. The
    // expected lines then take their order from the register itself.
    inst.members->ReadMember(kReadRewind, {}, recNo);
    while (!inst.members->ReadMember(kReadNext, {}, recNo).atEnd) {
        const MedlRec& m = inst.members->current;
        std::string line;
        // Writes a number only when it is not 0, but always the comma, so an empty field still
        // holds its column.
        auto number = [&](int32_t v) { line += (v != 0 ? std::to_string(v) : std::string()) + ","; };
        for (const Field* f : {&medl::Lnr, &medl::Efternamn, &medl::Förnamn, &medl::Adress, &medl::Postnr,
                               &medl::Adrort, &medl::Persnr, &medl::Ut, &medl::Av, &medl::Telefon, &medl::Funkt})
            line += TrimRight(GetText(m.data(), *f)) + ",";
        // The class stands between the chip numbers and the ranking in the exported line, so it is
        // added here and not with the other texts.
        number(m.BrickSI());
        number(m.BrickEM());
        line += TrimRight(m.Klass()) + ",";
        number(m.Ranking());
        number(m.Extra1());
        number(m.Extra2());
        // Reading a member converts its texts for the screen, so the finished line is turned back
        // into code page 850 to be compared with the exported bytes.
        want += AnsiToOemText(line) + "\r\n";
    }
    // Keeps copies of what the reading left behind: the current member, its record number and the
    // ring of recent members. The export is to end in the same state.
    const MedlRec current = inst.members->current;
    const int32_t currentRecNo = inst.members->currentRecNo;
    const RecordRing<MedlRec> recent = inst.members->cache;
    // More than 768 bytes means that each of the 256 values has been generated at least three
    // times, so one overwritten by the blanks at the end of a field has other places to appear.
    ASSERT_GT(byte, 3 * 256);

    // Clears the recent members and the current one again. Otherwise an export that left them
    // untouched would pass the checks below on what the reading had left.
    inst.members->cache.reset();
    inst.members->Blank();
    const std::string out = inst.dir / "medl.txt";
    FixedFileDialog d(utf8ToAnsi(out));
    Text path;
    ExportTarget t{*inst.session, *inst.members, *inst.comps, inst.ui, d, path};
    // Three heading lines and seven members.
    EXPECT_EQ(ExportMembers(t), 10);
    const std::string got = test::readBytes(out);
    // The comparison starts at the section name, which leaves out the two lines with the date and
    // time. ASSERT is needed, since substr throws when given the position of a failed search.
    ASSERT_NE(got.find("*Personer\r\n"), std::string::npos);
    EXPECT_EQ(got.substr(got.find("*Personer\r\n")), want);
    EXPECT_EQ(inst.members->currentRecNo, currentRecNo);
    // Comparing the raw memory covers each byte of the record, including fields that are not
    // exported.
    EXPECT_EQ(std::memcmp(inst.members->current.data(), current.data(), sizeof current), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inst.members->cache.recNo[i], recent.recNo[i]) << i;
        EXPECT_EQ(std::memcmp(inst.members->cache.slot[i].data(), recent.slot[i].data(), sizeof current), 0) << i;
    }
    // The ring's next position must match too, as it decides where the next member read is placed.
    EXPECT_EQ(inst.members->cache.next, recent.next);
}
