// The team table DLG_INPUTAL "laganmälningar": the ten team lines of the
// current team record as table rows. OK writes the rows back into the lines;
// the totals of the team record and of the competition follow the lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "ui/table_model.h"
#include "store/anmrec.h"
#include "store/lagrec.h"

namespace tallux {

class Ui;
class EntryTablePort;

namespace teamtable {
inline constexpr std::size_t kRowSize = 58;
inline constexpr int kRows = lag::kSlots;  // 10
inline constexpr int kTeams = 1, kClass = 2, kFee = 3, kPlacing = 4, kStarters = 5, kRunTime = 6, kWinnerTime = 7,
                     kDelete = 8;
}  // namespace teamtable

class TeamTable : public TableModel {
public:
    explicit TeamTable(LagRec& rec);

    Text caption() const { return Text("laganmälningar"_ansi); }

    // Lines -> rows (every line, in use or not) and rows -> lines.
    void FillTeamRows();
    void StoreTeamRows();

    // The window's cursor is leaving the table (OK pressed): the current
    // cell takes its leave rules, as when the cursor moves on.
    void leaveCurrentCell() {
        if (validCell(current().row, current().col)) cellLeft(current().row, current().col);
    }

    const Text& status() const { return status_; }
    void setStatusListener(std::function<void()> fn) { statusListener_ = std::move(fn); }

    // A line with no teams, class, fee or result shows no numbers.
    bool rowInUse(int row) const override;

    // A refused comma in the class is named on the status line.
    void cellRefused(int row, int col, int error) override;

protected:
    void cellEntered(int row, int col) override;

private:
    LagRec& rec_;
    std::array<Text, teamtable::kRows + 1> runShown_, winShown_;
    Text status_;
    std::function<void()> statusListener_;
};

// The competition's fee and count fields of a team competition: SumOrd :=
// FeeTotal, CntOrd := TeamTotal, SumTotal := SumOrd.
void TeamSumsToCompetition(AnmRec& a, const LagRec& l);

// The button "&laganmäl" of the competition form: the team table on the
// current team record; OK stores the rows, Cancel puts the record back; then
// TeamTotals and the competition's sums. False when the table could not be
// opened (nothing changed).
bool EditTeams(Ui& ui, AnmRec& competition, LagRec& team, EntryTablePort& port);

}  // namespace tallux
