// Multi-race and relay result lists, start lists, competitor lists and event
// lists, with files written as event software and the federation's register
// write them, and the standard's examples.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>

#include "exchange/iof_dom.h"
#include "exchange/iof_lists.h"
#include "store/version.h"
#include "iof_fixture.h"

using namespace tallux;

namespace {

// Turns a collected log into UTF-8, the encoding of the expected texts in this source. The
// importers log in the ANSI code page, where Å is one byte and not two, so Swedish letters would
// not be found in the raw lines.
std::vector<std::string> utf8Lines(const std::vector<Text>& ansi) {
    std::vector<std::string> out;
    for (const auto& l : ansi) out.push_back(ansiToUtf8(l));
    return out;
}

bool has(const std::vector<std::string>& log, const std::string& s) {
    for (const auto& l : log)
        if (l.find(s) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& log) {
    std::string out;
    for (const auto& l : log) out += l + "\n";
    return out;
}

// Replaces from wherever it stands in s. The search goes on behind the inserted text, so a to that
// contains from is not replaced again and the loop ends. from must not be empty, since an empty
// text is found at each position. With no match s comes back unchanged.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The club of the two-day event: Åsa (entered in D21), Per and Göran (H21),
// Björn a member without entry, two namesakes Erik Lind and Lisa Berg without
// birth date.
struct TwoDays : test::IofClub {
    int32_t asa, per, bjorn, goran;
    TwoDays() {
        asa = addMember({"Åsa", "Åström", "D21", "900314-1242", 512345, 0});
        per = addMember({"Per", "Öberg", "H21", "881102-1235", 0, 0});
        bjorn = addMember({"Björn", "Ek", "H21", "750630-1211", 0, 0});
        goran = addMember({"Göran", "Sjöström", "H21", "", 0, 0});
        addMember({"Erik", "Lind", "H21", "", 0, 0});
        addMember({"Erik", "Lind", "H35", "", 0, 0});
        addMember({"Lisa", "Berg", "D21", "", 0, 0});
    }
    // Björn is not among the entered, so a result for him meets a member without an entry. The
    // date is given with two digits for the year, while the logs print the same day with four.
    int32_t day(const std::string& date) { return addCompetition(date, {asa, per, goran}); }

    struct Log {
        bool ok;
        std::vector<std::string> lines;
        // The :: is needed: inside Log the name has means this method, and the call with two
        // arguments would not compile without it.
        bool has(const std::string& s) const { return ::has(lines, s); }
        std::string text() const { return joined(lines); }
        bool endsFinished() const { return !lines.empty() && lines.back() == "IMPORT KLAR!"; }
    };
    // Runs one importer against a fresh sink, so the result holds the lines of this call alone.
    // The four methods below differ only in the importer and in what they hand it: one
    // competition, the members, or the competitions as a whole.
    template <typename Fn>
    Log logged(Fn fn) {
        CollectingLogList sink;
        Log r{};
        {
            // The log list lives in this inner block only, so it is gone, with whatever it may
            // hold until then passed on, before sink.lines is read.
            LogList log(sink);
            r.ok = fn(log);
        }
        r.lines = utf8Lines(sink.lines);
        return r;
    }
    // With race 0 the importer picks the race by the competition's date. Another number takes that
    // race of the file whatever its date, and is refused if the file has no such race.
    Log results(int32_t comp, const std::string& path, int32_t race = 0) {
        return logged([&](LogList& l) { return ImportResultListFile(*session, *comps, comp, path, l, nullptr, race); });
    }
    Log starts(int32_t comp, const std::string& path, int32_t race = 0) {
        return logged([&](LogList& l) { return ImportStartListFile(*session, *comps, comp, path, l, nullptr, race); });
    }
    Log competitors(const std::string& path, bool dryRun) {
        return logged([&](LogList& l) { return ImportCompetitorListFile(*session, *members, path, l, dryRun); });
    }
    Log events(const std::string& path) {
        return logged([&](LogList& l) { return ImportEventListFile(*session, *comps, path, l); });
    }
    MedlRec member(int32_t rec) {
        int32_t n = rec;
        EXPECT_TRUE(members->ReadMember(kReadNumber, {}, n).found);
        return members->current;
    }
    // The raw data file of the member block. Comparing it before and after an import shows that
    // nothing was written, also in fields and records the test does not read one by one.
    std::string memberFileBytes() { return test::readBytes(session->blockPath(blocks::MemberName(1)) + ".Dat"); }
};

const std::string kData = TALLUX_TEST_DATA "/iof/";

}  // namespace

// ------------------------------------------------------------ multi-race result lists

TEST(IofMultiRace, TheRaceOfTheCompetitionsDateGivesPlacingTimeAndStart) {
    // The race's date comes from the Race element, else from the day its runners started.
    const std::string file = test::readBytes(kData + "tvadagars-resultat.xml");
    // Cuts the StartTime out of both Race elements and leaves the runners' own start times, so
    // that the day can be told from them alone. The closing </Race> in the searched text ties the
    // cut to the end of a race. The line break and the blanks must be just those of the data file,
    // or nothing is found.
    const std::string withoutRaceDates =
        replaced(replaced(file, "<StartTime><Date>2024-05-11</Date><Time>10:00:00+02:00</Time></StartTime>\n    </Race>",
                          "</Race>"),
                 "<StartTime><Date>2024-05-12</Date><Time>09:00:00+02:00</Time></StartTime>\n    </Race>", "</Race>");
    // Guards the second round: had neither text been found, it would read the same file as the
    // first and prove nothing about a missing race date.
    ASSERT_NE(withoutRaceDates, file);
    for (const bool raceDates : {true, false}) {
        TwoDays club;
        const int32_t day2 = club.day("24-05-12");
        const std::string path = raceDates ? kData + "tvadagars-resultat.xml"
                                           : club.writeRaw("utan-etappdatum.xml", withoutRaceDates);
        auto r = club.results(day2, path);
        ASSERT_TRUE(r.ok) << r.text();
        const EntrySlot asa = club.slotOf(day2, club.asa);
        EXPECT_EQ(asa.Placing(), 1) << r.text();
        EXPECT_EQ(asa.RunTime(), 2300);  // 2300.7: the fraction is dropped
        EXPECT_EQ(asa.WinnerTime(), 2300);
        EXPECT_EQ(asa.Starters(), 2);
        EXPECT_EQ(asa.StartTime(), 9 * 3600 + 44 * 60);
        // The import has written this -1: an entry that no result has reached keeps 0, as Göran's
        // does below. Per's result was thus found and read, though it gave him no place.
        EXPECT_EQ(club.slotOf(day2, club.per).Placing(), -1);
        EXPECT_TRUE(r.has("etapp 2 (Etapp 2, lång)")) << r.text();
        EXPECT_FALSE(r.has("Varning")) << r.text();
        // Göran's time is out of range: named, his entry left as it was.
        EXPECT_TRUE(r.has("Tiden \"99999999\" är ingen giltig tid (högst 999:59), Göran Sjöström oförändrad")) << r.text();
        EXPECT_EQ(club.slotOf(day2, club.goran).Placing(), 0);
        EXPECT_EQ(club.slotOf(day2, club.goran).RunTime(), 0);
        // Björn's club is written "Älgen", but he is the club's member by name and birth date.
        EXPECT_TRUE(r.has("Ingen anmälan med bricka eller namn för Björn Ek (H21)")) << r.text();
        EXPECT_TRUE(r.has("Annan klubb: Émilie Lefèvre (D21), OK Ravinen")) << r.text();
        // Lisa Berg of another club only shares her name with a member: not the club's.
        EXPECT_TRUE(r.has("Annan klubb: Lisa Berg (H21), IFK Berga")) << r.text();
        EXPECT_TRUE(r.has("egna klubben    1, andra    2")) << r.text();
        EXPECT_TRUE(r.endsFinished());
    }
    TwoDays club;
    // The same file read for the first day must give that day's figures: Åsa is second with 2434
    // seconds (40:34), where the second day had her first with 2300 (38:20). Races mixed up would
    // show here.
    const int32_t day1 = club.day("24-05-11");
    auto r = club.results(day1, kData + "tvadagars-resultat.xml");
    ASSERT_TRUE(r.ok) << r.text();
    EXPECT_EQ(club.slotOf(day1, club.asa).Placing(), 2);
    EXPECT_EQ(club.slotOf(day1, club.asa).RunTime(), 2434);
    EXPECT_EQ(club.slotOf(day1, club.per).Placing(), 1);
    // Göran did not run day 1: no result for him in the race.
    EXPECT_TRUE(r.has("Inget resultat i filen för Göran Sjöström H21")) << r.text();
}

TEST(IofMultiRace, NoFittingRaceOrTwoIsRefusedAndARaceCanBeChosen) {
    const std::string file = test::readBytes(kData + "tvadagars-resultat.xml");
    TwoDays club;
    const int32_t other = club.day("24-05-13");
    const std::string before = club.entryFileBytes();
    // race is passed on as it stands, and reason must be found in the log. For the last case both
    // race dates are moved to the 13th; the replacing runs over the whole file, so the start times
    // move along with the races.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t race;
        const char* reason;
    } refused[] = {
        {"no race that day", file, 0, "Resultatlistan har ingen etapp med tävlingens datum 2024-05-13."},
        {"no such race", file, 3, "Resultatlistan har ingen etapp 3."},
        {"two races that day",
         replaced(replaced(file, "2024-05-11", "2024-05-13"), "2024-05-12", "2024-05-13"), 0,
         "Resultatlistan har flera etapper med tävlingens datum 2024-05-13."},
    };
    for (const auto& c : refused) {
        auto r = club.results(other, club.writeRaw("etapper.xml", c.bytes), c.race);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.has(c.reason)) << c.name << "\n" << r.text();
        // The refusal lists the races there are to choose from. The expected text stops before the
        // last digit of the date, because race 1 is on the 11th in two of the cases and on the
        // 13th in the third.
        EXPECT_TRUE(r.has("Etapper i filen: 1 (2024-05-1")) << c.name << "\n" << r.text();
        EXPECT_FALSE(r.endsFinished()) << c.name;
        EXPECT_EQ(club.entryFileBytes(), before) << c.name;
    }
    // Chosen by hand: taken, with the warning against the race's date.
    auto r = club.results(other, kData + "tvadagars-resultat.xml", 1);
    ASSERT_TRUE(r.ok) << r.text();
    EXPECT_EQ(club.slotOf(other, club.asa).Placing(), 2);
    EXPECT_TRUE(r.has("Varning: resultatlistans datum 2024-05-11 är inte tävlingens 2024-05-13.")) << r.text();
}

