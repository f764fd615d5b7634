/*
 * Checks the exchange of IOF 3.0 XML with a small club that is built anew in each test that needs
 * one. Birth date, sex and status codes are tested first, straight from strings. The entry list
 * tests add members and a competition, save later changes with RewriteCompetition, export, and
 * read the XML through the schema check and XPath. The result list tests go the other way: XML
 * from the helpers below or from a data file is imported, then slots, report counts and log lines
 * are compared. Members come before the competition, because addCompetition takes their numbers.
 */
#include <gtest/gtest.h>

#include "iof_fixture.h"
#include <cstring>

#include "members/member_source.h"
#include "rules/badges.h"

using namespace tallux;
using test::IofClub;
using test::SchemaErrors;
using test::XPathTexts;

namespace {

// theClock() is shared by the whole process, so the fixed time must not outlive the test that
// asked for it. The destructor puts the system clock back even when an ASSERT leaves the test
// early.
struct ClockFixed {
    ClockFixed() { theClock().setSource(std::make_unique<test::FixedClock>()); }  // 2024-03-09 14:05:07
    ~ClockFixed() { theClock().setSource(std::make_unique<SystemClockSource>()); }
};

// n counts from 1, as XPath positions do. The i: prefix is needed because the elements sit in the
// IOF namespace, and an unprefixed name in XPath 1.0 matches only elements without a namespace.
std::string entryPath(int n, const std::string& rest) {
    return "/i:EntryList/i:PersonEntry[" + std::to_string(n) + "]/" + rest;
}

// A result list of the given person results (inner XML of one ClassResult).
std::string resultList(const std::string& classes) {
    // The import refuses another namespace or version, so both are spelled out here. The event
    // date is the 24-05-12 that the competitions in these tests are given.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ResultList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">\n"
           "<Event><Name>Test</Name><StartTime><Date>2024-05-12</Date></StartTime></Event>\n" +
           classes + "</ResultList>\n";
}
// The strings are pasted in as they are, so a caller has to escape markup characters itself.
std::string classResult(const std::string& cls, const std::string& persons) {
    return "<ClassResult><Class><Name>" + cls + "</Name></Class>" + persons + "</ClassResult>\n";
}
// The defaults leave elements out: pos 0 writes no Position and time -1 writes no Time, while time
// 0 would write one. card is a finished ControlCard element, not a number. The default
// organisation differs from the test club's OK Älgen, so an unmatched runner counts among the
// others unless org is given.
std::string person(const std::string& family, const std::string& given, const std::string& status, int pos = 0,
                   int time = -1, const std::string& card = {}, const std::string& org = "IK Annan") {
    std::string r = "<PersonResult><Person><Name><Family>" + family + "</Family><Given>" + given +
                    "</Given></Name></Person><Organisation><Name>" + org + "</Name></Organisation><Result>";
    // Time, Position, Status and card are written in this fixed order, whichever of them are left
    // out.
    if (time >= 0) r += "<Time>" + std::to_string(time) + "</Time>";
    if (pos > 0) r += "<Position>" + std::to_string(pos) + "</Position>";
    r += "<Status>" + status + "</Status>";
    if (!card.empty()) r += card;
    return r + "</Result></PersonResult>";
}

}  // namespace

// ------------------------------------------------------------ small rules

TEST(IofRules, BirthDateFromPersonalNumber) {
    // Two-digit years are placed relative to the year passed in: with 2024, 12 gives 2012 and 85
    // gives 1985, and 24 itself still gives 2024. A plus sign moves the date back a century, so
    // 120305+1234 is 1912. Eight digits carry their own century. The date must exist: 000229
    // passes as 2000 was a leap year, 010229 gives nothing as 2001 was not.
    struct Case {
        const char* persnr;
        const char* date;
    } cases[] = {
        {"850412-1234", "1985-04-12"}, {"120305-1234", "2012-03-05"}, {"240309-0000", "2024-03-09"},
        {"120305+1234", "1912-03-05"}, {"19850412-12", "1985-04-12"}, {"850230-1234", ""},
        {"851312", ""},                {"85", ""},                    {"", ""},
        {"abcdef", ""},                {"000229-1234", "2000-02-29"}, {"010229-1234", ""},
        {"851272-1234", ""},  // a coordination number is no date
    };
    for (const auto& c : cases) EXPECT_EQ(BirthDateFromPersnr(c.persnr, 2024), c.date) << c.persnr;
    // The century turns with the current year, not at a fixed year.
    EXPECT_EQ(BirthDateFromPersnr("250101-1234", 2024), "1925-01-01");
}

