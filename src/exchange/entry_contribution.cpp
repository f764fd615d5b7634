/*
 * Adds or removes what entries contribute to a competition's sums and counts and to the club's
 * yearly statistics. BuildEntryFeeTable prices each pair of late flag and fee category once, and
 * RecountCompetitionFees passes the used slots through AddEntryContribution with that table. The
 * sign is a plain factor, so -1 undoes an earlier +1 as long as fees, entries, members and the
 * club's year have not changed in between.
 */
#include "exchange/entry_contribution.h"

#include "members/member_store.h"
#include "rules/classes.h"

namespace tallux {

EntryFeeTable BuildEntryFeeTable(const AnmRec& a) {
    CompetitionFees f;
    f.elite = a.FeeElite();
    f.youth = a.FeeYouth();
    f.other = a.FeeOther();
    f.lateFactor = a.LateFactor();
    EntryFeeTable t;
    static constexpr std::string_view kDesignation[4] = {"H60", "H21E", "H10", "H60"};
    // First index 0 is an ordinary entry, 1 a late one; categories 0 and 3 are priced by the same
    // designation.
    for (int late = 0; late < 2; ++late)
        for (int cat = 0; cat < 4; ++cat)
            t.fee[static_cast<std::size_t>(late)][static_cast<std::size_t>(cat)] =
                ClassFee(late ? 'E' : ' ', kDesignation[cat], "", f).fee;
    // The youth row takes the surcharge by its own rule, whatever the class rule says.
    t.fee[1][2] = LateFee(f.youth, f.lateFactor);
    t.fee[0][2] = f.youth;
    return t;
}

void AddEntryContribution(AnmRec& a, const EntrySlot& e, int s, const EntryFeeTable& t, InfoRec& club,
                          MemberStore& members) {
    const int late = e.Late() == 1 ? 1 : 0;
    // Categories above 3 are treated as 0: they count in the overall figures but in none of the
    // three breakdowns.
    const int cat = e.FeeCat() <= 3 ? e.FeeCat() : 0;
    const double fee = t.fee[static_cast<std::size_t>(late)][static_cast<std::size_t>(cat)];
    double extra = 0;
    if (e.Extra1() == 1) extra += a.ExtraFee1();
    if (e.Extra2() == 1) extra += a.ExtraFee2();
    if (e.Extra3() == 1) extra += a.ExtraFee3();
    // Extra fees go into SumTotal alone. With fee 80, extra 20 and s = -1, SumTotal drops by 100
    // while SumOrd or SumLate drops by 80.
    a.setSumTotal(a.SumTotal() + s * fee + s * extra);
    if (e.Late() == 0) {
        a.setCntOrd(a.CntOrd() + s);
        a.setSumOrd(a.SumOrd() + s * fee);
        if (cat == 1) { a.setCntOrdElite(a.CntOrdElite() + s); a.setSumOrdElite(a.SumOrdElite() + s * fee); }
        if (cat == 2) { a.setCntOrdYouth(a.CntOrdYouth() + s); a.setSumOrdYouth(a.SumOrdYouth() + s * fee); }
        if (cat == 3) { a.setCntOrdOther(a.CntOrdOther() + s); a.setSumOrdOther(a.SumOrdOther() + s * fee); }
    } else if (e.Late() == 1) {
        a.setCntLate(a.CntLate() + s);
        a.setSumLate(a.SumLate() + s * fee);
        if (cat == 1) { a.setCntLateElite(a.CntLateElite() + s); a.setSumLateElite(a.SumLateElite() + s * fee); }
        if (cat == 2) { a.setCntLateYouth(a.CntLateYouth() + s); a.setSumLateYouth(a.SumLateYouth() + s * fee); }
        if (cat == 3) { a.setCntLateOther(a.CntLateOther() + s); a.setSumLateOther(a.SumLateOther() + s * fee); }
    }
    int32_t recNo = e.MemberRecNo();
    const KeyRead r = members.ReadMember(5, {}, recNo);
    // The competition's figures are already updated here, so an entry whose member is not found is
    // left out of the club statistics alone.
    if (!r.found) return;
    const int year = club.Tävlingsår();
    if (year < 1 || year > info::kYears) return;
    int row = FindCategoryRow(club, members.current.Av());
    // Row 0 takes the total over the categories; an unmatched category goes to row 5, so the loop
    // below does not book an entry twice in row 0.
    if (row == 0) row = 5;
    for (int rr : {row, 0}) {
        if (e.Late() == 0) {
            club.setStatAntalOrdinarie(year, rr, club.StatAntalOrdinarie(year, rr) + s);
            club.setStatAvgiftOrdinarie(year, rr, club.StatAvgiftOrdinarie(year, rr) + s * fee);
        } else if (e.Late() == 1) {
            club.setStatAntalEfteranm(year, rr, club.StatAntalEfteranm(year, rr) + s);
            club.setStatAvgiftEfteranm(year, rr, club.StatAvgiftEfteranm(year, rr) + s * fee);
        }
    }
}

void RecountCompetitionFees(AnmRec& a, int sign, InfoRec& club, MemberStore& members) {
    const EntryFeeTable t = BuildEntryFeeTable(a);
    for (int i = 1; i <= anm::kSlots; ++i) {
        const EntrySlot e = a.Entry(i);
        if (e.MemberRecNo() > 0) AddEntryContribution(a, e, sign, t, club, members);
    }
}

}  // namespace tallux
