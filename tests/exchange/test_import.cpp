#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "store/opjournal.h"

#include "exchange_fixture.h"

using namespace tallux;
using tallux::test::U;

namespace {

// Gives the 14 lines that follow a "*Bas" header: the club line, four address lines and nine giro
// texts. Giro kind and category codes are in small letters and some fields are empty, so the tests
// can see codes raised to capitals and defaults kept.
std::vector<std::string> basRecord(const std::string& name) {
    std::vector<std::string> l = {
        name + ",5050-1234,12 34 56-7,bg,a,150.00,u,75,,,,,,,120.00,,80,1",
        "Box 1,123 45 Ort,,,", "Start 1,,,,", "Resultat 1,,,,", "Kassör 1,,,,", "Girotext ett"};
    for (int i = 2; i <= 9; ++i) l.push_back(".");
    return l;
}

// Gives the "*Tävling" header and its five record lines, six in all, which the line numbers
// expected in the tests build on. The fees are 100 for elite, 50 for youth and 80 for others, and
// "*1.5" is the factor for late entries.
std::vector<std::string> tavling(const std::string& date, const std::string& name) {
    return {"*Tävling", name + ",OK Arrangör", "Lördag," + date + ",Måndag  20240101,Fredag  20240105,Onsdag  20240103",
            "100.00,50.00,80.00,*1.5,1,0", "1234-5,,BG,10.00,20.00,0.00,0.00", "Väg 1,Ort,,,"};
}

// gtest makes a new fixture for each test, so each starts with an installation of its own.
struct ImportTest : ::testing::Test {
    test::Installation inst;
    void SetUp() override { ReadClock(); }
};

}  // namespace

TEST_F(ImportTest, OnlyCommentsAreLoggedShownAndCountedAsLines) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; ++i) lines.push_back("; kommentar " + std::to_string(i));
    auto r = inst.import({inst.writeFile("k.txt", lines)});
    EXPECT_TRUE(r.complete);
    ASSERT_GE(r.log.size(), 20u);
    EXPECT_EQ(r.log[0], "LOGGLISTA IMPORT");
    EXPECT_EQ(r.log[1], "");
    EXPECT_EQ(r.log[2], std::string(28, '='));
    EXPECT_EQ(r.log[3], "importerar \"" + inst.dir / "k.txt" + "\"");
    EXPECT_EQ(r.log[5], "; kommentar 1");
    // Comment n is logged at index 4 + n, so the twelfth is at 16 and the summary follows straight
    // after it.
    EXPECT_EQ(r.log[16], "; kommentar 12");
    EXPECT_EQ(r.log[17], "Adderade:   0 Modifierade:   0 Rader:  12");
    EXPECT_EQ(r.log.back(), "IMPORT KLAR!");
    EXPECT_TRUE(std::find(inst.ui.statusLines.begin(), inst.ui.statusLines.end(), "; kommentar 7") !=
                inst.ui.statusLines.end());
}