// The leading letter decides, H for M and D for F, but a class open to both (HD10) or starting
// with another letter gives an empty string rather than a guess.
TEST(IofRules, SexFromTheClassDesignation) {
    EXPECT_EQ(SexFromClass("H21E"), "M");
    EXPECT_EQ(SexFromClass("D16"), "F");
    EXPECT_EQ(SexFromClass("DU1"), "F");
    EXPECT_EQ(SexFromClass("HD10"), "");
    // The class is converted first because the register's strings are ANSI; in UTF-8 the Ö would
    // be two bytes.
    EXPECT_EQ(SexFromClass(utf8ToAnsi("ÖM5")), "");
    EXPECT_EQ(SexFromClass("U2"), "");
    EXPECT_EQ(SexFromClass(""), "");
}

// A position above zero is its own code, so OK with 3 gives 3, while OK without a position gives
// -5. The other results share negative codes: -1 for MissingPunch and Disqualified, -2 for the
// unfinished, -3 for those who did not start, -4 for Cancelled. Where applies is false the code is
// 0 and must not be stored as a placing.
TEST(IofRules, EveryStatusHasItsCodeOrIsLeftAlone) {
    struct Case {
        const char* status;
        int position;
        bool applies;
        int code;
        bool started;
    } cases[] = {
        {"OK", 3, true, 3, true},          {"OK", 0, true, -5, true},
        {"Finished", 0, true, -5, true},   {"MissingPunch", 0, true, -1, true},
        {"Disqualified", 0, true, -1, true}, {"DidNotFinish", 0, true, -2, true},
        {"OverTime", 0, true, -2, true},   {"SportingWithdrawal", 0, true, -2, true},
        {"NotCompeting", 0, true, -5, true}, {"DidNotStart", 0, true, -3, false},
        {"DidNotEnter", 0, true, -3, false}, {"Cancelled", 0, true, -4, false},
        {"Active", 0, false, 0, true},     {"Inactive", 0, false, 0, false},
        {"Moved", 0, false, 0, false},     {"MovedUp", 0, false, 0, false},
        {"Bogus", 0, false, 0, false},
    };
    // started is checked apart from applies, because the two do not follow each other: Active has
    // started but has no result to store, and DidNotStart has a code but no start.
    for (const auto& c : cases) {
        const IofStatus s = IofStatusFromText(c.status);
        const StatusCode code = PlacingFor(s, c.position);
        EXPECT_EQ(code.applies, c.applies) << c.status;
        EXPECT_EQ(code.code, c.code) << c.status;
        EXPECT_EQ(StatusStarted(s), c.started) << c.status;
    }
}

// ------------------------------------------------------------ EntryList

