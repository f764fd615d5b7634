// Members read back from a spreadsheet: our own CSV and .xlsx files and the
// member lists other registers export. The columns are found by their
// header (case, blanks, '-', '_' and '.' ignored); a row is the member of
// the same member number, else of the same personnummer, else of the same
// surname, first name and birth date, else a new member with the next free
// number. Only the fields the sheet has a column for change. A cell that
// does not fit its field (too long, not a number, a character the exchange
// file cannot carry) is named with its row and column and nothing is
// imported; so is a row that fits several members, or a member two rows fit.
//
// The plan is made first (the preview, tallux-cli import-members --dry-run)
// and written as one whole operation of the store: every member with its
// key and its fee-category count, and the club record, or none of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ansi.h"
#include "store/records.h"

namespace tallux {

class Session;
class MemberStore;

struct MemberFieldChange {
    std::string field;  // the column's name (UTF-8)
    std::string before, after;
};

struct PlannedMember {
    int row = 0;          // the sheet's row number, 1 = the header
    int32_t recNo = 0;    // 0: a new member
    std::string matchedBy;  // "medlemsnr", "personnr", "namn och födelsedatum"; empty for a new one
    MedlRec before{};     // the member as read (ANSI), blank for a new one
    MedlRec after{};      // as it is to be saved (ANSI)
    std::vector<MemberFieldChange> changes;
};

struct SheetProblem {
    int row = 0;          // 0: the whole sheet
    std::string column;   // the column's letter and header, or empty
    std::string text;     // UTF-8
};

struct MemberImportPlan {
    std::string file;     // the path (UTF-8)
    std::string kind;     // "Excel-fil (.xlsx), bladet \"Medlemmar\""
    std::vector<std::string> used;  // "B Efternamn", "G Mobil → Telefon"
    std::vector<std::string> left;  // "R Anteckning"
    std::vector<PlannedMember> members;  // those that change or are new, in row order
    int unchanged = 0;
    std::vector<SheetProblem> problems;

    int changedCount() const;
    int newCount() const;
    // Nothing stands in the way and there is something to write.
    bool canApply() const { return problems.empty() && !members.empty(); }
    // The report as lines (UTF-8): the file, the columns used and left, every
    // change (member, field, old, new), every new member, the problems, and
    // a last line with the counts.
    std::vector<std::string> ReportLines() const;
};

// Reads the file and compares it with the open club's members. False (the
// reason in `error`, UTF-8) when the file cannot be read or no club is open;
// problems with cells are in the plan.
bool PlanMemberImport(Session& session, const std::string& path, MemberImportPlan& plan, std::string& error);
// The same on a table already read (tests, the preview).
struct SheetTable;
bool PlanMemberImportFromTable(Session& session, const SheetTable& table, MemberImportPlan& plan, std::string& error);

// Writes the plan as one operation. False with the reason (ANSI) when it
// has problems, when a member changed since the plan was made, or when the
// store failed: then nothing of it was written.
bool ApplyMemberImport(Session& session, MemberStore& members, const MemberImportPlan& plan, Text& message);

}  // namespace tallux
