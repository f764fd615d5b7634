/*
 * Edits the club's sort order in place and keeps a copy from the opening for cancel. Each field's
 * value holds its priority, with the sign as direction and 0 for unused.
 */
#include "members/sort_dialog.h"

#include <string>

namespace tallux {

void CycleSortField(SortSpec& spec, int index) {
    if (index < 0 || index >= kSortFields) return;
    int8_t& v = spec[static_cast<std::size_t>(index)];
    if (v == 0) {
        int used = 0;
        for (int8_t x : spec) used += x != 0 ? 1 : 0;
        // The next priority is the number of used fields plus one, which relies on priorities
        // running 1, 2, 3 without gaps.
        v = static_cast<int8_t>(used + 1);
    } else if (v > 0) {
        v = static_cast<int8_t>(-v);
    } else {
        const int p = -v;
        v = 0;
        // Closes the gap and keeps each sign: with 1, -2, 3, clearing the second field gives p = 2
        // and leaves 1, 0, 2.
        for (int8_t& x : spec) {
            if (x > p) --x;
            else if (x < -p) ++x;
        }
    }
}

SortDialog::SortDialog(InfoRec& club) : club_(club), copy_(SortSpecOf(club)) {}

Text SortDialog::line(int index) const {
    if (index < 0 || index >= kSortFields) return {};
    Text s = SortFieldName(index + 1) + "\t";
    const int v = club_.Sortering(index + 1);
    if (v != 0) s += (v > 0 ? "+" : "-") + Text("\t") + std::to_string(v < 0 ? -v : v);
    return s;
}

Text SortDialog::focus(int) const { return {}; }

void SortDialog::doubleClick(int index) {
    SortSpec spec = SortSpecOf(club_);
    CycleSortField(spec, index);
    SetSortSpec(club_, spec);
}

void SortDialog::ok() {}

void SortDialog::cancel() { SetSortSpec(club_, copy_); }

}  // namespace tallux
