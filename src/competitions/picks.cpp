#include "competitions/picks.h"

#include <algorithm>
#include <cstdlib>

#include "app/ui.h"
#include "members/sorting.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {

Text cut(Text s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ------------------------------------------------------------ DLG_COPYPICK

ValuePick::ValuePick(std::string_view current, const std::vector<Text>& recent) {
    std::vector<Text> all;
    all.emplace_back(current);
    for (std::size_t i = 0; i < recent.size() && all.size() < kMaxCandidates; ++i) all.push_back(recent[i]);
    const Text cur = cut(Text(current), kMaxText);
    for (Text t : all) {
        t = cut(std::move(t), kMaxText);
        if (blank(t) || std::find(items_.begin(), items_.end(), t) != items_.end()) continue;
        items_.push_back(t);
    }
    std::sort(items_.begin(), items_.end(), [](const Text& a, const Text& b) {
        const int c = CompareSortTexts(SwedishCollation(a), SwedishCollation(b));
        return c != 0 ? c < 0 : CompareSortTexts(a, b) < 0;
    });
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
    busyPort_ = port;
    if (busyPort_) busyPort_->busyCursor(true);
}

bool MultiPick::AddLine(std::string_view text, int32_t recNo) {
    if (static_cast<int32_t>(lines_.size()) >= capacity_) return false;
    lines_.push_back({Text(text), recNo < 0 ? -recNo : recNo, recNo < 0});
    return true;
}

bool MultiPick::Run(PickPort& port) {
    if (busyPort_) busyPort_->busyCursor(false);
    busyPort_ = nullptr;
    markedOrder_.clear();
    if (lines_.empty()) return false;
    if (!port.runMultiPick(*this)) {
        for (Line& l : lines_) l.marked = false;
        markedOrder_.clear();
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
    collectMarks();
}

void MultiPick::toggleMark(int i) { setMarked(i, !marked(i)); }

Text MultiPick::countText() const {
    int n = 0;
    for (const Line& l : lines_) n += l.marked ? 1 : 0;
    return IntRight(n, 3) + " [" + IntRight(lineCount(), 3) + "]";
}

Text MultiPick::toggleText() const {
    if (!toggleAllowed_) return "----";
    return AllMarked() ? "&Ingen" : "&Alla";
}

void MultiPick::button(int ctl) {
    if (ctl != kToggle || !toggleAllowed_) return;
    const bool on = !AllMarked();
    for (Line& l : lines_) l.marked = on;
    collectMarks();
}

void MultiPick::collectMarks() {
    markedOrder_.clear();
    for (int i = 0; i < lineCount(); ++i)
        if (lines_[static_cast<std::size_t>(i)].marked) markedOrder_.push_back(i);
}

int MultiPick::MarkedLine(int i) const {
    return i >= 0 && i < MarkedCount() ? markedOrder_[static_cast<std::size_t>(i)] : -1;
}

int32_t MultiPick::MarkedRecord(int i) const {
    const int l = MarkedLine(i);
    return l < 0 ? -1 : lines_[static_cast<std::size_t>(l)].recNo;
}

bool MultiPick::AllMarked() const {
    if (lines_.empty()) return false;
    return std::all_of(lines_.begin(), lines_.end(), [](const Line& l) { return l.marked; });
}

void MultiPick::SetMarkedOrder(std::vector<int> lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), [this](int l) { return l < 0 || l >= lineCount(); }),
                lines.end());
    markedOrder_ = std::move(lines);
}

// ------------------------------------------------------------ competition pick

Text DeadlineDate(std::string_view deadline) {
    const auto blankAt = deadline.find(' ');
    if (blankAt == std::string_view::npos) return {};
    const auto from = deadline.find_first_not_of(' ', blankAt);
    return from == std::string_view::npos ? Text{} : Text(deadline.substr(from));
}

Text CompetitionFullDate(const AnmRec& a) {
    return DeadlineDate(a.LateEntryDeadline()).substr(0, 2) + a.CompDate();
}

Text CompetitionPickLine(const AnmRec& a, bool hasEntries) {
    Text s = PadRight(CompetitionFullDate(a) + " ", '.', 13) + " " + (hasEntries ? "X " : "  ") + a.Organiser();
    return cut(std::move(s), 42);
}

