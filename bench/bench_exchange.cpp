// Import of a full club (1399 members, 199 competitions of 125 entries each,
// team lines in every tenth) into an empty data directory, and its export.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ui/messages.h"
#include "workspace/workspace.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "store/text.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

class QuietUi : public Ui {
public:
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Ok; }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

std::string surname(int i) { return "Efternamn" + std::to_string(i); }
std::string first(int i) { return "Namn" + std::to_string(i % 97); }

std::string generate(const fs::path& dir) {
    const std::string path = (dir / "full.txt").string();
    std::ofstream o(path, std::ios::binary);
    auto line = [&](const std::string& l) { o << AnsiToOemText(utf8ToAnsi(l)) << "\r\n"; };
    line("; Full klubb");
    line("*Bas");
    line("IK Bench,5050-1234,,BG,A,150.00,U,75.00,S,50.00,,,,,100.00,30.00,65.00,1");
    for (int i = 0; i < 4; ++i) line("Rad 1,Rad 2,Rad 3,Rad 4,");
    for (int i = 0; i < 9; ++i) line("Girotext");
    line("*Personer");
    for (int i = 1; i <= 1399; ++i)
        line(IntZeroPad(i, 4) + "," + surname(i) + "," + first(i) + ",Gatan " + std::to_string(i) +
             ",123 45,Orten,700101-1234,A,A,08-123456,,12345,,H21,," + std::to_string(i % 50) + ",,");
    line("*AnmVal");
    line("1");
    for (int c = 1; c <= 199; ++c) {
        line("*Tävling");
        char date[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%02d", 24 + c / 300, 1 + c / 28 % 12, 1 + c % 28);
        line("Tavling " + std::to_string(c) + ",OK Arr");
        line(std::string("Lördag,") + date + "-" + std::to_string(c) + ",Måndag  20240101,,");
        line("100.00,50.00,80.00,*1.5,1,0");
        line("1234-5,,BG,10.00,20.00,0.00,0.00");
        line("Väg 1,Ort,,,");
        if (c % 10 == 0) {
            for (int t = 1; t <= 10; ++t) {
                line("*Laganm");
                line(std::to_string(t) + ",Lag " + std::to_string(t) + ",300.00,1,12,5000,5100");
            }
        } else {
            for (int e = 0; e < 125; ++e) {
                const int m = 1 + (c * 7 + e * 11) % 1399;
                line("*MedlAnm");
                line(first(m) + "," + surname(m) + ",H21,1,0,1,0,0,3,40,3600,3700,36000, S");
            }
        }
    }
    return path;
}

struct Data {
    QuietUi ui;
    Workspace ws{ui};
    Store& store = ws.store;
    Session* s = &ws.session;
    MemberStore* m = &ws.members;
    CompetitionStore* c = &ws.competitions;
    explicit Data(const std::string& dir) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        ws.open(dir);
        store.CreateFileBlock(s->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        s->OpenClubDb();
    }
    ~Data() {
        store.ExitIsam();
    }
    bool import(const std::string& file) {
        CollectingLogList log;
        Importer imp(*s, *m, *c, ui, log);
        const bool ok = imp.ImportPaths({file});
        if (!ok)
            for (const auto& l : log.lines)
                if (l.find("Rad:") != std::string::npos || l.find("Adderade") != std::string::npos)
                    std::fprintf(stderr, "%s\n", ansiToUtf8(l).c_str());
        return ok;
    }
};

fs::path workDir() {
    static fs::path d = [] {
        char t[] = "/tmp/tallux-bench-XXXXXX";
        return fs::path(mkdtemp(t));
    }();
    return d;
}

void BM_ImportFullClub(benchmark::State& state) {
    const std::string file = generate(workDir());
    for (auto _ : state) {
        Data d((workDir() / "data").string());
        if (!d.import(file)) state.SkipWithError("the import refused records");
        benchmark::DoNotOptimize(d.s->memberCount());
    }
}
BENCHMARK(BM_ImportFullClub)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportFullClub(benchmark::State& state) {
    const std::string file = generate(workDir());
    Data d((workDir() / "data2").string());
    if (!d.import(file)) state.SkipWithError("the import refused records");
    for (auto _ : state) {
        Text path = (workDir()).string();
        for (auto fn : {&ExportClub, &ExportMembers, &ExportCompetitions}) {
            FixedFileDialog dialog((workDir() / "out.txt").string());
            ExportTarget t{*d.s, *d.m, *d.c, d.ui, dialog, path};
            benchmark::DoNotOptimize(fn(t));
        }
    }
}
BENCHMARK(BM_ExportFullClub)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
