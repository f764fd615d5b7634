// A result list of 2000 runners read into a full competition (125 entries of
// a club with 1399 members): the parse, the matching (by card for half the
// entries, by name for the rest) and the one write of the competition.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "exchange/import.h"
#include "exchange/iof_lists.h"
#include "exchange/iof_xml.h"
#include "workspace/member_store.h"
#include "store/text.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

// Takes the place of a user who confirms every box and cancels nothing, so that the session can be
// driven without a window and no prompt stops a measurement.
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

// Drops the text of the log and only counts its lines, so that the import is measured without the
// cost of showing or storing what it reports.
class NoLog : public LogListSink {
public:
    void begin(std::string_view) override {}
    void line(std::string_view) override { ++lines; }
    void end() override {}
    int lines = 0;
};

// Reads in binary mode, so line ends and UTF-8 bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The register and the XML both take their names from these two functions, which is what lets an
// entry be found by name. The number makes each family name unique, while given names repeat every
// 97 members: 1 and 98 are both "Namn1".
std::string family(int i) { return "Efternamn" + std::to_string(i); }
std::string given(int i) { return "Namn" + std::to_string(i % 97); }

// Builds a complete data directory, the competition and the result file in its constructor and
// removes them in its destructor, so a benchmark needs only to declare one before its loop. The
// session refers to the store, and both member and competition stores refer to the session, so
// they are created in that order.
struct FullCompetition {
    fs::path dir;
    SilentUi ui;
    Store store;
    std::unique_ptr<Session> session;
    std::unique_ptr<MemberStore> members;
    std::unique_ptr<CompetitionStore> comps;
    int32_t recNo = 0;
    std::string results;

