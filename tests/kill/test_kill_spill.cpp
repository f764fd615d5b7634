// One operation large enough that the store writes it into the journal in
// pieces before its record commits it (two blocks, one closed inside the
// operation and opened again), stopped at its durable steps: killed before
// a step, with a write torn in half, or just after a write. The next program
// finds the blocks as they were before the operation or with all of it,
// never a part: all of it once the record was written whole, none of it
// before. An I/O error at a step is the same: the operation stands whole or
// is not there, and the program says which.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "isam_fixture.h"
#include "store/isam.h"
#include "store/verify.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace tallux;

namespace {

constexpr int32_t kLen = 1113;
constexpr int kRecords = 900;  // with the other block's, 1.3 MB: many pieces and the record
std::string keyFor(int32_t id) { return "S" + std::to_string(1000000 + id); }

struct WorkerRun {
    int status = -1;
    std::string out;
};

WorkerRun worker(const std::string& dir, const std::string& shim, const std::string& env) {
    const std::string cmd = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" + shim + " " + env +
                            " exec " + TALLUX_SPILL_WORKER + " " + dir + " " + std::to_string(kRecords);
    FILE* p = popen(cmd.c_str(), "r");
    WorkerRun r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1);
    return r;
}

// Both blocks with five records each, the directory's journal there.
void prepare(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Store s;
    s.InitIsam(0, 200);
    for (const char* name : {"Medl01", "Anm01"}) {
        const std::string path = (dir / name).string();
        s.CreateFileBlock(path, kLen, 1, test::oneKey(30, true));
        BlockHandle h = s.OpenFileBlock(path);
        for (int32_t id = 1; id <= 5; ++id) {
            s.AddKey(h, 1, s.AddRec(h, test::makeRecord(kLen, keyFor(id), id).data()), keyFor(id));
            ASSERT_TRUE(s.StoreOK());
        }
        s.CloseFileBlock(h);
        ASSERT_TRUE(s.StoreOK());
    }
}

// The live records of a block (rebuilt first when its index was left open),
// each with its key and its own payload; the block checked whole.
void records(Store& s, const fs::path& dir, const char* name, std::vector<int32_t>& ids) {
    const std::string path = (dir / name).string();
    BlockHandle h = s.OpenFileBlock(path);
    if (!s.StoreOK()) {
        ASSERT_EQ(s.IsamError(), isam_err::IndexOpen) << name << " found damaged";
        ASSERT_TRUE(s.ReorganiseFileBlock(path, kLen, 1, test::oneKey(30, true), test::recordKey));
        h = s.OpenFileBlock(path);
        ASSERT_TRUE(s.StoreOK());
    }
    ids.clear();
    for (int32_t n = 1; n < s.FileLen(h); ++n) {
        std::string r(kLen, 0);
        s.GetRec(h, n, r.data());
        ASSERT_TRUE(s.StoreOK());
        if (std::memcmp(r.data(), "\0\0\0\0", 4) != 0) continue;
        const auto id = static_cast<int32_t>(test::recordPayload(r));
        ASSERT_EQ(test::recordKey(reinterpret_cast<const uint8_t*>(r.data())), keyFor(id)) << name << " record " << n;
        ASSERT_EQ(s.FindKey(h, 1, keyFor(id)), n) << name << " key of record " << n;
        ids.push_back(id);
    }
    s.CloseFileBlock(h);
    ASSERT_TRUE(s.StoreOK());
    auto rep = verifyBlock(path, test::recordKey);
    ASSERT_TRUE(rep.ok) << name << ": " << (rep.problems.empty() ? "" : rep.problems.front());
}

// "before" or "after": the operation not there at all, or there whole.
std::string stateOf(const fs::path& dir) {
    Store s;
    s.InitIsam(0, 200);
    std::vector<int32_t> m, a;
    records(s, dir, "Medl01", m);
    records(s, dir, "Anm01", a);
    if (::testing::Test::HasFatalFailure()) return "damaged";
    if (m.size() == 5 && a.size() == 5) return "before";
    if (m.size() == 5 + kRecords && a.size() == 5 + 301 && m.back() == 1000 + kRecords && a.back() == 5301)
        return "after";
    return "a part: " + std::to_string(m.size()) + " and " + std::to_string(a.size()) + " records";
}

struct Step {
    int n;
    std::string op, file;
};

std::vector<Step> steps(const std::string& log) {
    std::vector<Step> out;
    std::ifstream in(log);
    Step s;
    while (in >> s.n >> s.op) {
        std::getline(in, s.file);
        out.push_back(s);
    }
    return out;
}

// The durable steps of a whole run of the worker, which must end with all
// of its operation there.
void wholeRun(const fs::path& dir, const std::string& log, std::vector<Step>& all) {
    ASSERT_NO_FATAL_FAILURE(prepare(dir));
    const WorkerRun whole = worker(dir.string(), TALLUX_KILLSHIM, "KILL_LOG=" + log);
    ASSERT_EQ(whole.status, 0) << whole.out;
    ASSERT_EQ(stateOf(dir), "after");
    all = steps(log);
}

