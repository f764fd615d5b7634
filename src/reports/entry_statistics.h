// The chosen members' individual entries across the year's competitions:
// the full entry report (a report per member with entries, mode 1), the
// member list with the number of entries (mode 3) and the statistics alone
// (mode 0), each ending with the summary "sammanställning"; all of it one
// document.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "store/money.h"

namespace tallux {

class CompetitionSource;
class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
struct AnmRec;
struct EntrySlot;
struct InfoRec;

namespace reports {

inline constexpr int kStatisticsOnly = 0;  // command 416
inline constexpr int kFullEntryReport = 1;  // command 407
inline constexpr int kEntryCount = 3;       // command 408

struct EntryTotals {
    int32_t entries = 0, notStarted = 0, late = 0, members = 0, most = 0;
    std::array<int32_t, 201> perCompetition{};  // by competition record number 0..200
    Money fees, feesNotStarted, extras, extrasNotStarted;
    int32_t competitions() const;
};

// One entry of the full report (printed when `print` is set); the extra-fee
// sum of the entry, whether it is late and whether it did not start.
struct EntryFacts {
    Money extras;
    bool late = false;
    bool notStarted = false;
};
EntryFacts PrintCompetitionEntry(PrintEngine& pr, bool print, const AnmRec& a, const EntrySlot& slot, Money fee,
                                 std::string_view memberName);

// The report of the members with these record numbers (in this order).
// Returns the totals; `cancelled` tells whether the run was cancelled (no
// summary is printed then).
EntryTotals PrintEntryStatistics(PrintEngine& pr, const UtskrInst& settings, Ui& ui, const InfoRec& club,
                                 CompetitionSource& competitions, MemberSource& members,
                                 const std::vector<int32_t>& recNos, int mode, bool* cancelled = nullptr);

// The whole command: the message for an empty year or club, the member pick
// of the members with a class, the report. False when nothing was printed.
bool EntryStatistics(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, InfoRec& club,
                     CompetitionSource& competitions, MemberSource& members, int mode);

}  // namespace reports
}  // namespace tallux
