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
#include <vector>

#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/ansi.h"
#include "store/clock.h"
#include "store/money.h"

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
    int unknownMembers = 0;  // entries whose member is no longer in the register
};

// One PersonEntry per individual entry, one TeamEntry per team line in use.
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

struct IofPersonResult {
    Text family, given;       // ANSI
    Text organisation;        // ANSI
    std::vector<IofCard> cards;
    IofStatus status = IofStatus::Unknown;
    Text statusText;          // as written (ANSI), for the log
    int32_t position = 0;     // 0 when none
    int32_t time = 0;         // whole seconds
    bool hasTime = false;
};

struct IofClassResult {
    Text className;  // ANSI
    std::vector<IofPersonResult> persons;
    int32_t teamResults = 0;  // team results are not read
    // From the class's results: the winner's time (position 1, else the best
    // time with status OK) and the number of starters.
    int32_t winnerTime = 0;
    int32_t starters = 0;
};

struct ResultListDocument {
    bool ok = false;
    Text error;  // ANSI, when not ok
    Text eventName;
    std::string eventDate;  // "YYYY-MM-DD" or empty
    std::vector<IofClassResult> classes;
    int32_t personResults = 0;
};

// Reads a ResultList from the bytes of a file. ok is false, with the reason,
// when the bytes are not well-formed XML, carry a document type declaration,
// or their root is not a ResultList in the namespace of the standard.
ResultListDocument ParseResultList(std::string_view bytes);

// What applying a result list did to a competition.
struct ResultApplyReport {
    int matched = 0;          // results written into an entry
    int byCard = 0, byName = 0;
    int noResult = 0;         // matched, but the status carries no result
    int ties = 0;             // more than one entry fits: nothing written
    int alreadyMatched = 0;   // an entry that an earlier result of the file took
    int unmatchedOwnClub = 0; // results of the club's own runners without an entry
    int unmatchedOthers = 0;  // results of other runners
    int entriesWithoutResult = 0;
    std::vector<Text> log;    // ANSI
};

// Matches every person result to an entry of the competition (the control
// card first, then family and given name in the register's capitalised form;
// when several entries fit, the class decides, else it is reported as a tie)
// and sets placing, running time, winner's time, starters and the badge of
// each matched entry. Only the entry slots change; the counters stay.
ResultApplyReport ApplyResultList(AnmRec& competition, MemberSource& members, std::string_view clubName,
                                  const ResultListDocument& doc);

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
bool ImportResultListFile(Session& session, CompetitionStore& comps, int32_t recNo, const std::string& path,
                          LogList& log, ResultApplyReport* report = nullptr);

}  // namespace tallux
