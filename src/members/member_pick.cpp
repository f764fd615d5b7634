/*
 * Builds the member pick in two sorting passes around one user choice. After the optional filter
 * and sort dialogs, the first pass walks the member source, drops members that are left out or
 * fail the filter, and fills the pick in Swedish name order. Once the pick has run, the second
 * pass sorts only the marked lines by the club's sort settings and hands the new order back to the
 * pick.
 */
#include "members/member_pick.h"

#include <vector>

#include "ui/ui.h"
#include "members/filter.h"
#include "members/sort_dialog.h"
#include "ui/sorting.h"
#include "store/text.h"

namespace tallux {

namespace {

Text cut(Text s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

}  // namespace

Text MemberPickLine(const MedlRec& m, bool showNumbers) {
    Text s = cut(m.Efternamn() + " " + m.Förnamn(), 33);
    if (showNumbers) s = cut(m.Lnr() + " " + s, 33);
    return s;
}

bool PickMembers(Ui& ui, PickPort& port, MemberSource& members, InfoRec& club, MultiPick& pick,
                 std::string_view caption, const MemberPickOptions& o) {
    if (o.filterOn && o.askFilter) {
        FilterDialog d(club);
        if (!port.runFilter(d)) {
            d.cancel();
            return false;
        }
        d.ok();
    }
    if (o.sortWanted && o.askSort) {
        SortDialog d(club);
        if (!port.runSort(d)) {
            d.cancel();
            return false;
        }
        d.ok();
    }

    const int32_t total = members.MemberCount();
    // One more than the source reports, so the walk can deliver at most total + 1 members before
    // it is stopped.
    const int32_t capacity = total + 1;
    pick.PickRecords(caption, capacity, 34, true, &port);
    ui.progressOpen(3, "Vänta medlemslista...!!"_ansi, false);
    {
        Sort list(ui);
        list.SortOpen(total);  // refused: the list stays empty
        int32_t listed = 0;
        members.VisitMembers([&](int32_t recNo, const MedlRec& m) {
            if (listed >= capacity) return false;
            if (listed % 25 == 0)
                ui.progressLine(1, "Antal " + IntRight(listed + 1, 3) + " [" + IntRight(total, 3) + "]");
            // Counted before the leave-out and filter tests, so the progress and the capacity
            // limit concern members walked, not lines shown.
            ++listed;
            if (o.leaveOut && o.leaveOut(recNo)) return true;
            if (MemberPasses(club, m, o.filterOn))
                list.SortAdd({static_cast<int16_t>(recNo), MemberPickLine(m, o.showNumbers)});
            return true;
        });
        list.SortRun(SortCompare::Swedish);
        for (int32_t i = 0; i < list.held(); ++i) {
            const SortElement e = list.SortNext();
            pick.AddLine(e.text, e.number);
        }
        list.SortClose();
    }
    ui.progressClose();

    if (!pick.Run(port)) return false;
    if (!o.sortWanted || pick.MarkedCount() == 0) return true;

    Sort order(ui);
    // A refused sort still returns true, because the user's choice is valid without the output
    // order.
    if (!order.SortOpen(pick.MarkedCount())) return true;  // the marks stay in list order
    ui.progressOpen(3, "", false);
    ui.progressLine(1, "Vänta sorterar...!!"_ansi);
    const SortSpec spec = SortSpecOf(club);
    for (int i = 0; i < pick.MarkedCount(); ++i) {
        Text text(kSortTextWidth, '\xFF');  // a member that cannot be read goes last
        MedlRec m;
        if (members.ReadMemberByNumber(pick.MarkedRecord(i), m)) text = SortText(m, spec);
        // The element carries the line in the pick, not the record number, since SetMarkedOrder is
        // given lines.
        order.SortAdd({static_cast<int16_t>(pick.MarkedLine(i)), text});
    }
    order.SortRun();
    std::vector<int> lines;
    // The new order is collected completely before it is set, while MarkedCount still describes
    // the marks being sorted.
    for (int i = 0; i < pick.MarkedCount(); ++i) lines.push_back(order.SortNext().number);
    pick.SetMarkedOrder(std::move(lines));
    order.SortClose();
    ui.progressClose();
    return true;
}

}  // namespace tallux