// Makes a one-race file out of the two-race file and reads it for a competition on that race's day
// and for one a day later. With a single race a wrong date gives a warning and the results are
// still taken; with several races it is a refusal, as in the test above.
TEST(IofMultiRace, AOneRaceFileIsWarnedAgainstItsRaceDateNotTheEvents) {
    // Day 2 of the event sent alone: the event starts on the 11th, its one race is on the 12th.
    const std::string file = test::readBytes(kData + "tvadagars-resultat.xml");
    const std::size_t race1 = file.find("    <Race>"), race2 = file.find("    <Race>", race1 + 1);
    std::string day2 = file.substr(0, race1) + file.substr(race2);
    // Takes out the runners' results of race 1 from the front, searching anew each time since a
    // cut moves what follows. The 9 is the length of "</Result>": with the end tag at position e,
    // e + 9 - at characters go, the tag included.
    for (std::size_t at; (at = day2.find("<Result raceNumber=\"1\">")) != std::string::npos;)
        day2.erase(at, day2.find("</Result>", at) + 9 - at);
    ASSERT_EQ(day2.find("<RaceNumber>1</RaceNumber>"), std::string::npos);
    ASSERT_EQ(day2.find("raceNumber=\"1\""), std::string::npos);
    for (const auto& [date, warned] : {std::pair{"24-05-12", false}, std::pair{"24-05-13", true}}) {
        TwoDays club;
        const int32_t comp = club.day(date);
        auto r = club.results(comp, club.writeRaw("dag2.xml", day2));
        ASSERT_TRUE(r.ok) << r.text();
        EXPECT_EQ(club.slotOf(comp, club.asa).Placing(), 1) << r.text();
        EXPECT_EQ(r.has("Varning: resultatlistans datum 2024-05-12 är inte tävlingens 2024-05-13."), warned) << r.text();
        // The event itself starts on the 11th. That date must not be the one compared, or the
        // second day's file would be warned against on its own day.
        EXPECT_FALSE(r.has("2024-05-11 är inte")) << r.text();
    }
    // The standard's example of one race without a Race element: its event's date; it is race 1 and no other.
    TwoDays club;
    const int32_t wood = club.addMember({"George", "Wood", "H21", "", 794021, 0});
    const int32_t comp = club.addCompetition("11-07-31", {wood});
    auto two = club.results(comp, kData + "ResultList1.xml", 2);
    EXPECT_FALSE(two.ok);
    EXPECT_TRUE(two.has("Resultatlistan har ingen etapp 2 (den har bara en, etapp 1).")) << two.text();
    auto r = club.results(comp, kData + "ResultList1.xml", 1);
    ASSERT_TRUE(r.ok) << r.text();
    EXPECT_EQ(club.slotOf(comp, wood).Placing(), 1);
    EXPECT_TRUE(r.has("Varning: resultatlistans datum 2011-07-30 är inte tävlingens 2011-07-31.")) << r.text();
}

