/*
 * Exports the members to an Excel workbook or imports them from a spreadsheet, one user dialogue
 * each. Both give up without a message of their own when no members are open or no file is chosen,
 * and both hand the exchange functions a UTF-8 path. The import carries one plan through planning,
 * preview and writing, so the plan the user confirmed is the one that is applied.
 */
#include "exchange/member_sheet_commands.h"

#include "exchange/member_import.h"
#include "exchange/members_xlsx.h"
#include "store/text.h"
#include "ui/messages.h"
#include "workspace/session.h"

namespace tallux {

bool ExportMembersXlsxCommand(Session& s, Ui& ui, FileDialog& dialog, Text& path) {
    if (!s.membersOpen()) return false;
    Text file;
    if (!ChooseIxportFile(dialog, FileDialogKind::Save, path, "medlemmar.xlsx", "Excel-fil|*.xlsx|alla filer|*.*|",
                         "Spara medlemmarna som..."_ansi, file))
        return false;
    Text message;
    const bool ok = WriteMembersXlsxFile(s, ansiToUtf8(file), message);
    ShowAnsiMessage(ui, ok ? style::kStatus : style::kInfo + style::kAsFilled, message.substr(0, kMessageTextMax));
    return ok;
}

bool ImportMembersSheetCommand(Session& s, MemberStore& members, Ui& ui, FileDialog& dialog,
                               MemberImportPreview& preview, Text& path) {
    if (!s.membersOpen()) return false;
    Text file;
    if (!ChooseIxportFile(dialog, FileDialogKind::Open, path, "",
                         "kalkylblad (CSV, Excel)|*.csv;*.xlsx;*.txt|alla filer|*.*|",
                         "Läs in medlemmar från..."_ansi, file))
        return false;
    MemberImportPlan plan;
    std::string error;
    if (!PlanMemberImport(s, ansiToUtf8(file), plan, error)) {
        ShowAnsiMessage(ui, style::kInfo + style::kAsFilled, utf8ToAnsi(error).substr(0, kMessageTextMax));
        return false;
    }
    // The preview is asked first, so a plan with problems is still shown to the user; canApply()
    // then stops it, and a plan with no members to write, even if confirm() returned true.
    if (!preview.confirm(plan) || !plan.canApply()) {
        ShowAnsiMessage(ui, style::kStatus, "Inget importerades."_ansi);
        return false;
    }
    // A box, not the status line: the automatic backup that follows the
    // import writes the status line again.
    Text message;
    const bool ok = ApplyMemberImport(s, members, plan, message);
    ShowAnsiMessage(ui, style::kInfo + style::kAsFilled, message.substr(0, kMessageTextMax));
    return ok;
}

}  // namespace tallux
