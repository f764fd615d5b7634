// The competition dialog's buttons "an&mäl" and "&laganmäl": the entry table
// and the team table on the form's current competition, with the open
// club's member file, the counters and the club record of the session.
#pragma once

#include "competitions/competition_form.h"

namespace tallux {

class EntryTablePort;
class PickPort;

class EntryTables : public EntryDialogs {
public:
    // `tables` shows the two table windows, `picks` the member pick.
    EntryTables(EntryTablePort& tables, PickPort& picks) : tables_(tables), picks_(picks) {}

    void runEntries(CompetitionForm& form) override;
    void runTeams(CompetitionForm& form) override;

private:
    EntryTablePort& tables_;
    PickPort& picks_;
};

}  // namespace tallux
