// A Ui for batch work: status lines, boxes and progress go to a stream
// (standard error in the command-line tool) in UTF-8; boxes take their
// default answer (OK, Yes); the prompts are cancelled.
#pragma once

#include <cstdio>

#include "app/ui.h"

namespace tallux {

class ConsoleUi : public Ui {
public:
    explicit ConsoleUi(std::FILE* out) : out_(out) {}
    void statusLine(std::string_view ansi) override;
    BoxAnswer messageBox(BoxKind kind, std::string_view caption, std::string_view ansi) override;
    bool progressOpen(int lines, std::string_view title, bool cancel) override;
    void progressLine(int line, std::string_view ansi) override;
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view ansi) override;
    // Progress lines are shown only when true (they can be many).
    bool showProgress = false;

private:
    std::FILE* out_;
    std::string last_;
};

}  // namespace tallux
