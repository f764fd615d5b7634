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
#include <cstdlib>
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
#include "workspace/workspace.h"

namespace tallux::cli {
// The printing subcommands (invoices, unpaid --pdf), in tallux-cli-qt only.
int FeesPrint(Workspace& ws, const std::string& sub, int club, int year, const std::vector<std::string>& args);
}  // namespace tallux::cli

namespace {

using namespace tallux;

// Shared by usage() and the registration at the end, so both show the same line.
constexpr const char* kUsage = "fees setup|invoices|import-bgmax|review|assign|unpaid|export-sie --data KATALOG --club N ...";

// The sub-commands, after the usage line of --help and of a wrong option.
std::string details() {
    // Used both by usage() and, through the registration, by the command's help. A new option has
    // to be added here by hand, as nothing is derived from the parsing code.
    return "  tallux-cli fees setup --data KATALOG --club N [--swish NUMMER] [--due ÅÅÅÅ-MM-DD]\n"
           "                        [--bank-account N] [--income-account N]\n"
           "  tallux-cli fees invoices --data KATALOG --club N --year ÅÅÅÅ [--members all|active] [--reminders]\n"
           "                        (--pdf FIL | --printer KÖ)\n"
           "  tallux-cli fees import-bgmax --data KATALOG --club N FIL [--force]\n"
           "  tallux-cli fees review --data KATALOG --club N\n"
           "  tallux-cli fees assign --data KATALOG --club N --payment BGC-NR\n"
           "                        (--member NNNN --year ÅÅÅÅ | --ocr REFERENS | --none)\n"
           "  tallux-cli fees unpaid --data KATALOG --club N --year ÅÅÅÅ [--pdf FIL]\n"
           "  tallux-cli fees export-sie --data KATALOG --club N --year ÅÅÅÅ --out FIL.se";
}

// Returns 2 so that a sub-command can write return usage(). Status 2 stands for input that was
// refused, 1 for work that failed.
int usage() {
    std::fprintf(stderr, "Användning: tallux-cli %s\n%s\n", kUsage, details().c_str());
    return 2;
}

// The clock is read first because DateText formats the latest reading. The first ten characters
// are the date itself, and ParseDate turns them into the form the fees functions take.
std::string today() {
    theClock().ReadClock();
    const std::string d = theClock().DateText(12);  // YYYY-MM-DD
    return fees::ParseDate(d.substr(0, 10));
}

// Texts are kept in the ANSI code page inside the program and become UTF-8 only here and in err,
// on their way to the terminal.
void out(const Text& ansi) { std::printf("%s\n", ansiToUtf8(ansi).c_str()); }
void err(const Text& ansi) { std::fprintf(stderr, "tallux-cli fees: %s\n", ansiToUtf8(ansi).c_str()); }

// The two flags follow what the sub-command does: setup and import-bgmax may create the ledger,
// assign writes but needs one that exists, and review, unpaid and export-sie only read. The
// store's status is fetched right after the failed open, while it still tells of that failure.
bool openLedger(Workspace& cs, FeeLedger& ledger, int club, bool create, bool readOnly) {
    if (ledger.Open(club, create, readOnly)) return true;
    err(Text("avgiftsreskontran ") + FeeLedgerName(club) + Text(" kan inte öppnas: "_ansi) +
        StoreErrorText(cs.store.status()));
    return false;
}

// A result of 0 means no usable year; the callers test for it. Accepted years run from 1900 to
// 9999.
int yearOf(const std::vector<std::string>& args) {
    return static_cast<int>(cli::numberIn(cli::option(args, "--year"), 1900, 9999));
}

// Changes only the settings named on the command line. Each one left out is filled in from the
// ledger, so "fees setup --due 2031-03-31" keeps the Swish number and both accounts, and the whole
// set is then checked and saved together.
int setup(Workspace& cs, int club, const std::vector<std::string>& args) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, true, false)) return 1;
    fees::SetupInput in;
    const FeeSetup& was = ledger.setup();
    // The presence of the option decides, not whether its value is empty: an empty value that was
    // given goes on to CheckSetup instead of being replaced by the old one.
    in.swish = cli::flag(args, "--swish") ? cli::option(args, "--swish") : was.swish;
    in.due = cli::flag(args, "--due") ? cli::option(args, "--due") : was.dueDate;
    in.bank = cli::flag(args, "--bank-account") ? cli::option(args, "--bank-account")
                                                : std::to_string(was.bankAccount);
    in.income = cli::flag(args, "--income-account") ? cli::option(args, "--income-account")
                                                    : std::to_string(was.incomeAccount);
    FeeSetup s;
    Text why;
    // CheckSetup turns the typed strings into s, and nothing is written until it has accepted them
    // all. A refusal here is status 2, a failed save below is 1.
    if (!fees::CheckSetup(in, s, why)) {
        err(why);
        return 2;
    }
    if (!fees::SaveSetup(cs, ledger, s, why)) {
        err(why);
        return 1;
    }
    // The bankgiro number comes from the club record, not from the ledger. Without it the settings
    // are still saved and the status is 0, but FeesPrint will refuse to print invoices.
    const Text bg = TrimRight(cs.session.club.Bankgiro());
    out(Text("Klubb ") + std::to_string(club) + ": bankgiro " + (bg.empty() ? Text("(saknas i klubbregistret)") : bg) +
        ", swish " + (s.swish.empty() ? Text("(inget)") : Text(s.swish)) + Text(", förfallodag "_ansi) +
        (s.dueDate.empty() ? Text("(ingen)") : fees::ShowDate(s.dueDate)) + ", konton " +
        std::to_string(s.bankAccount) + Text("/") + std::to_string(s.incomeAccount) + " sparade");
    if (bg.empty()) err(Text("klubben har inget bankgironummer: skriv in det i klubbregistret"));
    return 0;
}