TEST_F(ImportTest, AWholeFileAddsTheClubItsMembersCompetitionsEntriesAndTeams) {
    std::vector<std::string> f = {"; export", "*Bas"};
    auto bas = basRecord("IK Ymer");
    // Neither this line nor the comment below counts towards the 14 lines of the record, so the
    // club must still come out complete.
    bas.insert(bas.begin() + 3, "");              // an empty line inside the record
    bas.insert(bas.begin() + 5, "; en kommentar");  // and a comment
    f.insert(f.end(), bas.begin(), bas.end());
    f.push_back("*Personer");
    // The blank before Andersson is kept and those after it are dropped; small initials become
    // capitals.
    f.push_back("0012, Andersson  ,erik,storgatan 1,123 45,borås,550101-1234,A,a,08-123,ledare,123,,H21,1234,5,");
    f.push_back(",svensson,åsa");  // few fields: the rest empty, Lnr 9999
    f.push_back("*AnmVal");
    f.push_back("3");
    auto t1 = tavling("24-05-01", "Vårtävlingen");
    f.insert(f.end(), t1.begin(), t1.end());
    f.push_back("*MedlAnm");
    // The blank before the surname matches the stored " Andersson", so the entry finds the
    // registered Erik.
    f.push_back("Erik, Andersson,H21E,1,0,1,0,0,3,40,3600,3700,36000,ug");
    f.push_back("*MedlAnm");
    // Nobody of this name is registered, so the entry also creates the member, who takes the class
    // H10 from this line.
    f.push_back("Nisse,Ny,H10,2,1,0,0,0,0,0,0,0,0,x");
    auto t2 = tavling("24-06-01", "Stafetten");
    f.insert(f.end(), t2.begin(), t2.end());
    f.push_back("*Laganm");
    f.push_back("2,Lag H,300.00,1,12,5000,5100");
    f.push_back("*Laganm");
    f.push_back("1,Lag D,250.50,0,0,0,0");
    auto r = inst.import({inst.writeFile("all.txt", f)});
    EXPECT_TRUE(r.complete) << ::testing::PrintToString(r.log);

    Session& s = *inst.session;
    ASSERT_TRUE(s.membersOpen());
    EXPECT_EQ(s.currentClub(), 1);
    EXPECT_EQ(U(s.club.Klubbnamn()), "IK Ymer");
    EXPECT_EQ(s.club.GiroTyp(), 1);
    EXPECT_EQ(s.club.KategoriKod(1), "A");
    EXPECT_EQ(s.club.KategoriAvgift(1), 150.0_kr);
    EXPECT_EQ(s.club.KategoriKod(2), "U");
    EXPECT_EQ(s.club.KategoriKod(5), "ZZ");  // an empty code keeps the default
    EXPECT_EQ(s.club.AnmAvgiftElit(), 120.0_kr);
    EXPECT_EQ(s.club.AnmAvgiftUngdom(), 30.0_kr);  // empty: the default
    EXPECT_EQ(s.club.AnmAvgiftÖvriga(), 80.0_kr);
    EXPECT_EQ(s.club.Licenserade(), 1);
    EXPECT_EQ(U(s.club.Klubbkassör(1)), "Kassör 1");
    EXPECT_EQ(s.club.Girotext(1), "Girotext ett");
    EXPECT_EQ(s.club.Girotext(9), ".");
    // Comes from the 3 after "*AnmVal"; the statistics checked further down are kept under the
    // same year slot.
    EXPECT_EQ(s.year(), 3);

    auto ms = inst.allMembers();
    ASSERT_EQ(ms.size(), 3u);  // the two of *Personer and the new entrant
    const MedlRec& erik = ms[0];
    EXPECT_EQ(erik.Efternamn(), " Andersson");
    EXPECT_EQ(erik.Förnamn(), "Erik");
    EXPECT_EQ(erik.Adress(), "Storgatan 1");
    EXPECT_EQ(U(erik.Adrort()), "Borås");
    EXPECT_EQ(erik.Lnr(), "0012");
    EXPECT_EQ(erik.BrickSI(), 123);
    EXPECT_EQ(erik.BrickEM(), 0);
    EXPECT_EQ(erik.Ranking(), 1234);
    EXPECT_EQ(erik.Extra1(), 5);
    // Found by name, so the test does not depend on where these two come in the list.
    MedlRec asa{}, ny{};
    for (const auto& m : ms) {
        if (m.Efternamn() == "Svensson") asa = m;
        if (m.Efternamn() == "Ny") ny = m;
    }
    EXPECT_EQ(asa.Lnr(), "9999");
    EXPECT_EQ(U(asa.Förnamn()), "Åsa");
    EXPECT_EQ(ny.Klass(), "H10");

    auto cs = inst.allCompetitions();
    ASSERT_EQ(cs.size(), 2u);
    const AnmRec& a = cs[0];
    EXPECT_EQ(U(a.CompName()), "Vårtävlingen");
    EXPECT_EQ(a.CompDate(), "24-05-01");
    EXPECT_EQ(a.LicenceRequired(), 1);
    EXPECT_EQ(a.OrgGiroKind(), 1);
    EXPECT_EQ(a.ExtraFee1(), 20.0_kr);
    // The entry stores the record number of the member, not the name from the file.
    EXPECT_EQ(a.Entry(1).MemberRecNo(), erik.RecNo());
    EXPECT_EQ(a.Entry(1).Badge(), 7);  // "ug"
    EXPECT_EQ(a.Entry(1).RunTime(), 3700);
    EXPECT_EQ(a.Entry(2).Badge(), 0);  // "x"
    EXPECT_EQ(a.Entry(2).MemberRecNo(), ny.RecNo());
    // Elite ordinary 100 + extra 20, youth late 75.
    EXPECT_EQ(a.CntOrdElite(), 1);
    EXPECT_EQ(a.SumOrdElite(), 100.0_kr);
    EXPECT_EQ(a.CntLateYouth(), 1);
    // The youth fee 50 times the late factor 1.5.
    EXPECT_EQ(a.SumLateYouth(), 75.0_kr);
    EXPECT_EQ(a.SumTotal(), 195.0_kr);
    EXPECT_EQ(s.club.StatAntalOrdinarie(3, 0), 1);
    EXPECT_EQ(s.club.StatAntalEfteranm(3, 0), 1);

    const AnmRec& b = cs[1];
    // A competition with teams points to a record of its own for them, and a number above 0 means
    // that it has one.
    ASSERT_GT(b.TeamRecNo(), 0);
    int32_t rn = 0;
    // Reading through the store loads the team record along with the competition.
    inst.comps->ReadCompetition(kReadFind, "24-06-01", rn);
    EXPECT_EQ(inst.comps->team.TeamTotal(), 3);
    // 2 teams at 300.00 and 1 at 250.50 make 850.50; the three teams also count as ordinary
    // entries of the competition.
    EXPECT_EQ(inst.comps->team.FeeTotal(), 850.5_kr);
    EXPECT_EQ(inst.comps->current.CntOrd(), 3);
    EXPECT_EQ(inst.comps->current.SumTotal(), 850.5_kr);
    // One club, two members and two competitions. The member created by an entry line is not
    // counted.
    EXPECT_TRUE(r.has("Adderade:   5 Modifierade:   0"));
}

