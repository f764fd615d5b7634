/*
 * Prices each individual entry from a fee table and books it, with a sign, on the current
 * competition and on the club's statistics. The public methods of Counters pass every occupied
 * slot through countEntry, which updates the competition first and then reads the member to learn
 * which statistics row to change. Nothing remembers what was booked earlier: counting out works
 * only while fees, entry and member category are still those used when counting in. RecountEntries
 * also rearranges the slots, but only when it counts in.
 */
#include "competitions/counters.h"

#include <utility>
#include <vector>

#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "rules/classes.h"
#include "store/text.h"

namespace tallux {

namespace {

constexpr int kSortSlots = anm::kSlots;

}  // namespace

// A category outside 0..3 costs nothing instead of reading past the row. Any nonzero late flag
// selects the late row.
Money FeeTable::at(int late, int category) const {
    if (category < kFeeNone || category > kFeeOther) return Money{};
    return fee[late ? kLate : kOrdinary][category];
}

namespace {

// A class that pays the fee of each fee category: an elite class ("H21E")
// pays the elite fee, a youth class ("H10") the youth fee and any other
// ("H60") the other fee. An entry without a category pays as other.
std::string_view ClassPayingAs(int category) {
    switch (category) {
        case kFeeElite: return "H21E";
        case kFeeYouth: return "H10";
        case kFeeOther:
        case kFeeNone:
        default: return "H60";
    }
}

}  // namespace

// Asks the class rules for all eight combinations of late flag and category, using a sample class
// for each category. The table is a snapshot, so it must be built again after the competition's
// fees or late factor change.
FeeTable BuildFeeTable(const AnmRec& a) {
    CompetitionFees fees{a.FeeElite(), a.FeeYouth(), a.FeeOther(), a.LateFactor()};
    FeeTable t;
    for (int row : {FeeTable::kOrdinary, FeeTable::kLate})
        for (int cat = kFeeNone; cat <= kFeeOther; ++cat)
            t.fee[row][cat] = ClassFee(row == FeeTable::kLate ? 'E' : ' ', ClassPayingAs(cat), ClassPayingAs(cat), fees).fee;
    return t;
}

// An extra counts only when its flag is exactly 1; any other value adds nothing.
Money ExtraFees(const AnmRec& a, const EntrySlot& s) {
    Money x;
    if (s.Extra1() == 1) x += a.ExtraFee1();
    if (s.Extra2() == 1) x += a.ExtraFee2();
    if (s.Extra3() == 1) x += a.ExtraFee3();
    return x;
}

// The lookup's 0 for "not found" must not be passed on: row 0 is the totals row, and
// AddEntryToStatistics would then book the entry there twice.
int StatisticsRow(const InfoRec& club, std::string_view av) {
    int r = FindCategoryRow(club, av);
    return r == 0 ? 5 : r;
}

void AddEntryToCompetition(AnmRec& a, const EntrySlot& s, const FeeTable& t, int sign) {
    // Amounts are whole öre, so adding and taking out the same entries gives
    // back exactly the same totals.
    const Money f = t.at(s.Late(), s.FeeCat()) * sign;
    // Extra fees go into SumTotal alone. An ordinary entry with a fee of 80 and extras of 20
    // raises SumTotal by 100 but SumOrd by 80.
    const Money x = ExtraFees(a, s) * sign;
    a.setSumTotal(a.SumTotal() + f + x);
    // An entry with category kFeeNone is priced as other and raises the ordinary or late total,
    // yet matches none of the category branches. The category counts can therefore add up to less
    // than CntOrd or CntLate.
    const int cat = s.FeeCat();
    if (s.Late() == 0) {
        a.setCntOrd(a.CntOrd() + sign);
        a.setSumOrd(a.SumOrd() + f);
        if (cat == kFeeElite) {
            a.setCntOrdElite(a.CntOrdElite() + sign);
            a.setSumOrdElite(a.SumOrdElite() + f);
        } else if (cat == kFeeYouth) {
            a.setCntOrdYouth(a.CntOrdYouth() + sign);
            a.setSumOrdYouth(a.SumOrdYouth() + f);
        } else if (cat == kFeeOther) {
            a.setCntOrdOther(a.CntOrdOther() + sign);
            a.setSumOrdOther(a.SumOrdOther() + f);
        }
    } else if (s.Late() == 1) {
        a.setCntLate(a.CntLate() + sign);
        a.setSumLate(a.SumLate() + f);
        if (cat == kFeeElite) {
            a.setCntLateElite(a.CntLateElite() + sign);
            a.setSumLateElite(a.SumLateElite() + f);
        } else if (cat == kFeeYouth) {
            a.setCntLateYouth(a.CntLateYouth() + sign);
            a.setSumLateYouth(a.SumLateYouth() + f);
        } else if (cat == kFeeOther) {
            a.setCntLateOther(a.CntLateOther() + sign);
            a.setSumLateOther(a.SumLateOther() + f);
        }
    }
}

void AddEntryToStatistics(InfoRec& club, int year, int row, const EntrySlot& s, const FeeTable& t, int sign) {
    const Money f = t.at(s.Late(), s.FeeCat()) * sign;
    const int rows[2] = {row, feerow::kTotals};
    for (int r : rows) {
        if (s.Late() == 0) {
            club.setStatAntalOrdinarie(year, r, club.StatAntalOrdinarie(year, r) + sign);
            club.setStatAvgiftOrdinarie(year, r, club.StatAvgiftOrdinarie(year, r) + f);
        } else if (s.Late() == 1) {
            club.setStatAntalEfteranm(year, r, club.StatAntalEfteranm(year, r) + sign);
            club.setStatAvgiftEfteranm(year, r, club.StatAvgiftEfteranm(year, r) + f);
        }
    }
}

int32_t MemberNumberValue(std::string_view lnr) {
    // A number with blanks around it reads as that number; anything else is 0.
    std::size_t b = lnr.find_first_not_of(' ');
    if (b == std::string_view::npos) return 0;
    std::size_t e = lnr.find_last_not_of(' ');
    std::string_view d = lnr.substr(b, e - b + 1);
    bool neg = false;
    if (!d.empty() && (d[0] == '-' || d[0] == '+')) {
        neg = d[0] == '-';
        d.remove_prefix(1);
    }
    // A sign with no digits after it is not a number.
    if (d.empty()) return 0;
    int64_t v = 0;
    for (char c : d) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        // Testing after every digit keeps v far inside 64 bits however long the text is.
        // 2147483647 is accepted, while 2147483648 gives 0.
        if (v > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(neg ? -v : v);
}

// Seconds are cut off, not rounded: 36059 gives "10:00". 90000 is first reduced to 3600 and gives
// "01:00".
Text StartTimeText(int32_t seconds) {
    if (seconds >= 86400) seconds -= 86400;
    int32_t h = seconds / 3600;
    int32_t m = (seconds % 3600) / 60;
    return IntZeroPad(h, 2) + ":" + IntZeroPad(m, 2);
}

// Zero padding lets a plain text comparison order the numbers, so 45 comes before 120. Number 45
// in class H21 starting at 37800 gives "0045H2110:30".
Text NumberClassKey(int32_t number, std::string_view entryClass, int32_t startTime) {
    return IntZeroPad(number, 4) + Text(entryClass) + StartTimeText(startTime);
}

void Counters::countEntry(const EntrySlot& slot, const FeeTable& t, int sign, bool* memberFound) {
    AddEntryToCompetition(comps_.current, slot, t, sign);
    int32_t rec = slot.MemberRecNo();
    // With no member file open the read is skipped and the member counts as not found. The
    // competition's totals have changed by then; only the club statistics are left alone.
    bool found = s_.membersOpen() && members_.ReadMember(kReadNumber, "", rec).found;
    if (memberFound) *memberFound = found;
    if (!found) return;
    // The row comes from the member's category code as it is now, so the code must be the same
    // when the entry is counted out as when it was counted in.
    int row = StatisticsRow(s_.club, members_.current.Av());
    AddEntryToStatistics(s_.club, s_.club.Tävlingsår(), row, slot, t, sign);
}

void Counters::AddEntry(const EntrySlot& slot, int sign) {
    if (slot.MemberRecNo() > 0) countEntry(slot, BuildFeeTable(comps_.current), sign, nullptr);
}

void Counters::AddEntry(const EntrySlot& slot, const FeeTable& fees, int sign) {
    if (slot.MemberRecNo() > 0) countEntry(slot, fees, sign, nullptr);
}

// Leaves the slot order alone, unlike RecountEntries. The fee table is built from the current
// fees, so the call with -1 must come before the fees are edited.
void Counters::RecountFees(int sign) {
    FeeTable t = BuildFeeTable(comps_.current);
    for (int i = 1; i <= anm::kSlots; ++i) {
        EntrySlot slot = comps_.current.Entry(i);
        if (slot.MemberRecNo() > 0) countEntry(slot, t, sign, nullptr);
    }
}

bool Counters::RecountEntries(int sign) {
    // Tested before any total is touched, so a false return leaves nothing to undo.
    if (!EnoughMemory(static_cast<int32_t>(anm::kEntriesSize))) {
        ShowMessage(s_.ui(), style::kInfo + style::kAsFilled,
                    AnsiToOemText("Minnesbrist vid uppdatering av räknare"_ansi));
        return false;
    }
    // The defaults give the key "9999zzzzzzzz23:59", which places free slots and entries whose
    // member cannot be read after the ordinary ones.
    struct SortPart {
        int32_t number = 9999;
        Text cls = "zzzzzzzz";
        int32_t time = 86399;
        int slot = 0;
    };
    std::vector<SortPart> parts(kSortSlots + 1);
    ProgressStack& progress = ProgressOf(s_.ui());
    progress.open(4, "", false);
    progress.line(2, AnsiToOemText("Vänta! Ordnar räknare.."_ansi));
    FeeTable t = BuildFeeTable(comps_.current);
    int last = 0;
    for (int i = 1; i <= kSortSlots; ++i) {
        parts[i] = SortPart{};
        // Set before free slots are skipped, because a gap among the entries takes part in the
        // sort and must still know which slot to copy.
        parts[i].slot = i;
        EntrySlot slot = comps_.current.Entry(i);
        if (slot.MemberRecNo() <= 0) continue;
        // Ends up as the highest occupied slot. Everything above it is free and needs no sorting.
        last = i;
        progress.line(3, "Antal:" + IntRight(i, 4) + "[" + IntRight(kSortSlots, 4) + "]");
        bool found = false;
        countEntry(slot, t, sign, &found);
        // Only now does members_.current belong to this entry; otherwise the sort defaults stay.
        if (found) {
            parts[i].number = MemberNumberValue(members_.current.Lnr());
            parts[i].cls = slot.EntryClass();
            parts[i].time = slot.StartTime();
        }
    }
    if (sign == 1 && last > 0) {
        progress.line(2, AnsiToOemText("Vänta! Sorterar i nummerklassordning!"_ansi));
        std::vector<Text> key(last + 1);
        for (int k = 1; k <= last; ++k) key[k] = NumberClassKey(parts[k].number, parts[k].cls, parts[k].time);
        for (int i = 1; i < last; ++i) {
            progress.line(3, "Antal:" + IntRight(i, 4) + " [" + IntRight(last, 4) + "]");
            for (int j = i + 1; j <= last; ++j) {
                // Equal keys are exchanged too, so two entries with the same number, class and
                // start time can come out in reverse order. Key and part must be swapped together
                // to stay paired.
                if (key[i] >= key[j]) {
                    std::swap(key[i], key[j]);
                    std::swap(parts[i], parts[j]);
                }
            }
        }
        // The copy is needed because slots are overwritten while others are still to be read. If
        // slot 3 moves to slot 1, the old slot 1 would otherwise be lost before it reached its new
        // place.
        const AnmRec before = comps_.current;
        for (int k = 1; k <= last; ++k) comps_.current.setEntry(k, before.Entry(parts[k].slot));
    }
    progress.close();
    return true;
}

}  // namespace tallux
