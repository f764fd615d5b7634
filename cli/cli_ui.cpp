#include "cli_ui.h"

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
    static bool q = false;
    return q;
}

bool CliUi::progressOpen(int, std::string_view title, bool) {
    writeProgress();
    progress_.clear();
    throttle_.restart();
    if (showProgress_ && !title.empty()) line(title);
    return true;
}

void CliUi::progressLine(int n, std::string_view ansi) {
    if (!showProgress_) return;
    progress_.set(n, ansi);
    if (throttle_.due()) writeProgress();
}

void CliUi::progressClose() { writeProgress(); }

void CliUi::writeProgress() {
    for (int n : progress_.takePending())
        if (!progress_.text(n).empty()) line(progress_.text(n));
}

std::optional<int32_t> CliUi::askNumber(std::string_view, int32_t) { return std::nullopt; }

std::string CliUi::askDirectory(std::string_view title, std::string_view preset) {
    line(std::string(title) + " " + std::string(preset) + " -> " + utf8ToAnsi(directory_));
    return utf8ToAnsi(directory_);
}

void CliUi::textOutput(std::string_view ansi) { line(ansi); }

CliSession::CliSession(const std::string& dataDir, bool answerYes, std::string directoryAnswer)
    : ui(answerYes, std::move(directoryAnswer)), workspace(ui) {
    workspace.open(dataDir, kDefaultFileHandles, networkOption() ? 2 : 0);
}

CliSession::~CliSession() {
    workspace.close();
}

bool dataOption(const std::vector<std::string>& args, const char* usage, std::string& dir) {
    dir = option(args, "--data");
    if (dir.empty()) {
        std::fprintf(stderr, "Användning: tallux-cli %s\n", usage);
        return false;
    }
    return true;
}

}  // namespace tallux::cli
