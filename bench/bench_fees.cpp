// The fee ledger of a full club (1399 members, each invoiced): the bank's
// BgMax file with a payment from every member read into the ledger (the
// parse, the matching and the one write), and the state of every member
// for the desktop's status list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fees/fees.h"
#include "members/member_source.h"
#include "store/feerec.h"
#include "store/text.h"
#include "ui/messages.h"
#include "workspace/workspace.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

// Answers every call at once: boxes return Ok, progress is never cancelled, questions for a number
// or a directory come back empty. Nothing in a timed section can then wait for a user or draw to a
// screen.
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

constexpr int kMembers = 1399;  // a full member file

// Pads with blanks and cuts to exactly w bytes, so a longer string loses its tail: left("BGMAX",
// 20) is the word and 15 blanks.
std::string left(const std::string& s, std::size_t w) { return (s + std::string(w, ' ')).substr(0, w); }
// Pads with leading zeros to w digits: zeros(7, 4) is "0007". The value must be non-negative and
// have at most w digits, since the difference of the sizes is unsigned.
std::string zeros(int64_t v, std::size_t w) {
    std::string s = std::to_string(v);
    return std::string(w - s.size(), '0') + s;
}

// A data directory with the club, its members and their invoices of 2027.
fs::path fullLedger() {
    // mkdtemp writes the directory's name into the template, which is why it is a writable array.
    // Each call makes a new directory, and the caller removes it.
    char tmpl[] = "/tmp/tallux-bench-fees-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    SilentUi ui;
    Workspace ws(ui);
    ws.open(dir.string());
    ws.store.CreateFileBlock(ws.session.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
    ws.session.OpenClubDb();
    BlankClub(ws.session.club);
    ws.session.club.setKlubbnamn("OK Full");
    ws.session.club.setBankgiro("5050-1234");
    ws.session.club.setKategoriKod(1, "A");
    ws.session.club.setKategoriAvgift(1, Money::Kronor(200));
    int32_t n = 0;
    ws.session.WriteClub(true, n);
    ws.session.CreateMemberFile();
    ws.store.BeginOperation();
    for (int i = 1; i <= kMembers; ++i) {
        ws.members.Blank();
        ws.members.current.setEfternamn("Efternamn" + std::to_string(i));
        ws.members.current.setFörnamn("Namn" + std::to_string(i % 97));
        ws.members.current.setAv("A");
        // The four-digit number is what ties a payment to its member: bankFile builds its
        // reference from the same zeros(i, 4), and the year 2027 must agree there too.
        ws.members.current.setLnr(zeros(i, 4));
        int32_t r = 0;
        ws.members.SaveMember(true, r);
    }
    ws.store.EndOperation();
    FeeLedger ledger(ws.session);
    ledger.Open(1, true);
    Text why;
    fees::SaveSetup(ws, ledger, FeeSetup{"1231234567", "20270331", 1930, 3010}, why);
    StoreMemberSource members(ws.store, ws.session.memberBlock());
    fees::RecordInvoices(ws, ledger, fees::PlanInvoices(ws.session.club, members, ledger, 2027, false, false), 2027,
                         "20270102");
    ledger.Close();
    ws.close();
    return dir;
}

// Builds the file in memory from records of 80 characters and a CRLF. With an opening and a
// section record, two records per payment, a deposit and a closing record it has 2 + 2 × 1399 + 2
// = 2802 records, or 229 764 bytes.
std::string bankFile() {
    auto rec = [](const std::string& s) { return left(s, 80) + "\r\n"; };
    std::string f = rec("01" + left("BGMAX", 20) + "01" + "20270210093000123456P") + rec("05" + zeros(50501234, 10));
    // Payment i carries the reference of member i and 20000 öre, the 200 kronor set as the fee of
    // category A in fullLedger. A change to either amount must be made in both places.
    for (int i = 1; i <= kMembers; ++i)
        f += rec("20" + zeros(991234, 10) + left(FeeOcr(2027, zeros(i, 4)), 25) + zeros(20000, 18) + "21" +
                 zeros(i, 12) + "0") +
             rec("26" + left("Betalare " + std::to_string(i), 35));
    // The deposit must equal the sum of the payments above: 20000 × 1399 = 27 980 000 öre, with
    // their count beside it. The fields fill the 80 characters exactly, so a wider one would be
    // cut by rec.
    f += rec("15" + left("1234567890", 35) + "20270210" + zeros(1, 5) + zeros(20000LL * kMembers, 18) + "SEK" +
             zeros(kMembers, 8) + "K");
    return f + rec("70" + zeros(kMembers, 8) + zeros(0, 8) + zeros(0, 8) + zeros(1, 8));
}

// An import changes the ledger, so each round works on its own copy of a base directory that stays
// unpaid. Copying, opening and closing happen while the timing is paused.
void BM_ImportBgMaxFullClub(benchmark::State& state) {
    const fs::path base = fullLedger();
    const std::string file = bankFile();
    // A sibling of the base, not a directory inside it, so the recursive copy never meets its own
    // target.
    const fs::path run = base.string() + "-run";
    for (auto _ : state) {
        state.PauseTiming();
        // Removing a directory that does not exist is no error, so the first round needs no
        // special case.
        fs::remove_all(run);
        fs::copy(base, run, fs::copy_options::recursive);
        SilentUi ui;
        Workspace ws(ui);
        ws.open(run.string());
        ws.session.OpenClubDb();
        ws.session.SelectClub(1);
        FeeLedger ledger(ws.session);
        ledger.Open(1, false);
        state.ResumeTiming();
        const fees::ImportResult r = fees::ImportBgMax(ws, ledger, file, {}, "20270211");
        // A fast import that lost payments would be a worthless figure, so all 1399 must be
        // matched. The break leaves the scope of the ledger and the workspace before the
        // directories are removed.
        if (!r.ok || r.matched != kMembers) {
            state.SkipWithError(("the file was not read whole: " + r.refusal + " matched " + std::to_string(r.matched)).c_str());
            break;
        }
        state.PauseTiming();
        ledger.Close();
        ws.close();
        state.ResumeTiming();
    }
    fs::remove_all(run);
    fs::remove_all(base);
}
BENCHMARK(BM_ImportBgMaxFullClub)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FeeStatusFullClub(benchmark::State& state) {
    const fs::path base = fullLedger();
    SilentUi ui;
    Workspace ws(ui);
    ws.open(base.string());
    ws.session.OpenClubDb();
    ws.session.SelectClub(1);
    FeeLedger ledger(ws.session);
    ledger.Open(1, false);
    // The payments are booked once before the loop, so the status is worked out over a ledger with
    // both invoices and payments. The loop only reads, and its rounds need no fresh copy.
    fees::ImportBgMax(ws, ledger, bankFile(), {}, "20270211");
    StoreMemberSource members(ws.store, ws.session.memberBlock());
    for (auto _ : state) {
        const auto rows = fees::FeeStatus(ledger, 2027, &members);
        if (rows.size() != kMembers) state.SkipWithError("not every member");
        // Keeps the compiler from dropping rows whose contents nobody reads.
        benchmark::DoNotOptimize(rows.data());
    }
    ledger.Close();
    ws.close();
    fs::remove_all(base);
}
BENCHMARK(BM_FeeStatusFullClub)->Unit(benchmark::kMillisecond);

}  // namespace