// The file is nothing but zero bytes, so it could not be read as XML. That the log names the limit
// and no read error shows that the size is checked before the content is parsed.
TEST(IofFiles, ATooLargeFileSaysTheLimit) {
    TwoDays club;
    const int32_t comp = club.day("24-05-12");
    const std::string path = club.dir / "stor.xml";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);  // 100 MB, sparse
    ::close(fd);
    const std::string before = club.entryFileBytes();
    // The four imports run while this list is being built, before the loop body sees the first
    // log. The entry file's bytes are therefore read ahead of it and compared once, behind the
    // loop.
    for (auto r : {club.results(comp, path), club.starts(comp, path), club.competitors(path, false), club.events(path)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.has("Filen är för stor: en IOF-fil får vara högst 64 MB.")) << r.text();
        EXPECT_FALSE(r.has("Läsfel")) << r.text();
        EXPECT_FALSE(r.endsFinished());
    }
    EXPECT_EQ(club.entryFileBytes(), before);
}

// ------------------------------------------------------------ relays

TEST(IofRelay, TheClubsTeamSetsItsTeamLineAndItsRunnersAreNamed) {
    // Two ways of entering a team. In the first round the entry line names the team behind the
    // class; in the second it says only that the class has two teams, and the import has to settle
    // on one and say so in the log.
    for (const bool named : {true, false}) {
        TwoDays club;
        club.addMember({"Ove", "Falk", "H21", "", 0, 0});  // a namesake of another club's runner
        club.comps->NewCompetition();
        AnmRec& a = club.comps->current;
        a.setCompDate("24-09-08");
        a.setLateEntryDeadline("Onsdag   20240000");
        TeamSlot h150{}, d120{};
        h150.setTeams(named ? 1 : 2);
        h150.setTeamClass(named ? "H150/Älgen 1"_ansi : "H150");
        h150.setFee(300_kr);
        d120.setTeams(1);
        d120.setTeamClass("D120");
        club.comps->team.setSlot(1, h150);
        club.comps->team.setSlot(2, d120);
        TeamTotals(club.comps->team);
        int32_t comp = 0;
        ASSERT_TRUE(club.comps->StoreCompetition(true, comp));

        // Älgen 2 gets an organisation that is not spelled as the club's, so its name no longer
        // tells whose team it is. Its runners, Per and Björn, are members and must do so instead.
        const std::string relay = replaced(test::readBytes(kData + "stafett-resultat.xml"),
                                           "<Name>Älgen 2</Name>\n      <Organisation><Name>OK Älgen</Name>",
                                           "<Name>Älgen 2</Name>\n      <Organisation><Name>Älgens OK</Name>");
        auto r = club.results(comp, club.writeRaw("stafett.xml", relay));
        ASSERT_TRUE(r.ok) << r.text();
        club.competition(comp);
        const TeamSlot t = club.comps->team.Slot(1);
        EXPECT_EQ(t.Placing(), 2) << r.text();
        // The sum of the two legs checked below, 36:40 and 35:50: 2200 + 2150 = 4350 seconds. So
        // the line holds Älgen 1's result in both rounds, also where the entry did not name the
        // team.
        EXPECT_EQ(t.RunTime(), 4350);
        EXPECT_EQ(t.WinnerTime(), 4100);
        EXPECT_EQ(t.Starters(), 3);
        EXPECT_EQ(t.Fee(), 300_kr);
        // The other club's team of D120 is not the club's: its line stays.
        EXPECT_EQ(club.comps->team.Slot(2).Placing(), 0);
        EXPECT_EQ(club.comps->team.Slot(2).RunTime(), 0);
        // Leg times are printed with three digits for the minutes. Full minutes drop the seconds,
        // so 2400 seconds reads 040 further down.
        EXPECT_TRUE(r.has("Åsa Åström, sträcka 1, tid 036:40 (Älgen 1, H150)")) << r.text();
        EXPECT_TRUE(r.has("Göran Sjöström, sträcka 2, tid 035:50 (Älgen 1, H150)")) << r.text();
        // A team whose organisation is written otherwise is the club's by its runners.
        EXPECT_TRUE(r.has("Per Öberg, sträcka 1, tid 040 (Älgen 2, H150)")) << r.text();
        EXPECT_TRUE(r.has("Björn Ek, sträcka 2, tid 041:40 MissingPunch (Älgen 2, H150)")) << r.text();
        // The club has a member of this name, but the runner in the file belongs to another club's
        // team. A matching name alone must not bring a team to the club.
        EXPECT_FALSE(r.has("Ove Falk")) << r.text();
        EXPECT_FALSE(r.has("Zoé Renée")) << r.text();
        EXPECT_FALSE(r.has("Inget resultat i filen")) << r.text();
        EXPECT_FALSE(r.has("Lagresultat läses inte")) << r.text();
        EXPECT_EQ(r.has("klubben har 2 lag i klassen"), !named) << r.text();
        EXPECT_TRUE(r.endsFinished());
    }
}

