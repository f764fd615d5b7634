// What the benchmarks of the import, the export and the desktop share: the
// full club (1399 members, 199 competitions of 125 entries each, team lines
// in every tenth), the command-line import and export as tallux-cli runs
// them (with --quiet), and their peers: sqlite3 loading the same rows into
// indexed tables in one transaction, and a sqlite3 query writing the members
// to a file as the export writes them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace tallux::bench {

namespace fs = std::filesystem;

class QuietUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Ok; }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    bool progressShown() const override { return false; }  // as with --quiet
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

// The benchmark's scratch directory (made once per run).
fs::path WorkDir();
// The full club's exchange file (written once per run).
const std::string& FullClubFile();
// The same club with the same 199 competitions in each of year slots 1..years.
std::string ClubFile(int years);
// An empty data directory with a club database, as "tallux-cli init" leaves it.
void FreshDataDirectory(const std::string& dir);
// tallux-cli import --quiet --data DIR FILE: the whole command but the
// process start; false when a record was refused.
bool CliImport(const std::string& dir, const std::string& file);
// tallux-cli export members --quiet --data DIR --club 1 --out FILE; the lines written.
int32_t CliExportMembers(const std::string& dir, const std::string& out);
// sqlite3: the file's members, competitions, entries (each entry's member
// looked up by its two names, added when missing) and team lines into
// indexed tables, in one transaction.
bool SqliteLoad(const std::string& db, const std::string& file);
// sqlite3: the members in name order written as exchange lines to a file.
int32_t SqliteExportMembers(const std::string& db, const std::string& out);

// Medians of the benchmarks run so far, by name, in seconds.
std::map<std::string, std::vector<double>>& Samples();
void Record(const std::string& name, double seconds);
double Median(const std::string& name);
// The ratios the issue asks for, printed after the run.
void PrintRatios(const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& rows);

class Stopwatch {
public:
    Stopwatch() : t0_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    }

private:
    std::chrono::steady_clock::time_point t0_;
};

}  // namespace tallux::bench
