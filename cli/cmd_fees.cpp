// tallux-cli fees SUBCOMMAND --data DIR --club N ...: the club's member fees.
//   setup [--swish NUMBER] [--due YYYY-MM-DD] [--bank-account N] [--income-account N]
//   invoices --year YYYY [--members all|active] [--reminders] (--pdf FILE | --printer QUEUE)
//   import-bgmax FILE [--force]
//   review                        the payments "att granska"
//   assign --payment BGC-NR (--member NNNN --year YYYY | --ocr REF | --none)
//   unpaid --year YYYY [--pdf FILE]
//   export-sie --year YYYY --out FILE.se
// The printing subcommands need Qt: this program without it hands them to
// the whole tool beside it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/command_ids.h"
#include "cli_ui.h"
#include "command.h"
#include "fees/fees.h"
#include "reports/fee_invoices.h"
#include "store/clock.h"
#include "store/text.h"
#include "store/version.h"
#include "workspace/fee_store.h"

namespace tallux::cli {
// The printing subcommands (invoices, unpaid --pdf), in tallux-cli-qt only.
int FeesPrint(const std::string& sub, const std::vector<std::string>& args);
}  // namespace tallux::cli

namespace {

using namespace tallux;

constexpr const char* kUsage = "fees setup|invoices|import-bgmax|review|assign|unpaid|export-sie --data KATALOG --club N ...";

int usage() {
    std::fprintf(stderr,
                 "Användning:\n"
                 "  tallux-cli fees setup --data KATALOG --club N [--swish NUMMER] [--due ÅÅÅÅ-MM-DD]\n"
                 "                        [--bank-account N] [--income-account N]\n"
                 "  tallux-cli fees invoices --data KATALOG --club N --year ÅÅÅÅ [--members all|active] [--reminders]\n"
                 "                        (--pdf FIL | --printer KÖ)\n"
                 "  tallux-cli fees import-bgmax --data KATALOG --club N FIL [--force]\n"
                 "  tallux-cli fees review --data KATALOG --club N\n"
                 "  tallux-cli fees assign --data KATALOG --club N --payment BGC-NR\n"
                 "                        (--member NNNN --year ÅÅÅÅ | --ocr REFERENS | --none)\n"
                 "  tallux-cli fees unpaid --data KATALOG --club N --year ÅÅÅÅ [--pdf FIL]\n"
                 "  tallux-cli fees export-sie --data KATALOG --club N --year ÅÅÅÅ --out FIL.se\n");
    return 2;
}

std::string today() {
    theClock().ReadClock();
    const std::string d = theClock().DateText(12);  // YYYY-MM-DD
    return fees::ParseDate(d.substr(0, 10));
}

void out(const Text& ansi) { std::printf("%s\n", ansiToUtf8(ansi).c_str()); }
void err(const Text& ansi) { std::fprintf(stderr, "tallux-cli fees: %s\n", ansiToUtf8(ansi).c_str()); }

// The club's files open, or a message and false.
bool openClub(cli::CliSession& cs, int club, const std::string& data) {
    if (!cs.started()) return false;
    cs.session.OpenClubDb();
    if (cs.session.clubDbReady()) cs.session.SelectClub(club);
    if (!cs.session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli fees: klubb %d finns inte i \"%s\"\n", club, data.c_str());
        return false;
    }
    return true;
}

bool openLedger(cli::CliSession& cs, FeeLedger& ledger, int club, bool create, bool readOnly) {
    if (ledger.Open(club, create, readOnly)) return true;
    err(Text("avgiftsreskontran ") + FeeLedgerName(club) + Text(" kan inte öppnas: "_ansi) +
        StoreErrorText(cs.store.status()));
    return false;
}

int yearOf(const std::vector<std::string>& args) {
    return static_cast<int>(cli::numberIn(cli::option(args, "--year"), 1900, 9999));
}