// The competition has single entries and no team line, so a relay result has no slot to go into.
// The log names the legs, an entered runner gets a pointer to them in place of the missing-result
// line, and the import still counts as done.
TEST(IofRelay, RunnersEnteredOneByOneAreNamedWithTheirLegNotReportedMissing) {
    TwoDays club;
    const int32_t comp = club.day("24-09-08");
    const std::string before = club.entryFileBytes();
    auto r = club.results(comp, kData + "stafett-resultat.xml");
    ASSERT_TRUE(r.ok) << r.text();
    EXPECT_TRUE(r.has("Tävlingen har inga laganmälningar")) << r.text();
    EXPECT_TRUE(r.has("    Åsa Åström, sträcka 1, tid 036:40 (Älgen 1, H150)")) << r.text();
    EXPECT_TRUE(r.has("  Åsa Åström, D21: sprang i lag, se ovan")) << r.text();
    EXPECT_TRUE(r.has("  Per Öberg, H21: sprang i lag, se ovan")) << r.text();
    EXPECT_FALSE(r.has("Inget resultat i filen")) << r.text();
    EXPECT_EQ(club.entryFileBytes(), before);  // nothing to write
}

// ------------------------------------------------------------ start lists

TEST(IofStartList, TheRaceOfTheDayGivesTheEntriesTheirStartTimes) {
    TwoDays club;
    const int32_t day2 = club.day("24-05-12");
    const int32_t day1 = club.day("24-05-11");
    auto r = club.starts(day2, kData + "tvadagars-start.xml");
    ASSERT_TRUE(r.ok) << r.text();
    // "07:44:30Z" is UTC: 09:44:30 on the Swedish summer clock; a time without zone is taken as written.
    EXPECT_EQ(club.slotOf(day2, club.asa).StartTime(), 9 * 3600 + 44 * 60 + 30);
    EXPECT_EQ(club.slotOf(day2, club.per).StartTime(), 9 * 3600 + 50 * 60);
    EXPECT_EQ(club.slotOf(day2, club.asa).Placing(), 0);
    EXPECT_TRUE(r.has("  Åsa Åström, D21: start 09:44:30 (bricka)")) << r.text();
    // Two cases are kept apart: here Göran is not in the race at all, while on the first day,
    // below, he is in the file but without a time. The log must say which it was.
    EXPECT_TRUE(r.has("Ingen start i filen för Göran Sjöström H21")) << r.text();
    EXPECT_TRUE(r.has("Annan klubb: Émilie Lefèvre (D21), OK Ravinen")) << r.text();
    EXPECT_TRUE(r.endsFinished());

    auto r1 = club.starts(day1, kData + "tvadagars-start.xml");
    ASSERT_TRUE(r1.ok) << r1.text();
    EXPECT_EQ(club.slotOf(day1, club.asa).StartTime(), 10 * 3600 + 21 * 60);
    EXPECT_TRUE(r1.has("Ingen starttid i filen, Göran Sjöström H21 oförändrad")) << r1.text();

    // A day of neither race: refused, nothing changed.
    const int32_t day3 = club.day("24-05-13");
    // Taken after day3 was added, since a new competition with its entries changes the file by
    // itself. The two refusals below must then leave it byte for byte.
    const std::string before = club.entryFileBytes();
    auto r3 = club.starts(day3, kData + "tvadagars-start.xml");
    EXPECT_FALSE(r3.ok);
    EXPECT_TRUE(r3.has("Startlistan har ingen etapp med tävlingens datum 2024-05-13.")) << r3.text();
    EXPECT_EQ(club.entryFileBytes(), before);
    // A result list is no start list.
    auto wrong = club.starts(day3, kData + "ResultList1.xml");
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.has("Filen är ingen startlista: dess rotelement är \"ResultList\"")) << wrong.text();
    EXPECT_EQ(club.entryFileBytes(), before);
}