TEST(IofEntryList, IndividualEntriesAreValidAndCarryNamesCardsClassesAndFees) {
    ClockFixed clock;
    IofClub club;
    // The fields are given name, family name, class, personal number, SI card and Emit card, with
    // 0 for no card. The name goes in with small letters so that the capitalised form in the
    // export is seen to come from the register.
    const int32_t asa = club.addMember({"åsa", "öberg-ängström", "D21E", "850412-1234", 412345, 0});
    const int32_t bo = club.addMember({"Bo", "Ek", "H12", "120305-4321", 0, 77001});
    const int32_t li = club.addMember({"Li", "Lind", "ÖM5", "xx", 0, 0});
    // The second list runs parallel to the members: its 1 marks Åsa's entry as late, and the other
    // two carry no surcharge.
    const int32_t comp = club.addCompetition("24-05-12", {asa, bo, li}, {1, 0, 0});
    AnmRec a = club.competition(comp);
    // The slot is a copy. Marking it changes nothing in the competition until setEntry puts it
    // back, and RewriteCompetition must follow before the export.
    EntrySlot s3 = a.Entry(3);
    s3.setExtra1(1);
    club.comps->current.setEntry(3, s3);
    // The amount belongs to the competition and the mark to the entry. Li's entry alone is marked,
    // so the 25 kr shows up in her fees and not in Bo's.
    club.comps->current.setExtraFee1(25_kr);
    ASSERT_TRUE(club.comps->RewriteCompetition(comp));

    const std::string xml = club.exportEntries(comp);
    EXPECT_EQ(SchemaErrors(xml), "");
    // Searching backwards from position 0 can match only at the very start, so this also fails if
    // a byte order mark or a blank precedes the declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // Comparing the whole vector checks the number of matches along with the text: a second match
    // or a missing one fails as well.
    EXPECT_EQ(XPathTexts(xml, "/i:EntryList/@iofVersion"), std::vector<std::string>{"3.0"});
    EXPECT_EQ(XPathTexts(xml, "/i:EntryList/@createTime"), std::vector<std::string>{"2024-03-09T14:05:07"});
    EXPECT_EQ(XPathTexts(xml, "/i:EntryList/@creator"), std::vector<std::string>{"TALLUX test"});
    EXPECT_EQ(XPathTexts(xml, "/i:EntryList/i:Event/i:Name"), std::vector<std::string>{"Älgträffen"});
    EXPECT_EQ(XPathTexts(xml, "/i:EntryList/i:Event/i:StartTime/i:Date"), std::vector<std::string>{"2024-05-12"});
    EXPECT_EQ(XPathTexts(xml, "//i:PersonEntry").size(), 3u);

    // The register's capitalised form, in UTF-8.
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:Person/i:Name/i:Family")), std::vector<std::string>{"Öberg-Ängström"});
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:Person/i:Name/i:Given")), std::vector<std::string>{"Åsa"});
    // The sex follows the class and not the personal number. The next to last digit, odd for men
    // in a Swedish number, is 3 here, yet D21E gives F; for Bo it is 2, and H12 gives M.
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:Person/@sex")), std::vector<std::string>{"F"});
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:Person/i:BirthDate")), std::vector<std::string>{"1985-04-12"});
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:Organisation/i:Name")), std::vector<std::string>{"OK Älgen"});
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:ControlCard[@punchingSystem='SI']")), std::vector<std::string>{"412345"});
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:Class/i:Name")), std::vector<std::string>{"D21E"});
    // Elite fee 100, late with "*1.5": the surcharge is a fee of its own.
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:AssignedFee/i:Fee[@type='Normal']/i:Amount")),
              std::vector<std::string>{"100.00"});
    // The late fee is the difference and not the total: 100 * 1.5 = 150, less the normal 100,
    // leaves 50.
    EXPECT_EQ(XPathTexts(xml, entryPath(1, "i:AssignedFee/i:Fee[@type='Late']/i:Amount")),
              std::vector<std::string>{"50.00"});

    EXPECT_EQ(XPathTexts(xml, entryPath(2, "i:Person/@sex")), std::vector<std::string>{"M"});
    EXPECT_EQ(XPathTexts(xml, entryPath(2, "i:Person/i:BirthDate")), std::vector<std::string>{"2012-03-05"});
    EXPECT_EQ(XPathTexts(xml, entryPath(2, "i:ControlCard[@punchingSystem='Emit']")), std::vector<std::string>{"77001"});
    EXPECT_EQ(XPathTexts(xml, entryPath(2, "i:ControlCard[@punchingSystem='SI']")).size(), 0u);
    // No fee type is named in the path, so a stray late or extra fee for Bo would appear as a
    // second element and fail the comparison.
    EXPECT_EQ(XPathTexts(xml, entryPath(2, "i:AssignedFee/i:Fee/i:Amount")), std::vector<std::string>{"40.00"});

    // No sex, no birth date and no card where the register does not tell them;
    // the extra fee the entry is marked for.
    EXPECT_EQ(XPathTexts(xml, entryPath(3, "i:Person/@sex")).size(), 0u);
    // The register holds "xx" as Li's personal number, which is no date, so the element is left
    // out instead of being written empty.
    EXPECT_EQ(XPathTexts(xml, entryPath(3, "i:Person/i:BirthDate")).size(), 0u);
    EXPECT_EQ(XPathTexts(xml, entryPath(3, "i:ControlCard")).size(), 0u);
    EXPECT_EQ(XPathTexts(xml, entryPath(3, "i:Class/i:Name")), std::vector<std::string>{"ÖM5"});
    EXPECT_EQ(XPathTexts(xml, entryPath(3, "i:AssignedFee/i:Fee/i:Amount")),
              (std::vector<std::string>{"80.00", "25.00"}));
}

