// A restore of a backup archive killed (before the step, or with its write
// torn) or failed with EIO at every one of its durable steps, not a sample:
// the next command that opens the directory finds the old files or the
// restored ones, never a mix; "check" tells while a restore waits to be
// finished; no failed restore exits 0.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

struct CliResult {
    int status;
    std::string out;
};

// tallux-cli with env before it (a preload shim and its settings). Every
// run keeps its automatic backup in a folder of its own, empty at the start:
// a restore then takes the same steps each time (no older archive to prune).
CliResult cli(const std::string& args, const std::string& env = {}) {
    char xdg[] = "/tmp/tallux-restore-xdg-XXXXXX";
    const bool own = ::mkdtemp(xdg) != nullptr;
    const std::string cmd = (own ? std::string("XDG_DATA_HOME=") + xdg + " " : std::string()) + env + " " +
                            TALLUX_CLI_PATH + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    std::error_code ec;
    if (own) fs::remove_all(xdg, ec);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1), out};
}

std::string shim(const char* lib) {
    // Under the address sanitizer the shim comes before its runtime.
    return std::string("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=") + lib;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string clubFile(int members, const std::string& club) {
    std::ostringstream f;
    f << "*Bas\r\n" << club << ",5050-1234,,BG,A,150.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n";
    f << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
    for (int i = 0; i < 8; ++i) f << ".\r\n";
    for (int m = 1; m <= members; ++m)
        f << "*Personer\r\n" << m << ",Efternamn" << m << ",Fornamn" << m << ",Gatan " << m
          << ",12345,Ort,550101-1234,A,A,08-1,,123,,H21,1234,,,\r\n";
    f << "*AnmVal\r\n2\r\n*T\x84vling\r\nTavling 1,Arr 1\r\nLordag,24-05-01,,,\r\n"
         "100.00,50.00,80.00,*1.5,1,0\r\n,,,0,0,0,0\r\n,,,,\r\n";
    for (int e = 1; e <= 3; ++e)
        f << "*MedlAnm\r\nFornamn" << e << ",Efternamn" << e << ",H21,1,0,0,0,0,3,40,3600,3700,36000,\r\n";
    return f.str();
}

class RestoreKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        before = work.path() / "before";
        ASSERT_EQ(cli("init --data " + before.string()).status, 0);
        std::ofstream(work / "a.txt", std::ios::binary) << clubFile(6, "OK Arkiv");
        ASSERT_EQ(cli("import --data " + before.string() + " " + (work / "a.txt")).status, 0);
        std::ofstream(before / "RUZU.VOZ", std::ios::binary) << std::string(42757, 'A');
        archive = work / "arkiv.tar.gz";
        const CliResult b = cli("backup --data " + before.string() + " --out " + archive);
        ASSERT_EQ(b.status, 0) << b.out;
        // What is there at the restore: more members, another settings file.
        std::ofstream(work / "b.txt", std::ios::binary) << clubFile(9, "OK Nu");
        ASSERT_EQ(cli("import --data " + before.string() + " --club 1 " + (work / "b.txt")).status, 0);
        std::ofstream(before / "RUZU.VOZ", std::ios::binary) << std::string(42757, 'B');
        wanted = state(before);
        const fs::path probe = work.path() / "probe";
        copyTo(before, probe);
        log = work / "steps.log";
        const CliResult r = cli(restoreOf(probe), shim(TALLUX_KILLSHIM) + " KILL_LOG=" + log);
        ASSERT_EQ(r.status, 0) << r.out;
        restored = state(probe);
        ASSERT_NE(restored, wanted);
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) ++steps;
        ASSERT_GT(steps, 10);
    }
    std::string restoreOf(const fs::path& d) { return "restore --yes --data " + d.string() + " " + archive; }
    void copyTo(const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive);
    }
    // The club's members and competitions as they export, and the settings
    // file; an export opens the directory, which finishes a waiting restore.
    std::string state(const fs::path& d) {
        const fs::path out = work.path() / "export.txt";
        std::string all;
        for (const char* what : {"club --club 1", "competitions --club 1 --year 2"}) {
            fs::remove(out);
            const CliResult r = cli(std::string("export ") + what + " --data " + d.string() + " --out " + out.string());
            all += std::to_string(r.status) + "\n";
            std::istringstream in(readAll(out));
            for (std::string line; std::getline(in, line);)
                if (line.empty() || line[0] != ';') all += line + "\n";  // not the comment with the time
        }
        return all + readAll(d / "RUZU.VOZ").substr(0, 8);
    }
    // Nothing of the switch is left over once the directory has been opened.
    void expectNothingLeft(const fs::path& d) {
        for (const auto& e : fs::directory_iterator(d)) {
            const std::string n = e.path().filename().string();
            EXPECT_FALSE(n.size() > 6 && n.compare(n.size() - 6, 6, ".kopia") == 0) << n;
            EXPECT_NE(n, ".tallux-kopiering") << "a plan left after an open";
        }
    }

    tallux::test::TempDir work;
    fs::path before;
    std::string archive, log, wanted, restored;
    long steps = 0;
};