    FullCompetition() {
        char tmpl[] = "/tmp/tallux-bench-iof-XXXXXX";
        dir = mkdtemp(tmpl);
        store.InitIsam(0, 200);
        session = std::make_unique<Session>(store, ui);
        session->setDataDirectory(dir.string());
        members = std::make_unique<MemberStore>(*session);
        comps = std::make_unique<CompetitionStore>(*session);
        store.CreateFileBlock(session->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        session->OpenClubDb();
        BlankClub(session->club);
        session->club.setKlubbnamn("IK Bench");
        int32_t n = 0;
        session->WriteClub(true, n);
        session->CreateMemberFile();
        session->SelectYear(1);
        // Holds the record numbers in the order of creation: recs[i - 1] belongs to member i.
        std::vector<int32_t> recs;
        for (int i = 1; i <= 1399; ++i) {
            members->Blank();
            members->current.setEfternamn(family(i));
            members->current.setFörnamn(given(i));
            members->current.setKlass("H21");
            // Only members with an odd number get a card, 100001, 100003 and so on. The even ones
            // have 0 and can be matched by name alone.
            members->current.setBrickSI(i % 2 ? 100000 + i : 0);
            int32_t rec = 0;
            members->SaveMember(true, rec);
            recs.push_back(rec);
        }
        comps->NewCompetition();
        comps->current.setCompDate("24-05-12");
        for (int e = 1; e <= 125; ++e) {
            EntrySlot s{};
            // Entry e holds member 11 × e, so the entrants are spread over the whole register:
            // entry 1 is member 11 at index 10, entry 125 is member 1375, still within the 1399.
            s.setMemberRecNo(recs[static_cast<std::size_t>(e * 11 - 1)]);
            s.setEntryClass("H21");
            s.setFeeCat(3);
            comps->current.setEntry(e, s);
        }
        comps->StoreCompetition(true, recNo);

        // 20 classes of 100 runners; the club's 125 entrants are among them.
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ResultList xmlns=\"" +
                        std::string(kIofNamespace) + "\" iofVersion=\"3.0\" status=\"Complete\">\n"
                        "<Event><Name>Bench</Name><StartTime><Date>2024-05-12</Date></StartTime></Event>\n";
        // Counts on through the classes instead of restarting, so the club's 125 runners fill the
        // first class and the first 25 places of the second.
        int runner = 0;
        for (int c = 0; c < 20; ++c) {
            x += "<ClassResult><Class><Name>H21-" + std::to_string(c) + "</Name></Class>\n";
            for (int p = 1; p <= 100; ++p, ++runner) {
                const bool ours = runner < 125;
                // Must mirror the entries above: runner 0 is member 11 and runner 124 is member
                // 1375. For the other runners the value is not used.
                const int m = (runner + 1) * 11;  // the member of entry runner + 1
                const std::string fam = ours ? family(m) : "Annan" + std::to_string(runner);
                const std::string giv = ours ? given(m) : "Person";
                x += "<PersonResult><Person><Name><Family>" + fam + "</Family><Given>" + giv +
                     "</Given></Name></Person><Organisation><Name>" + (ours ? "IK Bench" : "OK Annan") +
                     "</Name></Organisation><Result><Time>" + std::to_string(1800 + p * 13) + "</Time><Position>" +
                     std::to_string(p) + "</Position><Status>OK</Status>";
                // A card is written only where the register has one for the member, with the same
                // 100000 + m. Since 11 is odd, m is odd for every other runner: 63 of the entrants
                // carry a card and 62 must be found by name.
                if (ours && m % 2) x += "<ControlCard punchingSystem=\"SI\">" + std::to_string(100000 + m) + "</ControlCard>";
                x += "</Result></PersonResult>\n";
            }
            x += "</ClassResult>\n";
        }
        x += "</ResultList>\n";
        results = (dir / "results.xml").string();
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before an import opens it.
        std::ofstream(results, std::ios::binary) << x;
    }
    // Takes things down in the reverse order of their creation: the stores that refer to the
    // session, the session itself, then the store. The directory goes last, when its files are no
    // longer in use, and the error code keeps a failed removal from throwing out of the
    // destructor.
    ~FullCompetition() {
        comps.reset();
        members.reset();
        session.reset();
        store.ExitIsam();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Every round reads the same file into the same competition, so from the second round on the
// results are already there. Building the club and writing the XML lie outside the loop and are
// not timed.
void BM_ImportResultList2000(benchmark::State& state) {
    FullCompetition full;
    int matched = 0;
    for (auto _ : state) {
        NoLog sink;
        LogList log(sink);
        ResultApplyReport rep;
        if (!ImportResultListFile(*full.session, *full.comps, full.recNo, full.results, log, &rep)) {
            state.SkipWithError("the import failed");
            break;
        }
        matched = rep.matched;
    }
    // Shows the count of the last round beside the time, so a change in the matching is not
    // mistaken for a change in speed.
    state.counters["matched"] = matched;
}
BENCHMARK(BM_ImportResultList2000)->Unit(benchmark::kMillisecond);

// The same 2000 runners as a start list of the competition's day.
void BM_ImportStartList2000(benchmark::State& state) {
    FullCompetition full;
    std::string x = std::string(fileBytes(full.results));
    // Replaces every occurrence and goes on searching behind the inserted text, so a replacement
    // is not searched again. With an empty replacement it goes on at the place of the cut.
    auto swap = [&](const std::string& from, const std::string& to) {
        for (std::size_t at = x.find(from); at != std::string::npos; at = x.find(from, at + to.size())) x.replace(at, from.size(), to);
    };
    swap("ResultList", "StartList");
    swap("ClassResult", "ClassStart");
    swap("PersonResult", "PersonStart");
    // The angle brackets limit the match to the bare element and leave longer names that contain
    // the word alone. Every runner gets the same start time, on the date that the event and the
    // competition carry.
    swap("<Result>", "<Start><StartTime>2024-05-12T10:00:00+02:00</StartTime>");
    swap("</Result>", "</Start>");
    swap("<Status>OK</Status>", "");
    // Time and Position have no place in a start.
    for (std::size_t at; (at = x.find("<Time>")) != std::string::npos;) x.erase(at, x.find("</Position>", at) + 11 - at);
    // Lies beside the result file in the temporary directory, so the destructor of the fixture
    // removes it too.
    const std::string starts = full.results + ".start.xml";
    std::ofstream(starts, std::ios::binary) << x;
    int matched = 0;
    for (auto _ : state) {
        NoLog sink;
        LogList log(sink);
        StartApplyReport rep;
        if (!ImportStartListFile(*full.session, *full.comps, full.recNo, starts, log, &rep)) {
            state.SkipWithError("the import failed");
            break;
        }
        matched = rep.matched;
    }
    state.counters["matched"] = matched;
}
BENCHMARK(BM_ImportStartList2000)->Unit(benchmark::kMillisecond);

// A full club written as a competitor list, and read back (a dry run: every
// member is matched, nothing written).
void BM_CompetitorList1400(benchmark::State& state) {
    // The path below lies in the fixture's directory and is written anew each round. Both the
    // export and the reading back are inside the loop, so the reported time is that of the two
    // together.
    FullCompetition full;
    const std::string path = full.results + ".members.xml";
    int matched = 0;
    for (auto _ : state) {
        Text msg;
        if (!WriteCompetitorListFile(*full.session, path, "TALLUX bench", msg)) {
            state.SkipWithError("the export failed");
            break;
        }
        NoLog sink;
        LogList log(sink);
        CompetitorImportReport rep;
        // The true asks for the dry run. The register therefore stays as it was, and each round
        // exports and matches the same members.
        if (!ImportCompetitorListFile(*full.session, *full.members, path, log, true, &rep)) {
            state.SkipWithError("the import failed");
            break;
        }
        matched = rep.matched;
    }
    state.counters["matched"] = matched;
}
BENCHMARK(BM_CompetitorList1400)->Unit(benchmark::kMillisecond);

}  // namespace
