/*
 * Opens the entry and team editors on the form's current competition, with the ui, records and
 * ports they work through. Changes are made directly in the form's records, which the editors
 * receive by reference.
 */
#include "competitions/entry_tables.h"

#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "competitions/counters.h"
#include "competitions/entry_table.h"
#include "competitions/team_table.h"
#include "members/member_source.h"
#include "workspace/member_store.h"

namespace tallux {

void EntryTables::runEntries(CompetitionForm& form) {
    Session& s = form.session();
    CompetitionStore& comps = form.competitions();
    MemberStore& members = form.members();
    StoreMemberSource source(s.store(), s.memberBlock());
    Counters counters(s, comps, members);
    // The callback refers to the local counters, so it must not be kept after EditEntries returns.
    EntryEditing e{s.ui(), comps.current, source, s.club, picks_, tables_,
                   [&counters](int sign) { counters.RecountEntries(sign); }};
    EditEntries(e);
}

void EntryTables::runTeams(CompetitionForm& form) {
    CompetitionStore& comps = form.competitions();
    EditTeams(form.session().ui(), comps.current, comps.team, tables_);
}

}  // namespace tallux
