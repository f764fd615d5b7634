// The member list of a full club (1399 members, all data: 50 pages in two
// print jobs) written to a PDF file, and the same list recorded for the
// preview window.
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
#include "reports/member_lists.h"
#include "store/text.h"

namespace {

using namespace tallux;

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

QApplication& app() {
    static int argc = 1;
    static char arg0[] = "tallux_bench";
    static char* argv[] = {arg0, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication a(argc, argv);
    return a;
}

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
        const int16_t heights[3] = {60, 56, 44};
        for (int i = 0; i < 3; ++i) {
            fonts[i].setHeight(heights[i]);
            fonts[i].setWeight(700);
            fonts[i].setFaceName("Courier New");
        }
        p.setKolumner(1);
    }
};

void run(benchmark::State& state, bool preview) {
    app();
    static FullClub club;
    QTemporaryDir dir;
    SilentUi ui;
    QtPrintHost host;
    host.setPdfOutput(dir.filePath("medlemmar.pdf"));
    int pages = 0;
    host.showPreview = [&](std::shared_ptr<PreviewDocument> doc) { pages = doc->pageCount(); };
    UtskrInst settings = club.settings;
    settings.printer().setForhandstitt(preview);
    for (auto _ : state) {
        PrintEngine engine(ui, host);
        engine.setFootText("TALLUX");
        const int32_t n =
            reports::PrintMemberList(engine, settings, club.club, true, club.members, club.recNos, reports::kMemberListAll);
        if (n != 1399) state.SkipWithError("not every member was printed");
        if (!preview) pages = engine.page();
    }
    state.counters["pages"] = pages;
}

void BM_MemberListToPdf(benchmark::State& state) { run(state, false); }
void BM_MemberListToPreview(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_MemberListToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberListToPreview)->Unit(benchmark::kMillisecond);

}  // namespace
