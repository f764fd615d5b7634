// Entries and results in the orienteering federations' data standard, IOF
// XML 3.0: a competition's entries written as an EntryList for the online
// entry systems, and the ResultList that event software sends back read into
// the competition's entry slots.
//
// The entry list is UTF-8 in the namespace of the standard. The result list
// is read without any schema, network or entity loading: its root element and
// namespace are checked, a document type declaration is refused, and nothing
// is changed unless the whole file reads as a result list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <map>
#include <vector>

#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/ansi.h"
#include "store/clock.h"
#include "store/money.h"

struct _xmlNode;

namespace tallux {

class Session;
class MemberStore;
class MemberSource;
class CompetitionStore;
class LogList;
class Ui;

inline constexpr std::string_view kIofNamespace = "http://www.orienteering.org/datastandard/3.0";

// ------------------------------------------------------------ small rules

// The birth date "YYYY-MM-DD" that a personal number begins with: eight digits
// YYYYMMDD, or six digits YYMMDD (a "+" after them marks a person of a hundred
// years or more; otherwise the century is the latest that does not lie in the
// future of currentYear). Empty when the digits are no calendar date.
std::string BirthDateFromPersnr(std::string_view persnr, int currentYear);
// "M" for a men's class (H...), "F" for a women's class (D...), empty when the
// class does not tell.
std::string_view SexFromClass(std::string_view designation);
// The competition's date "YYYY-MM-DD", empty when it is no calendar date.
std::string CompetitionIsoDate(const AnmRec& a, int currentYear);
// "2024-03-09T14:05:07" from a clock reading.
std::string IsoDateTime(const LocalTime& t);

// ------------------------------------------------------------ EntryList

struct EntryListInput {
    const AnmRec& competition;
    const LagRec& team;
    Text clubName;  // ANSI
    MemberSource& members;
    LocalTime created;
    std::string_view creator = "TALLUX";
};

struct EntryListDocument {
    std::string xml;  // UTF-8
    int persons = 0;
    int teams = 0;
    int teamMembers = 0;     // runners the team lines name
    int unknownMembers = 0;  // entries whose member is no longer in the register
};

// One PersonEntry per individual entry, one TeamEntry per team of a team
// line in use; a line of one team whose text names its runners after the
// class ("H150/Åsa Åström, Göran Sjöström", each a member's first and last
// name) lists them as its TeamEntryPerson elements, leg by leg.
EntryListDocument BuildEntryList(const EntryListInput& in);

// ------------------------------------------------------------ ResultList

// The result statuses of the standard.
enum class IofStatus {
    OK, Finished, MissingPunch, Disqualified, DidNotFinish, Active, Inactive, OverTime, SportingWithdrawal,
    NotCompeting, Moved, MovedUp, DidNotStart, DidNotEnter, Cancelled, Unknown
};
IofStatus IofStatusFromText(std::string_view s);
std::string_view IofStatusText(IofStatus s);

// The placing or status code of the entry table a result gets:
//   OK                                       the position (-5 "fullföljt" without one)
//   Finished, NotCompeting                   -5 "fullföljt" (completed without placing)
//   MissingPunch, Disqualified               -1 "fels"
//   DidNotFinish, OverTime, SportingWithdrawal -2 "utg"
//   DidNotStart, DidNotEnter                 -3 "ejs"
//   Cancelled                                -4 "inställt"
// Active, Inactive (no result yet), Moved, MovedUp (the result stands in
// another class) and unknown statuses give no code: `applies` is false.
struct StatusCode {
    bool applies = false;
    int16_t code = 0;
};
StatusCode PlacingFor(IofStatus status, int32_t position);
// Whether a runner with this status started (counted in the class's starters).
bool StatusStarted(IofStatus status);

struct IofCard {
    int32_t number = 0;
    char system = '?';  // 'S' SportIdent, 'E' Emit, '?' not given
};

// A person as the lists of the standard name him.
struct IofPerson {
    Text family, given;     // ANSI
    Text organisation;      // ANSI
    std::string birthDate;  // "YYYY-MM-DD" or empty
    Text iofId;             // the Person's first Id, as written
    std::vector<IofCard> cards;
    Text who() const;       // "Förnamn Efternamn"
};

// The Person element (with the Organisation beside it) as the lists write it.
IofPerson ReadIofPerson(const _xmlNode* person, const _xmlNode* organisation);

// One race's result of a person (or of one leg of a team).
struct IofRaceResult {
    int32_t race = 0;         // raceNumber, 0 when the file gives none
    IofStatus status = IofStatus::Unknown;
    Text statusText;          // as written (ANSI), for the log
    int32_t position = 0;     // 0 when none
    int32_t time = 0;         // whole seconds
    bool hasTime = false;
    Text badTime;             // a time that is no time or out of range, as written (ANSI)
    std::string startDate;    // the start time's date, "YYYY-MM-DD", or empty
    int32_t startTime = 0;    // seconds after midnight on the competition's clock
    bool hasStart = false;
    std::vector<IofCard> raceCards;  // the cards of the Result element
};

// The person with the result of the race the import takes (the fields of
// IofRaceResult; status Unknown when he has none in that race) and every race
// of the file.
struct IofPersonResult : IofPerson, IofRaceResult {
    std::vector<IofRaceResult> races;
    bool inRace = false;  // he has a result in the race taken
};

// One runner of a team in the race taken: his leg's result and the team's
// result after his leg.
struct IofLegResult {
    IofPerson person;
    int32_t leg = 0, legOrder = 0;
    IofRaceResult result;
    IofRaceResult overall;
    bool hasOverall = false;
};

struct IofTeamResult {
    Text name;          // ANSI
    Text organisation;  // ANSI, the first one
    std::vector<std::vector<IofLegResult>> racesLegs;  // per race read (race number in each leg's result)
    // The race taken: its legs and the team's result (the overall result
    // after the last leg, else from the legs).
    std::vector<IofLegResult> legs;
    IofRaceResult result;
};

struct IofClassResult {
    Text className;  // ANSI
    std::vector<IofPersonResult> persons;
    std::vector<IofTeamResult> teams;
    int32_t teamResults = 0;  // the number of TeamResult elements
    // From the class's results of the race taken: the winner's time
    // (position 1, else the best time with status OK) and the number of
    // starters; for teams the same from the team results.
    int32_t winnerTime = 0;
    int32_t starters = 0;
    int32_t teamWinnerTime = 0;
    int32_t teamStarters = 0;
};

struct IofRace {
    int32_t number = 0;
    Text name;         // ANSI
    std::string date;  // the Race's StartTime date, else the date most of its results started on
};

struct ResultListDocument {
    bool ok = false;
    bool starts = false;  // read from a StartList
    Text error;  // ANSI, when not ok
    Text eventName;
    std::string eventDate;  // "YYYY-MM-DD" or empty
    std::vector<IofRace> races;  // the races the file knows, by number
    int32_t race = 0;            // the race taken (0: the file has one race without a number)
    std::string raceDate;        // its date, else the event's
    std::vector<IofClassResult> classes;
    int32_t personResults = 0;
};

// Reads a ResultList from the bytes of a file. ok is false, with the reason,
// when the bytes are not well-formed XML, carry a document type declaration,
// or their root is not a ResultList in the namespace of the standard. The
// race taken is the first of the file until TakeRace chooses.
ResultListDocument ParseResultList(std::string_view bytes);
// Reads a StartList alike: each person's starts are his races (start time
// and cards, no status); TeamStart elements are only counted (teamResults).
ResultListDocument ParseStartList(std::string_view bytes);

// Chooses the race of a multi-race file: `race` when above 0, else the one
// whose date is the competition's (isoDate "YYYY-MM-DD"). A file of one race
// takes it whatever its date. False with the reason (ANSI) when the race does
// not exist, or when no race or more than one has the competition's date.
bool TakeRace(ResultListDocument& doc, std::string_view competitionDate, int32_t race, Text& why);

// What applying a result list did to a competition.
struct ResultApplyReport {
    int matched = 0;          // results written into an entry
    int byCard = 0, byName = 0;
    int noResult = 0;         // matched, but the status carries no result
    int badTime = 0;          // matched, but the time is out of range: nothing written
    int ties = 0;             // more than one entry fits: nothing written
    int alreadyMatched = 0;   // an entry that an earlier result of the file took
    int unmatchedOwnClub = 0; // results of the club's own runners without an entry
    int unmatchedOthers = 0;  // results of other runners
    int entriesWithoutResult = 0;
    int teamsMatched = 0;     // team lines that took a team's result
    int teamRunners = 0;      // the club's runners of those teams
    std::vector<Text> log;    // ANSI
};

// Matches every person result to an entry of the competition (the control
// card first, then family and given name in the register's capitalised form;
// when several entries fit, the class decides, else it is reported as a tie)
// and sets placing, running time, start time, winner's time, starters and
// the badge of each matched entry. A result with a time that is no time or
// out of range leaves its entry as it was and is named in the log. The
// runners of the club's teams are named with leg and time (their own entries
// are left as they are); with a team record, each team line in use takes the
// result of the club's team of its class (placing, time, starters, winner's
// time). A runner who fits a member of
// the club (by card, or name and birth date) counts as the club's whatever
// his organisation is written as; others are named as of other clubs. Only
// the entry slots and the team lines change; the counters stay.
ResultApplyReport ApplyResultList(AnmRec& competition, MemberSource& members, std::string_view clubName,
                                  const ResultListDocument& doc, LagRec* team = nullptr);

// Whether an organisation's name is the club's: equal in capitals, blanks
// and punctuation aside.
bool SameOrganisation(std::string_view a, std::string_view b);

// The members of a club, looked up as the IOF lists name persons: by control
// card, by name and birth date, and by name alone.
class MemberIndex {
public:
    explicit MemberIndex(MemberSource& members, int currentYear);
    struct Found {
        std::vector<int32_t> recNos;  // the members that fit (more than one: a tie)
        bool byCard = false;
        bool byName = false;  // by name alone (the file gives no birth date, or the member has none)
    };
    // Card first; then family and given name with the birth date where both
    // know one; by name alone only where the person or the member lacks a
    // birth date.
    Found find(const IofPerson& p) const;
    const MedlRec* member(int32_t recNo) const;

private:
    struct Entry {
        int32_t recNo;
        MedlRec m;
        Text family, given;
        std::string born;
    };
    std::vector<Entry> members_;
    std::multimap<int32_t, std::size_t> bySi_, byEm_;
    std::multimap<Text, std::size_t> byName_;
};

// The entries of a competition, matched as the IOF lists name persons: the
// control card first, then family and given name in the register's
// capitalised form; when several entries fit, the class decides, else it is
// a tie. Each entry is matched once.
class EntryMatcher {
public:
    EntryMatcher(const AnmRec& competition, const MemberIndex& club, std::string_view clubName);
    struct Entry {
        int slot = 0;
        int32_t recNo = 0;
        Text family, given;  // as the register holds them
        Text cls;
        int32_t si = 0, em = 0;
        bool taken = false;
        Text display;  // "Förnamn Efternamn"
    };
    struct Match {
        enum Kind { Found, Tie, Taken, OwnClub, Other } kind = Other;
        Entry* entry = nullptr;  // Found and Taken
        bool byCard = false;
        Text line;  // for the log, when not Found (ANSI)
    };
    Match match(const IofPerson& p, std::string_view className);
    void takeMember(int32_t recNo);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    const MemberIndex& club_;
    Text clubName_;
    std::vector<Entry> entries_;
    std::multimap<Text, std::size_t> byName_;
    std::multimap<int32_t, std::size_t> byCard_;
};

// ------------------------------------------------------------ the commands

// The current competition of `comps` as an EntryList file (path UTF-8). The
// file is written whole or not at all. False with the reason in `message`
// (ANSI); on success `message` tells what was written.
bool WriteEntryListFile(Session& session, CompetitionStore& comps, const std::string& path,
                        std::string_view creator, Text& message, EntryListDocument* written = nullptr);

// Reads the result list file (path UTF-8) into competition record `recNo` of
// the open year and writes the competition back once. The log tells what
// matched and what did not. False when the file could not be read, was no
// result list, or the competition could not be read or written; then nothing
// has changed.
// race above 0 takes that race of a multi-race file.
bool ImportResultListFile(Session& session, CompetitionStore& comps, int32_t recNo, const std::string& path,
                          LogList& log, ResultApplyReport* report = nullptr, int32_t race = 0);

}  // namespace tallux