int importBgmax(Workspace& cs, int club, const std::vector<std::string>& args) {
    // The options that take a value are named so that their values are not mistaken for the file.
    // --force takes none and is therefore not in the list.
    const auto pos = cli::positional(args, {"--data", "--club"});
    if (pos.size() != 1) return usage();
    // The file is opened before the ledger, because opening the ledger may create it: a mistyped
    // file name must not leave a new ledger behind.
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
    const fees::ImportResult r = fees::ImportBgMax(cs, ledger, buf.str(), opt, today());
    if (!r.ok) {
        err(r.refusal);
        // rfind from position 0 tests whether the refusal begins with these words. The hint is
        // given for that refusal only, and not when --force was already used. The words must agree
        // with those ImportBgMax returns, or the hint disappears silently.
        if (r.refusal.rfind("Filen lästes inte"_ansi, 0) == 0 && !opt.force)
            std::fprintf(stderr, "tallux-cli fees: --force läser filen ändå\n");
        return 1;
    }
    for (const Text& l : r.log) out(l);
    // The count of payments read in earlier is added only when there are any.
    out(Text("Inlästa betalningar: "_ansi) + std::to_string(r.recorded) + " (" + std::to_string(r.matched) +
        " med OCR-referens, " + std::to_string(r.toReview) + " att granska), " + fees::Kronor(r.amount) + " kr" +
        (r.already ? Text("; redan inlästa: "_ansi) + std::to_string(r.already) : Text()));
    if (!r.review.empty()) {
        out(Text("Att granska (tilldela med tallux-cli fees assign --payment BGC-NR ...):"));
        for (const Text& l : r.review) out("  " + l);
    }
    return 0;
}

int review(Workspace& cs, int club) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, true)) return 1;
    // The pointers refer to records of the ledger, which therefore has to stay open until the list
    // is printed.
    const auto list = fees::PaymentsToReview(ledger);
    for (const FeeRec* p : list) out(fees::ReviewLine(*p));
    out(Text("Att granska: ") + std::to_string(list.size()) + " betalningar");
    return 0;
}

