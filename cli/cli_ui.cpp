/*
 * Runs a command's workspace without a user at the screen: questions are answered from the command
 * line, and what the desktop would show becomes lines of text. CliHost opens one CliSession per
 * run, whose CliUi takes the workspace's messages in ANSI and converts them to UTF-8 as they are
 * written. The process-wide options (quiet, verbose, damagePolicy) are read while a session is
 * built or used, so they must be set before the workspace is opened. After a change the host
 * closes the workspace and then makes the automatic backup.
 */
#include "cli_ui.h"

#include "auto_backup.h"

#include <cerrno>

#include "store/blockfile.h"
#include "store/text.h"

#include "ui/messages.h"
#include "command.h"
#include "store/ansi.h"
#include "store/message_numbers.h"
#include "store/text.h"

namespace tallux::cli {

void CliUi::line(std::string_view ansi) {
    const std::string text = ansiToUtf8(ansi);
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void CliUi::statusLine(std::string_view ansi) {
    if (ansi.empty()) return;
    // The desktop's status line tells when the files open and close; here
    // that is no news, and standard error is for what went wrong.
    if (!verbose()) {
        // Both texts are converted once, on the first call that gets here, into the same ANSI form
        // as the incoming line, so a plain comparison is enough.
        static const Text opened = OemToAnsiText(msgtext(msg::kFilesOpen));
        static const Text closed = OemToAnsiText(msgtext(msg::kFilesClosed));
        if (ansi == opened || ansi == closed) return;
    }
    line(ansi);
}

bool& verbose() {
    static bool v = false;
    return v;
}

BoxAnswer CliUi::messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) {
    std::string text(caption);
    if (!text.empty()) text += ": ";
    text += ansi;
    switch (kind) {
        case BoxKind::YesNo:
        case BoxKind::YesNoDestroys:
            line(text + (yes_ ? " [ja] (--yes)" : " [nej] (svara ja med --yes)"));
            // The refusal stays set for the life of this object; CliHost::refusedUnasked reads it
            // after the command to tell a refusal from other outcomes.
            if (!yes_) refused_ = true;
            return yes_ ? BoxAnswer::Yes : BoxAnswer::No;
        case BoxKind::AbortRetryIgnore:
            boxShown_ = true;
            line(text);
            return BoxAnswer::Abort;
        case BoxKind::Info:
        default:
            boxShown_ = true;
            line(text);
            return BoxAnswer::Ok;
    }
}

bool& quiet() {
    // CliUi copies this into showProgress_ when it is constructed, so a later change does not
    // reach an existing session.
    static bool q = false;
    return q;
}

bool CliUi::progressOpen(int, std::string_view title, bool) {
    // Lines still waiting from an earlier window are written before its state is cleared;
    // otherwise its last state would be lost.
    writeProgress();
    progress_.clear();
    throttle_.restart();
    if (showProgress_ && !title.empty()) line(title);
    return true;
}

void CliUi::progressLine(int n, std::string_view ansi) {
    if (!showProgress_) return;
    progress_.set(n, ansi);
    // Text that arrives before the throttle is due waits in progress_, and progressClose writes
    // what is left.
    if (throttle_.due()) writeProgress();
}

void CliUi::progressClose() { writeProgress(); }

void CliUi::writeProgress() {
    for (int n : progress_.takePending())
        if (!progress_.text(n).empty()) line(progress_.text(n));
}

std::optional<int32_t> CliUi::askNumber(std::string_view, int32_t) { return std::nullopt; }

std::string CliUi::askDirectory(std::string_view title, std::string_view preset) {
    // directory_ is UTF-8 while line() expects ANSI, so it is converted here and back again in
    // line().
    line(std::string(title) + " " + std::string(preset) + " -> " + utf8ToAnsi(directory_));
    return utf8ToAnsi(directory_);
}

void CliUi::textOutput(std::string_view ansi) { line(ansi); }

DamagePolicy& damagePolicy() {
    static DamagePolicy p = DamagePolicy::Refuse;
    return p;
}

int32_t& unreadRecords() {
    static int32_t n = 0;
    return n;
}

CliSession::CliSession(const std::string& dataDir, bool answerYes, std::string directoryAnswer)
    : ui(answerYes, std::move(directoryAnswer)), workspace(ui) {
    // The policy and the hint are set before open, so that they already hold when the files are
    // first read.
    session.setDamagePolicy(damagePolicy());
    session.setRepairHint("tallux-cli repair --data " + dataDir);
    workspace.open(dataDir, kDefaultFileHandles, networkOption() ? 2 : 0);
}

CliSession::~CliSession() {
    workspace.close();
    // The count is added, not assigned, so it sums over several sessions in one process. The
    // workspace member still exists here, since members are destroyed after this body.
    unreadRecords() += session.unreadRecords();
}

// Works by elimination, from the broadest cause to the narrowest: write protection, then the club
// database, then a failed open of the club's files. With no failure recorded, what remains is that
// the club does not exist.
std::string CliSession::openProblem(int club) {
    const StoreStatus f = session.openFailure();
    const std::string& dir = session.dataDirectory();
    if (f.dosError == EROFS || f.dosError == EACCES || f.dosError == EPERM)
        return "biblioteket \"" + dir + "\" är skrivskyddat" +
               (damagePolicy() == DamagePolicy::ReadOnly ? std::string()
                                                         : ": kommandot ändrar filerna och kan inte köras där");
    if (!session.clubDbReady()) {
        if (!store.BlockExists(session.blockPath(blocks::kClubDb))) {
            // Club files without their club database are not a new directory.
            if (store::existsIgnoringCase(store::blockPath(session.blockPath(blocks::MemberName(1)), "Dat")) ||
                store::existsIgnoringCase(store::blockPath(session.blockPath(blocks::MemberName(2)), "Dat")))
                return "klubbdatabasen MedlReda.Dat saknas i \"" + dir +
                       "\", men klubbarnas filer finns där: återställ en säkerhetskopia (tallux-cli backups, "
                       "tallux-cli restore)";
            return "ingen klubbdatabas i \"" + dir + "\" (skapa den med tallux-cli init)";
        }
        return "klubbdatabasen i \"" + dir + "\" kan inte öppnas: " + ansiToUtf8(StoreErrorText(f));
    }
    if (!f.ok) {
        std::string why = "klubb " + std::to_string(club) + " kan inte öppnas: " + ansiToUtf8(StoreErrorText(f));
        if (f.error == isam_err::IndexDamaged || f.error == isam_err::HeaderDamaged || f.error == isam_err::DataDamaged)
            why += " (reparera filerna med tallux-cli repair --data " + dir + " --club " + std::to_string(club) + ")";
        return why;
    }
    return "klubb " + std::to_string(club) + " finns inte i \"" + dir + "\"";
}

void CliHost::error(std::string_view utf8) {
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(utf8.size()), utf8.data());
}

