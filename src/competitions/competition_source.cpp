/*
 * Supplies the year's competitions from either an in-memory list or the files of the keyed store.
 * A walk hands over the records in key order until the callback returns false, and a record
 * obtained that way can be passed back to ask whether it has entries. The store variant reads into
 * a local record, converts it from OEM to ANSI and copies it out at the end, so a failed read
 * leaves the caller's record as it was.
 */
#include "competitions/competition_source.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "store/lagrec.h"
#include "ui/sorting.h"
#include "store/text.h"

namespace tallux {

bool CompetitionHasEntries(const AnmRec& a, int32_t teamTotal) {
    // A team total other than 0 decides alone: a negative one gives false even when individual
    // entries are counted.
    if (teamTotal != 0) return teamTotal > 0;
    const int32_t counted = a.CntOrdElite() + a.CntOrdYouth() + a.CntOrdOther() + a.CntLateElite() +
                            a.CntLateYouth() + a.CntLateOther();
    return counted > 0;
}

int32_t CompetitionList::Add(const AnmRec& a, int32_t teamTotal) {
    const int32_t n = next_++;
    Item item{a, teamTotal};
    // The number goes into the record too, because HasEntries later finds the item by the RecNo of
    // a copy.
    item.record.setRecNo(n);
    items_[n] = item;
    return n;
}

int32_t CompetitionList::AddTeam(AnmRec a, const LagRec& team) {
    // Team records are not erased, not even by Remove, so the size plus one is a free number.
    const int32_t t = static_cast<int32_t>(teams_.size()) + 1;
    teams_[t] = team;
    a.setTeamRecNo(t);
    return Add(a, team.TeamTotal());
}

bool CompetitionList::ReadTeamByNumber(int32_t recNo, LagRec& out) {
    auto it = teams_.find(recNo);
    if (it == teams_.end()) return false;
    out = it->second;
    return true;
}

void CompetitionList::Remove(int32_t recNo) { items_.erase(recNo); }

void CompetitionList::VisitCompetitions(const Visit& visit) {
    std::vector<std::pair<Text, int32_t>> order;
    // The order is settled on a copy of the keys, so the callback may remove competitions during
    // the walk; the lookup below skips those that are gone.
    for (const auto& [n, item] : items_) order.emplace_back(AnsiToOemText(item.record.CompDate()), n);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        const int c = CompareSortTexts(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (const auto& [key, n] : order) {
        auto it = items_.find(n);
        if (it != items_.end() && !visit(n, it->second.record)) return;
    }
}

bool CompetitionList::ReadCompetitionByNumber(int32_t recNo, AnmRec& out) {
    auto it = items_.find(recNo);
    if (it == items_.end()) return false;
    out = it->second.record;
    return true;
}

bool CompetitionList::HasEntries(const AnmRec& a) {
    auto it = items_.find(a.RecNo());
    return CompetitionHasEntries(a, it == items_.end() ? 0 : it->second.teamTotal);
}

int32_t StoreCompetitionSource::UsedRecords() {
    const int32_t n = store_.UsedRecs(file_);
    return store_.StoreOK() ? n : 0;
}

void StoreCompetitionSource::VisitCompetitions(const Visit& visit) {
    store_.ClearKey(file_, 1);
    if (!store_.StoreOK()) return;
    std::string key;
    for (;;) {
        const int32_t recNo = store_.NextKey(file_, 1, key);
        if (!store_.StoreOK()) return;
        AnmRec a;
        // A deleted or unreadable record is passed over and the walk goes on, whereas a failing
        // NextKey ends it.
        if (!ReadCompetitionByNumber(recNo, a)) continue;
        if (!visit(recNo, a)) return;
    }
}

bool StoreCompetitionSource::ReadCompetitionByNumber(int32_t recNo, AnmRec& out) {
    if (recNo <= 0) return false;
    AnmRec a;
    store_.GetRec(file_, recNo, a.data());
    if (!store_.StoreOK() || a.DeletedMark() != 0) return false;
    CompetitionFromOem(a);
    out = a;
    return true;
}

bool StoreCompetitionSource::ReadTeamByNumber(int32_t recNo, LagRec& out) {
    if (teams_ == kNoBlock || recNo <= 0) return false;
    LagRec l;
    store_.GetRec(teams_, recNo, l.data());
    if (!store_.StoreOK() || l.DeletedMark() != 0) return false;
    TeamRecordFromOem(l);
    out = l;
    return true;
}

bool StoreCompetitionSource::HasEntries(const AnmRec& a) {
    // The total stays 0 without a team file, a team number or a live team record, and then the
    // individual counts decide.
    int32_t teamTotal = 0;
    if (teams_ != kNoBlock && a.TeamRecNo() > 0) {
        LagRec l;
        store_.GetRec(teams_, a.TeamRecNo(), l.data());
        if (store_.StoreOK() && l.DeletedMark() == 0) teamTotal = l.TeamTotal();
    }
    return CompetitionHasEntries(a, teamTotal);
}

}  // namespace tallux
