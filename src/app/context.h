// Everything a command of the main window works on, handed to the parts of
// the program that install their commands: the application object, the
// session with its open files, the current records and the settings.
#pragma once

namespace tallux {

class App;
class Session;
class MemberStore;
class CompetitionStore;
class Settings;
class Ui;

struct AppContext {
    App& app;
    Session& session;
    MemberStore& members;
    CompetitionStore& competitions;
    Settings& settings;
    Ui& ui;
};

}  // namespace tallux
