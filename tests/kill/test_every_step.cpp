// The writing commands stopped at every one of their durable steps, not a
// sample: killed before the step, killed with the step's write torn in half,
// or the step failing with EIO (plain writes counted too). After each, the
// next command finds the files as they were before the command or as it
// leaves them, "check" says so, and a command that exited 0 did everything.
// The same in network mode, and for an import large enough to go into the
// journal in pieces (there every step of the journal and a sample of the
// rest), with a reader that comes while the import is between its pieces.
// Beside them: network writers of many short imports, a journal of another
// directory, and a device that fails every write after the commit.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_ui.h"
#include "testsupport.h"
#include "workspace/workspace.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EveryStep : public ::testing::Test {
protected:
    // tallux-cli with the environment given (a shim and its settings).
    CliRun cli(const std::string& args, const std::string& env = {}) {
        const std::string errFile = work / "stderr.txt";
        const std::string cmd = env + " " + TALLUX_CLI_PATH + " " + args + " 2>" + errFile;
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int st = pclose(p);
        return {WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1), out, slurp(errFile)};
    }
    static std::string shim(const char* path) {
        // Under the address sanitizer the shim comes before its runtime.
        return std::string("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=") + path;
    }
    // What the next command finds: the club, the year's competitions and,
    // with dumps, the records with their numbers.
    std::string state(const fs::path& d) {
        std::string all;
        const fs::path out = fs::path(work / "state.txt");
        auto exported = [&](const std::string& args) {
            fs::remove(out);
            if (cli(args + " --out " + out.string()).status != 0) return std::string("(ingen)\n");
            std::istringstream in(slurp(out));
            std::string line, text;
            while (std::getline(in, line))
                if (line.empty() || line[0] != ';') text += line + "\n";  // not the time of the export
            return text;
        };
        all += exported("export club --data " + d.string() + " --club 1");
        all += exported("export competitions --data " + d.string() + " --club 1 --year " + std::to_string(year));
        if (dumps)
            for (const std::string& f : {std::string("Medl01.Dat"), "Anm0" + std::to_string(year) + "01.Dat"})
                all += cli("dump " + (d / f).string()).out;
        return all;
    }
    void copyTo(const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive);
    }
    std::string withData(std::string args, const fs::path& d) {
        args.replace(args.find("DATA"), 4, d.string());
        return args;
    }

    struct Counts {
        long steps = 0, tried = 0;
        int before = 0, after = 0, wrong = 0;
    };
    // Which steps to try: given the step's number and, killed, its line in
    // the shim's log (empty with EIO, which counts plain writes too).
    using Pick = std::function<bool(long, const std::string&)>;
    // Stops `args` (DATA the data directory) at every step, in the mode
    // given: "before" and "torn" (killed), "eio" (the step fails), "eio-on"
    // (the step and every one after it fail: the device went bad).
    Counts everyStep(const fs::path& base, const std::string& args, const std::string& mode, const Pick& pick = {}) {
        Counts c;
        const fs::path probe = fs::path(work / "probe"), d = fs::path(work / "run");
        copyTo(base, probe);
        const std::string count = work / "count.txt";
        fs::remove(count);
        const bool eio = mode.rfind("eio", 0) == 0;
        std::vector<std::string> lines;
        if (eio) {
            EXPECT_EQ(cli(withData(args, probe), shim(TALLUX_EIOSHIM) + " EIO_WRITE=1 EIO_COUNT=" + count).status, 0);
            c.steps = std::stol(slurp(count));
        } else {
            EXPECT_EQ(cli(withData(args, probe), shim(TALLUX_KILLSHIM) + " KILL_LOG=" + count).status, 0);
            std::istringstream in(slurp(count));
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            c.steps = static_cast<long>(lines.size());
        }
        const std::string before = state(base), after = state(probe);
        EXPECT_NE(before, after);
        EXPECT_GT(c.steps, 0);
        for (long k = 1; k <= c.steps; ++k) {
            if (pick && !pick(k, eio ? std::string() : lines[k - 1])) continue;
            ++c.tried;
            SCOPED_TRACE(args + ", " + mode + " at step " + std::to_string(k) + " of " + std::to_string(c.steps));
            copyTo(base, d);
            const std::string env = eio ? shim(TALLUX_EIOSHIM) + " EIO_WRITE=1 EIO_AT=" + std::to_string(k) +
                                              (mode == "eio-on" ? " EIO_RUN=1000000" : "")
                                        : shim(TALLUX_KILLSHIM) + " KILL_MODE=" + mode + " KILL_AT=" + std::to_string(k);
            const CliRun r = cli(withData(args, d), env);
            const CliRun check = cli("check --data " + d.string());
            const std::string now = state(d);
            const bool isBefore = now == before, isAfter = now == after;
            bool right = (isBefore || isAfter) && check.status == 0;
            EXPECT_TRUE(isBefore || isAfter) << "neither before nor after\n" << r.out << r.err;
            EXPECT_EQ(check.status, 0) << check.out << "the command said:\n" << r.out << r.err;
            if (eio) {
                EXPECT_LT(r.status, 128) << "ended by a signal";
                // Exit 0 only for all of it; what a failure says is what happened.
                if (r.status == 0) right = right && isAfter;
                EXPECT_TRUE(r.status != 0 || isAfter) << "exit 0 for work not done\n" << r.out << r.err;
                const bool saysNothing = (r.out + r.err).find("inget av den importerades") != std::string::npos ||
                                         (r.out + r.err).find("oförändrade") != std::string::npos;
                if (saysNothing) right = right && isBefore;
                EXPECT_TRUE(!saysNothing || isBefore) << "says nothing was written, but it was\n" << r.out << r.err;
            } else {
                EXPECT_EQ(r.status, 128 + SIGKILL);
            }
            if (!right) ++c.wrong;
            else if (isBefore) ++c.before;
            else ++c.after;
        }
        std::printf("%s, %s: %ld steps, %ld tried, %d before, %d after, %d wrong\n", args.c_str(), mode.c_str(),
                    c.steps, c.tried, c.before, c.after, c.wrong);
        EXPECT_GT(c.after, 0);
        return c;
    }
    void allModes(const fs::path& base, const std::string& args) {
        for (const char* mode : {"before", "torn", "eio", "eio-on"}) {
            const Counts c = everyStep(base, args, mode);
            EXPECT_EQ(c.wrong, 0) << mode;
        }
    }

    // A club of `members` members (the first three named as in the IOF
    // result list of the tests) and `comps` competitions in year `yr` with
    // entries, in the exchange format (ASCII: code page 850 as it stands).
    static std::string clubFile(int members, int comps, int yr = 2, bool withBase = true) {
        std::ostringstream f;
        if (withBase) {
            f << "*Bas\r\nOK Steg,5050-1234,,BG,A,150.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n";
            f << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
            for (int i = 0; i < 8; ++i) f << ".\r\n";
        }
        const char* named[3][3] = {{"Wood", "George", "H21"}, {"Martin", "Edgar", "H21"}, {"Lawson", "Toni", "H35"}};
        auto surname = [&](int m) { return m <= 3 ? std::string(named[m - 1][0]) : "Efternamn" + std::to_string(m); };
        auto first = [&](int m) { return m <= 3 ? std::string(named[m - 1][1]) : "Fornamn" + std::to_string(m); };
        auto klass = [&](int m) { return m <= 3 ? std::string(named[m - 1][2]) : std::string("H21"); };
        for (int m = 1; m <= members; ++m)
            f << "*Personer\r\n"
              << m << "," << surname(m) << "," << first(m) << ",Gatan " << m << ",12345,Ort,550101-1234,"
              << (m % 2 ? "A" : "U") << "," << (m % 2 ? "A" : "U") << ",08-1,,123,," << klass(m) << ",1234,,,\r\n";
        f << "*AnmVal\r\n" << yr << "\r\n";
        for (int c = 1; c <= comps; ++c) {
            f << "*T\x84vling\r\nTavling " << c << ",Arr " << c << "\r\n";
            f << "Lordag," << (c == 1 && yr == 3 ? "11-07-30" : "24-05-0" + std::to_string(c)) << ",,,\r\n";
            f << "100.00,50.00,80.00,*1.5,1,0\r\n,,,0,0,0,0\r\n,,,,\r\n";
            f << "*Laganm\r\n2,H21,300.00,1,12,5000,5100\r\n";
            for (int e = 0; e < 5; ++e) {
                const int m = c == 1 ? e + 1 : (c * 7 + e * 3) % members + 1;
                f << "*MedlAnm\r\n" << first(m) << "," << surname(m) << "," << klass(m) << ",1,0,0,0,0,0,0,0,0,0,\r\n";
            }
        }
        return f.str();
    }
    fs::path newBase(const std::string& name) {
        const fs::path b = fs::path(work / name);
        fs::create_directories(b);
        EXPECT_EQ(cli("init --data " + b.string()).status, 0);
        return b;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string p = work / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Members deleted through the register, so that a rebuild renumbers.
    static void deleteMembers(const fs::path& data, const std::vector<int32_t>& numbers) {
        // Opening the register makes the data directory current: the
        // commands after it run where they ran before.
        struct KeepCwd {
            fs::path was = fs::current_path();
            ~KeepCwd() { fs::current_path(was); }
        } keep;
        tallux::test::ScriptedUi ui;
        tallux::Workspace ws(ui);
        ASSERT_TRUE(ws.open(data.string()));
        ws.session.OpenClubDb();
        ws.session.SelectClub(1);
        ASSERT_TRUE(ws.session.membersOpen());
        for (int32_t n : numbers) ASSERT_TRUE(ws.members.DeleteMember(n, {}, false));
        ws.close();
    }

    tallux::test::TempDir work;
    int year = 2;
    bool dumps = true;
};