TEST(IofStartList, TheStandardsExampleAndTheEntryListShowTheStartTimes) {
    test::IofClub club;
    const int32_t wood = club.addMember({"George", "Wood", "H21", "", 794021, 0});
    const int32_t martin = club.addMember({"Edgar", "Martin", "H21", "", 0, 0});
    const int32_t comp = club.addCompetition("11-07-30", {wood, martin});
    CollectingLogList sink;
    {
        LogList log(sink);
        ASSERT_TRUE(ImportStartListFile(*club.session, *club.comps, comp, kData + "StartList1.xml", log));
    }
    EXPECT_EQ(club.slotOf(comp, wood).StartTime(), 10 * 3600);
    EXPECT_EQ(club.slotOf(comp, martin).StartTime(), 10 * 3600 + 3 * 60);
}

// ------------------------------------------------------------ competitor lists

TEST(IofCompetitorList, TheMembersAreWrittenValidWithSexBirthDateAddressAndCards) {
    TwoDays club;
    // The record is read first, then changed in current, then written back; reading it later would
    // throw the changes away. The city is converted because the register holds the ANSI code page.
    club.members->ReadMember(kReadNumber, {}, club.asa);
    club.members->current.setAdress("Storgatan 5");
    club.members->current.setPostnr("123 45");
    club.members->current.setAdrort(utf8ToAnsi("Växjö"));
    club.members->current.setBrickEM(223344);
    ASSERT_TRUE(club.members->RewriteMember(club.asa));
    const std::string path = club.dir / "medlemmar.xml";
    Text msg;
    ASSERT_TRUE(WriteCompetitorListFile(*club.session, path, PlainProgramName(), msg)) << ansiToUtf8(msg);
    EXPECT_EQ(ansiToUtf8(msg), "Medlemslistan skrevs: 7 medlemmar.");
    const std::string xml = test::readBytes(path);
    EXPECT_EQ(test::SchemaErrors(xml), "");
    EXPECT_NE(xml.find("creator=\"TALLUX 1.70\""), std::string::npos);
    const std::string asa = "//i:Competitor[i:Person/i:Name/i:Given='Åsa']";
    // In a Swedish personal number the last digit but one is even for a woman and odd for a man: 4
    // for Åsa, 3 for Per below. Their classes say the same.
    EXPECT_EQ(test::XPathTexts(xml, asa + "/i:Person/@sex"), std::vector<std::string>{"F"});
    EXPECT_EQ(test::XPathTexts(xml, asa + "/i:Person/i:BirthDate"), std::vector<std::string>{"1990-03-14"});
    EXPECT_EQ(test::XPathTexts(xml, asa + "/i:Person/i:Address/i:City"), std::vector<std::string>{"Växjö"});
    EXPECT_EQ(test::XPathTexts(xml, asa + "/i:Organisation/i:Name"), std::vector<std::string>{"OK Älgen"});
    EXPECT_EQ(test::XPathTexts(xml, asa + "/i:ControlCard"), (std::vector<std::string>{"512345", "223344"}));
    EXPECT_EQ(test::XPathTexts(xml, asa + "/i:ControlCard/@punchingSystem"), (std::vector<std::string>{"SI", "Emit"}));
    EXPECT_EQ(test::XPathTexts(xml, "//i:Competitor[i:Person/i:Name/i:Given='Per']/i:Person/@sex"),
              std::vector<std::string>{"M"});
    // Without a personal number the class tells the sex, and there is no birth date.
    EXPECT_EQ(test::XPathTexts(xml, "//i:Competitor[i:Person/i:Name/i:Given='Göran']/i:Person/@sex"),
              std::vector<std::string>{"M"});
    EXPECT_TRUE(test::XPathTexts(xml, "//i:Competitor[i:Person/i:Name/i:Given='Göran']/i:Person/i:BirthDate").empty());
}

