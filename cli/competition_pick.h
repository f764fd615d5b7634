// The members and competitions a tallux-cli command works on: every member
// of the member pick; the competitions whose dates were asked for with
// --competition, or every competition the desktop's pick lists when none
// was asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "competitions/competition_source.h"
#include "ui/picks.h"

namespace tallux::cli {

// Every member of the list is marked; the filter and sort dialogs are not
// shown. MarkedCompetitions marks the lines of the pick with these record
// numbers, or every line.
using AllMembers = MarkAllPicks;
using MarkedCompetitions = MarkRecordPicks;

// The record numbers of the competitions with these dates ('YY-MM-DD');
// false, with a message of the command, when a date names no competition.
bool CompetitionsOf(CompetitionSource& source, const std::vector<std::string>& dates, std::vector<int32_t>& out,
                    const char* command);

// The values of every --competition of the arguments.
std::vector<std::string> CompetitionDates(const std::vector<std::string>& args);

}  // namespace tallux::cli