TEST_F(EveryStep, ImportIntoAnEmptyDatabase) {
    const fs::path base = newBase("base");
    dumps = false;  // an import that stopped may leave the club's empty files, which hold nothing
    allModes(base, "import --data DATA " + file("club.txt", clubFile(12, 2)));
}

TEST_F(EveryStep, ReImportIntoAClub) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(12, 2))).status, 0);
    std::string more = clubFile(18, 3);
    allModes(base, "import --data DATA --club 1 " + file("more.txt", more.substr(more.find("*Personer"))));
}

TEST_F(EveryStep, ReImportInNetworkMode) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(6, 1))).status, 0);
    std::string more = clubFile(9, 2);
    for (const char* mode : {"before", "torn", "eio", "eio-on"}) {
        const Counts c =
            everyStep(base, "--net import --data DATA --club 1 " + file("more.txt", more.substr(more.find("*Personer"))),
                      mode);
        EXPECT_EQ(c.wrong, 0) << mode;
    }
}

TEST_F(EveryStep, Rebuild) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(16, 2))).status, 0);
    deleteMembers(base, {7, 10, 13});  // named in no entry
    ASSERT_EQ(cli("check --data " + base.string()).status, 0);
    allModes(base, "rebuild --data DATA --club 1");
}

TEST_F(EveryStep, NumberMembers) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(14, 1))).status, 0);
    allModes(base, "number-members --data DATA --club 1");
}

