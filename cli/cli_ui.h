// The Ui of tallux-cli: status lines, message boxes and progress lines go to
// standard error in UTF-8; a Yes/No question is answered Yes only when the
// command was given --yes; the directory chooser answers with the directory
// given on the command line; the number prompt is always cancelled.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backup_entries.h"
#include "app/catalogue.h"
#include "ui/progress_throttle.h"
#include "ui/ui.h"
#include "workspace/workspace.h"
#include "exchange/import.h"
#include "store/ansi.h"

namespace tallux::cli {

// --quiet, given to any command: no progress lines (messages still go out).
bool& quiet();
// --verbose, given to any command: also the status lines that only tell the
// state of the files ("Filerna öppna....", "Filerna stängda..").
bool& verbose();
// How the command meets damaged files (main sets it from the command: those
// that only read read what they can, repair repairs, the others refuse).
DamagePolicy& damagePolicy();
// Live records that a command reading damaged files could not read.
int32_t& unreadRecords();

// A log list (import, export) on standard output.
class StdoutLog final : public LogListSink {
public:
    void begin(std::string_view) override {}
    void line(std::string_view ansi) override { std::printf("%s\n", ansiToUtf8(ansi).c_str()); }
    void end() override { std::fflush(stdout); }
};

class CliUi : public Ui {
public:
    explicit CliUi(bool answerYes = false, std::string directoryAnswer = {}, std::FILE* out = stderr)
        : yes_(answerYes), directory_(std::move(directoryAnswer)), out_(out) {}

    void statusLine(std::string_view ansi) override;
    BoxAnswer messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) override;
    bool progressOpen(int lines, std::string_view title, bool cancel) override;
    void progressLine(int line, std::string_view ansi) override;
    bool progressCancelled() override { return false; }
    void progressClose() override;
    bool progressShown() const override { return showProgress_; }
    std::optional<int32_t> askNumber(std::string_view prompt, int32_t value) override;
    std::string askDirectory(std::string_view title, std::string_view preset) override;
    void textOutput(std::string_view ansi) override;

    // Whether a Yes/No question was answered No (the command was refused).
    bool refused() const { return refused_; }
    // Whether an information or error box was shown.
    bool boxShown() const { return boxShown_; }
    // Progress is shown unless the command was given --quiet. A loop may
    // report every line: at most about ten states a second are written, and
    // the last state always before its window closes.
    void setShowProgress(bool on) { showProgress_ = on; }

private:
    void line(std::string_view ansi);
    bool yes_;
    std::string directory_;  // UTF-8
    std::FILE* out_;
    bool refused_ = false;
    bool boxShown_ = false;
    bool showProgress_ = !quiet();
    ProgressLines progress_;
    ProgressThrottle throttle_;
    void writeProgress();
};

// The open data directory of one command run, talking through a CliUi: every
// sub-command gets its workspace here.
struct CliSession {
    CliSession(const std::string& dataDir, bool answerYes, std::string directoryAnswer = {});
    ~CliSession();
    bool started() const { return workspace.started(); }
    // Why the club database (club 0) or club N is not open, for the
    // command's message (UTF-8): a write-protected directory, no club
    // database, damaged files (with the repair to run), or no such club.
    std::string openProblem(int club = 0);

    CliUi ui;
    Workspace workspace;
    Store& store = workspace.store;
    Session& session = workspace.session;
    MemberStore& members = workspace.members;
    CompetitionStore& competitions = workspace.competitions;
};

// The runner's front end on the command line: messages on standard error,
// usage, the report and the closing line on standard output, one CliSession
// for the run. command: the command's name, for its messages.
class CliHost final : public CommandHost, private CommandPorts {
public:
    explicit CliHost(std::string command = {}) : command_(std::move(command)) {}
    void error(std::string_view utf8) override;
    void output(std::string_view utf8) override;
    Workspace* openWorkspace(const CommandEntry& entry, CommandRun& run) override;
    std::string openProblem(int club) override { return session_ ? session_->openProblem(club) : std::string(); }
    CommandPorts* ports() override { return this; }
    CliSession* session() { return session_ ? &*session_ : nullptr; }

private:
    LogListSink& report() override { return log_; }
    void reportLine(std::string_view utf8) override { output(utf8); }
    void problem(std::string_view utf8) override;
    void done(std::string_view utf8) override { output(utf8); }
    // A question answered no because --yes was not given.
    bool refusedUnasked() override { return session_ && session_->ui.refused(); }
    // The files are closed and an automatic backup made of what they hold now.
    void changed(std::string_view reason) override;
    // backup and restore from the arguments of the run.
    BackupPort* backups(CommandRun& run) override;

    std::string command_;
    std::string dataDir_;  // of the open workspace
    StdoutLog log_;
    std::optional<CliSession> session_;
    std::unique_ptr<BackupPort> backups_;
};

// "--data DIR" of the arguments; prints the usage and returns false when absent.
bool dataOption(const std::vector<std::string>& args, const char* usage, std::string& dir);

}  // namespace tallux::cli