TEST(SpillKill, KilledAtTheStepsOfAnOperationWrittenInPiecesLeavesItWholeOrNotThere) {
    test::TempDir tmp;
    const fs::path dir = tmp.path() / "run";
    std::vector<Step> all;
    ASSERT_NO_FATAL_FAILURE(wholeRun(dir, tmp / "steps.txt", all));
    // The journal's writes from the operation's beginning: pieces, then the
    // record, then its sync; the writes into the files follow.
    std::vector<int> journal;
    int commitSync = 0;
    for (const Step& s : all) {
        if (commitSync || s.file.find("Tallux.Jnl") == std::string::npos) continue;
        if (s.op == "pwrite") journal.push_back(s.n);
        if (s.op == "fdatasync" || s.op == "fsync") {
            if (journal.size() >= 2) commitSync = s.n;
            else journal.clear();  // the journal's own upkeep before the operation
        }
    }
    ASSERT_GT(commitSync, 0);
    const int record = journal.back();  // the record: the last write before the sync
    ASSERT_GE(journal.size(), 4u) << "the operation was not written in pieces";
    // Every journal write in every mode, the sync, and a sample of the writes
    // into the files after it.
    struct Kill {
        int at;
        std::string mode;
    };
    std::vector<Kill> kills;
    for (int n : journal)
        for (const char* mode : {"before", "torn", "after"}) kills.push_back({n, mode});
    kills.push_back({commitSync, "before"});
    kills.push_back({commitSync, "after"});
    for (const Step& s : all)
        if (s.n > commitSync && s.n % 37 == 0) kills.push_back({s.n, "before"});
    int before = 0, after = 0;
    for (const Kill& k : kills) {
        SCOPED_TRACE("killed " + k.mode + " step " + std::to_string(k.at) + " (the record is step " +
                     std::to_string(record) + ")");
        ASSERT_NO_FATAL_FAILURE(prepare(dir));
        const WorkerRun r = worker(dir.string(), TALLUX_KILLSHIM, "KILL_MODE=" + k.mode + " KILL_AT=" + std::to_string(k.at));
        ASSERT_EQ(r.status, 128 + SIGKILL) << r.out;
        const std::string state = stateOf(dir);
        // Written whole, the record commits (SIGKILL loses nothing written);
        // torn or not yet written, nothing of the operation is there.
        const bool committed = k.at > record || (k.at == record && k.mode == "after");
        EXPECT_EQ(state, committed ? "after" : "before");
        ++(state == "after" ? after : before);
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    std::printf("%zu journal writes (the record at step %d, its sync %d, %zu steps in all); %zu kills: %d left the "
                "blocks as before, %d with the whole operation\n",
                journal.size(), record, commitSync, all.size(), kills.size(), before, after);
}

TEST(SpillKill, AnIoErrorAtAStepOfAnOperationWrittenInPiecesLeavesItWholeOrNotThereAsItSays) {
    test::TempDir tmp;
    const fs::path dir = tmp.path() / "run";
    std::vector<Step> all;
    ASSERT_NO_FATAL_FAILURE(wholeRun(dir, tmp / "steps.txt", all));
    // Every step up to the writes into the files and a sample of those.
    int firstInPlace = 0;
    for (const Step& s : all)
        if (!firstInPlace && s.op == "pwrite" && s.file.find("Medl01.Dat") != std::string::npos) firstInPlace = s.n;
    ASSERT_GT(firstInPlace, 3);
    int committed = 0, refused = 0, pending = 0;
    for (const Step& s : all) {
        if (s.n > firstInPlace && s.n % 41 != 0) continue;
        SCOPED_TRACE("an I/O error at step " + std::to_string(s.n) + ", " + s.op + s.file);
        ASSERT_NO_FATAL_FAILURE(prepare(dir));
        const WorkerRun r = worker(dir.string(), TALLUX_EIOSHIM, "EIO_AT=" + std::to_string(s.n));
        const std::string state = stateOf(dir);
        if (r.out.find("E\n") != std::string::npos) {
            // A piece that could not be written stays in memory: the
            // operation still commits whole.
            EXPECT_EQ(state, "after") << r.out;
            ++committed;
        } else if (r.out.find("F " + std::to_string(isam_err::CommittedPending)) != std::string::npos) {
            EXPECT_EQ(state, "after") << r.out;  // in the journal, written by the next open
            ++pending;
        } else {
            EXPECT_EQ(state, "before") << r.out;
            ++refused;
        }
    }
    EXPECT_GT(committed, 0);
    EXPECT_GT(refused, 0);
    std::printf("I/O errors: %d operations committed, %d refused whole, %d left for the next open\n", committed,
                refused, pending);
}

}  // namespace