TEST_F(ImportTest, ACompetitionOfAStoredDateIsModifiedAndItsCountersStayWhole) {
    inst.addClub("Klubb", 1);
    // A name alone is enough after the number. The members get record numbers 1, 2 and 3 in this
    // order.
    std::vector<std::string> f = {"*Personer", "1,Berg,Anna", "2,Berg,Bo", "3,Ek,Eva"};
    auto t = tavling("24-05-01", "Första");
    f.insert(f.end(), t.begin(), t.end());
    for (const char* n : {"Anna,Berg,D21,3,0,0,0,0", "Bo,Berg,H21,3,0,0,0,0", "Eva,Ek,D21,1,1,0,0,0"}) {
        f.push_back("*MedlAnm");
        f.push_back(n);
    }
    ASSERT_TRUE(inst.import({inst.writeFile("a.txt", f)}).complete);
    // The second file: the same date with one entry.
    std::vector<std::string> g = tavling("24-05-01", "Ändrad");
    g.push_back("*MedlAnm");
    g.push_back("Eva,Ek,D21,3,0,0,0,0");
    auto r = inst.import({inst.writeFile("b.txt", g)});
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.has("Adderade:   0 Modifierade:   1"));
    auto cs = inst.allCompetitions();
    ASSERT_EQ(cs.size(), 1u);
    AnmRec a = cs[0];
    EXPECT_EQ(U(a.CompName()), "Ändrad");
    // Slot 1 overwritten, slots 2 and 3 kept; the counters hold exactly these three.
    EXPECT_EQ(a.Entry(1).EntryClass(), "D21");
    EXPECT_EQ(a.Entry(2).MemberRecNo(), 2);
    EXPECT_EQ(a.Entry(3).MemberRecNo(), 3);
    // Eva in slot 1 and Bo in slot 2. Had the new line been added to the old counts, this would be
    // 3.
    EXPECT_EQ(a.CntOrd(), 2);
    EXPECT_EQ(a.CntOrdOther(), 2);  // Eva (now ordinary, other) and Bo
    // Slot 3 still holds Eva's late elite entry and counts again.
    EXPECT_EQ(a.Entry(3).Late(), 1);
    EXPECT_EQ(a.CntLate(), 1);
    EXPECT_EQ(a.CntLateElite(), 1);
    // The club statistics also hold three entries, two ordinary and one late, so the old figures
    // were taken out before the new ones went in.
    EXPECT_EQ(inst.session->club.StatAntalOrdinarie(1, 0) + inst.session->club.StatAntalEfteranm(1, 0), 3);
}

TEST_F(ImportTest, ARecordCutByAnotherHeaderIsDroppedAndTheClosedClubEndsTheFile) {
    inst.addClub("Gammal", 1);
    std::vector<std::string> f = {"*Bas"};
    auto bas = basRecord("Ny klubb");
    // Only 10 of the 14 lines, so the next header arrives while the record is still open.
    f.insert(f.end(), bas.begin(), bas.begin() + 10);
    f.push_back("*Personer");
    f.push_back("1,Berg,Anna");
    auto r = inst.import({inst.writeFile("x.txt", f)});
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.has("Ofullständig post från rad     2: 10 av 14 rader, togs inte med"));
    EXPECT_EQ(inst.session->clubCount(), 1);
    // Starting on "*Bas" closes the current club, and no new one was completed, so the members
    // after it have nowhere to go.
    EXPECT_FALSE(inst.session->membersOpen());
}

TEST_F(ImportTest, AnUnknownHeaderEndsTheFileWithItsLineNumberAndKeepsWhatCameBefore) {
    inst.addClub("Klubb", 1);
    auto r = inst.import({inst.writeFile("u.txt", {"*Personer", "1,Berg,Anna", "*Klubb", "2,Berg,Bo"})});
    EXPECT_FALSE(r.complete);
    ASSERT_FALSE(inst.ui.boxes.empty());
    EXPECT_EQ(U(inst.ui.boxes.back().text), "Okänd identifierare! Rad:    3");
    EXPECT_TRUE(r.has("Okänd identifierare! Rad:    3"));
    // The three lines up to and including the unknown header are counted; Bo on the fourth is
    // never read.
    EXPECT_TRUE(r.has("Adderade:   1 Modifierade:   0 Rader:   3"));
    EXPECT_EQ(inst.allMembers().size(), 1u);
}