Text CompetitionSortKey(const AnmRec& a, int sortOrder, std::string_view today) {
    auto noCentury = [](const Text& date) { return date.size() > 2 ? date.substr(2) : Text{}; };
    const Text local = noCentury(DeadlineDate(a.LocalEntryDeadline()));
    const Text entry = noCentury(DeadlineDate(a.EntryDeadline()));
    const Text late = noCentury(DeadlineDate(a.LateEntryDeadline()));
    const Text date = a.CompDate();
    const Text e = DeadlineDate(a.EntryDeadline()).substr(0, 2) + date.substr(0, 8);
    Text key;
    switch (sortOrder) {
        case kOrderLocalDeadline: key = local + date; break;
        case kOrderEntryDeadline: key = entry + date; break;
        case kOrderLateDeadline: key = late + date; break;
        case kOrderPastByDate: key = CompareSortTexts(today, e) >= 0 ? e + local : local + e; break;
        case kOrderDateThenDeadline: key = e + entry; break;
        default: return {};
    }
    std::size_t first = 0;
    while (first + 1 < key.size() && !isDigit(key[first])) ++first;
    return cut(key.substr(first), kSortTextWidth);
}

bool PickCompetitions(Ui& ui, PickPort& port, CompetitionSource& source, MultiPick& pick, std::string_view caption,
                      int fromToday, int withEntries, int sortOrder, std::string_view today) {
    Text t(today);
    if (t.empty()) {
        theClock().ReadClock();
        t = theClock().DateText(12);
    }
    const int32_t used = source.UsedRecords();
    const int32_t capacity = used + 1;

    pick.PickRecords(caption, capacity, 43, true, &port);
    ui.progressOpen(3, "Vänta listar...!!"_ansi, false);
    int32_t count = 0;
    source.VisitCompetitions([&](int32_t recNo, const AnmRec& a) {
        if (count >= capacity) return false;
        if (count % 25 == 0)
            ui.progressLine(1, "Antal " + IntRight(count + 1, 3) + " [" + IntRight(used, 3) + "]");
        ++count;
        const Text d = CompetitionFullDate(a).substr(0, 10);
        bool listed = true;
        if (sortOrder == kOrderPastByDate) listed = CompareSortTexts(t, d) >= 0;
        else if (fromToday == 1) listed = CompareSortTexts(t, d) <= 0;
        const bool has = source.HasEntries(a);
        if (withEntries == 1 && !has) listed = false;
        if (listed) pick.AddLine(CompetitionPickLine(a, has), recNo);
        return true;
    });
    ui.progressClose();

    if (!pick.Run(port)) return false;
    if (sortOrder < 1 || sortOrder > 5 || pick.MarkedCount() == 0) return true;

    Sort sort(ui);
    if (!sort.SortOpen(pick.MarkedCount())) return true;  // the marks stay in list order
    ui.progressOpen(3, "", false);
    ui.progressLine(1, "Vänta sorterar...!!"_ansi);
    for (int i = 0; i < pick.MarkedCount(); ++i) {
        AnmRec a;
        Text key(kSortTextWidth, '\xFF');  // a competition that cannot be read goes last
        if (source.ReadCompetitionByNumber(pick.MarkedRecord(i), a)) key = CompetitionSortKey(a, sortOrder, t);
        sort.SortAdd({static_cast<int16_t>(pick.MarkedLine(i)), key});
    }
    sort.SortRun();
    std::vector<int> order;
    for (int i = 0; i < pick.MarkedCount(); ++i) order.push_back(sort.SortNext().number);
    pick.SetMarkedOrder(std::move(order));
    sort.SortClose();
    ui.progressClose();
    return true;
}

int32_t MarkedCompetition(CompetitionSource& source, const MultiPick& pick, int i, AnmRec& out) {
    const int32_t recNo = pick.MarkedRecord(i);
    if (recNo <= 0) return -1;
    return source.ReadCompetitionByNumber(recNo, out) ? recNo : -1;
}

}  // namespace tallux
