// The member list of a full club (1399 members, all data: 50 pages in two
// print jobs) written to a PDF file, and the same list recorded for the
// preview window; the entry statistics of a full club (199 competitions with
// 22 500 entries of its members) to PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/ui.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "print_host.h"
#include "print_surface.h"
#include "competitions/competition_source.h"
#include "reports/entry_statistics.h"
#include "reports/member_lists.h"
#include "store/text.h"

namespace {

using namespace tallux;

// Keeps printing free of dialogs: boxes are answered Ok, progress is never cancelled and status
// text is dropped.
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

// One QApplication for the whole process, made on first use. Qt keeps references to argc and argv,
// which is why they are static as well. The platform is chosen before the constructor runs, since
// it is read there; offscreen needs no display.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "tallux_bench";
    static char* argv[] = {arg0, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication a(argc, argv);
    return a;
}

// The members, club record and print settings that the print runs share. Building it is costly, so
// its users hold it as a static.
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
            // Five surnames in turn: member 1 is Öberg, member 5 Åkesson. Their letters outside
            // ASCII must be converted, as the records hold ANSI text.
            m.setEfternamn(utf8ToAnsi(surnames[i % 5]));
            m.setFörnamn("Märta"_ansi);
            m.setAdress("Storgatan " + std::to_string(i));
            m.setPostnr("123 45");
            m.setAdrort("Täby"_ansi);
            m.setTelefon("08-123456");
            m.setPersnr("550101-1234");
            m.setKlass("H21");
            m.setBrickSI(100000 + i);
            // Keeps the numbers in the order of adding, which is not alphabetical order.
            recNos.push_back(members.Add(m));
        }
        // Nothing is written back to settings after these calls, so the setters on p and on the
        // fonts rely on both referring to the storage inside settings.
        PrinterBlock p = settings.printer();
        FontDesc fonts[3] = {p.storFont(), p.mellanFont(), p.litenFont()};
        const int16_t heights[3] = {60, 56, 44};
        for (int i = 0; i < 3; ++i) {
            fonts[i].setHeight(heights[i]);
            fonts[i].setWeight(700);
            fonts[i].setFaceName("Courier New");
        }
        p.setKolumner(1);
    }
};

// Shared body of both member list benchmarks. The preview flag decides whether the list goes to
// the PDF file or to the showPreview callback, and also where the page count comes from.
void run(benchmark::State& state, bool preview) {
    app();
    static FullClub club;
    // Declared before the host, so the directory is removed only after the host that writes into
    // it is gone.
    QTemporaryDir dir;
    SilentUi ui;
    QtPrintHost host;
    host.setPdfOutput(dir.filePath("medlemmar.pdf"));
    int pages = 0;
    // Captures pages by reference, which holds because pages is declared before the loop and
    // outlives each engine.
    host.showPreview = [&](std::shared_ptr<PreviewDocument> doc) { pages = doc->pageCount(); };
    // A copy for this run, meant to keep the preview choice apart from the static club that the
    // other benchmark uses too.
    UtskrInst settings = club.settings;
    settings.printer().setForhandstitt(preview);
    for (auto _ : state) {
        PrintEngine engine(ui, host);
        engine.setFootText("TALLUX");
        const int32_t n =
            reports::PrintMemberList(engine, settings, club.club, true, club.members, club.recNos, reports::kMemberListAll);
        if (n != 1399) state.SkipWithError("not every member was printed");
        // With a preview the callback has already set the count from the document.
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
    FullYear() {
        int32_t member = 0;
        int placed = 0;
        for (int c = 0; c < 199; ++c) {
            AnmRec a{};
            // Counts 28 days to a month so that each date exists: competition 0 is 24-01-01, 28 is
            // 24-02-01 and 198 is 24-08-03.
            a.setCompDate("24-" + std::string(IntZeroPad(1 + c / 28, 2)) + "-" + std::string(IntZeroPad(1 + c % 28, 2)));
            a.setOrganiser("OK Linné"_ansi);
            a.setFeeElite(Money::Kronor(120));
            a.setFeeYouth(Money::Kronor(60));
            a.setFeeOther(Money::Kronor(90));
            a.setLateFactor("*1.5");
            a.setExtraFee1(Money::Kronor(150));
            const int entries = c < 14 ? 114 : 113;  // 14 × 114 + 185 × 113 = 22 501 - 1
            // The last competition gets one entry less, 112, which brings the sum from 22 501 to
            // the 22 500 checked after printing.
            for (int s = 1; s <= entries - (c == 198 ? 1 : 0); ++s) {
                EntrySlot e{};
                // The count runs on across competitions and wraps after 1399, so the first 116
                // members get 17 entries and the others 16. No competition has over 114 entries,
                // so nobody is entered twice in one. Record numbers are taken to start at 1.
                e.setMemberRecNo(1 + member++ % 1399);
                e.setEntryClass("H21");
                e.setLate(s % 10 == 0);
                e.setExtra1(s % 7 == 0);
                // Every thirteenth slot gets -3 and does not advance placed. The other placings go
                // round from 1 to 40 and so never exceed the 40 starters set below.
                e.setPlacing(s % 13 == 0 ? -3 : 1 + placed++ % 40);
                e.setStarters(40);
                e.setRunTime(2523);
                e.setWinnerTime(2400);
                a.setEntry(s, e);
            }
            competitions.Add(a);
        }
    }
};

void BM_EntryStatisticsToPdf(benchmark::State& state) {
    app();
    // A static of its own, separate from the one in run. Club and year are built once, before the
    // timed loop.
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
        // Guards the measurement: a report that dropped entries would look faster than it is.
        if (t.entries != 22500) state.SkipWithError("not every entry was counted");
        state.counters["entries"] = t.entries;
    }
}

BENCHMARK(BM_EntryStatisticsToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
