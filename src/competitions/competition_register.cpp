/*
 * Keeps the sorted list of competition lines and carries out adding, changing and deleting in the
 * store behind it. open reads the whole register into lines_; after that an edit or a deletion
 * replaces only the line concerned. A line begins with the competition date, which gives the sort
 * order and is also the key for reading the record again. selected_ is an index into lines_, or -1
 * for no choice.
 */
#include "competitions/competition_register.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ui/messages.h"
#include "workspace/session.h"
#include "competitions/competition_form.h"
#include "workspace/competition_store.h"
#include "store/text.h"

namespace tallux {

CompetitionRegister::CompetitionRegister(Session& session, CompetitionStore& comps, MemberStore& members,
                                         CompetitionDialogs& dialogs, EntryDialogs* entries, PickPort* picks,
                                         AddressPort* addresses)
    : s_(session), comps_(comps), members_(members), dialogs_(dialogs), entries_(entries), picks_(picks),
      addresses_(addresses) {}

// Depends on currentLine putting the date first: 10 characters hold a date with its two free
// characters, and the padding is trimmed off to give the key.
Text CompetitionRegister::lineKey(std::string_view line) { return TrimRight(line.substr(0, 10)); }

// Describes comps_.current, so the competition wanted must have been loaded there first.
Text CompetitionRegister::currentLine() const {
    const AnmRec& a = comps_.current;
    Text line = PadSpaces(a.CompDate(), 11) + " " + (comps_.HasEntries() ? "X " : "  ") + a.Organiser();
    return line.substr(0, kLineWidth);
}

void CompetitionRegister::setHelp(std::string_view ansi) {
    help_ = Text(ansi);
    if (view_) view_->helpLineChanged();
}

void CompetitionRegister::changedList() {
    if (view_) view_->listChanged();
}

void CompetitionRegister::select(int index) {
    selected_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
}

void CompetitionRegister::addLine(const Text& line) {
    // Requires lines_ to be sorted. A line equal to existing ones goes in after them.
    auto at = std::upper_bound(lines_.begin(), lines_.end(), line);
    // Worked out before the insert, which can move the lines and leave the iterator invalid.
    selected_ = static_cast<int>(at - lines_.begin());
    lines_.insert(at, line);
}

void CompetitionRegister::open() {
    lines_.clear();
    selected_ = -1;
    if (!s_.yearOpen()) {
        changedList();
        return;
    }
    const int32_t used = s_.store().UsedRecs(s_.entryBlock());
    ProgressStack& progress = ProgressOf(s_.ui());
    progress.open(3, "", false);
    progress.line(2, AnsiToOemText("Vänta... tävlingar"_ansi));
    int32_t recNo = 0;
    comps_.ReadCompetition(kReadRewind, "", recNo);
    int32_t count = 0;
    for (;;) {
        KeyRead r = comps_.ReadCompetition(kReadNext, "", recNo);
        if (r.atEnd) break;
        if (!r.found) continue;
        // Shown for every 25th competition, at 1, 26, 51 and so on.
        if (count % 25 == 0) progress.line(3, "Antal " + IntRight(count + 1, 4) + " [" + IntRight(used, 4) + "]");
        ++count;
        lines_.push_back(currentLine());
    }
    progress.close();
    std::stable_sort(lines_.begin(), lines_.end());
    if (!lines_.empty()) selected_ = 0;
    changedList();
}

void CompetitionRegister::focus(int ctl) {
    switch (ctl) {
    case 1: setHelp("Åter"_ansi); break;
    case kList: setHelp("Välj"_ansi); break;
    case kInsert: setHelp("Addera"_ansi); break;
    case kDelete: setHelp("Radera"_ansi); break;
    case kChange: setHelp("Ändra"_ansi); break;
    default: break;
    }
}

void CompetitionRegister::button(int ctl) {
    if (ctl == kInsert) insert();
    else if (ctl == kChange || ctl == kList) change();
    else if (ctl == kDelete) remove();
}

// Adds a competition or changes the selected one. The form works directly on the store's current
// record, so the state is saved beforehand and copied back on Cancel.
void CompetitionRegister::edit(bool add) {
    if (!s_.yearOpen()) return;
    int32_t recNo = 0;
    if (!add) {
        if (selected_ < 0) return;
        if (!comps_.ReadCompetition(kReadFind, lineKey(lines_[selected_]), recNo).found) return;
    } else {
        if (s_.store().UsedRecs(s_.entryBlock()) > kMaxCompetitions - 2) {
            setHelp("Maxantalet uppnått kan ej addera tävling!"_ansi);
            return;
        }
        comps_.NewCompetition();
    }
    // What Cancel puts back: the competition with its entries and counters,
    // its team record and the club's statistics of the year.
    const AnmRec undoRecord = comps_.current;
    const LagRec undoTeam = comps_.team;
    const int year = s_.club.Tävlingsår();
    std::array<uint8_t, 96> undoStatistics{};
    // The pointer is null for a year without statistics; saving and restoring are then both
    // skipped.
    if (uint8_t* st = s_.club.yearStatistics(year)) std::memcpy(undoStatistics.data(), st, undoStatistics.size());

    if (!add) {
        // The record's key is taken out while it is edited, so that its date
        // can change and the uniqueness check does not find the record itself.
        comps_.RemoveCompetition(false, true, recNo, "");
        // The form must start from the record as it was read, whatever the removal did to the
        // current one.
        comps_.current = undoRecord;
    }

    bool ok = false;
    {
        CompetitionForm form(s_, comps_, members_, entries_, picks_, addresses_);
        ok = dialogs_.runCompetitionForm(form);
        if (ok) form.writeBack();
    }
    if (ok) {
        // The old line goes while selected_ still points at it. addLine then inserts the new one
        // in its sorted place, which may differ if the date was changed.
        if (!add && selected_ >= 0) lines_.erase(lines_.begin() + selected_);
        selected_ = -1;
    } else {
        comps_.current = undoRecord;
        comps_.team = undoTeam;
        if (uint8_t* st = s_.club.yearStatistics(year)) std::memcpy(st, undoStatistics.data(), undoStatistics.size());
    }
    bool stored = false;
    // A cancelled change must be stored as well, since the key was taken out above and the
    // competition could not be found by its date without it. A cancelled addition has nothing to
    // store.
    if (!add || ok) stored = comps_.StoreCompetition(add, recNo);
    if (ok && stored) addLine(currentLine());
    changedList();
}

void CompetitionRegister::remove() {
    int32_t recNo = 0;
    // The order matters: the selection is tested before it is used as an index, and the read loads
    // the record whose sum is tested next.
    if (!s_.yearOpen() || selected_ < 0 || !comps_.ReadCompetition(kReadFind, lineKey(lines_[selected_]), recNo).found) {
        setHelp("Ingen vald"_ansi);
        return;
    }
    if (comps_.current.SumTotal() > Money{} &&
        !AskBeforeDestroyingAnsi(s_.ui(), "Tävlingen har anmälda medlemmar. Raderas"_ansi)) {
        setHelp("ej tom!"_ansi);
        return;
    }
    if (comps_.RemoveCompetition(true, true, recNo, "")) {
        lines_.erase(lines_.begin() + selected_);
        // The selection moves to the line that took the place of the deleted one. After deleting
        // the last of three lines, 2 becomes 1; after deleting the only line, 0 becomes -1.
        if (selected_ >= static_cast<int>(lines_.size())) selected_ = static_cast<int>(lines_.size()) - 1;
        setHelp("raderad"_ansi);
        changedList();
    }
}

}  // namespace tallux
