/*
 * Ties the session's file events to the member and competition stores through callbacks, and
 * registers one command per club and per year that switches the session and then refreshes the
 * main window.
 */
#include "app/session_commands.h"

#include "app/app.h"
#include "app/context.h"

namespace tallux {

void InstallFileStateCommands(AppContext& ctx) {
    App& app = ctx.app;
    Session& session = ctx.session;
    MemberStore& members = ctx.members;
    CompetitionStore& competitions = ctx.competitions;
    auto& hooks = session.hooks();
    hooks.memberFileOpened = [&members] { members.Blank(); };
    hooks.yearFilesOpened = [&competitions] { competitions.NewCompetition(); };
    hooks.resetCaches = [&members, &competitions] {
        members.resetCache();
        competitions.resetRings();
    };
    for (int n = 1; n <= blocks::kMaxClubs; ++n) {
        // The ids run in sequence, so club 3 gets kSelectClub1 + 2. n is captured by value because
        // the loop variable is gone when the command runs.
        app.commands().add(cmd::kSelectClub1 + n - 1, [&app, &session, n] {
            session.selectClubInto(app.states(), n, true);
            app.refreshMainWindow();
        }, false);
    }
    for (int y = 1; y <= blocks::kYears; ++y) {
        app.commands().add(cmd::kSelectYear1 + y - 1, [&app, &session, y] {
            // Choosing the year already chosen changes nothing, not even the window.
            if (session.SelectYear(y)) {
                session.fill(app.states());
                app.refreshMainWindow();
            }
        }, false);
    }
}

}  // namespace tallux