TEST_F(EveryStep, IofImportResults) {
    const fs::path base = newBase("base");
    year = 3;
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(8, 1, 3))).status, 0);
    allModes(base, "iof import-results --data DATA --club 1 --year 3 --competition 11-07-30 " TALLUX_TEST_DATA
                   "/iof/ResultList1.xml");
}

// The same writing commands in network mode (the directory's writer lock,
// each writable open holding its locks to the end of the operation), every
// step of each in every mode.
struct NetCase {
    const char* name;
    int members, comps, year;
    std::string args;
    std::vector<int32_t> deleted;  // named in no entry: a rebuild renumbers
};
const NetCase kNetCases[] = {
    {"Rebuild", 16, 2, 2, "--net rebuild --data DATA --club 1", {7, 10, 13}},
    {"NumberMembers", 14, 1, 2, "--net number-members --data DATA --club 1", {}},
    {"IofImportResults", 8, 1, 3,
     "--net iof import-results --data DATA --club 1 --year 3 --competition 11-07-30 " TALLUX_TEST_DATA
     "/iof/ResultList1.xml",
     {}},
};

void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class EveryStepInNetworkMode : public EveryStep, public ::testing::WithParamInterface<NetCase> {};

TEST_P(EveryStepInNetworkMode, IsBeforeOrAfterNeverAPart) {
    const NetCase& c = GetParam();
    const fs::path base = newBase("base");
    year = c.year;
    const CliRun imported = cli("import --data " + base.string() + " " +
                                file("club.txt", clubFile(c.members, c.comps, c.year)));
    ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
    if (!c.deleted.empty()) deleteMembers(base, c.deleted);
    ASSERT_EQ(cli("check --data " + base.string()).status, 0);
    allModes(base, c.args);
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryStepInNetworkMode, ::testing::ValuesIn(kNetCases),
                         [](const ::testing::TestParamInfo<NetCase>& i) { return std::string(i.param.name); });