TEST_F(ImportTest, TeamAndEntryLinesBeyondTheTableAreRefusedNotWrittenOver) {
    inst.addClub("Klubb", 1);
    std::vector<std::string> f = tavling("24-07-01", "Lag");
    // The table holds ten teams, so lines eleven and twelve are one and two too many.
    for (int i = 1; i <= 12; ++i) {
        f.push_back("*Laganm");
        f.push_back(std::to_string(i) + ",Klass " + std::to_string(i) + ",10.00,0,0,0,0");
    }
    auto r = inst.import({inst.writeFile("l.txt", f)});
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.has("Max antal laganmälningar [ 10] uppnått kan ej addera! Rad:   30"));
    int32_t rn = 0;
    inst.comps->ReadCompetition(kReadFind, "24-07-01", rn);
    EXPECT_EQ(inst.comps->team.Slot(10).Teams(), 10);
    // 1 + 2 + ... + 10 is 55 teams, and at 10.00 each the fees are 550.00.
    EXPECT_EQ(inst.comps->team.TeamTotal(), 55);
    EXPECT_EQ(inst.comps->team.FeeTotal(), 550.0_kr);
}

TEST_F(ImportTest, AnEntryIsTheRegisteredMemberOnlyWhenBothNamesAreEqual) {
    inst.addClub("Klubb", 1);
    // "Johanna" and "Johan" share the key prefix; Johanna sorts first by address.
    std::vector<std::string> f = {"*Personer", "1,Lind,Johanna,Aaa", "2,Lind,Johan,Bbb"};
    auto t = tavling("24-08-01", "T");
    f.insert(f.end(), t.begin(), t.end());
    // Small letters do not hinder the match with Johan, but "Jo" is only the beginning of a name
    // and does not match.
    f.insert(f.end(), {"*MedlAnm", "johan,lind,H21,3", "*MedlAnm", "Jo,Lind,H21,3"});
    ASSERT_TRUE(inst.import({inst.writeFile("m.txt", f)}).complete);
    auto cs = inst.allCompetitions();
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].Entry(1).MemberRecNo(), 2);  // Johan, not Johanna
    EXPECT_EQ(cs[0].Entry(2).MemberRecNo(), 3);  // "Jo" is a new member
    EXPECT_EQ(inst.allMembers().size(), 3u);
}

TEST_F(ImportTest, AYearOutsideTheTenSlotsIsIgnored) {
    inst.addClub("Klubb", 2);
    // The valid slots are 1 to 10, so this tries the number on either side. Neither is an error;
    // the import is complete and the year stays as it was.
    auto r = inst.import({inst.writeFile("y.txt", {"*AnmVal", "0", "*AnmVal", "11"})});
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(inst.session->year(), 2);
}

TEST_F(ImportTest, WithoutAClubDatabaseTheFileIsSkipped) {
    // false leaves out the club database, so no club can be selected.
    test::Installation bare(false);
    auto r = bare.import({bare.writeFile("p.txt", {"*Personer", "1,A,B"})});
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(U(bare.ui.lastStatus()).rfind("Import/export av", 0), 0u);
    EXPECT_TRUE(r.has("Databas ej vald/ datafiler saknas!"));
}

TEST_F(ImportTest, EightClubsRefuseANinth) {
    for (int i = 1; i <= 8; ++i) inst.addClub("K" + std::to_string(i), 1);
    std::vector<std::string> f = {"*Bas"};
    auto bas = basRecord("Nionde");
    // The record itself is complete, so only the number of clubs can cause the refusal.
    f.insert(f.end(), bas.begin(), bas.end());
    auto r = inst.import({inst.writeFile("b.txt", f)});
    EXPECT_FALSE(r.complete);
    ASSERT_FALSE(inst.ui.boxes.empty());
    EXPECT_EQ(U(inst.ui.boxes.back().text), "Max antal klubbregister uppnått kan ej addera!");
    EXPECT_EQ(inst.session->clubCount(), 8);
    EXPECT_TRUE(inst.session->membersOpen());  // the selected club is open again
}

TEST_F(ImportTest, AFullMemberFileRefusesTheRest) {
    inst.addClub("Klubb", 1);
    std::vector<std::string> f = {"*Personer"};
    // One line more than fits: 1399 members are stored and the last line is refused.
    for (int i = 0; i < 1400; ++i) f.push_back(std::to_string(i) + ",Namn" + std::to_string(i) + ",X");
    auto r = inst.import({inst.writeFile("p.txt", f)});
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(inst.session->memberCount(), 1399);
    EXPECT_TRUE(r.has("Max antal [1400] namn uppnått kan ej addera!"));
}

