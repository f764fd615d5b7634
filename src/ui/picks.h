// The two choosing dialogs used all over the program:
//  - the value pick DLG_COPYPICK "Välj": the values a field had in recently
//    read records, to copy one of them into the field;
//  - the multiple pick DLG_EPICK: a list of lines, one per record, of which
//    the user marks any number; the caller then walks the marked records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include <utility>

#include "store/ansi.h"

namespace tallux {

class Ui;
class ValuePick;
class MultiPick;
class FilterDialog;
class SortDialog;

// How the pick dialogs are shown. Each run returns true when the dialog was
// closed with OK; the view copies what the user did into the presenter.
class PickPort {
public:
    virtual ~PickPort() = default;
    virtual bool runValuePick(ValuePick& pick) = 0;
    virtual bool runMultiPick(MultiPick& pick) = 0;
    virtual bool runFilter(FilterDialog& dialog) = 0;
    virtual bool runSort(SortDialog& dialog) = 0;
    // The busy cursor while a list is being filled.
    virtual void busyCursor(bool /*on*/) {}
};

// ------------------------------------------------------------ DLG_COPYPICK

class ValuePick {
public:
    static constexpr int kList = 101;
    static constexpr std::size_t kMaxCandidates = 4;
    static constexpr std::size_t kMaxText = 64;

    // The field's current text and its values in the recent records (up to
    // three); the list keeps them sorted, without repeats and without empty
    // (or all-blank) texts, each cut to 64 characters.
    ValuePick(std::string_view current, const std::vector<Text>& recent);

    Text caption() const { return Text("Välj"_ansi); }
    const std::vector<Text>& items() const { return items_; }
    // True when there are at least two texts to choose between.
    bool worthShowing() const { return items_.size() >= 2; }
    int selected() const { return selected_; }  // -1 for none
    void select(int index);
    // The selected text, or the empty text when none is selected.
    Text result() const;

private:
    std::vector<Text> items_;
    int selected_ = -1;
};

// Shows the value pick when there is something to choose between; returns
// the chosen text, or the empty text (nothing shown, cancelled, nothing chosen).
Text PickValue(PickPort& port, std::string_view current, const std::vector<Text>& recent);

// ------------------------------------------------------------ DLG_EPICK

class MultiPick {
public:
    static constexpr int kList = 101;
    static constexpr int kCount = 102;
    static constexpr int kToggle = 103;

    // Starts a new list (the busy cursor is shown while lines are added).
    void PickRecords(std::string_view caption, int32_t capacity, int lineWidth, bool toggleAllowed,
                     PickPort* port = nullptr);
    // Adds a line with its record number; a negative number shows the line
    // already marked and is kept as its absolute value. False when the list
    // is full.
    bool AddLine(std::string_view text, int32_t recNo);
    // Shows the dialog; true when closed with OK and at least one line was
    // listed. With no lines the dialog is not shown. Cancel unmarks all.
    bool Run(PickPort& port);

    // The dialog's side.
    const Text& caption() const { return caption_; }
    int lineWidth() const { return lineWidth_; }
    int32_t capacity() const { return capacity_; }
    bool toggleAllowed() const { return toggleAllowed_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const Text& line(int i) const;
    int32_t recordNumber(int i) const;  // 0 outside the list
    bool marked(int i) const;
    void setMarked(int i, bool on);
    void toggleMark(int i);
    // Text 102: marked lines right-aligned in 3, " [", lines right-aligned in 3, "]".
    Text countText() const;
    // Button 103: "&Alla", "&Ingen" while all lines are marked, "----" when
    // toggling is not allowed.
    Text toggleText() const;
    void button(int ctl);

    // After the dialog: the marked lines (ascending, unless a caller has put
    // them in its output order).
    int MarkedCount() const { return static_cast<int>(markedOrder_.size()); }
    int MarkedLine(int i) const;         // -1 when i is out of range
    int32_t MarkedRecord(int i) const;   // the record number of MarkedLine(i), -1 out of range
    bool AllMarked() const;
    // Rewrites the marked-line list (a caller's output order).
    void SetMarkedOrder(std::vector<int> lines);

private:
    struct Line {
        Text text;
        int32_t recNo = 0;
        bool marked = false;
    };
    void collectMarks();

    Text caption_;
    int32_t capacity_ = 0;
    int lineWidth_ = 0;
    bool toggleAllowed_ = false;
    PickPort* busyPort_ = nullptr;
    std::vector<Line> lines_;
    std::vector<int> markedOrder_;
    // markedOrder_ is the marked lines in ascending order, so that marking
    // one line keeps it so without going through every line.
    bool ascending_ = true;
};

// The picks of a run without dialogs (the command line's): every line of a
// list marked, the filter and sort dialogs closed with OK unchanged.
class MarkAllPicks : public PickPort {
public:
    bool runValuePick(ValuePick&) override { return true; }
    bool runMultiPick(MultiPick& pick) override {
        for (int i = 0; i < pick.lineCount(); ++i) pick.setMarked(i, true);
        return true;
    }
    bool runFilter(FilterDialog&) override { return true; }
    bool runSort(SortDialog&) override { return true; }
};

// As MarkAllPicks, but marking only the lines of these records unless all.
class MarkRecordPicks : public PickPort {
public:
    MarkRecordPicks(std::vector<int32_t> recNos, bool all) : recNos_(std::move(recNos)), all_(all) {}
    bool runValuePick(ValuePick&) override { return true; }
    bool runMultiPick(MultiPick& pick) override {
        for (int i = 0; i < pick.lineCount(); ++i) {
            const int32_t recNo = pick.recordNumber(i);
            bool marked = all_;
            for (int32_t r : recNos_) marked = marked || r == recNo;
            pick.setMarked(i, marked);
        }
        return true;
    }
    bool runFilter(FilterDialog&) override { return true; }
    bool runSort(SortDialog&) override { return true; }

private:
    std::vector<int32_t> recNos_;
    bool all_;
};

}  // namespace tallux
