// A program with a keyed block open for writing, stopped at every one of its
// durable steps (not a sample), killed before the step or with the step's
// write torn in half: from its open of a fresh block or of one with records,
// through its first adds, a change and a delete, to its close. After each
// kill the next open takes the block as whole or as "index not closed
// properly" (and the rebuild from the data gives it back), never as
// damaged, and every operation that returned is there: whether that open is
// made by a new program or by one that made a block of the directory before
// the killed program started and ran on (its knowledge of the journal is
// old), and also when it first makes another block of the directory.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "isam_fixture.h"
#include "store/isam.h"
#include "store/verify.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace tallux;

namespace {

constexpr int32_t kLen = 1113;
std::string keyFor(int32_t id) { return "C" + std::to_string(1000000 + id); }
std::string recordFor(int32_t id, uint32_t version) {
    std::string r = test::makeRecord(kLen, keyFor(id), version);
    std::memcpy(r.data() + 40, &id, 4);
    return r;
}

struct Want {
    int32_t rec = 0;
    std::set<uint32_t> versions;
};

struct WorkerRun {
    int status = -1;
    std::string out;
};

WorkerRun worker(const std::string& args, const std::string& env) {
    const std::string cmd = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" +
                            std::string(TALLUX_KILLSHIM) + " " + env + " exec " + TALLUX_STORE_WORKER + " " + args;
    FILE* p = popen(cmd.c_str(), "r");
    WorkerRun r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1);
    return r;
}

// What the block must hold after the worker's reports (by id).
void fold(const std::string& out, std::map<int32_t, Want>& want) {
    std::istringstream in(out);
    char what;
    int32_t n, id;
    uint32_t v;
    while (in >> what >> n >> id >> v) {
        switch (what) {
        case 'A': want[id] = {n, {0}}; break;
        case 'c': want[id].versions.insert(v); break;
        case 'C': want[id].versions = {v}; break;
        case 'd': want.erase(id); break;  // may or may not have happened: not looked for
        default: break;
        }
    }
}

struct Case {
    const char* what;
    int before;    // records the block holds before the worker
    bool journal;  // the directory's journal is there (a block of it was written before)
    // The next open is made by the program that made the block (or another
    // one in the directory) and ran on meanwhile, not by a new one.
    bool keeper;
    std::string args;  // the worker's, after the block's name
    // The next program makes another block of the directory before it opens
    // this one (which empties the journal into the files).
    bool makesAnother = false;
};

struct Outcome {
    int steps = 0, whole = 0, flaggedOpen = 0;
};

// The block of the case in dir, made by s.
void prepare(Store& s, const fs::path& dir, const Case& c, std::map<int32_t, Want>& start) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    start.clear();
    const std::string name = (dir / "Medl01").string();
    s.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
    ASSERT_TRUE(s.StoreOK());
    if (c.before > 0) {
        BlockHandle h = s.OpenFileBlock(name);
        for (int32_t id = 1; id <= c.before; ++id) {
            const int32_t n = s.AddRec(h, recordFor(id, 0).data());
            s.AddKey(h, 1, n, keyFor(id));
            ASSERT_TRUE(s.StoreOK());
            start[id] = {n, {0}};
        }
        s.CloseFileBlock(h);
        ASSERT_TRUE(s.StoreOK());
        // Another block of the directory made since.
        s.CreateFileBlock((dir / "Lag01").string(), 64, 1, test::oneKey(20, true));
        ASSERT_TRUE(s.StoreOK());
    }
    if (c.journal) {
        ASSERT_TRUE(fs::exists(dir / "Tallux.Jnl"));
    } else {
        fs::remove(dir / "Tallux.Jnl");
    }
}