int assign(Workspace& cs, int club, const std::vector<std::string>& args) {
    const std::string id = cli::option(args, "--payment");
    const std::string member = cli::option(args, "--member"), ocrGiven = cli::option(args, "--ocr");
    const bool none = cli::flag(args, "--none");
    // The three ways to assign are added as 0 or 1 and must make exactly 1. --member together with
    // --none gives 2 and none of them gives 0; both end in the usage text.
    if (id.empty() || (none + !member.empty() + !ocrGiven.empty()) != 1) return usage();
    // Stays empty for --none, and an empty reference is what tells AssignPayment to put the
    // payment back among those to review.
    std::string ocr;
    if (!member.empty()) {
        const int year = yearOf(args);
        if (!year) {
            err(Text("--member behöver --year ÅÅÅÅ"_ansi));
            return 2;
        }
        std::string number = member;
        // Leading zeros may be left out: "37" gets two and becomes "0037". A longer number is
        // passed on as it is, and FeeOcr answers with an empty string when it cannot use it.
        if (number.size() < 4 && !number.empty()) number.insert(0, 4 - number.size(), '0');
        ocr = FeeOcr(year, number);
        if (ocr.empty()) {
            err(Text("medlemsnumret skrivs med fyra siffror (\"") + member + "\")");
            return 2;
        }
    } else if (!ocrGiven.empty()) {
        ocr = ocrGiven;
        // The check digit catches a mistyped reference before the ledger is opened. It does not
        // tell whether an invoice with that reference exists.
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
    // The key is copied out of the record before the ledger is changed, and the payment is looked
    // up again by it afterwards, so the message shows the record as it is after the assignment.
    const std::string key = p->Key();
    if (!fees::AssignPayment(cs, ledger, key, ocr, why)) {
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

int unpaidText(Workspace& cs, int club, int year) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, true)) return 1;
    // Built by the same two calls as the printed list in FeesPrint, so the text and the PDF show
    // the same lines.
    for (const Text& l : reports::UnpaidLines(fees::FeeStatus(ledger, year), year)) out(l);
    return 0;
}

// Builds the whole file in memory, checks it, writes it under a temporary name and renames it
// last. An earlier file of the same name is left as it was if a step fails.
int exportSie(Workspace& cs, int club, int year, const std::string& file) {
    FeeLedger ledger(cs.session);
    if (!openLedger(cs, ledger, club, false, true)) return 1;
    SieFile f = fees::BuildSie(ledger, cs.session.club, year, today());
    f.programVersion = ProgramTitle();
    // The amounts of a voucher must add up to zero. All vouchers are tested before a file is
    // created, so one that does not balance stops the export with nothing written.
    for (const auto& v : f.vouchers)
        if (v.balance() != 0) {
            err(Text("verifikationen ") + v.text + " balanserar inte; ingen fil skrevs");
            return 1;
        }
    // The temporary file lies in the same directory as the target, which keeps the rename within
    // one file system, where it replaces the old file in one step.
    const std::string tmp = file + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        const std::string bytes = WriteSie(f);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out so that a full disk shows in the stream's state before the
        // test below. The block then closes the stream before the rename.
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
    // Only the first amount of each voucher is added. All amounts of a balanced voucher make zero,
    // as 500 and -500 do, so a sum over every line would say nothing.
    for (const auto& v : f.vouchers) sum += v.trans.front().amount;
    std::printf("%s: %zu verifikationer (insättningar), %s kr\n", file.c_str(), f.vouchers.size(),
                ansiToUtf8(fees::Kronor(sum)).c_str());
    return 0;
}

// unpaid counts as printing only with --pdf; without it the list is plain text and needs no print
// engine. check and run both ask here, so the hand-over and the direct call follow the same rule.
bool printing(const std::string& sub, const std::vector<std::string>& rest) {
    return sub == "invoices" || (sub == "unpaid" && cli::flag(rest, "--pdf"));
}

