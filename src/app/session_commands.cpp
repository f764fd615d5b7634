#include "app/session_commands.h"

#include "app/app.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"

namespace tallux {

void InstallFileStateCommands(App& app, Session& session, MemberStore& members, CompetitionStore& competitions) {
    auto& hooks = session.hooks();
    hooks.memberFileOpened = [&members] { members.Blank(); };
    hooks.yearFilesOpened = [&competitions] { competitions.NewCompetition(); };
    hooks.resetCaches = [&members, &competitions] {
        members.resetCache();
        competitions.resetRings();
    };
    for (int n = 1; n <= blocks::kMaxClubs; ++n) {
        app.commands().add(110 + n, [&app, &session, n] {
            session.selectClub(app.states(), n, true);
            app.refreshMainWindow();
        }, false);
    }
    for (int y = 1; y <= blocks::kYears; ++y) {
        app.commands().add(120 + y, [&app, &session, y] {
            // Choosing the year already chosen changes nothing, not even the window.
            if (session.SelectYear(y)) {
                session.fill(app.states());
                app.refreshMainWindow();
            }
        }, false);
    }
}

}  // namespace tallux