void CliHost::problem(std::string_view utf8) {
    error("tallux-cli " + command_ + ": " + std::string(utf8));
}

void CliHost::changed(std::string_view reason) {
    if (!session_) return;
    // The files must be closed before they are archived. session_ itself is kept, so refused() and
    // the other answers can still be read afterwards.
    session_->workspace.close();
    AutomaticBackup(AbsoluteDirectory(dataDir_), std::string(reason));
}

BackupPort* CliHost::backups(CommandRun& run) {
    // The host owns the port, so the returned pointer holds until the next call. The port keeps a
    // reference to run, which must therefore outlive its use.
    backups_ = MakeBackupPort(run);
    return backups_.get();
}

void CliHost::output(std::string_view utf8) {
    std::printf("%.*s\n", static_cast<int>(utf8.size()), utf8.data());
}

Workspace* CliHost::openWorkspace(const CommandEntry& e, CommandRun& run) {
    const bool yes = e.needs.yes == CommandNeeds::Yes::Always ||
                     (e.needs.yes == CommandNeeds::Yes::WithFlag && run.flag("--yes"));
    // A directory chooser (Kopiera's) answers with --to.
    session_.emplace(run.options.data, yes, run.option("--to"));
    // Kept for changed(), which has no access to the run's options.
    dataDir_ = run.options.data;
    if (e.needs.progress == CommandNeeds::Progress::Hidden) session_->ui.setShowProgress(false);
    // Here --verbose alone decides, replacing the default taken from quiet().
    if (e.needs.progress == CommandNeeds::Progress::WithVerbose) session_->ui.setShowProgress(run.flag("--verbose"));
    return &session_->workspace;
}

bool dataOption(const std::vector<std::string>& args, const char* usage, std::string& dir) {
    dir = option(args, "--data");
    // An empty value counts as absent.
    if (dir.empty()) {
        std::fprintf(stderr, "Användning: tallux-cli %s\n", usage);
        return false;
    }
    return true;
}

}  // namespace tallux::cli