// A team line holds a number of teams, a fee and a text in which a slash parts the class from the
// rest. Each team becomes an entry of its own, with the whole text as its name and the part before
// the slash as its class.
TEST(IofEntryList, TeamLinesBecomeOneTeamEntryPerTeam) {
    ClockFixed clock;
    IofClub club;
    club.addMember({"Åsa", "Åström", "D21", "900314-1242", 512345, 0});
    club.addMember({"Göran", "Sjöström", "H21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-06-01", {});
    LagRec& team = club.comps->team;
    TeamSlot a{}, b{}, c{}, d{};
    // Two teams on one line share their text, so the export numbers them: the names end in 1 and
    // 2. A line with one team gets no number.
    a.setTeams(2);
    // The markup characters show that the name is escaped on the way out: the XML still validates,
    // and XPath reads back the same text.
    a.setTeamClass("H150/OK <&> lag");
    a.setFee(300_kr);
    b.setTeams(1);
    b.setTeamClass("D150");
    b.setFee(250_kr);
    // One team whose line names its runners; another names someone the register does not know.
    c.setTeams(1);
    // The small letters in the second name test that runners are found without regard to case; the
    // export then writes the register's form, Göran.
    c.setTeamClass(utf8ToAnsi("Mix/Åsa Åström, göran sjöström"));
    c.setFee(250_kr);
    d.setTeams(1);
    d.setTeamClass(utf8ToAnsi("Mix/Åsa Åström, Per Okänd"));
    d.setFee(250_kr);
    team.setSlot(1, a);
    // Slot 2 stays empty and yields no team, so the gap does not end the list: D150 from slot 3
    // comes right after the two teams of slot 1.
    team.setSlot(3, b);
    team.setSlot(4, c);
    team.setSlot(5, d);
    TeamTotals(team);
    ASSERT_TRUE(club.comps->RewriteCompetition(comp));

    const std::string xml = club.exportEntries(comp);
    EXPECT_EQ(SchemaErrors(xml), "");
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntry/i:Name"),
              (std::vector<std::string>{"H150/OK <&> lag 1", "H150/OK <&> lag 2", "D150", "Mix/Åsa Åström, göran sjöström",
                                        "Mix/Åsa Åström, Per Okänd"}));
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntry/i:Class/i:Name"),
              (std::vector<std::string>{"H150", "H150", "D150", "Mix", "Mix"}));
    // The fee is per team: the 300 kr of the first line stands in full on both of its teams,
    // neither halved nor added up.
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntry/i:AssignedFee/i:Fee/i:Amount"),
              (std::vector<std::string>{"300.00", "300.00", "250.00", "250.00", "250.00"}));
    // Entry 4 is the line with the known runners: two teams from slot 1, one from slot 3, then
    // this one.
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntry[4]/i:TeamEntryPerson/i:Person/i:Name/i:Given"),
              (std::vector<std::string>{"Åsa", "Göran"}));
    // Legs are numbered from 1 in the order the names stand on the line.
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntry[4]/i:TeamEntryPerson/i:Leg"), (std::vector<std::string>{"1", "2"}));
    // There is one card for two runners, because Göran is registered without any.
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntry[4]/i:TeamEntryPerson/i:ControlCard"), std::vector<std::string>{"512345"});
    // Both runners belong to entry 4. In the last line Per is unknown, and then Åsa is not listed
    // either, although she is in the register: a line names its runners in full or not at all.
    EXPECT_EQ(XPathTexts(xml, "//i:TeamEntryPerson").size(), 2u);
    EXPECT_EQ(XPathTexts(xml, "//i:PersonEntry").size(), 0u);
}