int setup(cli::CliSession& cs, int club, const std::vector<std::string>& args) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, true, false)) return 1;
    fees::SetupInput in;
    const FeeSetup& was = ledger.setup();
    in.swish = cli::flag(args, "--swish") ? cli::option(args, "--swish") : was.swish;
    in.due = cli::flag(args, "--due") ? cli::option(args, "--due") : was.dueDate;
    in.bank = cli::flag(args, "--bank-account") ? cli::option(args, "--bank-account")
                                                : std::to_string(was.bankAccount);
    in.income = cli::flag(args, "--income-account") ? cli::option(args, "--income-account")
                                                    : std::to_string(was.incomeAccount);
    FeeSetup s;
    Text why;
    if (!fees::CheckSetup(in, s, why)) {
        err(why);
        return 2;
    }
    if (!fees::SaveSetup(cs.workspace, ledger, s, why)) {
        err(why);
        return 1;
    }
    const Text bg = TrimRight(cs.session.club.Bankgiro());
    out(Text("Klubb ") + std::to_string(club) + ": bankgiro " + (bg.empty() ? Text("(saknas i klubbregistret)") : bg) +
        ", swish " + (s.swish.empty() ? Text("(inget)") : Text(s.swish)) + Text(", förfallodag "_ansi) +
        (s.dueDate.empty() ? Text("(ingen)") : fees::ShowDate(s.dueDate)) + ", konton " +
        std::to_string(s.bankAccount) + Text("/") + std::to_string(s.incomeAccount) + " sparade");
    if (bg.empty()) err(Text("klubben har inget bankgironummer: skriv in det i klubbregistret"));
    return 0;
}

int importBgmax(cli::CliSession& cs, int club, const std::vector<std::string>& args) {
    const auto pos = cli::positional(args, {"--data", "--club"});
    if (pos.size() != 1) return usage();
    std::ifstream in(pos[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tallux-cli fees: filen \"%s\" kan inte läsas: %s\n", pos[0].c_str(), std::strerror(errno));
        return 1;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, true, false)) return 1;
    fees::ImportOptions opt;
    opt.force = cli::flag(args, "--force");
    const fees::ImportResult r = fees::ImportBgMax(cs.workspace, ledger, buf.str(), opt, today());
    if (!r.ok) {
        err(r.refusal);
        if (r.refusal.rfind("Filen lästes inte"_ansi, 0) == 0 && !opt.force)
            std::fprintf(stderr, "tallux-cli fees: --force läser filen ändå\n");
        return 1;
    }
    for (const Text& l : r.log) out(l);
    out(Text("Inlästa betalningar: "_ansi) + std::to_string(r.recorded) + " (" + std::to_string(r.matched) +
        " med OCR-referens, " + std::to_string(r.toReview) + " att granska), " + fees::Kronor(r.amount) + " kr" +
        (r.already ? Text("; redan inlästa: "_ansi) + std::to_string(r.already) : Text()));
    if (!r.review.empty()) {
        out(Text("Att granska (tilldela med tallux-cli fees assign --payment BGC-NR ...):"));
        for (const Text& l : r.review) out("  " + l);
    }
    return 0;
}

int review(cli::CliSession& cs, int club) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, true)) return 1;
    const auto list = fees::PaymentsToReview(ledger);
    for (const FeeRec* p : list) out(fees::ReviewLine(*p));
    out(Text("Att granska: ") + std::to_string(list.size()) + " betalningar");
    return 0;
}

int assign(cli::CliSession& cs, int club, const std::vector<std::string>& args) {
    const std::string id = cli::option(args, "--payment");
    const std::string member = cli::option(args, "--member"), ocrGiven = cli::option(args, "--ocr");
    const bool none = cli::flag(args, "--none");
    if (id.empty() || (none + !member.empty() + !ocrGiven.empty()) != 1) return usage();
    std::string ocr;
    if (!member.empty()) {
        const int year = yearOf(args);
        if (!year) {
            err(Text("--member behöver --year ÅÅÅÅ"_ansi));
            return 2;
        }
        std::string number = member;
        if (number.size() < 4 && !number.empty()) number.insert(0, 4 - number.size(), '0');
        ocr = FeeOcr(year, number);
        if (ocr.empty()) {
            err(Text("medlemsnumret skrivs med fyra siffror (\"") + member + "\")");
            return 2;
        }
    } else if (!ocrGiven.empty()) {
        ocr = ocrGiven;
        if (!LuhnValid(ocr)) {
            err(Text("\"") + ocr + Text("\" är ingen OCR-referens (kontrollsiffran stämmer inte)"_ansi));
            return 2;
        }
    }
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, false)) return 1;
    Text why;
    const FeeRec* p = fees::FindPayment(ledger, id, why);
    if (!p) {
        err(why);
        return 1;
    }
    const std::string key = p->Key();
    if (!fees::AssignPayment(cs.workspace, ledger, key, ocr, why)) {
        err(why);
        return 1;
    }
    const FeeRec* now = ledger.payment(key);
    if (ocr.empty())
        out(Text("Betalningen ") + id + Text(" är åter att granska"_ansi));
    else
        out(Text("Betalningen ") + id + " (" + fees::Kronor(now->Amount()) + Text(" kr) är förd till "_ansi) + now->Lnr() + " " +
            ledger.invoice(ocr)->Name() + ", OCR " + ocr);
    return 0;
}