// Operations in network mode larger than the store holds in memory: they
// go into the journal in pieces before their record (a re-import of 300
// members; a rebuild of a club of 312, three of them deleted, which
// renumbers). Killed before and torn at every step of the journal and at a
// sample of the others, failing with EIO at a sample: never a part of them.
struct PieceCase {
    const char* name;
    bool imported;  // the 300 members are in the club before
    std::string args;
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class EveryStepInPieces : public EveryStep, public ::testing::WithParamInterface<PieceCase> {
protected:
    void SetUp() override {
        base = newBase("base");
        ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(12, 1))).status, 0);
        std::ostringstream f;
        for (int m = 1; m <= 300; ++m)
            f << "*Personer\r\n"
              << m << ",Stor" << m << ",Namn" << m << ",Gatan " << m << ",12345,Ort,550101-1234,A,A,08-1,,123,,H21,"
              << "1234,,,\r\n";
        const std::string big = file("big.txt", f.str());
        args = GetParam().args;
        if (args.find("BIG") != std::string::npos) args.replace(args.find("BIG"), 3, big);
        if (GetParam().imported) {
            ASSERT_EQ(cli("import --data " + base.string() + " --club 1 " + big).status, 0);
            deleteMembers(base, {7, 10, 13});  // named in no entry
        }
        ASSERT_EQ(cli("check --data " + base.string()).status, 0);
    }
    // The steps of the run, as the kill shim logs them.
    std::vector<std::string> logged() {
        const fs::path probe = fs::path(work / "probe");
        copyTo(base, probe);
        const std::string log = work / "pieces.log";
        fs::remove(log);
        EXPECT_EQ(cli(withData(args, probe), shim(TALLUX_KILLSHIM) + " KILL_LOG=" + log).status, 0);
        std::istringstream in(slurp(log));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The steps that write the pieces: the writes into the journal (not its
    // header) before the sync that commits them, all but the last (the
    // record), of the sync with the most of them.
    static std::vector<long> pieces(const std::vector<std::string>& lines) {
        std::vector<long> run, longest;
        for (const std::string& l : lines) {
            if (l.find("pwrite Tallux.Jnl") != std::string::npos && l.find("off=0 ") == std::string::npos)
                run.push_back(std::stol(l));
            else if (l.find("fdatasync Tallux.Jnl") != std::string::npos) {
                if (run.size() > longest.size()) longest = run;
                run.clear();
            }
        }
        if (!longest.empty()) longest.pop_back();
        return longest;
    }
    fs::path base;
    std::string args;
};

INSTANTIATE_TEST_SUITE_P(Operations, EveryStepInPieces,
                         ::testing::Values(PieceCase{"ReImport", false, "--net import --data DATA --club 1 BIG"},
                                           PieceCase{"Rebuild", true, "--net rebuild --data DATA --club 1"}),
                         [](const ::testing::TestParamInfo<PieceCase>& i) { return std::string(i.param.name); });

TEST_P(EveryStepInPieces, KilledAtEveryStepOfTheJournalAndASampleOfTheRest) {
    ASSERT_GE(pieces(logged()).size(), 3u) << "the import goes into the journal in pieces";
    const Pick journalOrSample = [](long k, const std::string& line) {
        return line.find("Tallux.Jnl") != std::string::npos || k % 10 == 0;
    };
    for (const char* mode : {"before", "torn"}) {
        const Counts c = everyStep(base, args, mode, journalOrSample);
        EXPECT_EQ(c.wrong, 0) << mode;
    }
}

TEST_P(EveryStepInPieces, FailingWithEioAtASampleOfTheSteps) {
    for (const auto& [mode, every] : {std::pair<const char*, long>{"eio", 4}, {"eio-on", 9}}) {
        const Counts c = everyStep(base, args, mode, [every = every](long k, const std::string&) {
            return k % every == 0 || k < 100;  // every step up to the commit of the pieces
        });
        EXPECT_EQ(c.wrong, 0) << mode;
    }
}

// A second program in network mode reads while the import has written some
// of its pieces and is then killed: it finds the club as before the import.
TEST_P(EveryStepInPieces, AReaderMeanwhileFindsTheClubAsBefore) {
    const std::vector<long> steps = pieces(logged());
    ASSERT_GE(steps.size(), 3u);
    const fs::path d = fs::path(work / "run"), out = fs::path(work / "read.txt");
    const std::string readArgs = "export members --data " + d.string() + " --club 1 --out " + out.string();
    copyTo(base, d);
    ASSERT_EQ(cli(readArgs).status, 0);
    const std::string before = slurp(out), beforeState = state(base);
    const auto withoutTime = [](const std::string& text) {
        std::istringstream in(text);
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.empty() || line[0] != ';') kept += line + "\n";
        return kept;
    };
    int readWhileStopped = 0;
    for (const long at : {steps[1], steps[steps.size() - 1]}) {  // between pieces, before the last one
        SCOPED_TRACE("stopped at step " + std::to_string(at));
        copyTo(base, d);
        fs::remove(out);
        const std::string writer = "exec env " + shim(TALLUX_KILLSHIM) + " KILL_MODE=stop KILL_AT=" +
                                   std::to_string(at) + " " + TALLUX_CLI_PATH + " " + withData(args, d) +
                                   " </dev/null >/dev/null 2>&1";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", writer.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(st)) << "the writer ended before its pieces";
        FILE* reader = popen(("exec " + std::string(TALLUX_CLI_PATH) + " --net " + readArgs + " 2>&1").c_str(), "r");
        ::usleep(300 * 1000);
        if (fs::exists(out)) ++readWhileStopped;
        ::kill(pid, SIGKILL);
        ::kill(pid, SIGCONT);
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL);
        std::string said;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, reader)) > 0) said.append(buf, n);
        const int rs = pclose(reader);
        EXPECT_TRUE(WIFEXITED(rs) && WEXITSTATUS(rs) == 0) << said;
        EXPECT_EQ(withoutTime(slurp(out)), withoutTime(before)) << said;
        // And the next program finds it so too, whole.
        EXPECT_EQ(state(d), beforeState);
        const CliRun check = cli("check --data " + d.string());
        EXPECT_EQ(check.status, 0) << check.out;
    }
    std::printf("read while the writer was stopped: %d of 2\n", readWhileStopped);
}