TEST_F(ImportTest, CancelEndsTheImportAfterTheCurrentRecord) {
    inst.addClub("Klubb", 1);
    // Makes the user interface report a cancel after one line.
    inst.ui.cancelAfterLines = 1;
    auto a = inst.writeFile("a.txt", {"*Personer", "1,A,A", "2,B,B", "3,C,C"});
    auto b = inst.writeFile("b.txt", {"*Personer", "4,D,D"});
    auto r = inst.import({a, b});
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.has("<< avbrutet >>"));
    // The closing line is logged even after a cancel, so it does not mean that the whole import
    // was done; complete tells that.
    EXPECT_EQ(r.log.back(), "IMPORT KLAR!");
    // The cancel ends the whole list of files, not just the current one.
    EXPECT_FALSE(r.has("b.txt"));
    EXPECT_LT(inst.allMembers().size(), 4u);
}

// Bad files: each gives its message, what came before stays, the files stay whole.
TEST_F(ImportTest, BadFilesGiveTheirMessageAndKeepWhatWasImported) {
    inst.addClub("Klubb", 1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        size_t members;  // after the file
    };
    // Writes the lines as they stand on disk, in code page 850 with CR and LF, so that raw bytes
    // can be put before or after them.
    auto crlf = [](std::vector<std::string> ls) {
        std::string b;
        for (auto& l : ls) b += AnsiToOemText(utf8ToAnsi(l)) + "\r\n";
        return b;
    };
    const std::string good = crlf({"*Personer", "1,Berg,Anna,"});
    // All cases run on one installation, and members is the growth from each. With a comma or an
    // overlong line the faulty line is still taken and gives a second member. A refused entry
    // leaves its competition in place. The UTF-8, empty and binary files add nobody. The binary
    // case gives its length of 16 because the literal contains zero bytes, and splits off "ELF"
    // because E would be read as part of the hex escape.
    std::vector<Case> cases = {
        {"comma", good + crlf({"2,Ymer, Borås,Bo,Gata,1,Ort,,,,,,,,,,,,"}), "kommatecken i en text", 2},
        {"long", good + std::string(10000, 'x') + "\r\n", "Rad     3 är längre än 255 tecken", 2},
        {"header", good + crlf({"*Klubbar"}), "Okänd identifierare! Rad:    3", 1},
        {"cut", good + crlf({"*Tävling", "Namn,Arr", "Lördag,24-01-01"}), "Ofullständig post från rad     4:  2 av  5 rader", 1},
        {"range", good + crlf({"*Tävling", "T,A", "L,24-02-02", "0,0,0,,0,0", ",,,0,0,0,0", ",,,,", "*MedlAnm",
                               "Anna,Berg,D21,300", "*MedlAnm", "Anna,Berg,D21,99999,0,0,0,0,70000"}),
         "Talet 300 i fält 4 ryms inte i fältet (0..255), posten togs inte med. Rad:   10", 1},
        // A file in UTF-8 is refused whole, before any of it is taken.
        {"utf8", good + "3,Str\xC3\xB6m,\xC3\x85sa\r\n", "Filen är sparad i UTF-8, inte i teckentabell 850. Rad:    3", 0},
        // An end-of-file mark with more lines after it is no end of file.
        {"eofmark", good + "\x1A\r\n" + crlf({"2,Ek,Bo,"}), "otillåtna tecken (ingen textfil?) Rad:    3", 1},
        {"empty", "", "Filen är tom.", 0},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + good, "otillåtna tecken", 0},
    };
    size_t before = inst.allMembers().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = inst.import({inst.writeRaw(std::string(c.name) + ".txt", c.bytes)});
        EXPECT_FALSE(r.complete);
        EXPECT_TRUE(r.has(c.message)) << ::testing::PrintToString(r.log);
        EXPECT_EQ(r.log.back(), "IMPORT KLAR!");
        size_t now = inst.allMembers().size();
        EXPECT_EQ(now - before, c.members);
        before = now;
    }
    // The refused entry changed nothing; the competition of the range case is whole.
    int32_t rn = 0;
    // This competition came before its faulty entries in the file, so it must be stored, with no
    // entry and no count.
    ASSERT_TRUE(inst.comps->ReadCompetition(kReadFind, "24-02-02", rn).found);
    EXPECT_EQ(inst.comps->current.Entry(1).MemberRecNo(), 0);
    EXPECT_EQ(inst.comps->current.CntOrd(), 0);
}