// The block as the next open finds it: whole, or flagged open and rebuilt.
// Every record of want is there with its key.
void nextOpen(Store& s, const std::string& name, const std::map<int32_t, Want>& want, Outcome& o) {
    BlockHandle h = s.OpenFileBlock(name);
    if (!s.StoreOK()) {
        ASSERT_EQ(s.IsamError(), isam_err::IndexOpen) << "the open found the block damaged";
        ASSERT_TRUE(s.ReorganiseFileBlock(name, kLen, 1, test::oneKey(30, true), test::recordKey));
        ++o.flaggedOpen;
        h = s.OpenFileBlock(name);
        ASSERT_TRUE(s.StoreOK()) << "open after the rebuild failed with " << s.IsamError();
    } else {
        ++o.whole;
    }
    for (auto& [id, w] : want) {
        std::string r(kLen, 0);
        s.GetRec(h, w.rec, r.data());
        ASSERT_TRUE(s.StoreOK()) << "record " << w.rec;
        ASSERT_EQ(std::memcmp(r.data(), "\0\0\0\0", 4), 0) << "record " << w.rec << " lost";
        int32_t got = 0;
        std::memcpy(&got, r.data() + 40, 4);
        ASSERT_EQ(got, id) << "record " << w.rec;
        ASSERT_TRUE(w.versions.count(test::recordPayload(r))) << "record " << w.rec << " torn";
        ASSERT_EQ(s.FindKey(h, 1, keyFor(id)), w.rec) << "key of record " << w.rec;
    }
    s.CloseFileBlock(h);
    ASSERT_TRUE(s.StoreOK());
    auto rep = verifyBlock(name, test::recordKey);
    std::string all;
    for (auto& p : rep.problems) all += p + "\n";
    ASSERT_TRUE(rep.ok) << all;
}

TEST(StoreKill, KilledAtEveryStepOfAWritingOpenLeavesTheBlockWholeOrFlaggedOpen) {
    const Case cases[] = {
        {"a fresh block, first adds", 0, false, false, "1 3"},
        {"a fresh block in a directory with a journal, first adds", 0, true, false, "1 3"},
        {"a fresh block, first adds, opened next by the program that made it", 0, true, true, "1 3"},
        {"a block with records: adds, a change, a delete", 5, true, false, "100 2 3 4"},
        {"a block with records: adds, a change, a delete, opened next by a program of the directory", 5, true, true,
         "100 2 3 4"},
        {"a block with records: a change and a delete only", 5, true, false, "100 0 2 3"},
        {"a block with records: adds, a change, a delete, then another block made by a program of the directory", 5,
         true, true, "100 2 3 4", true},
        {"a fresh block, first adds, then another block made by a new program", 0, true, false, "1 3", true},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        for (const std::string mode : {"before", "torn"}) {
            SCOPED_TRACE(std::string(c.what) + ", killed " + mode);
            const fs::path run = dir / "run";
            std::map<int32_t, Want> start;
            // The steps of a whole run.
            const std::string log = dir / "steps.txt";
            fs::remove(log);
            Outcome o;
            {
                Store s;
                s.InitIsam(0, 200);
                ASSERT_NO_FATAL_FAILURE(prepare(s, run, c, start));
                const WorkerRun whole = worker((run / "Medl01").string() + " " + c.args, "KILL_LOG=" + log);
                ASSERT_EQ(whole.status, 0) << whole.out;
                std::ifstream in(log);
                for (std::string line; std::getline(in, line);) ++o.steps;
            }
            ASSERT_GT(o.steps, 5);
            for (int k = 1; k <= o.steps; ++k) {
                SCOPED_TRACE("step " + std::to_string(k) + " of " + std::to_string(o.steps));
                auto keeper = std::make_unique<Store>();
                keeper->InitIsam(0, 200);
                ASSERT_NO_FATAL_FAILURE(prepare(*keeper, run, c, start));
                if (!c.keeper) keeper.reset();
                fs::remove(log);
                const WorkerRun r = worker((run / "Medl01").string() + " " + c.args,
                                           "KILL_MODE=" + mode + " KILL_AT=" + std::to_string(k) + " KILL_LOG=" + log);
                ASSERT_EQ(r.status, 128 + SIGKILL) << r.out;
                std::string last;
                {
                    std::ifstream in(log);
                    for (std::string line; std::getline(in, line);) last = line;
                }
                SCOPED_TRACE("killed at " + last);
                std::map<int32_t, Want> want = start;
                fold(r.out, want);
                if (!keeper) {
                    keeper = std::make_unique<Store>();
                    keeper->InitIsam(0, 200);
                }
                if (c.makesAnother) {
                    keeper->CreateFileBlock((run / "Anm01").string(), 64, 1, test::oneKey(20, true));
                    ASSERT_TRUE(keeper->StoreOK()) << keeper->IsamError();
                }
                ASSERT_NO_FATAL_FAILURE(nextOpen(*keeper, (run / "Medl01").string(), want, o));
            }
            EXPECT_EQ(o.whole + o.flaggedOpen, o.steps);
            EXPECT_GT(o.flaggedOpen, 0);  // most kills leave the index open
            std::printf("%s, killed %s: %d steps, %d whole, %d flagged open\n", c.what, mode.c_str(), o.steps,
                        o.whole, o.flaggedOpen);
        }
    }
}

}  // namespace
