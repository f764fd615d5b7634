// The files in and out of a club: import (Importera), import-members (a
// spreadsheet of members), export (the exchange files and the member
// spreadsheets), write (the results exchange and the badges as tagged text
// or HTML) and number-members (the entry numbers of Skapa
// anmälningsblankett).
#include <string>
#include <vector>

#include "app/catalogue_entries.h"
#include "app/command_ids.h"
#include "competitions/competition_source.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/member_import.h"
#include "exchange/member_sheet_commands.h"
#include "exchange/members_csv.h"
#include "exchange/members_xlsx.h"
#include "members/member_source.h"
#include "reports/entry_form.h"
#include "reports/member_checks.h"
#include "reports/results_exchange.h"
#include "store/ansi.h"
#include "store/clock.h"
#include "store/text.h"
#include "ui/messages.h"
#include "ui/picks.h"
#include "workspace/workspace.h"

namespace tallux {

namespace {

// ------------------------------------------------------------ import

bool checkImport(CommandRun& r, std::string&) { return !r.positional().empty(); }

// Every chosen file in order, its log list as the report. Exit status 0 only
// when every file was read to its end without a refused record.
int runImport(CommandRun& r) {
    std::vector<Text> paths;
    if (!r.ports->chooseFiles("Import", r.positional(), paths)) return 1;
    bool ok;
    {
        Importer importer(r.workspace->session, r.workspace->members, r.workspace->competitions, r.workspace->ui,
                          r.report());
        ok = importer.ImportPaths(paths);
    }
    r.ports->changed("import");
    return ok ? 0 : 1;
}

// ------------------------------------------------------------ import-members

bool checkImportMembers(CommandRun& r, std::string&) { return r.positional().size() == 1; }

// The file chosen (UTF-8): the one given as it was given (a name the
// Windows-1252 of the dialogs cannot hold included), else the dialog's.
std::string chosenPath(const std::string& given, const Text& chosen) {
    return !given.empty() && chosen == utf8ToAnsi(given) ? given : ansiToUtf8(chosen);
}

// The sheet named on the command line or chosen in the desktop's file
// dialog, compared with the club's members. Where the front end has a
// preview, the user reads the changes there and writes them, or not. The
// command line prints the report (the columns used and left, every change,
// every new member, every cell that does not fit) and writes it unless the
// sheet has problems; with --dry-run nothing is written. Exit status 0 only
// when the sheet had no problems and (without --dry-run) everything was
// written.
int runImportMembers(CommandRun& r) {
    Session& session = r.workspace->session;
    if (!session.membersOpen()) return 1;
    const auto pos = r.positional();
    const std::string given = pos.empty() ? std::string() : pos[0];
    std::string file;
    r.ports->withFiles(given, [&](FileDialog& dialog, Text& folder) {
        Text chosen;
        if (ChooseIxportFile(dialog, FileDialogKind::Open, folder, "",
                             "kalkylblad (CSV, Excel)|*.csv;*.xlsx;*.txt|alla filer|*.*|",
                             "Läs in medlemmar från..."_ansi, chosen))
            file = chosenPath(given, chosen);
    });
    if (file.empty()) return 1;
    MemberImportPlan plan;
    std::string error;
    if (!PlanMemberImport(session, file, plan, error)) {
        if (!r.ports->show(style::kInfo + style::kAsFilled, error)) r.problem(error);
        return 1;
    }
    if (MemberImportPreview* preview = r.ports->memberImportPreview()) {
        if (!preview->confirm(plan) || !plan.canApply()) {
            r.ports->show(style::kStatus, "Inget importerades.");
            return 1;
        }
    } else {
        for (const auto& line : plan.ReportLines()) r.ports->reportLine(line);
        if (!plan.problems.empty()) {
            r.problem("inget importerades, bladet har " + std::to_string(plan.problems.size()) + " fel");
            return 1;
        }
        if (r.flag("--dry-run")) {
            r.done("Provkörning: inget ändrades.");
            return 0;
        }
        if (plan.members.empty()) {
            r.done("Inget att ändra.");
            return 0;
        }
    }
    // A box, not the status line: the automatic backup that follows the
    // import writes the status line again.
    Text message;
    const bool ok = ApplyMemberImport(session, r.workspace->members, plan, message);
    const int status = r.outcome(ok, style::kInfo + style::kAsFilled, ansiToUtf8(message));
    if (ok) r.ports->changed("import");
    return status;
}

// ------------------------------------------------------------ export

bool checkExport(CommandRun& r, std::string&) {
    const auto pos = r.positional({"--out"});
    if (pos.size() != 1 || r.option("--out").empty()) return false;
    const std::string& what = pos[0];
    return what == "club" || what == "members" || what == "competitions" || what == "csv" || what == "xlsx";
}

// The members as a spreadsheet file (Medlemmar som CSV-fil, som Excel-fil);
// the message says what was written, in a box or on the status line.
int exportSheet(CommandRun& r, bool csv, const std::string& out) {
    Session& session = r.workspace->session;
    if (!session.membersOpen()) return 1;
    bool chosen = false, ok = false;
    Text message;
    r.ports->withFiles(out, [&](FileDialog& dialog, Text& folder) {
        Text file;
        if (!ChooseIxportFile(dialog, FileDialogKind::Save, folder, csv ? "medlemmar.csv" : "medlemmar.xlsx",
                              csv ? "CSV-fil|*.csv|alla filer|*.*|" : "Excel-fil|*.xlsx|alla filer|*.*|",
                              "Spara medlemmarna som..."_ansi, file))
            return;
        chosen = true;
        const std::string path = chosenPath(out, file);
        ok = csv ? WriteMembersCsvFile(session, path, message) : WriteMembersXlsxFile(session, path, message);
    });
    if (!chosen) return 1;
    const int shown = csv ? (ok ? 0 : 201) : (ok ? style::kStatus : style::kInfo + style::kAsFilled);
    return r.outcome(ok, shown, ansiToUtf8(message));
}

// One exchange file of a club, as Klubb ▸ Exportera writes it, or (csv,
// xlsx) the members as a spreadsheet file: the file given on the command
// line, the one chosen in the file dialog on the desktop. The fields the
// import could not read back are the report.
int runExport(CommandRun& r) {
    Workspace& ws = *r.workspace;
    Session& session = ws.session;
    const std::string what = r.positional({"--out"})[0], out = r.option("--out");
    if (what == "competitions" && !session.yearOpen()) {
        r.problem("tävlingsårets filer finns inte");
        return 1;
    }
    if (what == "csv" || what == "xlsx") return exportSheet(r, what == "csv", out);
    int32_t lines = 0;
    r.ports->withFiles(out, [&](FileDialog& dialog, Text& folder) {
        ExportTarget t{session, ws.members, ws.competitions, ws.ui, dialog, folder, &r.report()};
        lines = what == "club" ? ExportClub(t) : what == "members" ? ExportMembers(t) : ExportCompetitions(t);
    });
    return lines > 0 ? 0 : 1;
}

// ------------------------------------------------------------ write

constexpr const char* kWriteUsage =
    "write badges|results --format tagged|html --data KATALOG --club N --year Å [--competition ÅÅ-MM-DD]... --out FIL";

bool checkWrite(CommandRun& r, std::string& message) {
    const auto pos = r.positional({"--format", "--out"});
    const std::string format = r.option("--format");
    if (pos.size() != 1 || (pos[0] != "results" && pos[0] != "badges") || r.option("--out").empty() ||
        (format != "tagged" && format != "html"))
        return false;
    if (pos[0] == "badges" && format != "tagged") {
        message = "märkena skrivs bara som märkt text (--format tagged)";
        return false;
    }
    return true;
}

// The results exchange of the year's competitions as Resultatbörs writes it,
// as tagged text or as an HTML page, or the badges every member won in the
// year as Märkestagning writes them (tagged text only).
int runWrite(CommandRun& r) {
    Workspace& ws = *r.workspace;
    Session& session = ws.session;
    const std::string what = r.positional({"--format", "--out"})[0], out = r.option("--out");
    StoreMemberSource members(ws.store, session.memberBlock());
    StoreCompetitionSource competitions(ws.store, session.entryBlock(), session.teamBlock());
    FixedFileDialog dialog(utf8ToAnsi(out));
    Text path = utf8ToAnsi(out);
    if (what == "badges") {
        MarkAllPicks all;  // every member, in the club's output order
        std::vector<int32_t> recNos;
        if (!reports::PickReportMembers(ws.ui, all, members, session.club, recNos)) return 1;
        theClock().ReadClock();
        return reports::WriteBadgesTagged(ws.ui, dialog, path, competitions, members, recNos,
                                          theClock().DateText(12)) > 0
                   ? 0
                   : 1;
    }
    MarkRecordPicks picks(r.options.competitionRecNos, r.options.competitions.empty());
    std::vector<int32_t> recNos;
    if (!reports::PickResultCompetitions(ws.ui, picks, competitions, recNos)) {
        r.problem("ingen tävling med anmälningar i tävlingsåret");
        return 1;
    }
    const auto results = reports::CollectResults(competitions, members, recNos);
    theClock().ReadClock();
    const Text today = theClock().DateText(12);
    const int32_t lines = r.option("--format") == "tagged"
                              ? reports::WriteResultsTagged(ws.ui, dialog, path, results, today)
                              : reports::WriteResultsHtml(ws.ui, dialog, path, session.club, results, today);
    return lines > 0 ? 0 : 1;
}

// ------------------------------------------------------------ number-members

bool checkNumberMembers(CommandRun& r, std::string&) { return r.positional().empty(); }

// The club's active members get the entry numbers 0001, 0002 ... in the
// entry form's order, as Skapa anmälningsblankett gives them: every one on
// the command line, those picked on the desktop.
int runNumberMembers(CommandRun& r) {
    MarkAllPicks all;
    PickPort* picks = r.ports->picks();
    const int32_t n = reports::NumberMembers(*r.workspace, picks ? *picks : all);
    if (n < 0) return 1;
    r.done(std::to_string(n) + " medlemmar numrerade");
    return 0;
}

}  // namespace

void AddExchangeEntries(std::vector<CommandEntry>& list) {
    list.push_back({cmd::kImport, "import", "import --data KATALOG [--club N] FIL...",
                    "läser import/exportfiler in i datakatalogen (logglistan på standard ut)",
                    {.data = CommandNeeds::Data::Open, .club = Take::Optional}, &runImport, &checkImport});
    list.push_back({cmd::kImportMembersSheet, "import-members",
                    "import-members --data KATALOG --club N FIL.csv|FIL.xlsx [--dry-run]",
                    "läser medlemmar från ett kalkylblad (CSV eller .xlsx) in i klubbens register",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required}, &runImportMembers,
                    &checkImportMembers});
    list.push_back({0, "export",
                    "export club|members|competitions|csv|xlsx --data KATALOG --club N [--year Å] --out FIL",
                    "skriver klubbens register, medlemmar eller tävlingar som import/exportfil, eller medlemmarna "
                    "som CSV- eller Excel-fil (.xlsx)",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Optional,
                     .onlyReads = &AlwaysReads},
                    &runExport, &checkExport, nullptr,
                    {{cmd::kExportClub, "club"}, {cmd::kExportMembers, "members"},
                     {cmd::kExportCompetitions, "competitions"}, {cmd::kExportMembersCsv, "csv"},
                     {cmd::kExportMembersXlsx, "xlsx"}}});
    list.push_back({0, "write", kWriteUsage,
                    "skriver resultatbörsen som märkt text eller HTML-sida, eller årets märken som märkt text",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Required,
                     .competitions = Take::Optional, .progress = CommandNeeds::Progress::Hidden,
                     .onlyReads = &AlwaysReads},
                    &runWrite, &checkWrite});
    list.push_back({cmd::kPrintMakeEntryForm, "number-members", "number-members --data KATALOG --club N",
                    "numrerar klubbens aktiva medlemmar i anmälningsblankettens ordning",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required, .yes = CommandNeeds::Yes::Always,
                     .progress = CommandNeeds::Progress::Hidden},
                    &runNumberMembers, &checkNumberMembers});
}

}  // namespace tallux
