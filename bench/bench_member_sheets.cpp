// Members as spreadsheets on a full club (1399 members): the .xlsx export,
// and reading that workbook back and comparing it with the register (the
// preview of the import, what the user waits for before the dialog opens).
#include <benchmark/benchmark.h>

#include "exchange/member_import.h"
#include "exchange/members_csv.h"
#include "exchange/whole_file.h"
#include "exchange/members_xlsx.h"
#include "peers.h"
#include "workspace/workspace.h"

namespace tallux::bench {

namespace {

// The import runs at the first call only, and later calls return the same directory. The
// benchmarks that share it write their sheets outside it and must leave its register unchanged, or
// the result would depend on which of them ran first.
const std::string& SheetData() {
    static const std::string dir = [] {
        const std::string d = (WorkDir() / "sheet-data").string();
        FreshDataDirectory(d);
        CliImport(d, FullClubFile());
        return d;
    }();
    return dir;
}

// The workspace is opened once, before the loop, so only the export is timed. Each round writes
// over the same file.
void BM_ExportMembersXlsx(benchmark::State& state) {
    QuietUi ui;
    Workspace ws(ui);
    ws.open(SheetData());
    ws.session.OpenClubDb();
    ws.session.SelectClub(1);
    const std::string out = (WorkDir() / "members.xlsx").string();
    for (auto _ : state) {
        Text msg;
        int32_t n = 0;
        // The export must both succeed and report at least 1399 members, so a short workbook
        // cannot pass as a fast one.
        if (!WriteMembersXlsxFile(ws.session, out, msg, &n) || n < 1399) state.SkipWithError("the export failed");
    }
    ws.close();
}
BENCHMARK(BM_ExportMembersXlsx)->Unit(benchmark::kMillisecond)->Iterations(5);

// The workbook is written once from the same register it is then compared with, so the time is
// that of reading and comparing a full sheet, not of writing it.
void BM_PlanMemberImportXlsx(benchmark::State& state) {
    QuietUi ui;
    Workspace ws(ui);
    ws.open(SheetData());
    ws.session.OpenClubDb();
    ws.session.SelectClub(1);
    const std::string sheet = (WorkDir() / "plan.xlsx").string();
    Text msg;
    WriteMembersXlsxFile(ws.session, sheet, msg);
    for (auto _ : state) {
        MemberImportPlan plan;
        std::string error;
        // Adds up the unchanged members, those listed in the plan and the problems. The sum shows
        // that the sheet was read to its end, whatever the verdict on a single row.
        if (!PlanMemberImport(ws.session, sheet, plan, error) || plan.unchanged + static_cast<int>(plan.members.size()) +
                                                                     static_cast<int>(plan.problems.size()) < 1399)
            state.SkipWithError("the plan failed");
    }
    ws.close();
}
BENCHMARK(BM_PlanMemberImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every member's phone changed in one sheet, written as one operation.
void BM_ApplyMemberImportAllChanged(benchmark::State& state) {
    const std::string dir = (WorkDir() / "sheet-apply").string();
    for (auto _ : state) {
        state.PauseTiming();
        // The import below changes the register, so every round starts from a newly loaded one.
        // All of this preparation, including the plan, is kept out of the timing.
        FreshDataDirectory(dir);
        CliImport(dir, FullClubFile());
        QuietUi ui;
        Workspace ws(ui);
        ws.open(dir);
        ws.session.OpenClubDb();
        ws.session.SelectClub(1);
        const std::string sheet = (WorkDir() / "apply.csv").string();
        Text msg;
        WriteMembersCsvFile(ws.session, sheet, msg);
        std::string csv;
        int err = 0;
        ReadWholeFile(sheet, csv, std::size_t{1} << 24, err);
        // The phone column (the seventh) of every row gets a new number.
        std::string edited;
        std::size_t pos = 0, row = 0;
        while (pos < csv.size()) {
            std::size_t end = csv.find("\r\n", pos);
            if (end == std::string::npos) end = csv.size();
            std::string line = csv.substr(pos, end - pos);
            // Row 0 is the header and stays as it is, since a digit put into it would change the
            // column's title.
            if (row++ > 0) {
                std::size_t at = 0;
                // After six semicolons the position is the start of the seventh column, where a 9
                // in front turns 08-123456 into 908-123456. This counts bare semicolons, so the
                // first six columns must hold none within their text, and every row must have at
                // least seven columns.
                for (int k = 0; k < 6; ++k) at = line.find(';', at) + 1;
                line.insert(at, "9");
            }
            edited += line + "\r\n";
            // Skips the CRLF. For a last line without one this lands beyond the end, which ends
            // the loop.
            pos = end + 2;
        }
        WriteWholeFile(sheet, edited, err);
        MemberImportPlan plan;
        std::string error;
        PlanMemberImport(ws.session, sheet, plan, error);
        state.ResumeTiming();
        // The plan must list every member as changed before it is applied, otherwise the time
        // would stand for a smaller write.
        if (plan.changedCount() < 1399 || !ApplyMemberImport(ws.session, ws.members, plan, msg))
            state.SkipWithError("the import failed");
        state.PauseTiming();
        ws.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyMemberImportAllChanged)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

}  // namespace tallux::bench