// Every write after the commit fails (the device went bad): the change is
// kept whole in the journal, the command says so and exits 1, writes nothing
// more, and the next open writes it in.
TEST_F(EveryStep, AWriteThatFailsAgainAfterTheCommitIsWrittenAtTheNextOpen) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(12, 2))).status, 0);
    std::string more = clubFile(18, 3);
    const std::string args = "import --data DATA --club 1 " + file("more.txt", more.substr(more.find("*Personer")));
    const fs::path probe = fs::path(work / "probe"), d = fs::path(work / "run");
    copyTo(base, probe);
    const std::string log = work / "steps.log";
    ASSERT_EQ(cli(withData(args, probe), shim(TALLUX_KILLSHIM) + " KILL_LOG=" + log).status, 0);
    const std::string after = state(probe), before = state(base);
    // The step after the first commit of the import's records (the journal's
    // sync), counted as the EIO shim counts (plain writes are not made here).
    std::istringstream in(slurp(log));
    long commit = 0;
    for (std::string line; std::getline(in, line) && commit == 0;)
        if (line.find("fdatasync Tallux.Jnl") != std::string::npos && line.find("pwrite") == std::string::npos)
            commit = std::stol(line);
    ASSERT_GT(commit, 0);
    int saved = 0;
    for (long k = commit + 1; k <= commit + 3; ++k) {
        SCOPED_TRACE("failing from step " + std::to_string(k));
        copyTo(base, d);
        const CliRun r = cli(withData(args, d), shim(TALLUX_EIOSHIM) + " EIO_AT=" + std::to_string(k) + " EIO_RUN=100000");
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        if (r.out.find("Filen är sparad i journalen men kunde inte skrivas klart i datafilerna; den skrivs in nästa "
                       "gång filerna öppnas.") != std::string::npos)
            ++saved;
        EXPECT_EQ(r.out.find("inget av den importerades"), std::string::npos) << r.out;
        EXPECT_EQ(state(d), after);  // the next open wrote it
        const CliRun check = cli("check --data " + d.string());
        EXPECT_EQ(check.status, 0) << check.out;
    }
    EXPECT_GT(saved, 0);
    EXPECT_NE(before, after);
}