TEST(IofEntryList, ACompetitionWithoutDateOrEntriesIsStillValid) {
    ClockFixed clock;
    IofClub club;
    // Month and day 00 make no date, so the export leaves out StartTime instead of writing a date
    // the schema would reject.
    const int32_t comp = club.addCompetition("24-00-00", {});
    const std::string xml = club.exportEntries(comp);
    EXPECT_EQ(SchemaErrors(xml), "");
    EXPECT_EQ(XPathTexts(xml, "//i:Event/i:StartTime").size(), 0u);
    // The check itself tells an invalid list: one without its event.
    EXPECT_NE(SchemaErrors("<EntryList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\"/>"), "");
}

TEST(IofEntryList, ADeletedMemberIsLeftOutAndTheWriteIsWholeOrNothing) {
    ClockFixed clock;
    IofClub club;
    const int32_t a = club.addMember({"Anna", "Berg", "D21", "", 0, 0});
    const int32_t b = club.addMember({"Bo", "Ek", "H21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-05-12", {a, b});
    // Bo is taken out after he was entered, so the competition still refers to a member number
    // that no longer leads to anyone.
    ASSERT_TRUE(club.members->TakeOutMember(true, b, {}, false));
    // The returned record is dropped: the call is made to have this competition current, since
    // WriteEntryListFile is told no competition number.
    club.competition(comp);
    Text msg;
    EntryListDocument doc;
    ASSERT_TRUE(WriteEntryListFile(*club.session, *club.comps, club.dir / "x.xml", "T", msg, &doc));
    EXPECT_EQ(doc.persons, 1);
    EXPECT_EQ(doc.unknownMembers, 1);
    EXPECT_NE(test::U(msg).find("1 raderade medlemmar utelämnade"), std::string::npos) << test::U(msg);

    // A directory that does not exist: nothing is written, the reason is told.
    EXPECT_FALSE(WriteEntryListFile(*club.session, *club.comps, club.dir / "nej/x.xml", "T", msg));
    EXPECT_NE(test::U(msg).find("Kan ej skapa filen"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(club.dir / "nej"));
}

// ------------------------------------------------------------ ResultList

class IofExampleImport : public ::testing::TestWithParam<bool> {};

// The standard's example result list, after its three runners are entered:
// with their cards registered (matched by card) or without (matched by name).
TEST_P(IofExampleImport, TheExampleResultListGivesPlacingsTimesAndStatuses) {
    // With cards, all three runners must be found by card; without, the registered numbers are 0
    // and all three must be found by name. The results expected below are the same both ways.
    const bool withCards = GetParam();
    IofClub club;
    const int32_t wood = club.addMember({"George", "Wood", "H21", "", withCards ? 794021 : 0, 0});
    const int32_t martin = club.addMember({"Edgar", "Martin", "H21", "", withCards ? 299482 : 0, 0});
    // Lawson's number is registered as Emit while the other two are SI, so the card run covers
    // both systems.
    const int32_t lawson = club.addMember({"Toni", "Lawson", "H35", "", 0, withCards ? 973078 : 0});
    const int32_t comp = club.addCompetition("11-07-30", {wood, martin, lawson});
    // This copy has to be taken before the import, as the counters area is compared with it
    // afterwards.
    const AnmRec before = club.competition(comp);

    auto r = club.importResults(comp, TALLUX_TEST_DATA "/iof/ResultList1.xml");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.matched, 3);
    EXPECT_EQ(withCards ? r.report.byCard : r.report.byName, 3);

    const EntrySlot w = club.slotOf(comp, wood), m = club.slotOf(comp, martin), l = club.slotOf(comp, lawson);
    EXPECT_EQ(w.Placing(), 1);
    EXPECT_EQ(w.RunTime(), 2001);
    EXPECT_EQ(w.WinnerTime(), 2001);
    // Both Wood and Martin count: a runner with a missing punch has started. Martin therefore
    // keeps his own time and gets the winner's time too, but no badge.
    EXPECT_EQ(w.Starters(), 2);
    EXPECT_EQ(BadgeText(w.Badge()), " G");  // category 1.2, the winner
    EXPECT_EQ(m.Placing(), -1);             // MissingPunch
    EXPECT_EQ(m.RunTime(), 2202);
    EXPECT_EQ(m.WinnerTime(), 2001);
    EXPECT_EQ(m.Starters(), 2);
    EXPECT_EQ(m.Badge(), 0);
    EXPECT_EQ(l.Placing(), -3);  // DidNotStart
    EXPECT_EQ(l.RunTime(), 0);
    EXPECT_EQ(l.Starters(), 0);

    // Results change no fees, counts or classes.
    const AnmRec after = club.competition(comp);
    // The area is compared byte for byte, so a change to any counter in it is noticed without
    // naming them one by one.
    EXPECT_EQ(std::memcmp(before.data() + anm::kCountersOffset, after.data() + anm::kCountersOffset,
                          anm::kCountersSize),
              0);
    EXPECT_EQ(TrimRight(after.Entry(1).EntryClass()), "H21");
    EXPECT_TRUE(r.has("IMPORT KLAR!"));
    EXPECT_FALSE(r.has("Varning")) << "the dates agree: the late-entry day gives the century";
}

INSTANTIATE_TEST_SUITE_P(ByCardOrName, IofExampleImport, ::testing::Bool());

TEST(IofResultList, FilesThatAreNoResultListChangeNothing) {
    IofClub club;
    const int32_t wood = club.addMember({"George", "Wood", "H21", "", 794021, 0});
    const int32_t comp = club.addCompetition("11-07-30", {wood});
    // The snapshot covers the whole entry file, and the cases share one club, so a single changed
    // byte shows in the first case that caused it.
    const std::string before = club.entryFileBytes();
    struct Case {
        const char* name;
        // A std::string is needed because the binary case starts with a zero byte, which would end
        // a C string at once; that case passes its length, 4, as well.
        std::string bytes;
        // Each reason is a piece of the log text. Both files with entity declarations are refused
        // for having a DOCTYPE, also when a comment stands before it, while an undeclared entity
        // without a DOCTYPE is reported as malformed XML.
        const char* reason;
    } cases[] = {
        {"entrylist", test::readBytes(TALLUX_TEST_DATA "/iof/EntryList1.xml"), "rotelement är \"EntryList\""},
        {"cut", test::readBytes(TALLUX_TEST_DATA "/iof/ResultList1.xml").substr(0, 3000), "ingen korrekt XML-fil"},
        {"namespace",
         "<ResultList xmlns=\"http://www.orienteering.org/datastandard/2.0\" iofVersion=\"3.0\"/>", "fel namnrymd"},
        {"no namespace", "<ResultList iofVersion=\"3.0\"/>", "fel namnrymd"},
        {"version", "<ResultList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"2.0.3\"/>",
         "version 3.0"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<ResultList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">"
         "<ClassResult><Class><Name>&x;</Name></Class></ClassResult></ResultList>",
         "DOCTYPE"},
        {"entity expansion",
         "<?xml version=\"1.0\"?>\n<!-- lol -->\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<ResultList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">&d;</ResultList>",
         "DOCTYPE"},
        {"undeclared entity",
         "<ResultList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">&x;</ResultList>",
         "ingen korrekt XML-fil"},
        {"binary", std::string("\x00\x01\x02\xff", 4), "ingen korrekt XML-fil"},
        {"empty", "", "ingen korrekt XML-fil"},
    };
    for (const auto& c : cases) {
        const std::string path = club.writeRaw(std::string(c.name) + ".xml", c.bytes);
        auto r = club.importResults(comp, path);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.has(c.reason)) << c.name;
        EXPECT_TRUE(r.has("Inget ändrades")) << c.name;
        // A refused file's log does not end as a finished import.
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(r.log.back().find("IMPORT KLAR"), std::string::npos) << c.name;
        EXPECT_EQ(club.entryFileBytes(), before) << c.name;
    }
    auto missing = club.importResults(comp, club.dir / "finns-inte.xml");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.has("Kan ej läsa filen"));
}

