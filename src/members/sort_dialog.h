// DLG_SORTERA "utmatningssortering": the club's output sort order,
// one list line per sort field. A double click on a line cycles the field:
// not used -> ascending with the last priority -> descending -> not used
// (the priorities after it move up one).
#pragma once

#include "ui/sorting.h"
#include "store/records.h"

namespace tallux {

class SortDialog {
public:
    static constexpr int kList = 100;

    explicit SortDialog(InfoRec& club);

    Text caption() const { return Text("utmatningssortering"); }
    // Line k (0..9) of list 100: the field name, TAB, and for a used field
    // "+" or "-", TAB and the priority.
    Text line(int index) const;
    int lineCount() const { return kSortFields; }
    Text focus(int ctl) const;

    // A double click on line index (0..9); the club's sort order changes at once.
    void doubleClick(int index);

    void ok();      // keeps the changes
    void cancel();  // puts back the sort order the dialog opened with

private:
    InfoRec& club_;
    SortSpec copy_;
};

// The double-click cycle on a sort order, field index 0..9.
void CycleSortField(SortSpec& spec, int index);

}  // namespace tallux