// Killed before each step, or with each write torn in half: the restore was
// not done, or it is finished by the next open; check names a waiting plan.
TEST_F(RestoreKillTest, KilledAtEveryStep) {
    for (const char* mode : {"before", "torn"}) {
        int asBefore = 0, asAfter = 0, wrong = 0, planShown = 0;
        for (long k = 1; k <= steps; ++k) {
            SCOPED_TRACE(std::string(mode) + ": killed at step " + std::to_string(k) + " of " + std::to_string(steps));
            const fs::path d = work.path() / "run";
            copyTo(before, d);
            const CliResult r = cli(restoreOf(d), shim(TALLUX_KILLSHIM) + " KILL_AT=" + std::to_string(k) +
                                                      " KILL_MODE=" + mode);
            ASSERT_EQ(r.status, 128 + SIGKILL) << r.out;
            const bool planWaiting = fs::exists(d / ".tallux-kopiering");
            const CliResult first = cli("check --data " + d.string());
            if (planWaiting) {
                // check only reads: it says that a restore waits, and fails.
                EXPECT_NE(first.status, 0);
                EXPECT_NE(first.out.find("avbruten"), std::string::npos) << first.out;
                ++planShown;
            }
            const std::string now = state(d);
            expectNothingLeft(d);
            const CliResult check = cli("check --data " + d.string());
            EXPECT_EQ(check.status, 0) << check.out;
            if (now == wanted) ++asBefore;
            else if (now == restored) ++asAfter;
            else {
                ++wrong;
                ADD_FAILURE() << "neither the old files nor the restored ones";
            }
        }
        std::printf("restore killed (%s): %ld steps tried, %d as before, %d as after, %d wrong; check named a "
                    "waiting restore %d times\n",
                    mode, steps, asBefore, asAfter, wrong, planShown);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }
}

// Every durable step (and every plain write) failed with EIO once: the
// restore says that it was not done and leaves the old files, or that it is
// saved and finished at the next open; exit 0 only when it was done.
TEST_F(RestoreKillTest, AnIoErrorAtEveryStep) {
    // The EIO shim counts what the kill shim counts and plain writes too:
    // every step is tried, and some beyond the last.
    int asBefore = 0, asAfter = 0, wrong = 0, done = 0;
    const long tried = steps + 20;
    for (long k = 1; k <= tried; ++k) {
        SCOPED_TRACE("EIO at step " + std::to_string(k));
        const fs::path d = work.path() / "run";
        copyTo(before, d);
        const CliResult r = cli(restoreOf(d), shim(TALLUX_EIOSHIM) + " EIO_WRITE=1 EIO_AT=" + std::to_string(k));
        ASSERT_LT(r.status, 128) << r.out;
        const std::string now = state(d);
        expectNothingLeft(d);
        const CliResult check = cli("check --data " + d.string());
        EXPECT_EQ(check.status, 0) << check.out;
        if (r.status == 0) {
            // Exit 0 only for a restore that was done, and none of its steps
            // fails unsaid.
            // The steps after the restore's own are its automatic backup of
            // the restored files: a failure there is told, the restore stands.
            if (k <= steps && r.out.find("Den automatiska säkerhetskopian kunde inte göras") == std::string::npos)
                ADD_FAILURE() << "a failed step went unreported: " << r.out;
            if (now == restored) ++done;
            else {
                ++wrong;
                ADD_FAILURE() << "exit 0 for a restore that was not done: " << r.out;
            }
            continue;
        }
        // What it says agrees with what the next open finds.
        const bool saidUndone = r.out.find("Inga filer har ändrats") != std::string::npos;
        const bool saidLater = r.out.find("görs färdig nästa gång") != std::string::npos;
        if (now == wanted && saidUndone) ++asBefore;
        else if (now == restored && saidLater) ++asAfter;
        else {
            ++wrong;
            ADD_FAILURE() << "the message does not agree with the files: " << r.out;
        }
    }
    std::printf("restore with EIO: %ld steps tried (%ld of them the restore's), %d as before, %d as after (finished "
                "at the next open), %d done (exit 0: beyond the last step, or only the automatic backup failed), %d wrong\n",
                tried, steps, asBefore, asAfter, done, wrong);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(asAfter, 0);
}

}  // namespace