// The competition that takes entry and team lines is written once when its
// lines end; written after every line (each line its own file, since a file
// ends by writing what it took in) the data files come out byte for byte the
// same.
TEST_F(ImportTest, ACompetitionWrittenOnceStoresTheBytesOfOneWrittenAfterEveryLine) {
    std::vector<std::string> f = {"*Personer", "1,Berg,Anna", "2,Berg,Bo", "3,Ek,Eva"};
    auto add = [&f](const std::vector<std::string>& l) { f.insert(f.end(), l.begin(), l.end()); };
    add(tavling("24-05-01", "Första"));
    for (const char* n : {"Anna,Berg,D21,3,0,1,0,0,2,40,3600,3700,36000, S", "Bo,Berg,H21,3,1,0,0,0",
                          "Eva,Ek,D21,1,1,0,0,0,1,12,100,100,0,ug", "Ny,Person,H35,2,0,0,0,0"}) {
        f.push_back("*MedlAnm");
        f.push_back(n);
    }
    add(tavling("24-06-01", "Stafett"));
    for (int t = 1; t <= 3; ++t) {
        f.push_back("*Laganm");
        f.push_back(std::to_string(t) + ",Lag " + std::to_string(t) + ",300.00,1,12,5000,5100");
    }
    f.push_back("*MedlAnm");
    f.push_back("Bo,Berg,H21,2,0,0,0,0");
    // The first date again, with fewer entries: the stored ones beyond count again.
    add(tavling("24-05-01", "Ändrad"));
    f.push_back("*MedlAnm");
    f.push_back("Eva,Ek,D21,3,0,0,0,0");

    // Each header with its record lines as a file of its own.
    std::vector<std::vector<std::string>> pieces;
    for (const auto& l : f) {
        if (l[0] == '*') pieces.emplace_back();
        pieces.back().push_back(l);
    }
    ASSERT_GT(pieces.size(), 10u);

    test::Installation once, every;
    once.addClub("Klubb", 1);
    every.addClub("Klubb", 1);
    ASSERT_TRUE(once.import({once.writeFile("all.txt", f)}).complete);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        paths.push_back(every.writeFile("p" + std::to_string(i) + ".txt", pieces[i]));
    ASSERT_TRUE(every.import(paths).complete);
    EXPECT_EQ(once.allCompetitions().size(), 2u);
    EXPECT_EQ(once.allMembers().size(), 4u);

    for (auto* i : {&once, &every}) {
        i->session->CloseMemberFile();
        i->session->CloseClubDb();
    }
    int compared = 0;
    // Each directory has an identity of its own in its club database.
    for (auto* i : {&once, &every})
        ASSERT_FALSE(store::clearDirIdentity((i->dir.path() / "data" / "MedlReda.Dat").string()));
    for (const auto& e : std::filesystem::directory_iterator(once.dir.path() / "data")) {
        if (e.path().extension() != ".Dat") continue;
        const std::string a = test::readBytes(e.path().string());
        const std::string b = test::readBytes((every.dir.path() / "data" / e.path().filename()).string());
        EXPECT_FALSE(a.empty()) << e.path();
        EXPECT_TRUE(a == b) << e.path().filename() << " differs";
        ++compared;
    }
    EXPECT_EQ(compared, 4);  // MedlReda, Medl01, Anm0101, Lag0101
}

// Files that old programs wrote and that are valid: the DOS end-of-file mark
// after the last line, and code page 850 lines whose bytes happen to form
// UTF-8 ("Test├ä" is C3 84).
TEST_F(ImportTest, ValidFilesOfOldProgramsAreTakenWhole) {
    inst.addClub("Klubb", 1);
    struct Case {
        const char* name;
        std::string bytes;
        size_t members;
    };
    // One member, with the last line properly ended, so the marks added to it stand on lines of
    // their own.
    const std::string head = "*Personer\r\n1,Berg,Anna,\r\n";
    // In the third case the mark follows directly on the last line and must not end up in a field.
    // In the fourth the bytes C3 84 could be UTF-8, but the lone 0x94 on the next line, "ö" in
    // code page 850, cannot, so the file as a whole is not UTF-8.
    std::vector<Case> cases = {
        {"mark after the last line", head + "\x1A", 1},
        {"marks after the last line", head + "\x1A\x1A\r\n\x1A", 1},
        {"mark ending the last line", "*Personer\r\n1,Ek,Bo,\x1A", 1},
        {"850 that forms UTF-8", "*Personer\r\n1,Test\xC3\x84,Cilla,\r\n2,M\x94rk,Dan,\r\n", 2},
    };
    size_t before = inst.allMembers().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = inst.import({inst.writeRaw("old.txt", c.bytes)});
        EXPECT_TRUE(r.complete) << ::testing::PrintToString(r.log);
        EXPECT_FALSE(r.has("otillåtna"));
        EXPECT_FALSE(r.has("UTF-8"));
        size_t now = inst.allMembers().size();
        EXPECT_EQ(now - before, c.members);
        before = now;
    }
    // Counting members would not show a wrongly decoded name, so two of the names are looked up as
    // well.
    bool bo = false, mork = false;
    for (const auto& m : inst.allMembers()) {
        if (TrimRight(m.Förnamn()) == "Bo") bo = true;  // the mark is not part of the last field
        if (TrimRight(m.Efternamn()) == "Mörk"_ansi) mork = true;
    }
    EXPECT_TRUE(bo);
    EXPECT_TRUE(mork);
}

