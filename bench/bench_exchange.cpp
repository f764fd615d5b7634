// Import of a full club (1399 members, 199 competitions of 125 entries each,
// team lines in every tenth) into an empty data directory, and its export,
// each against its sqlite3 peer. Times are taken per round by hand and their
// medians compared at the end of the run.
#include "bench_exchange.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "peers.h"

namespace tallux::bench {

namespace {

// The import and its peer as interleaved pairs, so that the load of a
// shared machine falls on both alike.
void BM_CliImport(benchmark::State& state) {
    const std::string& file = FullClubFile();
    const std::string dir = (WorkDir() / "cli-import").string();
    const std::string db = (WorkDir() / "load.db").string();
    for (auto _ : state) {
        FreshDataDirectory(dir);
        Stopwatch w;
        if (!CliImport(dir, file)) state.SkipWithError("the import refused records");
        const double s = w.seconds();
        state.SetIterationTime(s);
        Record("cli import", s);
        Stopwatch v;
        if (!SqliteLoad(db, file)) state.SkipWithError("sqlite failed");
        Record("sqlite load", v.seconds());
    }
}
BENCHMARK(BM_CliImport)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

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
    const std::string db = (WorkDir() / "export.db").string(), peer = (WorkDir() / "members-sqlite.txt").string();
    for (auto _ : state) {
        Stopwatch w;
        if (CliExportMembers(dir, out) < 1400) state.SkipWithError("the export wrote too few lines");
        const double s = w.seconds();
        state.SetIterationTime(s);
        Record("cli export members", s);
        Stopwatch v;
        if (SqliteExportMembers(db, peer) < 1399) state.SkipWithError("the query wrote too few lines");
        Record("sqlite export members", v.seconds());
    }
}
BENCHMARK(BM_CliExportMembers)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();

// The peak memory of the shipped command-line import (the whole process, as
// /usr/bin/time shows it) of the full club with its competitions in 1, 2
// and 4 year slots: a file read as a stream keeps it flat as the file grows.
std::map<int, std::vector<double>>& PeakSamples() {
    static std::map<int, std::vector<double>> m;
    return m;
}

// The peak resident set (VmHWM) of a run of tallux-cli, in MiB; 0 when it
// failed. Taken from the process itself, stopped at its exit: a started
// program's ru_maxrss would count the benchmark's own memory, which the
// child held between fork and exec.
double CliImportPeak(const std::string& dir, const std::string& file) {
    std::string cli = TALLUX_CLI;
    std::vector<std::string> args = {cli, "import", "--quiet", "--data", dir, file};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(cli.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    double mib = 0;
    if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {  // stopped at its exec
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
                std::ifstream st("/proc/" + std::to_string(pid) + "/status");
                std::string line;
                while (std::getline(st, line))
                    if (line.rfind("VmHWM:", 0) == 0) mib = std::stod(line.substr(6)) / 1024.0;
            }
            const int sig = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(sig)));
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return mib;
}

void BM_CliImportPeakMemory(benchmark::State& state) {
    const int years = static_cast<int>(state.range(0));
    const std::string file = ClubFile(years);
    const std::string dir = (WorkDir() / "cli-import-peak").string();
    for (auto _ : state) {
        FreshDataDirectory(dir);
        Stopwatch w;
        const double mib = CliImportPeak(dir, file);
        state.SetIterationTime(w.seconds());
        if (mib <= 0) state.SkipWithError("tallux-cli import failed");
        PeakSamples()[years].push_back(mib);
        state.counters["peak_MiB"] = mib;
    }
}
BENCHMARK(BM_CliImportPeakMemory)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

void PrintExchangeRatios() {
    PrintRatios({{"command-line import / sqlite3 load", {"cli import", "sqlite load"}},
                 {"export members / sqlite3 query", {"cli export members", "sqlite export members"}}});
    if (!PeakSamples().empty()) {
        std::printf("\n%-44s %10s %10s %7s\n", "import peak memory (tallux-cli, whole process)", "min MiB", "max MiB",
                    "vs 1x");
        const auto& one = PeakSamples()[1];
        const double base = one.empty() ? 0 : *std::min_element(one.begin(), one.end());
        for (const auto& [years, v] : PeakSamples()) {
            if (v.empty()) continue;
            const double lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
            std::printf("%-44s %10.1f %10.1f %6.2fx\n", (std::to_string(years) + "x the data (" +
                                                            std::to_string(years) + " year slots)").c_str(),
                        lo, hi, base > 0 ? lo / base : 0.0);
        }
    }
}

}  // namespace tallux::bench
