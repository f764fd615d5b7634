// The menu commands of members as spreadsheets: Klubb ▸ Exportera ▸
// "Medlemmar som E&xcel-fil (.xlsx)" (177) and Klubb ▸ Importera ▸
// "Medlemmar från &kalkylblad" (165). Each asks for its file with the file
// dialog, starting in the import/export directory, which becomes the chosen
// file's directory; the import shows what it would change before it
// changes anything.
#pragma once

#include "exchange/ixport_file.h"

namespace tallux {

class Session;
class MemberStore;
class Ui;
struct MemberImportPlan;

// Shows the plan (the columns used and left, the changes, the new members,
// the cells that do not fit) and asks whether to write it; true: write it.
// A plan that cannot be written is only shown.
class MemberImportPreview {
public:
    virtual ~MemberImportPreview() = default;
    virtual bool confirm(const MemberImportPlan& plan) = 0;
};

// 177: the members of the open club as an .xlsx file. True when written.
bool ExportMembersXlsxCommand(Session& session, Ui& ui, FileDialog& dialog, Text& path);
// 165: a sheet read, previewed and, when the user says so, written. True
// when members were changed or added.
bool ImportMembersSheetCommand(Session& session, MemberStore& members, Ui& ui, FileDialog& dialog,
                               MemberImportPreview& preview, Text& path);

}  // namespace tallux