TEST(Utf8FileLine, AFileIsUtf8OnlyWhenItAllDecodesAndNoLineReadsAsCodePage850) {
    struct Case {
        const char* name;
        std::string bytes;
        int line;
    };
    // The result is the number, counted from 1, of the first line with UTF-8 letters, or 0 when
    // the file is not taken for UTF-8. Plain ASCII gives 0 because it reads the same either way.
    // One sequence that is cut short, overlong or invalid also gives 0 for the whole file, and an
    // end-of-file mark does not disturb the answer.
    const std::vector<Case> cases = {
        {"ascii only", "*Personer\r\n1,Berg,Anna,\r\n", 0},
        {"utf-8 letters", "*Personer\r\n1,Str\xC3\xB6m,\xC3\x85sa,\r\n2,\xC3\x96berg,\xC3\x85ke\r\n", 2},
        {"850 letter elsewhere", "1,Test\xC3\x84,\r\n2,M\x94rk,\r\n", 0},
        {"a lone 850 byte on a later line", "1,\xC3\xA4,\r\n2,\x8E" "ke,\r\n", 0},
        {"cut sequence", "1,Str\xC3", 0},
        {"overlong form", "1,\xC0\xAF,\r\n", 0},
        {"utf-8 then mark", "1,\xC3\xA5\r\n\x1A", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8FileLine(c.bytes), c.line) << c.name;
}

// The import scans its file in pieces: the answers must not depend on where
// a piece ends (inside a UTF-8 sequence, between CR and LF, among the marks).
TEST(IxportFileScan, PiecesOfAnySizeGiveTheAnswersOfTheWholeFile) {
    std::vector<std::string> files = {
        "*Personer\r\n1,Str\xC3\xB6m,\xC3\x85sa,\r\n2,\xC3\x96berg,\xE2\x82\xAC\xF0\x9F\x98\x80\r\n",
        "1,Test\xC3\x84,\r\n2,M\x94rk,\r\n\x1A\x1A\r\n",
        "1,\xC3\xA5\r\n\x1A",
        "1,\xE2\x82\r\n2,\x1A,\r\n\x1A\r\n\x1A",
        "1,Str\xC3",
        "\x1A\r\n",
        "",
    };
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(TALLUX_TEST_DATA) / "import-corpus")) {
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string& bytes = files[k];
        const int mark = DosEofMarkLine(bytes), utf8 = Utf8FileLine(bytes);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
            IxportFileScan scan;
            for (std::size_t at = 0; at < bytes.size(); at += piece) scan.feed(std::string_view(bytes).substr(at, piece));
            scan.finish();
            EXPECT_EQ(scan.eofMarkLine(), mark) << "file " << k << ", pieces of " << piece;
            EXPECT_EQ(scan.utf8Line(), utf8) << "file " << k << ", pieces of " << piece;
        }
    }
    EXPECT_EQ(DosEofMarkLine(files[1]), 3);
    EXPECT_EQ(DosEofMarkLine(files[3]), 3);
    EXPECT_EQ(Utf8FileLine(files[0]), 2);
}

namespace {

// A file broken off inside its last line: the half line is no member, and
// the log names it. The same lines with their line end are taken whole.
TEST_F(ImportTest, AFileCutInsideItsLastLineLeavesThatLineOut) {
    inst.addClub("Klubb", 1);
    const std::string whole = AnsiToOemText(utf8ToAnsi("*Personer\r\n1,Berg,Anna\r\n2,Lind,Björn,Storgatan 1\r\n"));
    const std::string cut = whole.substr(0, whole.size() - 17);  // "...,Lind,B" + "jörn" cut off
    auto r = inst.import({inst.writeRaw("cut.txt", cut)});
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.has("Rad     3 är ofullständig: filen slutar mitt i raden, raden togs inte med."));
    auto ms = inst.allMembers();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(U(ms[0].Efternamn()), "Berg");

    // A DOS end-of-file mark after the last line end is no line at all.
    test::Installation other;
    other.addClub("Klubb", 1);
    auto marked = other.import({other.writeRaw("eof.txt", whole + "\x1A")});
    EXPECT_TRUE(marked.complete);
    EXPECT_FALSE(marked.has("ofullständig"));
    EXPECT_EQ(other.allMembers().size(), 2u);
    // A last line with all its fields, saved by an editor without the final
    // line end, is a whole one.
    test::Installation saved;
    saved.addClub("Klubb", 1);
    const std::string full = AnsiToOemText(
        utf8ToAnsi("*Personer\r\n3,Ek,Eva,Väg 1,12345,Ort,550101-1234,A,A,08-1,,123,,D21,1234,,,"));
    auto editor = saved.import({saved.writeRaw("editor.txt", full)});
    EXPECT_TRUE(editor.complete);
    EXPECT_EQ(saved.allMembers().size(), 1u);
    // Cut between the CR and the LF of the last line: that line is whole.
    test::Installation third;
    third.addClub("Klubb", 1);
    auto cr = third.import({third.writeRaw("cr.txt", whole.substr(0, whole.size() - 1))});
    EXPECT_TRUE(cr.complete);
    EXPECT_EQ(third.allMembers().size(), 2u);
}