int unpaidText(cli::CliSession& cs, int club, int year) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, true)) return 1;
    for (const Text& l : reports::UnpaidLines(fees::FeeStatus(ledger, year), year)) out(l);
    return 0;
}

int exportSie(cli::CliSession& cs, int club, int year, const std::string& file) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, true)) return 1;
    SieFile f = fees::BuildSie(ledger, cs.session.club, year, today());
    f.programVersion = ProgramTitle();
    for (const auto& v : f.vouchers)
        if (v.balance() != 0) {
            err(Text("verifikationen ") + v.text + " balanserar inte; ingen fil skrevs");
            return 1;
        }
    const std::string tmp = file + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        const std::string bytes = WriteSie(f);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        o.flush();
        if (!o) {
            std::fprintf(stderr, "tallux-cli fees: \"%s\" kan inte skrivas\n", file.c_str());
            ::unlink(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::fprintf(stderr, "tallux-cli fees: \"%s\" kan inte skrivas: %s\n", file.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return 1;
    }
    int64_t sum = 0;
    for (const auto& v : f.vouchers) sum += v.trans.front().amount;
    std::printf("%s: %zu verifikationer (insättningar), %s kr\n", file.c_str(), f.vouchers.size(),
                ansiToUtf8(fees::Kronor(sum)).c_str());
    return 0;
}

#ifdef TALLUX_CLI_HANDS_OVER
// The printing subcommands go to the whole tool beside this one.
int handOver(const std::vector<std::string>& args) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    path = path.substr(0, path.rfind('/') + 1) + TALLUX_CLI_HANDS_OVER;
    std::vector<std::string> all{path};
    if (cli::networkOption()) all.push_back("--net");
    if (cli::quiet()) all.push_back("--quiet");
    all.push_back("fees");
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    std::fprintf(stderr, "tallux-cli: utskrifterna görs av %s, som inte kan startas (%s)\n", TALLUX_CLI_HANDS_OVER,
                 std::strerror(errno));
    return 1;
}
#endif

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    const std::string sub = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const bool printing = sub == "invoices" || (sub == "unpaid" && cli::flag(rest, "--pdf"));
    if (printing) {
#ifdef TALLUX_CLI_HANDS_OVER
        return handOver(args);
#else
        return cli::FeesPrint(sub, rest);
#endif
    }
    std::string data;
    if (!cli::dataOption(rest, kUsage, data)) return 2;
    const int club = static_cast<int>(cli::numberIn(cli::option(rest, "--club"), 1, blocks::kMaxClubs));
    if (!club) {
        std::fprintf(stderr, "tallux-cli fees: --club ska vara ett klubbnummer 1..8\n");
        return 2;
    }
    const int year = yearOf(rest);
    if ((sub == "unpaid" || sub == "export-sie") && !year) {
        std::fprintf(stderr, "tallux-cli fees: %s behöver --year ÅÅÅÅ\n", sub.c_str());
        return 2;
    }
    if (sub == "export-sie" && cli::option(rest, "--out").empty()) return usage();
    if (sub != "setup" && sub != "import-bgmax" && sub != "review" && sub != "assign" && sub != "unpaid" &&
        sub != "export-sie")
        return usage();
    cli::CliSession cs(data, false);
    cs.ui.setShowProgress(false);
    if (!openClub(cs, club, data)) return 1;
    if (sub == "setup") return setup(cs, club, rest);
    if (sub == "import-bgmax") return importBgmax(cs, club, rest);
    if (sub == "review") return review(cs, club);
    if (sub == "assign") return assign(cs, club, rest);
    if (sub == "unpaid") return unpaidText(cs, club, year);
    return exportSie(cs, club, year, cli::option(rest, "--out"));
}

// The runner reads --data and --club strictly (--year is a calendar year here).
CommandRegistrar reg({cmd::kMemberFees, "fees", kUsage,
                      "medlemsavgifter: inställning, fakturor med OCR och Swish, BgMax-filer, obetalda, SIE",
                      {.data = CommandNeeds::Data::Name, .club = Take::Required, .runnerOpens = false},
                      [](CommandRun& r) { return run(r.args); }});

}  // namespace