// The same file is read twice, first dry and then for real. The dry run must count the three
// changes the real one makes, Åsa's Emit card and the SI cards of Per and Björn, and write none of
// them.
TEST(IofCompetitorList, CardsOfMatchedMembersAreUpdatedAndNobodyIsAdded) {
    TwoDays club;
    const std::string before = club.memberFileBytes();
    auto dry = club.competitors(kData + "forbundet-tavlande.xml", true);
    ASSERT_TRUE(dry.ok) << dry.text();
    EXPECT_EQ(club.memberFileBytes(), before);
    EXPECT_TRUE(dry.has("Skulle ändras:     3")) << dry.text();

    auto r = club.competitors(kData + "forbundet-tavlande.xml", false);
    ASSERT_TRUE(r.ok) << r.text();
    EXPECT_EQ(club.member(club.asa).BrickSI(), 512345);
    EXPECT_EQ(club.member(club.asa).BrickEM(), 223344);
    EXPECT_EQ(club.member(club.per).BrickSI(), 8123456);
    EXPECT_EQ(club.member(club.bjorn).BrickSI(), 2000001);
    EXPECT_TRUE(r.has("  Åsa Åström: Emit - -> 223344 (bricka)")) << r.text();
    EXPECT_TRUE(r.has("  Per Öberg: SI - -> 8123456 (namn och födelsedatum)")) << r.text();
    // Two members named Erik Lind and no birth date: neither is touched.
    EXPECT_TRUE(r.has("Flera medlemmar passar, inget ändrat: Erik Lind, OK Älgen (2 med namnet)")) << r.text();
    EXPECT_TRUE(r.has("Ingen medlem: Émilie Lefèvre 1995-08-08, OK Ravinen")) << r.text();
    EXPECT_EQ(club.allMembers().size(), 7u);
    for (const MedlRec& m : club.allMembers())
        if (TrimRight(m.Efternamn()) == "Lind") EXPECT_EQ(m.BrickSI(), 0);
    EXPECT_TRUE(r.endsFinished());

    // The standard's example knows none of them: all listed, none added.
    const std::string after = club.memberFileBytes();
    auto ex = club.competitors(kData + "CompetitorList1.xml", false);
    ASSERT_TRUE(ex.ok) << ex.text();
    EXPECT_TRUE(ex.has("Ingen medlem: Mary West 1972-12-16, Unintentional Navigators")) << ex.text();
    EXPECT_EQ(club.memberFileBytes(), after);
    // Another list is refused.
    auto wrong = club.competitors(kData + "EventList1.xml", false);
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.has("Filen är ingen tävlandelista: dess rotelement är \"EventList\"")) << wrong.text();
}

