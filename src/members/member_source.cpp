/*
 * Supplies members by key order or record number from two places, a map in memory and a keyed
 * store file. The in-memory list sorts its keys for each walk, while the store source follows the
 * file's own key and reads every record through ReadMemberByNumber, so deleted records are dropped
 * and texts converted in one place.
 */
#include "members/member_source.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ui/sorting.h"
#include "store/text.h"

namespace tallux {

int32_t MemberList::Add(const MedlRec& m) {
    // The counter only grows, so the number of a removed member is not given out again.
    const int32_t n = next_++;
    MedlRec copy = m;
    copy.setRecNo(n);
    members_[n] = copy;
    return n;
}

void MemberList::Remove(int32_t recNo) { members_.erase(recNo); }

void MemberList::VisitMembers(const Visit& visit) {
    // The member file's key is kept in OEM, so the key order is the OEM byte order.
    std::vector<std::pair<Text, int32_t>> order;
    order.reserve(members_.size());
    for (const auto& [n, m] : members_) order.emplace_back(AnsiToOemText(m.SortKey()), n);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        const int c = CompareSortTexts(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (const auto& [key, n] : order) {
        // Looked up again for each step because the visitor may have removed a member since the
        // order was made.
        auto it = members_.find(n);
        if (it == members_.end()) continue;
        if (!visit(n, it->second)) return;
    }
}

bool MemberList::ReadMemberByNumber(int32_t recNo, MedlRec& out) {
    auto it = members_.find(recNo);
    if (it == members_.end()) return false;
    out = it->second;
    return true;
}

int32_t StoreMemberSource::MemberCount() {
    const int32_t n = store_.UsedRecs(file_);
    // The status is checked after the call, and a failed count is reported as 0.
    return store_.StoreOK() ? n : 0;
}

void StoreMemberSource::VisitMembers(const Visit& visit) {
    // Puts key 1 at its start, so every walk begins with the first member.
    store_.ClearKey(file_, 1);
    if (!store_.StoreOK()) return;
    std::string key;
    for (;;) {
        const int32_t recNo = store_.NextKey(file_, 1, key);
        if (!store_.StoreOK()) return;  // the end of the key order, or the file failed
        MedlRec m;
        if (!ReadMemberByNumber(recNo, m)) continue;  // a key whose record is gone is passed over
        if (!visit(recNo, m)) return;
    }
}

bool StoreMemberSource::ReadMemberByNumber(int32_t recNo, MedlRec& out) {
    if (recNo <= 0) return false;
    // Read into a local record, so out stays untouched when the read fails or the record is marked
    // deleted.
    MedlRec m;
    store_.GetRec(file_, recNo, m.data());
    if (!store_.StoreOK() || m.DeletedMark() != 0) return false;
    MemberFromOem(m);
    out = m;
    return true;
}

}  // namespace tallux
