// The member list of a full club (1399 members, all data: 50 pages in two
// print jobs) written to a PDF file, and the same list recorded for the
// preview window; the entry statistics of a full club (199 competitions with
// 22 500 entries of its members) to PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "ui/ui.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "print_host.h"
#include "print_surface.h"
#include "bench_exchange.h"
#include "competitions/competition_source.h"
#include "reports/entry_letter.h"
#include "reports/entry_statistics.h"
#include "reports/member_lists.h"
#include "store/text.h"

namespace {

using namespace tallux;

// Confirms every box, never cancels and shows nothing, so the print engine runs through to its
// last page without a window or a question.
class SilentUi : public Ui {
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

// Creates the one QApplication of the process at the first call. It keeps references to argc and
// argv, so these are static and live as long as it does. The platform is set before the
// constructor, which reads it, and "offscreen" lets the benchmarks run without a display. Each
// benchmark calls this before it touches fonts or painters.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "tallux_bench";
    static char* argv[] = {arg0, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication a(argc, argv);
    return a;
}

// A club held in memory, without a data directory, so that the reports are measured without file
// reads. recNos keeps the numbers that the list gave its members, in the order they were added,
// and is the order handed to the reports.
struct FullClub {
    tallux::MemberList members;
    std::vector<int32_t> recNos;
    InfoRec club{};
    UtskrInst settings;
    FullClub() {
        BlankClub(club);
        club.setKlubbNr("01");
        club.setKlubbnamn("OK Tälje"_ansi);
        const char* surnames[] = {"Åkesson", "Öberg", "Ärlebäck", "Söderström", "Andersson"};
        for (int i = 1; i <= 1399; ++i) {
            MedlRec m;
            BlankMember(m);
            m.setLnr(IntZeroPad(i, 4));
            // The surnames take turns, so each occurs 279 or 280 times; member 1 is "Öberg" and
            // member 5 "Åkesson". The source text is UTF-8 and is converted to the ANSI form the
            // records use.
            m.setEfternamn(utf8ToAnsi(surnames[i % 5]));
            m.setFörnamn("Märta"_ansi);
            m.setAdress("Storgatan " + std::to_string(i));
            m.setPostnr("123 45");
            m.setAdrort("Täby"_ansi);
            m.setTelefon("08-123456");
            m.setPersnr("550101-1234");
            m.setKlass("H21");
            m.setBrickSI(100000 + i);
            recNos.push_back(members.Add(m));
        }
        PrinterBlock p = settings.printer();
        FontDesc fonts[3] = {p.storFont(), p.mellanFont(), p.litenFont()};
        // In the order of the array above: 60 belongs to storFont, 56 to mellanFont and 44 to
        // litenFont.
        const int16_t heights[3] = {60, 56, 44};
        for (int i = 0; i < 3; ++i) {
            fonts[i].setHeight(heights[i]);
            fonts[i].setWeight(700);
            fonts[i].setFaceName("Courier New");
        }
        p.setKolumner(1);
    }
};

// The common body of the two member list benchmarks. The static club is built once and shared by
// both, while the preview flag is set on a copy of its settings, so one benchmark does not change
// the mode of the other.
void run(benchmark::State& state, bool preview) {
    app();
    static FullClub club;
    QTemporaryDir dir;
    SilentUi ui;
    QtPrintHost host;
    host.setPdfOutput(dir.filePath("medlemmar.pdf"));
    int pages = 0;
    // Takes the page count from the recorded document. The callback refers to the local variable,
    // which is declared before the loop and outlives every call.
    host.showPreview = [&](std::shared_ptr<PreviewDocument> doc) { pages = doc->pageCount(); };
    UtskrInst settings = club.settings;
    settings.printer().setForhandstitt(preview);
    for (auto _ : state) {
        // A new engine for every round. It is destroyed at the end of the round, within the
        // timing, so whatever it finishes in its destructor counts as well.
        PrintEngine engine(ui, host);
        engine.setFootText("TALLUX");
        const int32_t n =
            reports::PrintMemberList(engine, settings, club.club, true, club.members, club.recNos, reports::kMemberListAll);
        if (n != 1399) state.SkipWithError("not every member was printed");
        // Without a preview no document is handed over, so the engine's own page number is used.
        if (!preview) pages = engine.page();
    }
    state.counters["pages"] = pages;
}

void BM_MemberListToPdf(benchmark::State& state) { run(state, false); }
void BM_MemberListToPreview(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_MemberListToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberListToPreview)->Unit(benchmark::kMillisecond);

// 199 competitions of 113 entries (the last ones 112): 22 500 entries spread
// over the club's members, with fees, extra fees, late entries and results.
struct FullYear {
    CompetitionList competitions;
    std::vector<int32_t> recNos;
    FullYear() {
        // Runs on through all competitions, so the entries go round the register: 22 500 entries
        // over 1399 members give each member 16, and the first 116 a seventeenth.
        int32_t member = 0;
        int placed = 0;
        for (int c = 0; c < 199; ++c) {
            AnmRec a{};
            // Months of 28 days give valid and distinct dates in rising order: competition 0 is on
            // 24-01-01, and competition 198, with 198 / 28 = 7 and 198 % 28 = 2, on 24-08-03.
            a.setCompDate("24-" + std::string(IntZeroPad(1 + c / 28, 2)) + "-" + std::string(IntZeroPad(1 + c % 28, 2)));
            a.setOrganiser("OK Linné"_ansi);
            a.setFeeElite(Money::Kronor(120));
            a.setFeeYouth(Money::Kronor(60));
            a.setFeeOther(Money::Kronor(90));
            a.setLateFactor("*1.5");
            a.setExtraFee1(Money::Kronor(150));
            const int entries = c < 14 ? 114 : 113;  // 14 × 114 + 185 × 113 = 22 501 - 1
            // Only the last competition is one entry short, with 112, which brings the sum to the
            // 22 500 that BM_EntryStatisticsToPdf checks.
            for (int s = 1; s <= entries - (c == 198 ? 1 : 0); ++s) {
                EntrySlot e{};
                // Gives the numbers 1 to 1399 in turn and then begins again at 1.
                e.setMemberRecNo(1 + member++ % 1399);
                e.setEntryClass("H21");
                // Every tenth entry is late and every seventh has the extra fee, which makes 11
                // and 16 in each competition. The two overlap at entry 70, so the case with both
                // occurs too.
                e.setLate(s % 10 == 0);
                e.setExtra1(s % 7 == 0);
                // Every thirteenth entry gets -3 and does not advance the counter. The others take
                // the places 1 to 40 in turn, so a place never exceeds the 40 starters set below.
                e.setPlacing(s % 13 == 0 ? -3 : 1 + placed++ % 40);
                e.setStarters(40);
                e.setRunTime(2523);
                e.setWinnerTime(2400);
                a.setEntry(s, e);
            }
            recNos.push_back(competitions.Add(a));
        }
    }
};

// The club and the year are built before the loop and kept for later calls, so only the report is
// timed. The library may call the function several times while it looks for a number of rounds.
void BM_EntryStatisticsToPdf(benchmark::State& state) {
    app();
    static FullClub club;
    static FullYear year;
    QTemporaryDir dir;
    SilentUi ui;
    QtPrintHost host;
    host.setPdfOutput(dir.filePath("statistik.pdf"));
    for (auto _ : state) {
        PrintEngine engine(ui, host);
        engine.setFootText("TALLUX");
        const auto t = reports::PrintEntryStatistics(engine, club.settings, ui, club.club, year.competitions,
                                                     club.members, club.recNos, reports::kStatisticsOnly);
        // The total must be that of FullYear. A change to its numbers of entries has to be carried
        // over to this check.
        if (t.entries != 22500) state.SkipWithError("not every entry was counted");
        state.counters["entries"] = t.entries;
    }
}

BENCHMARK(BM_EntryStatisticsToPdf)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ the floors

// The floor of a report: a minimal Qt program that lays out the same text
// (the same fonts, strings and baselines, the same lines, boxes and
// pictures, as the preview records them from the report) with QPdfWriter
// into as many files. The report and its floor run as interleaved pairs and
// the ratio of their medians is printed at the end, with the spread.
std::map<std::string, std::vector<double>>& PrintSamples() {
    // Kept in a function so that the benchmarks and PrintPrintRatios share it. A report's times
    // are filed under its name and those of its floor under the same name with " floor" added;
    // equal indexes belong to the same round.
    static std::map<std::string, std::vector<double>> m;
    return m;
}

// The floor's way of drawing text: every string where the report drew it,
// or the strings of a line that share font and baseline joined into one,
// blanks standing for the gaps (the member list "drawn a line at a time").
enum class FloorText { AsRecorded, ByLine };

// Replays one recorded page, counted from 0, in the order of the recording. The order matters
// because boxes are filled and cover what was drawn before them.
void paintFloorPage(QPainter& p, const PreviewDocument& doc, int page, FloorText how) {
    p.setPen(QPen(Qt::black, 1.0));
    const auto& ops = doc.pages[static_cast<std::size_t>(page)];
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const auto& op = ops[i];
        switch (op.kind) {
            case PreviewDocument::Op::Text: {
                // Font numbers start at 1, so font 1 is doc.fonts[0]. A text whose number is out
                // of range is left out.
                if (op.font < 1 || op.font > static_cast<int>(doc.fonts.size())) break;
                const QFont& f = doc.fonts[static_cast<std::size_t>(op.font - 1)];
                p.setFont(f);
                if (how == FloorText::AsRecorded) {
                    p.drawText(op.at, op.text);
                    break;
                }
                const QFontMetricsF fm(f);
                // At least 1, so that the division below never meets a zero width.
                const double blank = std::max(1.0, fm.horizontalAdvance(QLatin1Char(' ')));
                QString line = op.text;
                double end = op.at.x() + fm.horizontalAdvance(op.text);
                // Joins the following strings as long as font and baseline are the same and the
                // next one begins at or to the right of the end so far. A string that would
                // overlap, or that lies further left, starts a line of its own. The loop moves i
                // forward, so joined strings are not drawn a second time.
                while (i + 1 < ops.size() && ops[i + 1].kind == PreviewDocument::Op::Text &&
                       ops[i + 1].font == op.font && ops[i + 1].at.y() == op.at.y() && ops[i + 1].at.x() >= end) {
                    const auto& next = ops[++i];
                    // The gap rounded to whole blanks: with blanks 10 wide, a gap of 24 gives 2
                    // and one of 25 gives 3.
                    line += QString(static_cast<int>((next.at.x() - end) / blank + 0.5), QLatin1Char(' '));
                    line += next.text;
                    // Measured from the recorded position, not from the blanks put in, so the
                    // rounding of one gap does not carry over into the count for the next.
                    end = next.at.x() + fm.horizontalAdvance(next.text);
                }
                p.drawText(op.at, line);
                break;
            }
            case PreviewDocument::Op::Line: p.drawLine(op.line); break;
            case PreviewDocument::Op::Rect:
                // The white filling hides what lies under the box. The brush is taken away again
                // afterwards, so that it applies to boxes alone.
                p.setBrush(Qt::white);
                p.drawRect(op.rect);
                p.setBrush(Qt::NoBrush);
                break;
            case PreviewDocument::Op::Picture: p.drawImage(op.rect, op.image); break;
        }
    }
}

// Writes one PDF file per document. The numbering starts at 1 in every call, so each round writes
// over the files of the one before and the directory does not grow.
void writeFloor(const std::vector<std::shared_ptr<PreviewDocument>>& docs, const QString& dir, FloorText how) {
    int n = 0;
    for (const auto& doc : docs) {
        QPdfWriter w(dir + "/floor-" + QString::number(++n) + ".pdf");
        // The recorded positions are drawn without scaling, so resolution and page layout must be
        // set before the painter starts on the writer.
        w.setResolution(300);
        w.setPageLayout(doc->layout);
        // Declared after the writer and therefore destroyed before it, which ends the painting
        // while the writer still exists.
        QPainter p(&w);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        for (int i = 0; i < doc->pageCount(); ++i) {
            // The writer begins with a page of its own, so a new one is asked for only between
            // pages. Asking before the first would leave a blank page at the front.
            if (i > 0) w.newPage();
            paintFloorPage(p, *doc, i, how);
        }
    }
}

// Reads the timer without stopping it, so the timer must have been started, and restarted before
// the next measurement.
double seconds(QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The entry letters of a full year (199 competitions, a PDF file each) and
// their floor; the preview of every letter is taken once, for the floor.
void BM_EntryLettersAgainstFloor(benchmark::State& state) {
    app();
    static FullClub club;
    static FullYear year;
    QTemporaryDir dir;
    SilentUi ui;
    // Recorded at the first call and kept, since the library may call the function more than once.
    // The host hands over one document after another and the vector keeps them in the order of the
    // competitions. The preview flag is set on a copy of the settings, so the timed runs below
    // still print to PDF.
    static const std::vector<std::shared_ptr<PreviewDocument>> letters = [] {
        std::vector<std::shared_ptr<PreviewDocument>> v;
        SilentUi quiet;
        QtPrintHost host;
        host.showPreview = [&](std::shared_ptr<PreviewDocument> doc) { v.push_back(std::move(doc)); };
        UtskrInst settings = club.settings;
        settings.printer().setForhandstitt(true);
        PrintEngine engine(quiet, host);
        engine.setFootText("TALLUX");
        for (const int32_t r : year.recNos) {
            AnmRec a;
            year.competitions.ReadCompetitionByNumber(r, a);
            reports::PrintEntryLetter(engine, settings, club.club, a, nullptr, club.members, 1, 1);
        }
        return v;
    }();
    int files = 0, pages = 0;
    for (auto _ : state) {
        // A new host for every round, so that pdfFiles() counts only the files of this round.
        QtPrintHost host;
        host.setPdfOutput(dir.filePath("anmalan.pdf"));
        QElapsedTimer t;
        t.start();
        {
            // The inner block destroys the engine before the time is read, so the work of its
            // destructor is part of the report's time.
            PrintEngine engine(ui, host);
            engine.setFootText("TALLUX");
            if (reports::PrintEntryLetters(engine, club.settings, ui, club.club, year.competitions, club.members,
                                           year.recNos) != 199)
                state.SkipWithError("not every letter was printed");
            pages = engine.page();
        }
        const double ours = seconds(t);
        files = static_cast<int>(host.pdfFiles().size());
        t.restart();
        // Runs straight after the report in the same round, so that a change in the machine's load
        // affects both halves of the pair alike.
        writeFloor(letters, dir.path(), FloorText::AsRecorded);
        const double floor = seconds(t);
        PrintSamples()["entry letters"].push_back(ours);
        PrintSamples()["entry letters floor"].push_back(floor);
        // Only the report's own time goes to the library. The floor's time would otherwise be
        // mixed into the figure; it is kept in the samples alone.
        state.SetIterationTime(ours);
    }
    // Shown as a counter, so the size of the floor's work can be set against the number of files
    // the report wrote.
    int floorPages = 0;
    for (const auto& d : letters) floorPages += d->pageCount();
    state.counters["files"] = files;
    state.counters["floor_pages"] = floorPages;
}
BENCHMARK(BM_EntryLettersAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The member list of a full club to one PDF file, and its floor drawn a line
// at a time.
void BM_MemberListAgainstFloor(benchmark::State& state) {
    app();
    static FullClub club;
    QTemporaryDir dir;
    SilentUi ui;
    // The recording is made once, outside the timing, and serves as the floor's input in every
    // round.
    static const std::shared_ptr<PreviewDocument> list = [] {
        std::shared_ptr<PreviewDocument> d;
        SilentUi quiet;
        QtPrintHost host;
        host.showPreview = [&](std::shared_ptr<PreviewDocument> doc) { d = std::move(doc); };
        UtskrInst settings = club.settings;
        settings.printer().setForhandstitt(true);
        PrintEngine engine(quiet, host);
        engine.setFootText("TALLUX");
        reports::PrintMemberList(engine, settings, club.club, true, club.members, club.recNos, reports::kMemberListAll);
        return d;
    }();
    for (auto _ : state) {
        QtPrintHost host;
        host.setPdfOutput(dir.filePath("medlemmar.pdf"));
        QElapsedTimer t;
        t.start();
        {
            PrintEngine engine(ui, host);
            engine.setFootText("TALLUX");
            if (reports::PrintMemberList(engine, club.settings, club.club, true, club.members, club.recNos,
                                         reports::kMemberListAll) != 1399)
                state.SkipWithError("not every member was printed");
        }
        const double ours = seconds(t);
        t.restart();
        // The report is compared with the cheaper way of drawing, one call for each joined line,
        // which is a stricter floor than a call for every string.
        writeFloor({list}, dir.path(), FloorText::ByLine);
        const double floor = seconds(t);
        PrintSamples()["member list"].push_back(ours);
        PrintSamples()["member list floor"].push_back(floor);
        state.SetIterationTime(ours);
    }
    state.counters["pages"] = list ? list->pageCount() : 0;
}
BENCHMARK(BM_MemberListAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

}  // namespace

namespace tallux::bench {

// Medians of the pairs and the spread of the ratio over the pairs.
void PrintPrintRatios() {
    auto& m = PrintSamples();
    // Nothing was sampled when a filter left out both pair benchmarks, and then not even the
    // heading is printed.
    if (m.empty()) return;
    std::printf("\n%-44s %10s %10s %7s %15s\n", "report / its QPdfWriter floor (median)", "ours ms", "floor ms", "ratio",
                "pairs min..max");
    for (const char* name : {"entry letters", "member list"}) {
        // The lookup adds an empty entry for a report that did not run, which the check below
        // passes over. References into a std::map stay valid when entries are added, so a survives
        // the lookup of b.
        const auto& a = m[name];
        const auto& b = m[std::string(name) + " floor"];
        if (a.empty() || a.size() != b.size()) continue;
        // Takes a copy, because sorting the samples themselves would break up the pairs that the
        // ratios below rely on. For an even count it is the mean of the two middle values: 1, 2, 4
        // and 9 give 3. It needs at least one value, which the check above ensures.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        std::vector<double> r;
        // Divides within a round, so load that slowed both halves largely cancels out.
        for (std::size_t i = 0; i < a.size(); ++i) r.push_back(a[i] / b[i]);
        // The ratio is that of the two medians, not the median of the ratios, so it need not equal
        // any single pair. The last column gives the smallest and largest ratio among the pairs; a
        // wide span means that the machine was not quiet.
        std::printf("%-44s %10.1f %10.1f %6.2fx %7.2f..%.2fx\n", name, median(a) * 1e3, median(b) * 1e3,
                    median(a) / median(b), *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end()));
    }
}

}  // namespace tallux::bench