// ------------------------------------------------------------ event lists

TEST(IofEventList, TheYearsCompetitionsAreMadeAndThoseThereSkipped) {
    TwoDays club;
    club.day("24-05-12");  // "Älgträffen", already there
    club.comps->NewCompetition();
    // A copy of the values a new competition starts with, taken before the import makes use of
    // comps. The fees and the badge table of an imported competition must equal these, not stay at
    // zero or come from a neighbour.
    const AnmRec fresh = club.comps->current;
    auto r = club.events(kData + "tavlingar-2024.xml");
    ASSERT_TRUE(r.ok) << r.text();
    EXPECT_TRUE(r.has("Finns redan, hoppades över: Älgträffen 2024-05-12")) << r.text();
    EXPECT_TRUE(r.has("  24-04-20 Lördag Vårsprinten i Örebro, Örebro OK")) << r.text();
    EXPECT_TRUE(r.has("  24-07-06 Lördag Sommartredagars, E2, Gävle OK")) << r.text();
    EXPECT_TRUE(r.has("Utan datum, hoppades över: Nattcupen utan datum")) << r.text();
    // This event is in the file twice. The first one was made, and the second then meets it: the
    // check for what is there already must also see competitions made earlier in the same run.
    EXPECT_TRUE(r.has("Finns redan, hoppades över: Vårsprinten i Örebro 2024-04-20")) << r.text();
    EXPECT_TRUE(r.has("Inställd, hoppades över: Höstkavlen 2024-10-05")) << r.text();
    // The four skipped are one there before, one without a date, one repeated and one cancelled. 5
    // + 4 makes the 9 of the file, and 5 with the one there before makes the 6 stored
    // competitions.
    EXPECT_TRUE(r.has("Tävlingar i filen:    9  Skapade:    5  Hoppades över:    4")) << r.text();
    const std::vector<AnmRec> all = club.allCompetitions();
    ASSERT_EQ(all.size(), 6u);
    const AnmRec& sprint = all[0];
    EXPECT_EQ(sprint.CompDate(), "24-04-20");
    EXPECT_EQ(ansiToUtf8(TrimRight(sprint.CompWeekday())), "Lördag");
    EXPECT_EQ(ansiToUtf8(TrimRight(sprint.CompName())), "Vårsprinten i Örebro");
    EXPECT_EQ(ansiToUtf8(TrimRight(sprint.Organiser())), "Örebro OK");
    EXPECT_EQ(sprint.FeeElite(), fresh.FeeElite());
    EXPECT_EQ(sprint.FeeOther(), fresh.FeeOther());
    EXPECT_EQ(sprint.BadgeTable(), fresh.BadgeTable());
    EXPECT_EQ(ansiToUtf8(sprint.LateEntryDeadline()), "Onsdag   20240000");
    // Again: everything is there.
    auto again = club.events(kData + "tavlingar-2024.xml");
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.has("Skapade:    0  Hoppades över:    9")) << again.text();

    // The standard's example, and a list of another kind refused.
    TwoDays other;
    auto ex = other.events(kData + "EventList1.xml");
    ASSERT_TRUE(ex.ok) << ex.text();
    EXPECT_TRUE(ex.has("  11-07-31 Söndag Example event")) << ex.text();
    auto wrong = other.events(kData + "CompetitorList1.xml");
    EXPECT_FALSE(wrong.ok);
    EXPECT_FALSE(wrong.endsFinished());
    EXPECT_EQ(other.allCompetitions().size(), 1u);
}

