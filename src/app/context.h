// Everything a command of the main window works on, handed to the parts of
// the program that install their commands: the application object, the open
// data directory (the workspace: its session, the registers' current records
// and the Ui it talks through) and the settings.
#pragma once

#include "workspace/workspace.h"

namespace tallux {

class App;
class Settings;

struct AppContext {
    AppContext(App& a, Workspace& w, Settings& s)
        : app(a), workspace(w), session(w.session), members(w.members), competitions(w.competitions), settings(s),
          ui(w.ui) {}

    App& app;
    Workspace& workspace;
    // The workspace's parts, the names the commands use.
    Session& session;
    MemberStore& members;
    CompetitionStore& competitions;
    Settings& settings;
    Ui& ui;
};

}  // namespace tallux
