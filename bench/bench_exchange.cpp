// Import of a full club (1399 members, 199 competitions of 125 entries each,
// team lines in every tenth) into an empty data directory, and its export,
// each against its sqlite3 peer. Times are taken per round by hand and their
// medians compared at the end of the run.
#include "bench_exchange.h"

#include <benchmark/benchmark.h>

#include "peers.h"

namespace tallux::bench {

namespace {

void BM_CliImport(benchmark::State& state) {
    const std::string& file = FullClubFile();
    const std::string dir = (WorkDir() / "cli-import").string();
    for (auto _ : state) {
        FreshDataDirectory(dir);
        Stopwatch w;
        if (!CliImport(dir, file)) state.SkipWithError("the import refused records");
        const double s = w.seconds();
        state.SetIterationTime(s);
        Record("cli import", s);
    }
}
BENCHMARK(BM_CliImport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_SqliteLoad(benchmark::State& state) {
    const std::string& file = FullClubFile();
    const std::string db = (WorkDir() / "load.db").string();
    for (auto _ : state) {
        Stopwatch w;
        if (!SqliteLoad(db, file)) state.SkipWithError("sqlite failed");
        const double s = w.seconds();
        state.SetIterationTime(s);
        Record("sqlite load", s);
    }
}
BENCHMARK(BM_SqliteLoad)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The data directory and the database the exports read: the full club, loaded once.
const std::string& ExportData() {
    static const std::string dir = [] {
        const std::string d = (WorkDir() / "export-data").string();
        FreshDataDirectory(d);
        CliImport(d, FullClubFile());
        SqliteLoad((WorkDir() / "export.db").string(), FullClubFile());
        return d;
    }();
    return dir;
}

void BM_CliExportMembers(benchmark::State& state) {
    const std::string& dir = ExportData();
    const std::string out = (WorkDir() / "members.txt").string();
    for (auto _ : state) {
        Stopwatch w;
        if (CliExportMembers(dir, out) < 1400) state.SkipWithError("the export wrote too few lines");
        const double s = w.seconds();
        state.SetIterationTime(s);
        Record("cli export members", s);
    }
}
BENCHMARK(BM_CliExportMembers)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

void BM_SqliteExportMembers(benchmark::State& state) {
    ExportData();
    const std::string db = (WorkDir() / "export.db").string(), out = (WorkDir() / "members-sqlite.txt").string();
    for (auto _ : state) {
        Stopwatch w;
        if (SqliteExportMembers(db, out) < 1399) state.SkipWithError("the query wrote too few lines");
        const double s = w.seconds();
        state.SetIterationTime(s);
        Record("sqlite export members", s);
    }
}
BENCHMARK(BM_SqliteExportMembers)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

}  // namespace

void PrintExchangeRatios() {
    PrintRatios({{"command-line import / sqlite3 load", {"cli import", "sqlite load"}},
                 {"export members / sqlite3 query", {"cli export members", "sqlite export members"}}});
}

}  // namespace tallux::bench