TEST(IofFiles, DateTimesAreReadOnTheCompetitionsClock) {
    // A time that ends in Z is turned into Swedish time. With an offset, or with none, the clock
    // is kept as written: 10:32 with -05:00 stays 10:32. At the change in spring 00:59:59Z is
    // 01:59:59, and a second later it is 03:00.
    struct Case {
        const char* text;
        bool ok;
        const char* date;
        // Seconds after midnight on the day in date. They do not always rise with time: at the
        // change in autumn 00:59:59Z gives 02:59:59 and the next second gives 02:00.
        int32_t seconds;
    } cases[] = {
        {"2024-05-12T10:32:00+02:00", true, "2024-05-12", 10 * 3600 + 32 * 60},
        {"2024-05-12T10:32:00", true, "2024-05-12", 10 * 3600 + 32 * 60},
        {"2024-05-12T10:32:00.250-05:00", true, "2024-05-12", 10 * 3600 + 32 * 60},
        {"2024-05-12T08:32:00Z", true, "2024-05-12", 10 * 3600 + 32 * 60},      // summer: +2
        {"2024-01-20T09:00:00Z", true, "2024-01-20", 10 * 3600},                // winter: +1
        {"2024-03-31T00:59:59Z", true, "2024-03-31", 1 * 3600 + 59 * 60 + 59},  // before the change
        {"2024-03-31T01:00:00Z", true, "2024-03-31", 3 * 3600},                 // after it
        {"2024-10-27T00:59:59Z", true, "2024-10-27", 2 * 3600 + 59 * 60 + 59},
        {"2024-10-27T01:00:00Z", true, "2024-10-27", 2 * 3600},
        {"2024-12-31T23:30:00Z", true, "2025-01-01", 30 * 60},                  // the next day in Sweden
        {"2024-05-12T24:00:00", true, "2024-05-13", 0},
        {"2024-02-30T10:00:00", false, "", 0},
        {"2024-05-12 10:00:00", false, "", 0},
        {"2024-05-12T10:00:00+2", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        iofdom::DateTime t;
        ASSERT_EQ(iofdom::ReadDateTime(c.text, t), c.ok) << c.text;
        // A refused text leaves nothing to compare; the empty date and the 0 in its row are
        // fillers. Refused are a day that does not exist, a blank in place of the T, a zone of one
        // digit and an empty text.
        if (!c.ok) continue;
        EXPECT_EQ(t.date, c.date) << c.text;
        EXPECT_EQ(t.seconds, c.seconds) << c.text;
    }
    // Days count from 0 for Sunday to 6 for Saturday, and -1 says that there is no such day. 2000
    // was a leap year, being divisible by 400; 2023 was not.
    EXPECT_EQ(iofdom::Weekday("2024-04-20"), 6);
    EXPECT_EQ(iofdom::Weekday("2011-07-31"), 0);
    EXPECT_EQ(iofdom::Weekday("2000-02-29"), 2);
    EXPECT_EQ(iofdom::Weekday("2023-02-29"), -1);
    int32_t s = 0;
    // 59999 seconds is 999:59, the longest time that is accepted. The fraction is cut and not
    // rounded, or 59999.9 would become 60000 and be refused. A negative number and a time with a
    // colon are refused as well.
    EXPECT_TRUE(iofdom::ReadSeconds("59999.9", s));
    EXPECT_EQ(s, 59999);
    EXPECT_FALSE(iofdom::ReadSeconds("60000", s));
    EXPECT_FALSE(iofdom::ReadSeconds("-1", s));
    EXPECT_FALSE(iofdom::ReadSeconds("12:30", s));
}
