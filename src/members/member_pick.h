// The member pick list "Välj medlem(mar)": the club's members (through the
// club's filter when it is on) in a multiple pick, and the marked members
// put in the club's output order.
#pragma once

#include <functional>

#include <string_view>

#include "ui/picks.h"
#include "members/member_source.h"
#include "store/records.h"

namespace tallux {

class Ui;

struct MemberPickOptions {
    bool sortWanted = true;   // put the marked members in the club's output order
    bool askSort = false;     // let the user change the output order first
    bool filterOn = false;    // list only members that pass the club's filter
    bool askFilter = false;   // let the user change the filter first
    bool showNumbers = false; // lines begin with the entry number
    // Members not to offer at all (record number), for example those already
    // entered in the competition.
    std::function<bool(int32_t)> leaveOut;
};

// The member's line in the list: Efternamn + " " + Förnamn (cut to 33),
// preceded by Lnr + " " when numbers are shown (cut to 33 again).
Text MemberPickLine(const MedlRec& m, bool showNumbers);

// Runs the member pick. After it, pick.MarkedCount() and pick.MarkedRecord(i)
// give the marked members in output order. False when a dialog was
// cancelled or nothing was listed. The club record holds the filter and
// sort settings (the dialogs change them there).
bool PickMembers(Ui& ui, PickPort& port, MemberSource& members, InfoRec& club, MultiPick& pick,
                 std::string_view caption, const MemberPickOptions& options);

}  // namespace tallux
