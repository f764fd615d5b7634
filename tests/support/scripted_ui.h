// A Ui for tests: records every status line, message box and prompt, and
// answers from queues given beforehand (defaults when a queue is empty:
// Ok/Yes for boxes, a cancelled number prompt, a cancelled directory chooser).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace tallux::test {

class ScriptedUi : public Ui {
public:
    struct Box {
        BoxKind kind;
        std::string caption;
        std::string text;  // ANSI
    };
    struct DirectoryPrompt {
        std::string title;
        std::string preset;
    };

    void statusLine(std::string_view ansi) override;
    BoxAnswer messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) override;
    bool progressOpen(int lines, std::string_view title, bool cancel) override;
    void progressLine(int line, std::string_view ansi) override;
    bool progressCancelled() override;
    void progressClose() override;
    std::optional<int32_t> askNumber(std::string_view prompt, int32_t value) override;
    std::string askDirectory(std::string_view title, std::string_view preset) override;
    void textOutput(std::string_view ansi) override;

    // Answers, taken front first.
    std::deque<BoxAnswer> boxAnswers;
    std::deque<std::optional<int32_t>> numberAnswers;
    std::deque<std::string> directoryAnswers;
    // progressCancelled() answers true from this progress-line count on (0: never).
    int cancelAfterLines = 0;

    // What happened.
    std::vector<std::string> statusLines;
    std::vector<Box> boxes;
    std::vector<DirectoryPrompt> directoryPrompts;
    std::vector<std::string> numberPrompts;
    std::vector<std::string> progressTitles;
    std::vector<std::string> progressLines;
    std::vector<std::string> textLines;
    int progressDepth = 0;

    std::string lastStatus() const { return statusLines.empty() ? std::string() : statusLines.back(); }
};

}  // namespace tallux::test