// Three programs in network mode, twenty short imports each (two new members
// and one entry in the same competition per file), in rounds: every import
// exits 0 and keeps its members, and the club record's counts agree.
TEST_F(EveryStep, NetworkWritersOfShortImportsLoseNothing) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(5, 1))).status, 0);
    int members = 5;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> names;
        std::vector<FILE*> writers;
        for (int w = 0; w < 3; ++w) {
            std::string script = "st=0; for f in";
            for (int i = 0; i < 20; ++i) {
                std::ostringstream f;
                for (int k = 0; k < 2; ++k) {
                    const std::string name = "R" + std::to_string(round) + "w" + std::to_string(w) + "i" +
                                             std::to_string(i) + "k" + std::to_string(k);
                    names.push_back(name);
                    f << "*Personer\r\n" << k + 1 << "," << name << ",Namn,,,,,A,A,,,,,H21,,,,\r\n";
                }
                f << "*AnmVal\r\n2\r\n*T\x84vling\r\nTavling 1,Arr 1\r\nLordag,24-05-01,,,\r\n"
                  << "100.00,50.00,80.00,*1.5,1,0\r\n,,,0,0,0,0\r\n,,,,\r\n*MedlAnm\r\nNamn," << names.back()
                  << ",H21,1,0,0,0,0,3,40,3600,3700,36000,\r\n";
                script += " " + file("n" + std::to_string(w) + "-" + std::to_string(i) + ".txt", f.str());
            }
            script += "; do " + std::string(TALLUX_CLI_PATH) + " --net import --quiet --data " + base.string() +
                      " --club 1 $f >/dev/null 2>&1 || st=1; done; exit $st";
            writers.push_back(popen(("sh -c '" + script + "'").c_str(), "r"));
        }
        for (FILE* p : writers) EXPECT_EQ(pclose(p), 0) << "an import failed";
        members += 120;
        const CliRun check = cli("check --data " + base.string());
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_NE(check.out.find("Medl01: postlängd 1113 (medlemsfil), platser " + std::to_string(members + 1) +
                                 ", levande poster " + std::to_string(members)),
                  std::string::npos)
            << check.out;
        const fs::path out = fs::path(work / "members.txt");
        ASSERT_EQ(cli("export members --data " + base.string() + " --club 1 --out " + out.string()).status, 0);
        std::string exported = slurp(out);
        for (char& ch : exported) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        int missing = 0;
        for (std::string n : names) {
            for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (exported.find("," + n + ",") == std::string::npos) ++missing;
        }
        EXPECT_EQ(missing, 0);
    }
}

