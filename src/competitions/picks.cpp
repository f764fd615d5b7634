/*
 * Lets the user mark competitions in a list and returns the marks in a chosen order.
 * PickCompetitions walks the source once to build the lines, runs the pick and then, if an order
 * from 1 to 5 is asked for, reads the marked records again to form their sort keys. The marks
 * themselves stay in the MultiPick, from which MarkedCompetition fetches them one at a time.
 */
#include "competitions/picks.h"

#include <algorithm>
#include <cstdlib>

#include "store/clock.h"
#include "store/text.h"
#include "ui/sorting.h"
#include "ui/ui.h"

namespace tallux {

namespace {

Text cut(Text s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ------------------------------------------------------------ competition pick

Text DeadlineDate(std::string_view deadline) {
    const auto blankAt = deadline.find(' ');
    if (blankAt == std::string_view::npos) return {};
    const auto from = deadline.find_first_not_of(' ', blankAt);
    return from == std::string_view::npos ? Text{} : Text(deadline.substr(from));
}

Text CompetitionFullDate(const AnmRec& a) {
    // Without a deadline date the century is missing and CompDate stands alone.
    return DeadlineDate(a.LateEntryDeadline()).substr(0, 2) + a.CompDate();
}

Text CompetitionPickLine(const AnmRec& a, bool hasEntries) {
    // A ten-character date plus its blank is filled to 13 with two dots; the separator and the
    // entry mark take three more, which leaves 26 of the 42 characters for the organiser.
    Text s = PadRight(CompetitionFullDate(a) + " ", '.', 13) + " " + (hasEntries ? "X " : "  ") + a.Organiser();
    return cut(std::move(s), 42);
}

Text CompetitionSortKey(const AnmRec& a, int sortOrder, std::string_view today) {
    // "1999-05-14" becomes "99-05-14"; a missing deadline gives an empty part, so the key of
    // orders 1 to 3 then starts with the competition date.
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
        // Competitions dated today or earlier get the date first in their key, the others the
        // local deadline first.
        case kOrderPastByDate: key = CompareSortTexts(today, e) >= 0 ? e + local : local + e; break;
        case kOrderDateThenDeadline: key = e + entry; break;
        default: return {};
    }
    // Stops one short of the end, so a key without digits keeps its last character.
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
    // The visit below stops at this count, so the list cannot outgrow the capacity given to
    // PickRecords even if the source yields more records than it reported.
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
        // Order 4 keeps dates up to today and overrides fromToday, which keeps today and later; a
        // competition held today passes either test.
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
        // The line number travels with the key because SetMarkedOrder is given list lines, not
        // record numbers.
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
