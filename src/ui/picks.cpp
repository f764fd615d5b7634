#include "ui/picks.h"

#include <algorithm>

#include "store/text.h"
#include "ui/sorting.h"

namespace tallux {

namespace {

Text cut(Text s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// ------------------------------------------------------------ DLG_COPYPICK

ValuePick::ValuePick(std::string_view current, const std::vector<Text>& recent) {
    std::vector<Text> all;
    all.emplace_back(current);
    // The current text takes one of the four places even when it is blank or repeated, so at most
    // the first three recent values are considered.
    for (std::size_t i = 0; i < recent.size() && all.size() < kMaxCandidates; ++i) all.push_back(recent[i]);
    const Text cur = cut(Text(current), kMaxText);
    for (Text t : all) {
        // Cutting comes before the duplicate test, so texts that differ only after character 64
        // count as one.
        t = cut(std::move(t), kMaxText);
        if (blank(t) || std::find(items_.begin(), items_.end(), t) != items_.end()) continue;
        items_.push_back(t);
    }
    std::sort(items_.begin(), items_.end(), [](const Text& a, const Text& b) {
        const int c = CompareSortTexts(SwedishCollation(a), SwedishCollation(b));
        // Texts that tie under the Swedish collation are ordered by their unconverted form, which
        // keeps the order independent of the input order.
        return c != 0 ? c < 0 : CompareSortTexts(a, b) < 0;
    });
    // The index is looked up after sorting, since sorting moves the items. A blank current text
    // was never listed and gives -1.
    auto it = std::find(items_.begin(), items_.end(), cur);
    selected_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void ValuePick::select(int index) {
    selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
}

Text ValuePick::result() const {
    return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : Text{};
}

Text PickValue(PickPort& port, std::string_view current, const std::vector<Text>& recent) {
    ValuePick pick(current, recent);
    if (!pick.worthShowing()) return {};
    if (!port.runValuePick(pick)) return {};
    return pick.result();
}

// ------------------------------------------------------------ DLG_EPICK

void MultiPick::PickRecords(std::string_view caption, int32_t capacity, int lineWidth, bool toggleAllowed,
                            PickPort* port) {
    caption_ = Text(caption);
    capacity_ = std::max<int32_t>(capacity, 0);
    lineWidth_ = lineWidth;
    toggleAllowed_ = toggleAllowed;
    lines_.clear();
    markedOrder_.clear();
    ascending_ = true;
    busyPort_ = port;
    if (busyPort_) busyPort_->busyCursor(true);
}

bool MultiPick::AddLine(std::string_view text, int32_t recNo) {
    if (static_cast<int32_t>(lines_.size()) >= capacity_) return false;
    // Record -17 is stored as 17 and marked. The mark reaches the marked-line list only when
    // collectMarks runs.
    lines_.push_back({Text(text), recNo < 0 ? -recNo : recNo, recNo < 0});
    return true;
}

bool MultiPick::Run(PickPort& port) {
    if (busyPort_) busyPort_->busyCursor(false);
    busyPort_ = nullptr;
    markedOrder_.clear();
    ascending_ = false;  // lines may still be marked from before
    if (lines_.empty()) return false;
    if (!port.runMultiPick(*this)) {
        for (Line& l : lines_) l.marked = false;
        markedOrder_.clear();
        ascending_ = true;
        return false;
    }
    collectMarks();
    return true;
}

const Text& MultiPick::line(int i) const {
    static const Text none;
    return i >= 0 && i < lineCount() ? lines_[static_cast<std::size_t>(i)].text : none;
}

int32_t MultiPick::recordNumber(int i) const {
    return i >= 0 && i < lineCount() ? lines_[static_cast<std::size_t>(i)].recNo : 0;
}

bool MultiPick::marked(int i) const {
    return i >= 0 && i < lineCount() && lines_[static_cast<std::size_t>(i)].marked;
}

void MultiPick::setMarked(int i, bool on) {
    if (i < 0 || i >= lineCount()) return;
    lines_[static_cast<std::size_t>(i)].marked = on;
    if (!ascending_) {
        collectMarks();
        return;
    }
    const auto at = std::lower_bound(markedOrder_.begin(), markedOrder_.end(), i);
    const bool listed = at != markedOrder_.end() && *at == i;
    if (on && !listed) markedOrder_.insert(at, i);
    if (!on && listed) markedOrder_.erase(at);
}

void MultiPick::toggleMark(int i) { setMarked(i, !marked(i)); }

Text MultiPick::countText() const {
    int n = 0;
    // The flags are counted instead of the marked-line list, which lacks lines marked by AddLine
    // until it is collected. Two of 15 lines give "  2 [ 15]".
    for (const Line& l : lines_) n += l.marked ? 1 : 0;
    return IntRight(n, 3) + " [" + IntRight(lineCount(), 3) + "]";
}

Text MultiPick::toggleText() const {
    if (!toggleAllowed_) return "----";
    return AllMarked() ? "&Ingen" : "&Alla";
}

void MultiPick::button(int ctl) {
    if (ctl != kToggle || !toggleAllowed_) return;
    // A partly marked list becomes fully marked: with 2 of 5 marked the button marks all 5, and
    // pressing it again clears them.
    const bool on = !AllMarked();
    for (Line& l : lines_) l.marked = on;
    collectMarks();
}

void MultiPick::collectMarks() {
    markedOrder_.clear();
    for (int i = 0; i < lineCount(); ++i)
        if (lines_[static_cast<std::size_t>(i)].marked) markedOrder_.push_back(i);
    ascending_ = true;
}

int MultiPick::MarkedLine(int i) const {
    return i >= 0 && i < MarkedCount() ? markedOrder_[static_cast<std::size_t>(i)] : -1;
}

int32_t MultiPick::MarkedRecord(int i) const {
    const int l = MarkedLine(i);
    return l < 0 ? -1 : lines_[static_cast<std::size_t>(l)].recNo;
}

bool MultiPick::AllMarked() const {
    // all_of is true for an empty range, so without this test an empty list would count as fully
    // marked.
    if (lines_.empty()) return false;
    return std::all_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.marked; });
}

void MultiPick::SetMarkedOrder(std::vector<int> lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), [this](int l) { return l < 0 || l >= lineCount(); }),
                lines.end());
    markedOrder_ = std::move(lines);
    ascending_ = false;
}

}  // namespace tallux