// A committed record of another directory's club 1, copied in as the
// journal: check names it, the next command moves it aside unplayed and says
// so, and the club stays as it was.
TEST_F(EveryStep, AJournalOfAnotherDirectoryIsSetAsideNeverPlayed) {
    const fs::path mine = newBase("mine"), other = newBase("other");
    const std::string club = file("club.txt", clubFile(12, 1));
    ASSERT_EQ(cli("import --data " + mine.string() + " " + club).status, 0);
    ASSERT_EQ(cli("import --data " + other.string() + " " + club).status, 0);
    const std::string before = state(mine);
    // The other directory's import killed right after its commit.
    std::string more = clubFile(40, 1);
    const std::string args = "import --data " + other.string() + " --club 1 " +
                             file("more.txt", more.substr(more.find("*Personer")));
    copyTo(other, fs::path(work / "probe"));
    const std::string log = work / "steps.log";
    std::string probeArgs = args;
    probeArgs.replace(probeArgs.find(other.string()), other.string().size(), (work / "probe"));
    ASSERT_EQ(cli(probeArgs, shim(TALLUX_KILLSHIM) + " KILL_LOG=" + log).status, 0);
    // The commit of the import's record (the journal's sync behind its
    // longest write): killed right after it, nothing of it is in place.
    std::istringstream in(slurp(log));
    long commit = 0;
    std::size_t longest = 0, last = 0;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("pwrite Tallux.Jnl");
        if (at != std::string::npos) last = std::stoul(line.substr(line.find("len=") + 4));
        if (line.find("fdatasync Tallux.Jnl") != std::string::npos && last > longest) {
            longest = last;
            commit = std::stol(line);
        }
    }
    ASSERT_GT(commit, 0);
    const fs::path was = fs::path(work / "was");  // the other directory before the import
    copyTo(other, was);
    ASSERT_EQ(cli(args, shim(TALLUX_KILLSHIM) + " KILL_AT=" + std::to_string(commit)+ " KILL_MODE=after").status,
              128 + SIGKILL);
    fs::copy_file(other / "Tallux.Jnl", mine / "Tallux.Jnl", fs::copy_options::overwrite_existing);
    const std::string committed = slurp(other / "Tallux.Jnl");

    const CliRun check = cli("check --data " + mine.string());
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("journalen hör till ett annat databibliotek"), std::string::npos) << check.out;
    const fs::path out = fs::path(work / "m.txt");
    const CliRun r = cli("export members --data " + mine.string() + " --club 1 --out " + out.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Journalen hörde till ett annat databibliotek och spelades inte upp"), std::string::npos)
        << r.err;
    int setAside = 0;
    for (const auto& e : fs::directory_iterator(mine))
        if (e.path().filename().string().rfind("Tallux-annat-bibliotek-", 0) == 0) ++setAside;
    EXPECT_EQ(setAside, 1);
    EXPECT_EQ(state(mine), before);
    EXPECT_EQ(cli("check --data " + mine.string()).status, 0);
    // The other directory plays its own record.
    EXPECT_EQ(cli("check --data " + other.string()).status, 0);

    // A copy (Kopiera) of the other directory as it was is a directory of
    // its own: the other's journal is not played there either.
    const fs::path kopia = fs::path(work / "kopia");
    ASSERT_EQ(cli("copy --data " + was.string() + " --club 1 --year 2 --to " + kopia.string()).status, 0);
    ASSERT_EQ(cli("number-members --data " + kopia.string() + " --club 1").status, 0);  // a write: its identity
    const std::string copied = state(kopia);
    std::ofstream(kopia / "Tallux.Jnl", std::ios::binary | std::ios::trunc) << committed;
    const CliRun again = cli("export members --data " + kopia.string() + " --club 1 --out " + out.string());
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.err.find("Journalen hörde till ett annat databibliotek"), std::string::npos) << again.err;
    EXPECT_EQ(state(kopia), copied);

    // The other's committed record behind a damaged header is no harmless
    // tear (the files lack it): check and the next command both say so.
    copyTo(was, kopia);
    std::string damaged = committed;
    damaged[13] ^= 0x5A;  // inside the salt: the header's checksum fails
    std::ofstream(kopia / "Tallux.Jnl", std::ios::binary | std::ios::trunc) << damaged;
    const CliRun broken = cli("check --data " + kopia.string());
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.out.find("fel: journalen är skadad"), std::string::npos) << broken.out;
    const CliRun refused = cli("export members --data " + kopia.string() + " --club 1 --out " + out.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Journalen är skadad; kör reparationen"), std::string::npos) << refused.err;
}

}  // namespace

