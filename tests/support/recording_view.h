// A MainView and a Help for tests: they keep the last state the system gave
// each row and command, and every help request.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/main_view.h"

namespace tallux::test {

class RecordingView : public MainView {
public:
    struct Row {
        std::string label;  // ANSI, the last non-empty label given
        std::string value;  // ANSI, the last non-empty value given
    };
    void setRow(int row, std::string_view label, std::string_view value) override;
    void setCommandEnabled(int command, bool enabled) override { enabled_[command] = enabled; }
    void setCommandChecked(int command, bool checked) override { checked_[command] = checked; }
    void setCommandText(int command, std::string_view ansi) override { text_[command] = std::string(ansi); }
    void setCaption(std::string_view ansi) override { caption = std::string(ansi); }

    // Whether the command was last set enabled; false when never set.
    bool enabled(int command) const;
    bool checked(int command) const;
    bool everChecked(int command) const { return checked_.count(command) != 0; }
    std::string text(int command) const;
    Row row(int n) const;

    std::string caption;
    int rowWrites = 0;  // how many setRow calls arrived (a refresh writes rows 5 and 6)

private:
    std::map<int, Row> rows_;
    std::map<int, bool> enabled_, checked_;
    std::map<int, std::string> text_;
};

class RecordingHelp : public Help {
public:
    struct Request {
        std::string file;
        int context = -1;       // -1 for a key word request
        std::string keyword;
    };
    void showContext(std::string_view helpFile, int context) override {
        requests.push_back({std::string(helpFile), context, {}});
    }
    void showKeyword(std::string_view helpFile, std::string_view keyword) override {
        requests.push_back({std::string(helpFile), -1, std::string(keyword)});
    }
    void quit() override { ++quits; }
    std::vector<Request> requests;
    int quits = 0;
};

}  // namespace tallux::test
