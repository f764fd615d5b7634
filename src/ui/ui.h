// ui/: what the system asks of a person: this Ui port, messages and progress,
// entry screens, the table model, field pictures, the picks and the sort.
//
// What the system asks of the person in front of it. The desktop implements
// this with windows, the command-line tool with standard output and error,
// the tests with a script. Texts passed here are ANSI (Windows-1252).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tallux {

// The message-box kinds of ShowMessage (style = kind * 100 + detail).
// YesNoDestroys is the Yes/No question whose "Ja" destroys data: "Nej" is
// its default button, so a hasty Enter keeps the data.
enum class BoxKind { YesNo = 1, Info = 2, AbortRetryIgnore = 3, YesNoDestroys = 4 };
enum class BoxAnswer { Yes, No, Ok, Abort, Retry, Ignore, Cancel };

class ProgressStack;

class Ui {
public:
    virtual ~Ui() = default;

    // The main window's status line (control 2999).
    virtual void statusLine(std::string_view ansi) = 0;
    // A modal message box over the innermost active window.
    virtual BoxAnswer messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) = 0;

    // The progress window: up to three nested, each with up to eight lines.
    // progressOpen returns false when the window cannot be created.
    virtual bool progressOpen(int lines, std::string_view title, bool cancel) = 0;
    virtual void progressLine(int line, std::string_view ansi) = 0;  // line 1..8
    virtual bool progressCancelled() = 0;
    virtual void progressClose() = 0;
    // Whether the lines of an open progress window reach anyone. A run
    // without progress (tallux-cli --quiet) says no, and the loops then
    // spare themselves the work of making the lines.
    virtual bool progressShown() const { return true; }

    // The number prompt; nullopt when cancelled.
    virtual std::optional<int32_t> askNumber(std::string_view prompt, int32_t value) = 0;
    // The directory chooser; empty when cancelled. The preset ends with a
    // directory separator.
    virtual std::string askDirectory(std::string_view title, std::string_view preset) = 0;

    // The program's text output window (diagnostics at start-up).
    virtual void textOutput(std::string_view ansi) = 0;

private:
    friend ProgressStack& ProgressOf(Ui& ui);
    // The progress windows open through this Ui, nested (ui/messages.h).
    std::shared_ptr<ProgressStack> progress_;
};

}  // namespace tallux
