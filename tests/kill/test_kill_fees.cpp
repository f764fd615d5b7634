// tallux-cli fees import-bgmax killed at every durable step (each write,
// sync, rename, unlink and truncation): the next command opens the ledger,
// "check" passes, and the ledger holds the payments of the bank file all or
// not at all.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bgmax_builder.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

namespace bg = tallux::test::bgmax;

struct Out {
    int status;
    std::string out;
};

// The command goes through popen's shell, so the variable assignments apply to this one run only.
// With killAt 0 and no log the shim is not loaded. Stderr is dropped, so out holds stdout alone
// and can be compared as text.
Out cli(const std::string& args, long killAt = 0, const std::string& log = {}) {
    std::string env;
    if (killAt > 0 || !log.empty()) {
        // The preloaded shim comes ahead of the address sanitizer's runtime, which would refuse to
        // start if its link order check were left on.
        env = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + std::string(TALLUX_KILLSHIM) + " ";
        if (killAt > 0) env += "KILL_AT=" + std::to_string(killAt) + " ";
        if (!log.empty()) env += "KILL_LOG=" + log + " ";
    }
    FILE* p = popen((env + TALLUX_CLI_PATH + " " + args + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    // An exit code passes through and a death by signal N becomes 128 + N, the shell's own
    // convention. SIGKILL (9) therefore gives 137 whether the shell reports it or was itself
    // replaced by the killed command.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1), out};
}

// A log that is missing or empty counts as 0, which the test rejects before its loop.
long countLines(const std::string& path) {
    std::ifstream in(path);
    long n = 0;
    std::string l;
    while (std::getline(in, l)) ++n;
    return n;
}

TEST(KillFees, ImportBgmaxLeavesTheLedgerBeforeOrAfter) {
    tallux::test::TempDir work;
    const fs::path base = work.path() / "base";
    std::ostringstream f;
    f << "*Bas\r\nOK Kill,5050-1234,,BG,A,200.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n";
    f << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
    for (int i = 0; i < 8; ++i) f << ".\r\n";
    for (int m = 1; m <= 20; ++m)
        f << "*Personer\r\n" << m << ",Efternamn" << m << ",Fornamn" << m << ",Gatan " << m
          << ",12345,Ort,550101-1234,A,A,08-1,,123,,H21,1234,,,\r\n";
    std::ofstream(work / "club.txt", std::ios::binary) << f.str();
    const std::string b = base.string();
    ASSERT_EQ(cli("init --data " + b).status, 0);
    ASSERT_EQ(cli("import --data " + b + " " + (work / "club.txt")).status, 0);
    ASSERT_EQ(cli("number-members --data " + b + " --club 1").status, 0);
    ASSERT_EQ(cli("fees setup --data " + b + " --club 1 --swish 1231234567").status, 0);
    ASSERT_EQ(cli("fees invoices --data " + b + " --club 1 --year 2027 --pdf " + (work / "inv.pdf")).status, 0);

    // Twenty payments, one with a reference no invoice has.
    std::string file = bg::start() + bg::opening("0050501234");
    // The last digit is a modulus 10 check digit: 20270001 sums to 2+0+0+0+5+2+0+2 = 11, so 9
    // follows.
    const char* ocrs[] = {"202700019", "202700027", "202700035", "202700043", "202700050",
                          "202700068", "202700076", "202700084", "202700092", "202700100"};
    for (int i = 0; i < 10; ++i)
        file += bg::payment("20", "0000991234", i == 9 ? "999" : ocrs[i], 20000, '2', bg::zeros(i + 1, 12)) +
                bg::name("Betalare " + std::to_string(i));
    // The deposit must equal its payments, the unmatched one included: 10 × 20000 = 200000.
    file += bg::deposit("20270210", "1", 200000, 10) + bg::end(10, 0, 0, 1);
    const std::string path = work / "bgmax.txt";
    std::ofstream(path, std::ios::binary) << file;

    auto state = [&](const fs::path& d) { return cli("dump " + (d / "Avg01.Dat").string()).out; };
    const std::string before = state(base);
    const fs::path probe = work.path() / "probe";
    fs::copy(base, probe, fs::copy_options::recursive);
    const std::string log = work / "steps.log";
    // This uninterrupted run on a copy yields both the number of steps to kill at and the expected
    // final ledger; base stays untouched for the later copies.
    ASSERT_EQ(cli("fees import-bgmax --data " + probe.string() + " --club 1 " + path, 0, log).status, 0);
    const std::string after = state(probe);
    // Were the two states equal, the comparison in the loop could not tell a lost import from a
    // finished one.
    ASSERT_NE(before, after);
    const long steps = countLines(log);
    ASSERT_GT(steps, 0);
    int asBefore = 0, asAfter = 0;
    // Steps count from 1, since killAt 0 means no kill.
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " of " + std::to_string(steps));
        const fs::path d = work.path() / "run";
        // Each round needs a fresh copy, as fs::copy fails on files that already exist. Removing a
        // missing directory is no error, so the first round passes too.
        fs::remove_all(d);
        fs::copy(base, d, fs::copy_options::recursive);
        // Status 137 proves that step k was reached; a run that finished would give 0.
        ASSERT_EQ(cli("fees import-bgmax --data " + d.string() + " --club 1 " + path, k).status, 128 + SIGKILL);
        // Reopened: the journal is played or dropped, the ledger reads.
        ASSERT_EQ(cli("fees review --data " + d.string() + " --club 1").status, 0);
        const Out check = cli("check --data " + d.string());
        ASSERT_EQ(check.status, 0) << check.out;
        const std::string now = state(d);
        ASSERT_TRUE(now == before || now == after) << "neither before nor after";
        (now == before ? asBefore : asAfter)++;
        // Read again, the file completes the ledger exactly once.
        ASSERT_EQ(cli("fees import-bgmax --data " + d.string() + " --club 1 " + path).status, 0);
        // This holds from either state: an import that was already complete must not book its
        // payments twice.
        ASSERT_EQ(state(d), after);
    }
    std::printf("fees import-bgmax: %ld steps, %d as before, %d as after\n", steps, asBefore, asAfter);
    // Both counts must be above 0, or the kills all fell on one side of the point where the import
    // takes effect.
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(asAfter, 0);
}

}  // namespace
