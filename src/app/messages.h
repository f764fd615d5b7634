// The shared ways of talking to the user: ShowMessage with its style numbers
// and the shared MessageText, the progress window, the number prompt and the
// text of the information box. All of them go through the Ui port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"
#include "store/ansi.h"

namespace tallux {

inline constexpr std::size_t kMessageTextMax = 160;

// The Ui that the free ShowMessage, Progress* and AskNumber functions below use
// (the application object sets it at start; nullptr while none).
void SetCurrentUi(Ui* ui);
Ui* CurrentUi();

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
bool ShowMessage(int style);
bool ShowMessage(int style, std::string_view oem);
// The same for a text already in ANSI (literals written "..."_ansi).
bool ShowAnsiMessage(Ui& ui, int style, std::string_view ansi);
bool ShowAnsiMessage(int style, std::string_view ansi);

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
    // lines 2..10 (clamped to 8 shown lines); the title is ANSI.
    void open(int lines, std::string_view title, bool cancel);
    // The text is OEM.
    void line(int n, std::string_view oem);
    bool cancelled();
    void close();
    int level() const { return static_cast<int>(levels_.size()); }
    static int shownLine(int n);

private:
    Ui& ui_;
    std::vector<bool> levels_;  // per open level: whether a window was created
    bool innermostShown() const;
};

// The progress stack of the current Ui (created on first use).
ProgressStack& Progress();
void ProgressOpen(int lines, std::string_view title, bool cancel);
void ProgressLine(int n, std::string_view oem);
bool ProgressCancelled();
void ProgressClose();

// The number prompt: "Ange ett tal:" unless a prompt is given (cut to 79
// characters); nullopt when cancelled.
Text NumberPrompt(std::string_view prompt);
std::optional<int32_t> AskNumber(Ui& ui, std::string_view prompt, int32_t value);
std::optional<int32_t> AskNumber(std::string_view prompt, int32_t value);

// The text of the information box (ANSI, lines ending CR LF). dataDir is this
// program's data directory, name its 8-character name field.
Text InfoBoxText(const FileStates& s, std::string_view dataDir, std::string_view name);
// The caption of the information box.
std::string_view InfoBoxCaption();

}  // namespace tallux
