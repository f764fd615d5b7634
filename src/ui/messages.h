// The shared ways of talking to the user: ShowMessage with its style numbers
// and the shared MessageText, the progress window, the number prompt and the
// text of the information box. All of them go through the Ui they are given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/file_states.h"
#include "ui/ui.h"
#include "store/ansi.h"

namespace tallux {

inline constexpr std::size_t kMessageTextMax = 160;

// The styles of ShowMessage: a kind times 100 plus a detail.
namespace style {
inline constexpr int kStatus = 0;   // the status line
inline constexpr int kYesNo = 100;  // a Yes/No box ("??")
inline constexpr int kInfo = 200;   // an information box with OK ("info")
inline constexpr int kError = 300;  // an Abort/Retry/Ignore box ("error")
// Details of a style given alone. 0 and kEmptied empty MessageText first;
// kAsFilled shows it as the caller filled it; the others load their
// catalogue text into it first (CatalogueNumberForDetail).
inline constexpr int kAsFilled = 1;
inline constexpr int kNoDataFiles = 7;
inline constexpr int kFilesOpen = 31;
inline constexpr int kFilesClosed = 33;
inline constexpr int kEmptied = 34;
inline constexpr int kPrintDone = 36;
inline constexpr int kNoDatabase = 39;
}  // namespace style

// The shared 160-character message buffer (OEM), filled before a
// ShowMessage(style) call.
Text& MessageText();

// style = kind * 100 + detail. Kind 0 writes the status line, 1 asks Yes/No
// ("??"), 2 informs with OK ("info"), 3 offers Abort/Retry/Ignore ("error").
// With a style alone the shared MessageText is shown: details 0 and 34 empty it
// first, details 7, 31, 33, 36 and 39 load their catalogue text first. The
// text is OEM (code page 850, as msgtext gives it) and is converted to ANSI
// and cut to 160 characters before it is shown. The result is true for OK,
// Retry, Ignore, Yes and the status line, false for Cancel, Abort and No.
bool ShowMessage(Ui& ui, int style);
bool ShowMessage(Ui& ui, int style, std::string_view oem);
// The same for a text already in ANSI (literals written "..."_ansi).
bool ShowAnsiMessage(Ui& ui, int style, std::string_view ansi);

// A Yes/No question ("??") whose "Ja" destroys data; "Nej" is the default
// answer. True for Yes. The text is OEM, or ANSI for the second form.
bool AskBeforeDestroying(Ui& ui, std::string_view oem);
bool AskBeforeDestroyingAnsi(Ui& ui, std::string_view ansi);

// The catalogue number a detail loads before showing MessageText, 0 for none.
int CatalogueNumberForDetail(int detail);

// The progress window: up to three nested windows, each one step lower; a
// further open only counts the level. Line n is shown on line
// ((n - 2) mod 8) + 1, so n = 2 is the first line.
class ProgressStack {
public:
    explicit ProgressStack(Ui& ui) : ui_(ui) {}
    Ui& owner() const { return ui_; }
    // lines 2..10 (clamped to 8 shown lines); the title is ANSI.
    void open(int lines, std::string_view title, bool cancel);
    // The text is OEM.
    void line(int n, std::string_view oem);
    bool cancelled();
    void close();
    // Whether lines given to the innermost window are shown.
    bool showsLines() const { return innermostShown() && ui_.progressShown(); }
    int level() const { return static_cast<int>(levels_.size()); }
    static int shownLine(int n);

private:
    Ui& ui_;
    std::vector<bool> levels_;  // per open level: whether a window was created
    bool innermostShown() const;
};

// The progress stack of a Ui, kept by the Ui: every part of the program that
// shows progress through the same Ui nests in the same stack. A stack is
// made on first use; another Ui has a stack of its own.
ProgressStack& ProgressOf(Ui& ui);

// The number prompt: "Ange ett tal:" unless a prompt is given (cut to 79
// characters); nullopt when cancelled.
Text NumberPrompt(std::string_view prompt);
std::optional<int32_t> AskNumber(Ui& ui, std::string_view prompt, int32_t value);

// The text of the information box (ANSI, lines ending CR LF). dataDir is this
// program's data directory, name its 8-character name field.
Text InfoBoxText(const FileStates& s, std::string_view dataDir, std::string_view name);
// The caption of the information box.
std::string_view InfoBoxCaption();

}  // namespace tallux