// Two entries share each name. The Annas differ in class, so a D45 result goes to the D45 entry;
// the Bos are both in H21, so nothing tells them apart and neither is changed.
TEST(IofResultList, TiesAreReportedAndTheClassDecidesBetweenNamesakes) {
    IofClub club;
    const int32_t a1 = club.addMember({"Anna", "Berg", "D21", "", 0, 0});
    const int32_t a2 = club.addMember({"Anna", "Berg", "D45", "", 0, 0});
    const int32_t b1 = club.addMember({"Bo", "Ek", "H21", "", 0, 0});
    const int32_t b2 = club.addMember({"Bo", "Ek", "H21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-05-12", {a1, a2, b1, b2});
    const std::string xml = resultList(classResult("D45", person("Berg", "Anna", "OK", 1, 3000)) +
                                       classResult("H21", person("Ek", "Bo", "OK", 2, 2500)));
    auto r = club.importResults(comp, club.writeRaw("r.xml", xml));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.matched, 1);
    EXPECT_EQ(r.report.ties, 1);
    EXPECT_EQ(club.slotOf(comp, a2).Placing(), 1);
    EXPECT_EQ(club.slotOf(comp, a1).Placing(), 0);
    EXPECT_EQ(club.slotOf(comp, b1).Placing(), 0);
    EXPECT_EQ(club.slotOf(comp, b2).Placing(), 0);
    EXPECT_TRUE(r.has("Oavgjort, inget ändrat: Bo Ek (H21) passar 2 anmälningar")) << ::testing::PrintToString(r.log);
}

