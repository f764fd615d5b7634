#include "ui/messages.h"

#include <algorithm>
#include <memory>

#include "store/message_numbers.h"
#include "store/version.h"
#include "store/text.h"

namespace tallux {

namespace {

Text& sharedText() {
    static Text t;
    return t;
}

Text cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(s.size(), n))); }

bool answerIsYes(BoxAnswer a) {
    switch (a) {
        case BoxAnswer::Ok:
        case BoxAnswer::Retry:
        case BoxAnswer::Ignore:
        case BoxAnswer::Yes: return true;
        case BoxAnswer::Cancel:
        case BoxAnswer::Abort:
        case BoxAnswer::No: return false;
    }
    return false;
}

bool present(Ui& ui, int style, std::string_view ansi) {
    Text shown = cut(ansi, kMessageTextMax);
    // Integer division drops the detail: style 231 gives kind 2, an information box.
    int kind = style / 100;
    switch (kind) {
        case 0:
            ui.statusLine(shown);
            return true;
        case 1: return answerIsYes(ui.messageBox(BoxKind::YesNo, "??", shown));
        case 3: return answerIsYes(ui.messageBox(BoxKind::AbortRetryIgnore, "error", shown));
        default:
            // Kind 2, and any kind this program does not know, informs.
            return answerIsYes(ui.messageBox(BoxKind::Info, "info", shown));
    }
}

}  // namespace

Text& MessageText() { return sharedText(); }

int CatalogueNumberForDetail(int detail) {
    switch (detail) {
        case 7: return msg::kNoDataFiles;
        case 31: return msg::kFilesOpen;
        case 33: return msg::kFilesClosed;
        case 36: return msg::kPrintDone;
        case 39: return msg::kNoDatabase;
        default: return 0;
    }
}

bool ShowMessage(Ui& ui, int style) {
    int detail = style % 100;
    Text& t = sharedText();
    // Detail 34 has no catalogue number, so the buffer stays empty, whereas detail 1 passes both
    // steps and shows what the caller filled in.
    if (detail == 0 || detail == style::kEmptied) t.clear();
    if (int n = CatalogueNumberForDetail(detail)) t = msgtext(static_cast<int16_t>(n));
    t = cut(t, kMessageTextMax);
    return present(ui, style, OemToAnsiText(t));
}

bool ShowMessage(Ui& ui, int style, std::string_view oem) {
    Text& t = sharedText();
    // The cut copy is made before the assignment, so a caller may pass a view of MessageText()
    // itself.
    t = cut(oem, kMessageTextMax);
    return present(ui, style, OemToAnsiText(t));
}

bool ShowAnsiMessage(Ui& ui, int style, std::string_view ansi) {
    Text a = cut(ansi, kMessageTextMax);
    // The OEM copy lets a later ShowMessage with kAsFilled show this text again.
    sharedText() = AnsiToOemText(a);
    return present(ui, style, a);
}

bool AskBeforeDestroying(Ui& ui, std::string_view oem) {
    Text& t = sharedText();
    t = cut(oem, kMessageTextMax);
    return answerIsYes(ui.messageBox(BoxKind::YesNoDestroys, "??", OemToAnsiText(t)));
}

bool AskBeforeDestroyingAnsi(Ui& ui, std::string_view ansi) {
    Text a = cut(ansi, kMessageTextMax);
    sharedText() = AnsiToOemText(a);
    return answerIsYes(ui.messageBox(BoxKind::YesNoDestroys, "??", a));
}


// --- progress window ---------------------------------------------------------

int ProgressStack::shownLine(int n) {
    int m = (n - 2) % 8;
    if (m < 0) m += 8;
    return m + 1;
}

bool ProgressStack::innermostShown() const {
    // Only the first three levels have windows; deeper levels write into the third.
    if (levels_.empty()) return false;
    return levels_[std::min<std::size_t>(levels_.size(), 3) - 1];
}

void ProgressStack::open(int lines, std::string_view title, bool cancel) {
    if (levels_.size() >= 3) {
        // The level is still pushed so that its close() removes this entry and not that of a
        // visible window.
        levels_.push_back(false);
        return;
    }
    int shown = std::clamp(lines, 1, 8);
    bool ok = ui_.progressOpen(shown, title, cancel);
    if (!ok) ui_.statusLine("Kan ej skapa dialog");
    // A failed open is stored as false; line() and cancelled() then skip the Ui, and close() does
    // not close a window that was never made.
    levels_.push_back(ok);
}

void ProgressStack::line(int n, std::string_view oem) {
    if (!showsLines()) return;
    ui_.progressLine(shownLine(n), OemToAnsiText(oem));
}

bool ProgressStack::cancelled() {
    if (!innermostShown()) return false;
    return ui_.progressCancelled();
}

void ProgressStack::close() {
    if (levels_.empty()) return;
    bool shown = levels_.back();
    // This must be read before the pop, because the size afterwards no longer tells whether the
    // closed level was beyond the third.
    bool counted = levels_.size() > 3;
    levels_.pop_back();
    if (!counted && shown) ui_.progressClose();
}

ProgressStack& ProgressOf(Ui& ui) {
    // The stack belongs to its Ui (a copy of a Ui starts one of its own).
    if (!ui.progress_ || &ui.progress_->owner() != &ui) ui.progress_ = std::make_shared<ProgressStack>(ui);
    return *ui.progress_;
}

// --- number prompt -------------------------------------------------------------

Text NumberPrompt(std::string_view prompt) {
    if (prompt.empty()) return Text("Ange ett tal:");
    return cut(prompt, 79);
}

std::optional<int32_t> AskNumber(Ui& ui, std::string_view prompt, int32_t value) {
    return ui.askNumber(NumberPrompt(prompt), value);
}

// --- information box --------------------------------------------------------------

namespace {

Text capacityLine(std::string_view label, int32_t count, int32_t capacity, int32_t size) {
    Text l(label);
    l += '\t';
    l += IntRight(count, 4);
    l += "\t[";
    // A capacity of 0 means that no limit is shown: the brackets then hold "---".
    l += capacity > 0 ? IntRight(capacity, 4) : Text("---");
    l += "]\t";
    l += IntRight(size, 6);
    l += "\r\n";
    return l;
}

}  // namespace

Text InfoBoxText(const FileStates& s, std::string_view dataDir, std::string_view name) {
    Text t = ProgramTitle();
    t += "\r\n";
    t += dataDir;
    t += '/';
    t += name;
    t += "\r\n";
    // The lines depend on each other: without the club database none appear, and without a member
    // file only the clubs do. With no year open, the last two lines remain but count 0.
    if (s.clubDbReady) {
        t += capacityLine("Klubbar...", s.clubCount, 8, 7892);
        if (s.membersOpen) {
            t += capacityLine("Medlemmar.", s.members, 1400, 1113);
            t += capacityLine("Tävlingar."_ansi, s.yearOpen ? s.competitions : 0, 0, 5318);
            t += capacityLine("Lagtävling"_ansi, s.yearOpen ? s.teams : 0, 10, 741);
        }
    }
    return t;
}

std::string_view InfoBoxCaption() { return "TALLUX klubbregister"; }

}  // namespace tallux