#ifdef TALLUX_CLI_HANDS_OVER
// The printing subcommands go to the whole tool: beside this one in a build
// tree, in ../libexec/tallux/ when installed. Returns only when it could not
// be started.
void handOver(const std::vector<std::string>& args) {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    // Keeps everything up to and including the last slash: "/opt/bin/tallux-cli" gives
    // "/opt/bin/". If readlink failed the string is empty, rfind gives npos, npos + 1 wraps to 0
    // and the directory stays empty.
    dir = dir.substr(0, dir.rfind('/') + 1);
    const std::string beside = dir + TALLUX_CLI_HANDS_OVER;
    const std::string installed = dir + "../libexec/tallux/" TALLUX_CLI_HANDS_OVER;
    // The program beside this one is preferred. If neither can be executed the path beside is
    // kept, so that execv fails on it and the message below gets its reason.
    std::string path = ::access(beside.c_str(), X_OK) != 0 && ::access(installed.c_str(), X_OK) == 0 ? installed : beside;
    std::vector<std::string> all{path};
    // The arguments begin with the sub-command, so the two general options and the word fees are
    // put back in front of them.
    if (cli::networkOption()) all.push_back("--net");
    if (cli::quiet()) all.push_back("--quiet");
    all.push_back("fees");
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, which must not be changed from here on. execv
    // needs the closing null pointer.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    std::fprintf(stderr, "tallux-cli: utskrifterna görs av %s, som inte kan startas (%s)\n", TALLUX_CLI_HANDS_OVER,
                 std::strerror(errno));
}
#endif

// The sub-command and its options, read before anything is opened.
bool check(CommandRun& r, std::string& message) {
    // The sub-command has to be the first word; options come after it. Whatever is refused here is
    // refused before a ledger can be created.
    if (r.args.empty()) return false;
    const std::string sub = r.args[0];
    const std::vector<std::string> rest(r.args.begin() + 1, r.args.end());
    if (sub != "setup" && sub != "invoices" && sub != "import-bgmax" && sub != "review" && sub != "assign" &&
        sub != "unpaid" && sub != "export-sie")
        return false;
    const int year = yearOf(rest);
    if ((sub == "invoices" || sub == "unpaid" || sub == "export-sie") && !year) {
        message = sub + " behöver --year ÅÅÅÅ";
        return false;
    }
    if (sub == "export-sie" && cli::option(rest, "--out").empty()) return false;
    if (sub == "invoices") {
        const std::string who = cli::option(rest, "--members");
        // The two sides are equal when both options are missing or both are given, so exactly one
        // of --pdf and --printer is let through.
        if (cli::option(rest, "--pdf").empty() == cli::option(rest, "--printer").empty()) return false;
        if (!who.empty() && who != "all" && who != "active") return false;
    }
#ifdef TALLUX_CLI_HANDS_OVER
    // Done in the check and not in run, so that this process holds no data files when the other
    // program opens them. On success handOver does not return; the exit is reached only when the
    // start failed.
    if (printing(sub, rest)) {
        // Nothing is open yet: the whole tool takes over the command line.
        handOver(r.args);
        std::exit(1);
    }
#endif
    return true;
}

int run(CommandRun& r) {
    Workspace& ws = *r.workspace;
    // The first word and the needed options were tested by check, which is why they are used here
    // without tests and export-sie can be the case that remains.
    const std::string sub = r.args[0];
    const std::vector<std::string> rest(r.args.begin() + 1, r.args.end());
    const int club = r.options.club, year = yearOf(rest);
#ifndef TALLUX_CLI_HANDS_OVER
    // Compiled only into the program that prints by itself. In the other one check has already
    // handed over or ended the process for these sub-commands.
    if (printing(sub, rest)) return cli::FeesPrint(ws, sub, club, year, rest);
#endif
    if (sub == "setup") return setup(ws, club, rest);
    if (sub == "import-bgmax") return importBgmax(ws, club, rest);
    if (sub == "review") return review(ws, club);
    if (sub == "assign") return assign(ws, club, rest);
    if (sub == "unpaid") return unpaidText(ws, club, year);
    return exportSie(ws, club, year, cli::option(rest, "--out"));
}

// The runner reads --data and --club strictly and opens the club (--year is
// a calendar year here, read by the sub-commands).
CommandRegistrar reg({cmd::kMemberFees, "fees", kUsage,
                      "medlemsavgifter: inställning, fakturor med OCR och Swish, BgMax-filer, obetalda, SIE",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required,
                       .progress = CommandNeeds::Progress::Hidden},
                      &run, &check, &details});

}  // namespace
