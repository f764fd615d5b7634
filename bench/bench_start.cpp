// A small report as the user starts it: the whole tallux-cli process (its
// start, the hand-over to the print tool, the tool's start and the report)
// for the one-page entry statistics of a full club, against its floor, a
// minimal Qt program started the same way that writes the same words with
// QPdfWriter. Interleaved pairs; the ratio of the medians is printed at the
// end with the spread over the pairs.
//
// TALLUX_BENCH_CLI_OTHER=PATH times another build's tallux-cli in the same
// rounds (a third run each round), so that two builds are compared under
// the same load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include <filesystem>

#include "bench_exchange.h"
#include "peers.h"

extern char** environ;

namespace tallux::bench {

namespace {

// Runs a program to its end with standard output and error thrown away;
// its wall time in seconds, negative when it failed.
double RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Stopwatch w;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double s = w.seconds();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// The full club's data directory, imported once.
const std::string& StatisticsData() {
    static const std::string dir = [] {
        const std::string d = (WorkDir() / "statistics-data").string();
        FreshDataDirectory(d);
        return CliImport(d, FullClubFile()) ? d : std::string();
    }();
    return dir;
}

std::vector<std::string> StatisticsCommand(const std::string& cli, const std::string& pdf) {
    return {cli, "print", "statistics", "--quiet", "--data", StatisticsData(), "--club", "1", "--pdf", pdf};
}

// An attribute of a pdftohtml element line.
std::string attribute(const std::string& line, const char* key) {
    const std::string k = std::string(" ") + key + "=\"";
    const auto at = line.find(k);
    if (at == std::string::npos) return {};
    const auto end = line.find('"', at + k.size());
    return line.substr(at + k.size(), end - at - k.size());
}

// An element's text without its tags, the entities pdftohtml writes decoded.
std::string elementText(const std::string& line, bool& bold) {
    const auto gt = line.find('>');
    const auto lt = line.rfind("</text>");
    std::string inner = line.substr(gt + 1, lt - gt - 1);
    bold = inner.find("<b>") != std::string::npos;
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '<') {
            i = inner.find('>', i);
            continue;
        }
        if (inner[i] == '&') {
            const auto semi = inner.find(';', i);
            const std::string e = inner.substr(i + 1, semi - i - 1);
            if (e == "amp") out += '&';
            else if (e == "lt") out += '<';
            else if (e == "gt") out += '>';
            else if (e == "quot") out += '"';
            else if (!e.empty() && e[0] == '#') out += static_cast<char>(std::atoi(e.c_str() + 1));
            i = semi;
            continue;
        }
        out += inner[i];
    }
    return out;
}

// What the floor program draws, taken from the report's PDF with poppler's
// pdftohtml: its fonts (family, size, bold), every text line where the
// report drew it, and its pictures at their places (as BMP files of the same
// pixels, which Qt reads without a plugin as the report's are built in).
// Beside it floor-text.txt, the same without the pictures (the text alone,
// a lower floor). Empty when pdftohtml is missing or finds nothing.
std::string FloorPage(const std::string& pdf) {
    const fs::path dir = WorkDir() / "statistics-floor";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string xml = (dir / "page").string();
    if (RunProcess({"/usr/bin/pdftohtml", "-q", "-xml", "-zoom", "1", pdf, xml}) < 0) return {};
    std::ifstream in(xml + ".xml");
    const std::string drawing = (dir / "floor.txt").string();
    std::ofstream out(drawing), textOnly((dir / "floor-text.txt").string());
    std::string line;
    int page = 0, texts = 0;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) {
            ++page;
        } else if (line.find("<fontspec ") != std::string::npos) {
            const std::string f = "font " + attribute(line, "id") + ' ' + attribute(line, "size") + ' ' +
                                  attribute(line, "family") + '\n';
            out << f;
            textOnly << f;
        } else if (line.find("<text ") != std::string::npos) {
            bool bold = false;
            const std::string t = elementText(line, bold);
            const std::string item = "text " + std::to_string(page) + ' ' + attribute(line, "left") + ' ' +
                                     attribute(line, "top") + ' ' + attribute(line, "font") + ' ' +
                                     (bold ? "1 " : "0 ") + t + '\n';
            out << item;
            textOnly << item;
            ++texts;
        } else if (line.find("<image ") != std::string::npos) {
            const std::string src = attribute(line, "src"), bmp = src + ".bmp";
            QImage im(QString::fromStdString(src));
            if (im.isNull() || !im.save(QString::fromStdString(bmp), "BMP")) return {};
            out << "image " << page << ' ' << attribute(line, "left") << ' ' << attribute(line, "top") << ' '
                << attribute(line, "width") << ' ' << attribute(line, "height") << ' ' << bmp << '\n';
        }
    }
    return texts > 0 ? drawing : std::string();
}

void BM_SmallReportAgainstFloor(benchmark::State& state) {
    if (StatisticsData().empty()) {
        state.SkipWithError("the full club could not be imported");
        return;
    }
    const std::string pdf = (WorkDir() / "statistik.pdf").string();
    const std::string floorPdf = (WorkDir() / "statistik-floor.pdf").string();
    if (RunProcess(StatisticsCommand(TALLUX_CLI, pdf)) < 0) {
        state.SkipWithError("tallux-cli print statistics failed");
        return;
    }
    const std::string words = FloorPage(pdf);
    if (words.empty()) {
        state.SkipWithError("nothing read from the report (is poppler's pdftohtml there?)");
        return;
    }
    const std::string textWords = (fs::path(words).parent_path() / "floor-text.txt").string();
    const char* other = std::getenv("TALLUX_BENCH_CLI_OTHER");
    // One round of each before timing: the page cache holds every program.
    RunProcess({TALLUX_PDF_FLOOR, words, floorPdf});
    if (other) RunProcess(StatisticsCommand(other, pdf));
    for (auto _ : state) {
        const double ours = RunProcess(StatisticsCommand(TALLUX_CLI, pdf));
        const double floor = RunProcess({TALLUX_PDF_FLOOR, words, floorPdf});
        const double textFloor = RunProcess({TALLUX_PDF_FLOOR, textWords, floorPdf});
        if (ours < 0 || floor < 0 || textFloor < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        Record("small report, whole process", ours);
        Record("small report floor, whole process", floor);
        Record("small report text floor, whole process", textFloor);
        if (other) {
            const double o = RunProcess(StatisticsCommand(other, pdf));
            if (o > 0) Record("small report, other build", o);
        }
        state.SetIterationTime(ours);
    }
}
BENCHMARK(BM_SmallReportAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();

}  // namespace

void PrintStartRatios() {
    PrintRatios({{"statistics print (tallux-cli) / QPdfWriter floor",
                  {"small report, whole process", "small report floor, whole process"}},
                 {"statistics print / floor of its text alone",
                  {"small report, whole process", "small report text floor, whole process"}},
                 {"other build's print / QPdfWriter floor",
                  {"small report, other build", "small report floor, whole process"}},
                 {"other build's print / floor of its text alone",
                  {"small report, other build", "small report text floor, whole process"}}});
}

}  // namespace tallux::bench
