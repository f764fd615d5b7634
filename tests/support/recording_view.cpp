/*
 * Keeps the last state per row and per command in maps, for tests to query after the code under
 * test has run.
 */
#include "recording_view.h"

namespace tallux::test {

void RecordingView::setRow(int row, std::string_view label, std::string_view value) {
    ++rowWrites;
    // An empty label or value leaves the earlier one standing, though the call is still counted.
    Row& r = rows_[row];
    if (!label.empty()) r.label = std::string(label);
    if (!value.empty()) r.value = std::string(value);
}

bool RecordingView::enabled(int command) const {
    auto it = enabled_.find(command);
    return it != enabled_.end() && it->second;
}

bool RecordingView::checked(int command) const {
    // Uses find because [] would add an entry and make everChecked true for a command merely asked
    // about.
    auto it = checked_.find(command);
    return it != checked_.end() && it->second;
}

std::string RecordingView::text(int command) const {
    auto it = text_.find(command);
    return it == text_.end() ? std::string() : it->second;
}

RecordingView::Row RecordingView::row(int n) const {
    auto it = rows_.find(n);
    return it == rows_.end() ? Row{} : it->second;
}

}  // namespace tallux::test