TEST(IofResultList, CardComesBeforeNameAndEachEntryTakesOneResult) {
    IofClub club;
    // Anna's registered SI card does not occur in the file, so she can be found by name alone.
    const int32_t anna = club.addMember({"Anna", "Berg", "D21", "", 500100, 0});
    const int32_t bo = club.addMember({"Bo", "Ek", "H21", "", 0, 600200});
    const int32_t comp = club.addCompetition("24-05-12", {anna, bo});
    // Anna ran on a card registered to Bo's Emit number under another system:
    // the system decides; Bo's own Emit card finds him whatever name is written.
    const std::string xml = resultList(classResult(
        "H21", person("Okänd", "Namn", "OK", 1, 2000, "<ControlCard punchingSystem=\"Emit\">600200</ControlCard>") +
                   person("Ek", "Bo", "OK", 2, 2100) +
                   person("Berg", "Anna", "OK", 3, 2200, "<ControlCard punchingSystem=\"SI\">600200</ControlCard>")));
    auto r = club.importResults(comp, club.writeRaw("r.xml", xml));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(club.slotOf(comp, bo).Placing(), 1);
    // The time shows that the first result stays: 2000 comes from the card match, and the later
    // line with Bo's name and 2100 does not overwrite it.
    EXPECT_EQ(club.slotOf(comp, bo).RunTime(), 2000);
    EXPECT_EQ(r.report.alreadyMatched, 1);  // "Ek Bo" by name: Bo already has his result
    // Anna is entered in D21 but listed under H21. With one entry of that name, the class does not
    // have to agree.
    EXPECT_EQ(club.slotOf(comp, anna).Placing(), 3);  // SI 600200 is nobody's: her name finds her
    EXPECT_EQ(r.report.byCard, 1);
    EXPECT_EQ(r.report.byName, 1);
}

// Anna is found, but Active is no result yet, so she counts under noResult and not under matched.
// Eva's organisation is the club's own, which gets her a log line by name; Kim and Siv are merely
// counted. Bo is the one entry the file says nothing about.
TEST(IofResultList, TheLogNamesOwnRunnersWithoutEntryAndCountsTheRest) {
    IofClub club;
    const int32_t anna = club.addMember({"Anna", "Berg", "D21", "", 0, 0});
    const int32_t bo = club.addMember({"Bo", "Ek", "H21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-05-12", {anna, bo});
    const std::string xml = resultList(classResult(
        "D21", person("Berg", "Anna", "Active") + person("Lund", "Eva", "OK", 1, 1900, {}, "OK Älgen") +
                   person("Holm", "Kim", "OK", 2, 2000) + person("Sand", "Siv", "OK", 3, 2100)));
    auto r = club.importResults(comp, club.writeRaw("r.xml", xml));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.report.matched, 0);
    EXPECT_EQ(r.report.noResult, 1);
    EXPECT_EQ(r.report.unmatchedOwnClub, 1);
    EXPECT_EQ(r.report.unmatchedOthers, 2);
    EXPECT_EQ(r.report.entriesWithoutResult, 1);
    EXPECT_TRUE(r.has("Inget resultat ännu (status Active), Anna Berg oförändrad"));
    EXPECT_TRUE(r.has("Ingen anmälan med bricka eller namn för Eva Lund (D21)"));
    EXPECT_TRUE(r.has("Inget resultat i filen för Bo Ek H21"));
    // The counts are padded, so the blanks are part of the expected text.
    EXPECT_TRUE(r.has("Ej matchade: egna klubben    1, andra    2"));
    EXPECT_EQ(club.slotOf(comp, anna).Placing(), 0);
}

