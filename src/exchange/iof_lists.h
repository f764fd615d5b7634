// The other lists of IOF XML 3.0 that clubs exchange with the federation's
// register and the organisers' event software: start lists read into a
// competition's entries, the club's members written as a CompetitorList and
// their control cards updated from one, and the year's competitions made
// from an EventList. Every import is one whole change of the data files,
// with its log list; a file that is no list of its kind changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/iof_xml.h"

namespace tallux {

class MemberStore;

// ------------------------------------------------------------ StartList

struct StartApplyReport {
    int matched = 0;   // entries that took a start time
    int noStart = 0;   // matched, but the file gives no start time in the race
    int ties = 0, alreadyMatched = 0, unmatchedOwnClub = 0, unmatchedOthers = 0;
    int entriesWithoutStart = 0;
    std::vector<Text> log;  // ANSI
};

// Sets the StartTime of every entry matched to a person start of the race
// taken (matched as the result import matches); nothing else changes.
StartApplyReport ApplyStartList(AnmRec& competition, MemberSource& members, std::string_view clubName,
                                const ResultListDocument& doc);

// Reads the start list file (path UTF-8) into competition record `recNo` of
// the open year, race chosen as for results. False, with nothing changed,
// when the file could not be read, was no start list, had no fitting race,
// or the competition could not be written.
bool ImportStartListFile(Session& session, CompetitionStore& comps, int32_t recNo, const std::string& path,
                         LogList& log, StartApplyReport* report = nullptr, int32_t race = 0);

// ------------------------------------------------------------ CompetitorList

struct CompetitorListDocument {
    std::string xml;  // UTF-8
    int persons = 0;
};

// The club's members as Competitor elements: name, sex (from the personal
// number, else the class), birth date from the personal number, address,
// the club as Organisation, SI and Emit cards.
CompetitorListDocument BuildCompetitorList(MemberSource& members, std::string_view clubName, const LocalTime& created,
                                           std::string_view creator);

// Writes the open club's members as a CompetitorList file, whole or not at
// all. False with the reason in `message` (ANSI).
bool WriteCompetitorListFile(Session& session, const std::string& path, std::string_view creator, Text& message,
                             CompetitorListDocument* written = nullptr);

struct CompetitorImportReport {
    int persons = 0;    // competitors in the file
    int matched = 0;    // members found
    int changed = 0;    // members whose cards changed
    int unmatched = 0;  // persons not found, listed by name, never added
    int ties = 0;       // more than one member fits: nothing changed
    std::vector<Text> log;  // ANSI
};

// Updates the SI and Emit cards of the members that the persons of a
// CompetitorList fit (by card, or by name and birth date; by name alone only
// where one member fits and the birth dates cannot tell). With dryRun the
// log says what would change and nothing is written. False, with nothing
// changed, when the file is no competitor list or the members could not be
// written.
bool ImportCompetitorListFile(Session& session, MemberStore& members, const std::string& path, LogList& log,
                              bool dryRun, CompetitorImportReport* report = nullptr);

// ------------------------------------------------------------ EventList

struct EventImportReport {
    int events = 0;   // competitions in the file (a race of a multi-race event counts as one)
    int made = 0;
    int skipped = 0;  // already there, or the date is taken, or no date
    std::vector<Text> log;  // ANSI
};

// Makes a competition of the open year for each event of the file (one per
// race of a multi-race event): name, date, weekday, organiser, and the
// club's default fees as every new competition has them. A competition of
// the same date and name is skipped, as is one whose date another
// competition already has. One whole change; false, with nothing changed,
// when the file is no event list or the competitions could not be written.
bool ImportEventListFile(Session& session, CompetitionStore& comps, const std::string& path, LogList& log,
                         EventImportReport* report = nullptr);

}  // namespace tallux
