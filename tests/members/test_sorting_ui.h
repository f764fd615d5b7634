// A user interface and pick dialogs for the tests: message boxes and
// progress lines are recorded (as UTF-8), the dialogs answer from a script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"
#include "competitions/picks.h"
#include "members/filter.h"
#include "members/sort_dialog.h"
#include "store/ansi.h"

namespace tallux::test {

class RecordingUi : public Ui {
public:
    std::vector<std::string> boxes;     // "caption: text"
    std::vector<std::string> progress;  // titles and lines as shown
    int progressDepth = 0;

    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view caption, std::string_view ansi) override {
        boxes.push_back(ansiToUtf8(caption) + ": " + ansiToUtf8(ansi));
        return BoxAnswer::Ok;
    }
    bool progressOpen(int, std::string_view title, bool) override {
        ++progressDepth;
        progress.push_back("[" + ansiToUtf8(title) + "]");
        return true;
    }
    void progressLine(int, std::string_view ansi) override { progress.push_back(ansiToUtf8(ansi)); }
    bool progressCancelled() override { return false; }
    void progressClose() override { --progressDepth; }
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

// Each dialog runs the given function (which plays the user) and answers
// its result; without one, it answers OK without touching anything.
class ScriptedPicks : public PickPort {
public:
    std::function<bool(ValuePick&)> value;
    std::function<bool(MultiPick&)> multi;
    std::function<bool(FilterDialog&)> filter;
    std::function<bool(SortDialog&)> sort;
    int valueRuns = 0, multiRuns = 0, filterRuns = 0, sortRuns = 0;
    std::vector<bool> cursor;

    bool runValuePick(ValuePick& p) override { ++valueRuns; return value ? value(p) : true; }
    bool runMultiPick(MultiPick& p) override { ++multiRuns; return multi ? multi(p) : true; }
    bool runFilter(FilterDialog& d) override { ++filterRuns; return filter ? filter(d) : true; }
    bool runSort(SortDialog& d) override { ++sortRuns; return sort ? sort(d) : true; }
    void busyCursor(bool on) override { cursor.push_back(on); }
};

inline Text A(std::string_view utf8) { return utf8ToAnsi(utf8); }
inline std::string U(std::string_view ansi) { return ansiToUtf8(ansi); }

}  // namespace tallux::test
