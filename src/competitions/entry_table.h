// The entry table DLG_INPUTAM "anmälningar": the individual entries of the
// current competition as 125 table rows, the button "&Anmäl" that enters
// members from the member pick, and what leaving a cell does (fee category
// from the class, starters and winner's time copied to the same class, the
// badge of the edited row). The table works on its rows; the entry slots
// change only when the dialog is closed with OK (StoreEntryRows).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ui/table_model.h"
#include "store/anmrec.h"
#include "competitions/counters.h"
#include "rules/classes.h"

namespace tallux {

class Ui;
class PickPort;
class MemberSource;
class MultiPick;
struct MemberPickOptions;

// Time texts of the entry and team tables (start times as "hh:mm" are
// StartTimeText of the counters).
// A running or winner's time as minutes with at least three digits and, when
// the seconds are not 0, ":" and two-digit seconds ("045:30", "045").
Text RunTimeText(int32_t seconds);
// Reading back: groups of digits split at any other character; a leading "-"
// makes the time negative; an empty text is 0.
int32_t ReadStartTime(std::string_view text);
int32_t ReadRunTime(std::string_view text);

// The competition's fees as the class rules take them.
CompetitionFees FeesOf(const AnmRec& a);

namespace entrytable {
inline constexpr std::size_t kRowSize = 72;
inline constexpr int kRows = anm::kSlots;  // 125
inline constexpr int kCtlAnmal = 210;       // the button "&Anmäl"
// Columns.
inline constexpr int kName = 1, kClass = 2, kFeeCat = 3, kLate = 4, kExtra1 = 5, kExtra2 = 6, kExtra3 = 7,
                     kStart = 8, kPlacing = 9, kStarters = 10, kRunTime = 11, kWinnerTime = 12, kBadge = 13,
                     kDelete = 14;
inline constexpr int kNameWidth = 25;
}  // namespace entrytable

// Member text of an entry whose member has been deleted from the member file.
std::string_view DeletedMemberName();

class EntryTable : public TableModel {
public:
    // `rec` is the current competition: its slots are read by FillEntryRows,
    // written by StoreEntryRows, and "&Anmäl" puts new members into them.
    // `club` holds the member-filter settings the pick presets and restores.
    EntryTable(AnmRec& rec, MemberSource& members, InfoRec& club, Ui& ui, PickPort& picks);

    Text caption() const { return Text("anmälningar"_ansi); }
    Text buttonText(int ctl) const;
    Text buttonHelp(int ctl) const;

    // Slots -> rows and rows -> slots.
    void FillEntryRows();
    void StoreEntryRows();
    // Fills row i from slot i (the alternative class becomes the slot's class).
    void FillRow(int i);

    // "&Anmäl" (210): picks members and appends rows. Returns the number of
    // members entered.
    int AddEntrants();
    void button(int ctl);

    // The class a row had when the table was opened or the row was added.
    const Text& alternativeClass(int row) const;
    // Whether the row holds an entry (its slot has a member).
    bool rowInUse(int row) const override;

    // The status text 1001: the help of the cell or button that has the focus.
    // The window's cursor is leaving the table (OK pressed): the current
    // cell takes its leave rules, as when the cursor moves on.
    void leaveCurrentCell() {
        if (validCell(current().row, current().col)) cellLeft(current().row, current().col);
    }

    const Text& status() const { return status_; }
    void showStatus(std::string_view ansi);
    void setStatusListener(std::function<void()> fn) { statusListener_ = std::move(fn); }
    void focusButton(int ctl) { showStatus(buttonHelp(ctl)); }

    // The members that "&Anmäl" could not enter at its last run because all
    // 125 slots were taken (record numbers, in the list's order).
    const std::vector<int32_t>& leftOut() const { return leftOut_; }

protected:
    void cellEntered(int row, int col) override;
    void cellLeft(int row, int col) override;

private:
    Text memberName(int32_t recNo);
    void setFeeFromClass(int row);
    void computeBadge(int row);
    void copyToSameClass(int row, int col);

    AnmRec& rec_;
    MemberSource& members_;
    InfoRec& club_;
    Ui& ui_;
    PickPort& picks_;
    std::array<Text, entrytable::kRows + 1> alt_;
    std::array<Text, entrytable::kRows + 1> runShown_, winShown_, startShown_;  // texts the rows were filled with
    Text status_;
    std::function<void()> statusListener_;
    std::vector<int32_t> leftOut_;
};

// How the entry and team tables are shown; true when closed with OK.
class TeamTable;
class EntryTablePort {
public:
    virtual ~EntryTablePort() = default;
    virtual bool runEntryTable(EntryTable& table) = 0;
    virtual bool runTeamTable(TeamTable& table) = 0;
};

// What the entry dialog works on.
struct EntryEditing {
    Ui& ui;
    AnmRec& rec;            // the current competition
    MemberSource& members;  // the open club's member file
    InfoRec& club;          // the current club record
    PickPort& picks;
    EntryTablePort& port;
    // Takes the entries out of the counters (-1) or puts them back (+1, which
    // also sorts them into number-class order).
    std::function<void(int sign)> recount;
};

// The button "an&mäl" of the competition form: the entries out of the
// counters, the table on a copy of the slots, OK stores the rows, Cancel puts
// the copy back, the entries into the counters again. False when the table
// could not be opened (the competition is unchanged).
bool EditEntries(EntryEditing& e);

}  // namespace tallux