// A fee that cannot be read or does not fit an amount field is 0.00, and the
// log names its line; the record is taken.
TEST_F(ImportTest, AnOversizedOrUnreadableFeeIsNamedWithItsLine) {
    inst.addClub("Klubb", 1);
    auto f = tavling("24-06-01", "Avgifter");
    f[3] = "99999999999999999999,50.00,1000000000.00,*1.5,1,0";  // line 4
    f[4] = "1234-5,,BG,10.00,2x.00,0.00,999999999.99";           // line 5
    f.insert(f.end(), {"*Laganm", "2,H21,123456789012.00,0,0,0,0"});  // line 8
    auto r = inst.import({inst.writeFile("fee.txt", f)});
    EXPECT_FALSE(r.complete);
    const std::string tail = "\" kan inte läsas eller är för stort (högst 999999999.99), 0.00 används.";
    EXPECT_TRUE(r.has("Varning: rad     4: beloppet \"99999999999999999999" + tail));
    EXPECT_TRUE(r.has("Varning: rad     4: beloppet \"1000000000.00" + tail));
    EXPECT_TRUE(r.has("Varning: rad     5: beloppet \"2x.00" + tail));
    EXPECT_TRUE(r.has("Varning: rad     8: beloppet \"123456789012.00" + tail));
    auto cs = inst.allCompetitions();
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].FeeElite(), Money{});
    EXPECT_EQ(cs[0].FeeYouth(), 50_kr);
    EXPECT_EQ(cs[0].FeeOther(), Money{});
    EXPECT_EQ(cs[0].ExtraFee1(), Money{});
    EXPECT_EQ(cs[0].ExtraFee3(), 999999999.99_kr);
    EXPECT_EQ(inst.comps->team.Slot(1).Fee(), Money{});
}

// An entry line carries names only: with two members of those names it is
// tied to the first in the register, and the log says so.
TEST_F(ImportTest, AnEntryOfTwoMembersOfTheSameNamesIsNamedInTheLog) {
    inst.addClub("Klubb", 1);
    std::vector<std::string> f = {"*Personer", "0007,Lind,Björn,Aaa", "0012,Lind,Björn,Bbb", "0020,Lind,Bo,Ccc"};
    auto t = tavling("24-08-01", "T");
    f.insert(f.end(), t.begin(), t.end());
    f.insert(f.end(), {"*MedlAnm", "Björn,Lind,H21,3", "*MedlAnm", "Bo,Lind,H21,3"});
    auto r = inst.import({inst.writeFile("same.txt", f)});
    EXPECT_TRUE(r.complete);  // a warning to check, the entry is taken
    EXPECT_TRUE(r.has("Varning: rad    12: 2 medlemmar heter \"Björn Lind\", anmälan knöts till den första i "
                      "registret (nr 0007), kontrollera den."));
    int warnings = 0;
    for (const auto& l : r.log) warnings += l.find("medlemmar heter") != std::string::npos;
    EXPECT_EQ(warnings, 1);  // Bo Lind is one member
    auto cs = inst.allCompetitions();
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0].Entry(1).MemberRecNo(), 1);
    EXPECT_EQ(cs[0].Entry(2).MemberRecNo(), 3);
    EXPECT_EQ(inst.allMembers().size(), 3u);
}

}  // namespace

namespace {

// The pick dialog starts in the data directory the first time, not where
// the program was started; then in the folder the last import came from.
TEST_F(ImportTest, ThePickStartsInTheDataDirectoryThenInTheLastFolder) {
    struct Recording : FilePickView {
        std::vector<std::string> shown;
        std::string pick;
        bool run(FilePickPresenter& p) override {
            shown.push_back(ansiToUtf8(p.directory()));
            if (pick.empty()) return false;
            p.typeName(utf8ToAnsi(pick));
            return p.ok();
        }
    } view;
    inst.addClub("Klubb", 1);
    const std::string file = inst.writeFile("elsewhere.txt", {"; en kommentar"});
    CollectingLogList log;
    Text path;
    ImportTarget t{*inst.session, *inst.members, *inst.comps, inst.ui, path};
    ImportFiles(t, view, log);  // cancelled: the path stays as it was
    EXPECT_TRUE(path.empty());
    view.pick = file;
    ImportFiles(t, view, log);
    ImportFiles(t, view, log);
    ASSERT_EQ(view.shown.size(), 3u);
    const std::string data = std::filesystem::canonical(inst.session->dataDirectory()).string();
    EXPECT_EQ(view.shown[0], data);
    EXPECT_EQ(view.shown[1], data);
    EXPECT_EQ(view.shown[2], std::filesystem::path(file).parent_path().string());
    EXPECT_EQ(ansiToUtf8(path), std::filesystem::path(file).parent_path().string());
    // A folder that is gone since: the data directory again.
    path = utf8ToAnsi(inst.dir.str() + "/borta");
    view.pick.clear();
    ImportFiles(t, view, log);
    EXPECT_EQ(view.shown.back(), data);
}

}  // namespace
