/*
 * Edits the ten lines of a team record through table rows. FillTeamRows copies the lines into
 * cells and remembers the time texts, StoreTeamRows writes the cells back, and EditTeams joins the
 * two around the port's window and then refreshes the totals of both records. StoreTeamRows
 * compares with the remembered texts, so the fill must come first.
 */
#include "competitions/team_table.h"

#include <cstring>
#include <functional>

#include "ui/messages.h"
#include "competitions/entry_table.h"
#include "store/text.h"

namespace tallux {

using namespace teamtable;

namespace {

TableColumn exchanged(TableColumn c) {
    c.exchanged = true;
    return c;
}

std::vector<TableColumn> teamColumns() {
    // The order must match kTeams to kDelete, and the offsets must fit kRowSize: the class at 2
    // takes 30 characters and one byte more, so the fee starts at 33, and the last column at 57
    // ends the 58-byte row.
    return {
        NumberColumn("antal", "antal lag", 0),
        exchanged(TextColumn("lagklass/namn mm", "klassbeteckning", 2, 30)),
        AmountColumn("avg.", "startavgift", 33),
        NumberColumn("plac", "0=inga, -1=fels, -2=utg, -3=ejs, -4=inställt, -5=fullföljt"_ansi, 39),
        NumberColumn("nstart", "antal startande", 41),
        TimeColumn("ltid", "löptid (mmm:ss)"_ansi, 43, 6),
        TimeColumn("stid", "segrartid (mmm:ss)", 50, 6),
        StepColumn("-", "Ange minus <-> för att radera anmälan"_ansi, 57, 0, {" ", "-"}),
    };
}

}  // namespace

TeamTable::TeamTable(LagRec& rec) : TableModel(teamColumns(), kRowSize, kRows, "Rad"), rec_(rec) {}

void TeamTable::FillTeamRows() {
    std::memset(buffer().data(), 0, buffer().size());
    for (int i = 1; i <= kRows; ++i) {
        const TeamSlot s = rec_.Slot(i);
        auto k = static_cast<std::size_t>(i);
        setCellNumber(i, kTeams, s.Teams());
        setCellText(i, kClass, s.TeamClass());
        setCellAmount(i, kFee, s.Fee());
        setCellNumber(i, kPlacing, s.Placing());
        setCellNumber(i, kStarters, s.Starters());
        // A line never used shows empty times rather than "000".
        const bool unused = s.Teams() == 0 && TrimRight(s.TeamClass()).empty() && s.RunTime() == 0 && s.WinnerTime() == 0;
        setCellText(i, kRunTime, unused ? Text() : RunTimeText(s.RunTime()));
        setCellText(i, kWinnerTime, unused ? Text() : RunTimeText(s.WinnerTime()));
        setCellText(i, kDelete, " ");
        // Read back from the cell because it may hold less than RunTimeText gave; an untouched
        // cell then compares equal in StoreTeamRows.
        runShown_[k] = cellText(i, kRunTime);
        winShown_[k] = cellText(i, kWinnerTime);
    }
}

void TeamTable::StoreTeamRows() {
    for (int i = 1; i <= kRows; ++i) {
        // Deletion wins over whatever else was typed in the row.
        if (cellText(i, kDelete) == "-") {
            rec_.clearSlot(i);
            continue;
        }
        auto k = static_cast<std::size_t>(i);
        TeamSlot s = rec_.Slot(i);
        s.setTeams(cellNumber(i, kTeams));
        s.setTeamClass(cellText(i, kClass));
        s.setFee(cellAmount(i, kFee));
        s.setPlacing(cellNumber(i, kPlacing));
        s.setStarters(cellNumber(i, kStarters));
        // A time longer than its cell stays as it was unless a new one is typed.
        if (cellText(i, kRunTime) != runShown_[k]) s.setRunTime(ReadRunTime(cellText(i, kRunTime)));
        if (cellText(i, kWinnerTime) != winShown_[k]) s.setWinnerTime(ReadRunTime(cellText(i, kWinnerTime)));
        rec_.setSlot(i, s);
    }
}

bool TeamTable::rowInUse(int row) const {
    // Judged from the cells, not the record, so a row counts as used as soon as one of these
    // values is in it; times alone do not count.
    return cellNumber(row, kTeams) != 0 || !TrimRight(cellText(row, kClass)).empty() || !cellAmount(row, kFee).isZero() ||
           cellNumber(row, kPlacing) != 0 || cellNumber(row, kStarters) != 0;
}

void TeamTable::cellEntered(int, int col) {
    status_ = helpText(col);
    if (statusListener_) statusListener_();
}

void TeamTable::cellRefused(int row, int col, int error) {
    TableModel::cellRefused(row, col, error);
    // Other errors end with the base class's handling and leave the status text set here alone.
    if (error != kErrChar) return;
    status_ = ValidationText(error);
    if (statusListener_) statusListener_();
}

void TeamSumsToCompetition(AnmRec& a, const LagRec& l) {
    a.setSumOrd(l.FeeTotal());
    a.setCntOrd(l.TeamTotal());
    a.setSumTotal(a.SumOrd());
}

bool EditTeams(Ui& ui, AnmRec& competition, LagRec& team, EntryTablePort& port) {
    // Checked before anything is touched, so a false return leaves both records unchanged.
    if (!EnoughMemory(static_cast<int32_t>(kRowSize * kRows + lag::kSize))) {
        ShowMessage(ui, style::kInfo + style::kAsFilled,
                    AnsiToOemText("Minnet slut, vid inititering av datatabell"_ansi));
        return false;
    }
    const LagRec copy = team;
    TeamTable table(team);
    table.FillTeamRows();
    if (port.runTeamTable(table))
        table.StoreTeamRows();
    else
        team = copy;
    // Runs after Cancel too, so the competition's sums follow the restored lines.
    TeamTotals(team);
    TeamSumsToCompetition(competition, team);
    return true;
}

}  // namespace tallux