namespace {

// The files of a folder, hidden ones too (what a print left beside its file).
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A member list printed to a PDF file with each of its steps failing (and a
// device that fails from that step on): the print either exits 0 with the
// whole file in place, or says it failed, exits 1, and leaves the older file
// of that name as it was and no part of the new one under its name.
TEST_F(EveryStep, APdfPrintThatFailsIsToldAndLeavesNoPart) {
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(700, 1))).status, 0);
    const fs::path outDir = fs::path(work / "ut"), pdf = outDir / "lista.pdf";
    fs::create_directories(outDir);
    const std::string args = "print memberlist-all --data " + base.string() + " --club 1 --pdf " + pdf.string();
    const std::string count = work / "count.txt";
    ASSERT_EQ(cli(args, shim(TALLUX_EIOSHIM) + " EIO_WRITE=1 EIO_COUNT=" + count).status, 0);
    const long steps = std::stol(slurp(count));
    ASSERT_GT(fs::file_size(pdf), 64u * 1024) << "the file is written in more than one piece";
    const auto pdfText = [](const fs::path& p) {
        FILE* f = popen(("pdftotext '" + p.string() + "' - 2>/dev/null").c_str(), "r");
        std::string t;
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) t.append(buf, n);
        if (pclose(f) != 0) return std::string("(trasig)");
        // Without the footer's line, which holds the time of the print.
        std::istringstream in(t);
        std::string kept;
        for (std::string line; std::getline(in, line);)
            if (line.find("Utskriven med TALLUX") == std::string::npos) kept += line + "\n";
        return kept;
    };
    const std::string wholeText = pdfText(pdf);
    ASSERT_NE(wholeText.find("Antal utskrivna medlemmar:700"), std::string::npos);
    int failedPrints = 0;
    for (const bool deviceGone : {false, true}) {
        for (long k = 1; k <= steps; ++k) {
            SCOPED_TRACE(std::string(deviceGone ? "every step from " : "step ") + std::to_string(k) + " of " +
                         std::to_string(steps));
            for (const auto& name : filesIn(outDir)) fs::remove(outDir / name);
            std::ofstream(pdf, std::ios::binary | std::ios::trunc) << "den gamla filen";
            const CliRun r = cli(args, shim(TALLUX_EIOSHIM) + " EIO_WRITE=1 EIO_AT=" + std::to_string(k) +
                                           (deviceGone ? " EIO_RUN=1000000" : ""));
            ASSERT_LT(r.status, 128) << "ended by a signal";
            // (A device that fails every call also fails the removal of
            // what was written beside the file.)
            if (!deviceGone) EXPECT_EQ(filesIn(outDir), std::vector<std::string>{"lista.pdf"}) << r.out << r.err;
            if (r.status == 0) {
                EXPECT_EQ(pdfText(pdf), wholeText) << "exit 0 for a file not whole\n" << r.out << r.err;
            } else {
                ++failedPrints;
                EXPECT_EQ(r.status, 1) << r.out << r.err;
                EXPECT_TRUE(slurp(pdf) == "den gamla filen") << r.out << r.err;
                EXPECT_NE((r.out + r.err).find("kunde inte skrivas hel"), std::string::npos) << r.out << r.err;
            }
        }
    }
    EXPECT_GT(failedPrints, 0);
}

// The same on a disk that fills up while the file is written.
TEST_F(EveryStep, APdfPrintOnAFullDiskIsToldAndLeavesNoPart) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small disk of its own needs root (mount)";
    const fs::path base = newBase("base");
    ASSERT_EQ(cli("import --data " + base.string() + " " + file("club.txt", clubFile(700, 1))).status, 0);
    const fs::path outDir = fs::path(work / "liten");
    fs::create_directories(outDir);
    if (std::system(("mount -t tmpfs -o size=32k tmpfs " + outDir.string() + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs to be had here";
    struct Unmount {
        std::string dir;
        ~Unmount() { (void)std::system(("umount " + dir + " 2>/dev/null").c_str()); }
    } unmount{outDir.string()};
    const fs::path pdf = outDir / "lista.pdf";
    std::ofstream(pdf, std::ios::binary) << "den gamla filen";
    const CliRun r = cli("print memberlist-all --data " + base.string() + " --club 1 --pdf " + pdf.string());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("disken är full"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(slurp(pdf) == "den gamla filen");
    EXPECT_EQ(filesIn(outDir), std::vector<std::string>{"lista.pdf"});
}
