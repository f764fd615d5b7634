/*
 * Turns a style number and a text into a call on the Ui port. The ShowMessage family cuts the text
 * to 160 characters, leaves it as OEM in one shared buffer and hands the ANSI form to present(),
 * which picks the status line or a box from the hundreds of the style. The forms without a Ui
 * argument use the pointer given to SetCurrentUi and answer false or nullopt while it is null. The
 * progress functions work on one stack of levels that is replaced when that pointer changes.
 */
#include "app/messages.h"

#include <algorithm>
#include <memory>

#include "app/version.h"
#include "store/text.h"

namespace tallux {

namespace {

Ui* gUi = nullptr;

// Built on first use, so the buffer also exists for a caller that runs during static
// initialisation.
Text& sharedText() {
    static Text t;
    return t;
}

Text cut(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(s.size(), n))); }

// Retry and Ignore both give true, so a caller of kind 3 can't tell them apart; it learns just
// whether to go on.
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
    // Integer division drops the detail: style 331 gives kind 3, and 201 gives kind 2.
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

// The pointer is kept without ownership, so the Ui must stay alive until another one or nullptr is
// set.
void SetCurrentUi(Ui* ui) { gUi = ui; }
Ui* CurrentUi() { return gUi; }

Text& MessageText() { return sharedText(); }

int CatalogueNumberForDetail(int detail) {
    switch (detail) {
        case 7: return 324;
        case 31: return 325;
        case 33: return 326;
        case 36: return 329;
        case 39: return 330;
        default: return 0;
    }
}

// Style 231 is kind 2 with detail 31: catalogue text 325 replaces the buffer and is shown in an
// info box. A detail that neither empties nor loads shows what the buffer already holds, so the
// caller must fill MessageText() first.
bool ShowMessage(Ui& ui, int style) {
    int detail = style % 100;
    Text& t = sharedText();
    if (detail == 0 || detail == 34) t.clear();
    if (int n = CatalogueNumberForDetail(detail)) t = msgtext(static_cast<int16_t>(n));
    t = cut(t, kMessageTextMax);
    return present(ui, style, OemToAnsiText(t));
}

bool ShowMessage(Ui& ui, int style, std::string_view oem) {
    Text& t = sharedText();
    // cut() builds a new text before the assignment, so oem may itself be a view of the shared
    // buffer. The detail part of the style has no effect in this form.
    t = cut(oem, kMessageTextMax);
    return present(ui, style, OemToAnsiText(t));
}

bool ShowAnsiMessage(Ui& ui, int style, std::string_view ansi) {
    Text a = cut(ansi, kMessageTextMax);
    // The buffer gets the OEM form, while the ANSI text is shown directly and not by way of OEM
    // and back.
    sharedText() = AnsiToOemText(a);
    return present(ui, style, a);
}

bool AskBeforeDestroying(Ui& ui, std::string_view oem) {
    Text& t = sharedText();
    t = cut(oem, kMessageTextMax);
    // Goes past present() because no style number leads to the YesNoDestroys box.
    return answerIsYes(ui.messageBox(BoxKind::YesNoDestroys, "??", OemToAnsiText(t)));
}

bool AskBeforeDestroyingAnsi(Ui& ui, std::string_view ansi) {
    Text a = cut(ansi, kMessageTextMax);
    sharedText() = AnsiToOemText(a);
    return answerIsYes(ui.messageBox(BoxKind::YesNoDestroys, "??", a));
}

// With no Ui even a status line style gives false, though it gives true when a Ui is set.
bool ShowMessage(int style) { return gUi ? ShowMessage(*gUi, style) : false; }
bool ShowMessage(int style, std::string_view oem) { return gUi ? ShowMessage(*gUi, style, oem) : false; }
bool ShowAnsiMessage(int style, std::string_view ansi) { return gUi ? ShowAnsiMessage(*gUi, style, ansi) : false; }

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
        // The level is recorded without a window so that its close() has something to remove.
        levels_.push_back(false);
        return;
    }
    int shown = std::clamp(lines, 1, 8);
    bool ok = ui_.progressOpen(shown, title, cancel);
    if (!ok) ui_.statusLine("Kan ej skapa dialog");
    // A failed open is recorded as well; otherwise the matching close() would take away the level
    // outside it.
    levels_.push_back(ok);
}

void ProgressStack::line(int n, std::string_view oem) {
    if (!innermostShown()) return;
    ui_.progressLine(shownLine(n), OemToAnsiText(oem));
}

bool ProgressStack::cancelled() {
    if (!innermostShown()) return false;
    return ui_.progressCancelled();
}

void ProgressStack::close() {
    if (levels_.empty()) return;
    bool shown = levels_.back();
    // Both values describe the level being left, so they are read before pop_back. Closing with no
    // level open does nothing.
    bool counted = levels_.size() > 3;
    levels_.pop_back();
    if (!counted && shown) ui_.progressClose();
}

ProgressStack& Progress() {
    static std::unique_ptr<ProgressStack> stack;
    static Ui* owner = nullptr;
    // The null test is needed because owner also starts as nullptr and would match an unset Ui.
    // Replacing the stack ends the life of the old one, so the returned reference must not be kept
    // across a change of Ui.
    if (!stack || owner != gUi) {
        // The stack belongs to one Ui; a new Ui starts with no window open.
        static struct NullUi final : Ui {
            void statusLine(std::string_view) override {}
            BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Cancel; }
            // Refusing the window makes the stack count levels while line() and cancelled() do
            // nothing.
            bool progressOpen(int, std::string_view, bool) override { return false; }
            void progressLine(int, std::string_view) override {}
            bool progressCancelled() override { return false; }
            void progressClose() override {}
            std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
            std::string askDirectory(std::string_view, std::string_view) override { return {}; }
            void textOutput(std::string_view) override {}
        } none;
        owner = gUi;
        stack = std::make_unique<ProgressStack>(gUi ? *gUi : static_cast<Ui&>(none));
    }
    return *stack;
}

void ProgressOpen(int lines, std::string_view title, bool cancel) { Progress().open(lines, title, cancel); }
void ProgressLine(int n, std::string_view oem) { Progress().line(n, oem); }
bool ProgressCancelled() { return Progress().cancelled(); }
void ProgressClose() { Progress().close(); }

// --- number prompt -------------------------------------------------------------

Text NumberPrompt(std::string_view prompt) {
    if (prompt.empty()) return Text("Ange ett tal:");
    return cut(prompt, 79);
}

std::optional<int32_t> AskNumber(Ui& ui, std::string_view prompt, int32_t value) {
    return ui.askNumber(NumberPrompt(prompt), value);
}

std::optional<int32_t> AskNumber(std::string_view prompt, int32_t value) {
    if (!gUi) return std::nullopt;
    return AskNumber(*gUi, prompt, value);
}

// --- information box --------------------------------------------------------------

namespace {

Text capacityLine(std::string_view label, int32_t count, int32_t capacity, int32_t size) {
    Text l(label);
    l += '\t';
    l += IntRight(count, 4);
    l += "\t[";
    // A capacity of 0 prints as [---], as for the competitions below.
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
    // Without a ready club database the text ends after the path. Competitions and teams show 0
    // while no year is open, whatever counts the state holds.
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