TEST(IofResultList, WinnerTimeStartersAndBadgeComeFromTheClassResults) {
    IofClub club;
    const int32_t anna = club.addMember({"Anna", "Berg", "D21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-05-12", {anna});
    // W = 45:10 rounds to 46:00, gold up to 51:00 in category 1.2: 3060 is gold.
    // The winner's time is position 1's; the runner who did not start is no starter.
    const std::string xml = resultList(classResult(
        "D21", person("Vinn", "Vera", "OK", 1, 2710) + person("Berg", "Anna", "OK", 2, 3060) +
                   person("Snabb", "Sara", "NotCompeting", 0, 2000) + person("Borta", "Bea", "DidNotStart")));
    auto r = club.importResults(comp, club.writeRaw("r.xml", xml));
    ASSERT_TRUE(r.ok);
    const EntrySlot s = club.slotOf(comp, anna);
    EXPECT_EQ(s.Placing(), 2);
    EXPECT_EQ(s.WinnerTime(), 2710);
    // Vera, Anna and Sara make three: running outside the competition counts as a start. Sara's
    // 2000 is the fastest time but has no position, so the winner's time stays 2710.
    EXPECT_EQ(s.Starters(), 3);
    EXPECT_EQ(BadgeText(s.Badge()), " G");
    // The log gives the time in whole minutes with three digits: 3060 seconds are 51 minutes,
    // written 051.
    EXPECT_TRUE(r.has("  Anna Berg, D21: plac 2, tid 051, märke  G (namn)")) << ::testing::PrintToString(r.log);
}

TEST(IofResultList, ASwedishNameTravelsFromTheEntryListToTheResultsAndBack) {
    ClockFixed clock;
    IofClub club;
    const int32_t asa = club.addMember({"Åsa", "Öberg-Ängström", "D21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-05-12", {asa});
    const std::string entries = club.exportEntries(comp);
    // The names are read from the exported XML and fed back below, so any damage on the way out
    // would keep the import from finding Åsa.
    const auto family = XPathTexts(entries, "//i:Family"), given = XPathTexts(entries, "//i:Given");
    ASSERT_EQ(family, std::vector<std::string>{"Öberg-Ängström"});
    // Event software writes the names as it got them; case does not matter.
    const std::string xml = resultList(classResult("D21", person(family[0], given[0], "OK", 1, 1800) +
                                                              person("ÖBERG-ÄNGSTRÖM", "åsa", "OK", 2, 1900)));
    auto r = club.importResults(comp, club.writeRaw("r.xml", xml));
    ASSERT_TRUE(r.ok);
    // Both spellings lead to the same entry. The first keeps its placing, and the second, with
    // position 2, is counted as already matched.
    EXPECT_EQ(club.slotOf(comp, asa).Placing(), 1);
    EXPECT_EQ(r.report.alreadyMatched, 1);
    EXPECT_TRUE(r.has("  Åsa Öberg-Ängström, D21: plac 1"));
}

TEST(IofResultList, AFileInAnotherEncodingReadsAlike) {
    IofClub club;
    const int32_t asa = club.addMember({"Åsa", "Öst", "D21", "", 0, 0});
    const int32_t comp = club.addCompetition("24-05-12", {asa});
    // The names are the only text here beyond ASCII, so converting them turns the whole file into
    // Latin-1; Ö and Å have the same byte in ANSI and in ISO-8859-1.
    std::string xml = resultList(classResult("D21", person(utf8ToAnsi("Öst"), utf8ToAnsi("Åsa"), "OK", 4, 1800)));
    // The first UTF-8 in the text is the one in the XML declaration. Left as it was, it would
    // contradict the converted bytes, which are not valid UTF-8.
    xml.replace(xml.find("UTF-8"), 5, "ISO-8859-1");
    auto r = club.importResults(comp, club.writeRaw("latin1.xml", xml));
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.log);
    EXPECT_EQ(club.slotOf(comp, asa).Placing(), 4);
}
