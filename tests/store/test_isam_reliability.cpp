// What the engine must survive: a program killed at any moment, a full disk,
// a read-only data directory, and two programs sharing one block.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "child_process.h"
#include "isam_fixture.h"
#include "store/isam.h"
#include "store/opjournal.h"
#include "store/verify.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace tallux;
using tallux::test::Child;
using tallux::test::oneKey;
using tallux::test::report;

namespace {

constexpr int32_t kLen = 1113;  // a member record

// Record of the tests: key at 5 (length at 4), id at 40, version at the end.
std::string keyFor(int32_t id) { return "C" + std::to_string(1000000 + id); }
std::string recordFor(int32_t id, uint32_t version, int32_t len = kLen) {
    std::string r = test::makeRecord(len, keyFor(id), version);
    std::memcpy(r.data() + 40, &id, 4);
    return r;
}
int32_t idOf(const std::string& r) {
    int32_t id;
    std::memcpy(&id, r.data() + 40, 4);
    return id;
}

enum Kind : int32_t { Added = 1, DeleteBegins = 2, Deleted = 3, ChangeBegins = 4, Changed = 5, Opened = 6 };

struct Expected {
    int32_t rec;
    std::set<uint32_t> versions;  // any of these is right
};

void tell(int fd, Kind k, int32_t n, int32_t id, uint32_t v) {
    report(fd, k), report(fd, n), report(fd, id), report(fd, static_cast<int32_t>(v));
}

// A program that adds, changes and deletes records until it is stopped,
// reporting every operation that returned.
// With holdUntil set it keeps the block open until that file exists.
int worker(const std::string& name, int mode, int32_t firstId, int count, int fd, unsigned seed,
           const std::string& holdUntil = {}) {
    Store s;
    s.InitIsam(mode, 200);
    BlockHandle h = s.OpenFileBlock(name);
    if (!s.StoreOK()) return 10;
    tell(fd, Opened, 0, 0, 0);
    std::mt19937 rng(seed);
    std::vector<std::pair<int32_t, int32_t>> mine;  // record number, id
    std::map<int32_t, uint32_t> version;
    for (int i = 0; i < count; ++i) {
        unsigned what = rng() % 10;
        if (what < 2 && !mine.empty()) {
            auto [n, id] = mine[rng() % mine.size()];
            uint32_t v = version[n] + 1;
            tell(fd, ChangeBegins, n, id, v);
            std::string r = recordFor(id, v);
            s.PutRec(h, n, r.data());
            if (!s.StoreOK()) return 11;
            version[n] = v;
            tell(fd, Changed, n, id, v);
        } else if (what < 3 && !mine.empty()) {
            std::size_t at = rng() % mine.size();
            auto [n, id] = mine[at];
            tell(fd, DeleteBegins, n, id, 0);
            s.DeleteKey(h, 1, n, keyFor(id));
            if (!s.StoreOK()) return 12;
            s.DeleteRec(h, n);
            if (!s.StoreOK()) return 13;
            mine.erase(mine.begin() + static_cast<long>(at));
            version.erase(n);
            tell(fd, Deleted, n, id, 0);
        } else {
            int32_t id = firstId + i;
            std::string r = recordFor(id, 0);
            int32_t n = s.AddRec(h, r.data());
            if (!s.StoreOK()) return 14;
            s.PutRec(h, n, r.data());
            if (!s.StoreOK()) return 15;
            s.AddKey(h, 1, n, keyFor(id));
            if (!s.StoreOK()) return 16;
            mine.emplace_back(n, id);
            version[n] = 0;
            tell(fd, Added, n, id, 0);
        }
        // Another program's records must always be readable by key.
        if (mode == 2 && i % 7 == 0) {
            std::string key;
            s.ClearKey(h, 1);
            int32_t n = s.NextKey(h, 1, key);
            if (s.StoreOK()) {
                std::string r(kLen, 0);
                s.GetRec(h, n, r.data());
                if (!s.StoreOK() || keyFor(idOf(r)) != key) return 17;
            }
        }
    }
    while (!holdUntil.empty() && !fs::exists(holdUntil)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.CloseFileBlock(h);
    return s.StoreOK() ? 0 : 18;
}

// Folds a child's reports into what the block must hold, by record id.
void fold(const std::vector<int32_t>& w, std::map<int32_t, Expected>& expected) {
    for (std::size_t i = 0; i + 3 < w.size(); i += 4) {
        int32_t n = w[i + 1], id = w[i + 2];
        auto v = static_cast<uint32_t>(w[i + 3]);
        switch (w[i]) {
        case Added: expected[id] = {n, {0}}; break;
        case ChangeBegins: expected[id].versions.insert(v); break;
        case Changed: expected[id].versions = {v}; break;
        case DeleteBegins: expected.erase(id); break;  // may or may not have happened
        default: break;
        }
    }
}

bool opened(Child& c);
bool hasAdded(Child& c);

// The directory's journal holds committed records (it keeps its length
// when emptied).
bool journalHoldsRecords(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    store::OpScan scan;
    const bool read = !store::scanOpJournal(fd, scan);
    ::close(fd);
    return read && !scan.records.empty();
}

bool hasAdded(Child& c) {
    auto w = c.words();
    for (std::size_t i = 0; i + 3 < w.size(); i += 4)
        if (w[i] == Added) return true;
    return false;
}

bool opened(Child& c) {
    auto w = c.words();
    return !w.empty() && w[0] == Opened;
}

void checkBlock(Store& store, const std::string& name, const std::map<int32_t, Expected>& expected) {
    BlockHandle h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK()) << "open failed with " << store.IsamError();
    for (auto& [id, e] : expected) {
        const int32_t n = e.rec;
        std::string r(kLen, 0);
        store.GetRec(h, n, r.data());
        ASSERT_TRUE(store.StoreOK()) << "record " << n;
        ASSERT_EQ(std::memcmp(r.data(), "\0\0\0\0", 4), 0) << "record " << n << " lost";
        ASSERT_EQ(idOf(r), id) << "record " << n;
        ASSERT_EQ(test::recordKey(reinterpret_cast<const uint8_t*>(r.data())), keyFor(id));
        ASSERT_TRUE(e.versions.count(test::recordPayload(r))) << "record " << n << " torn";
        ASSERT_EQ(store.FindKey(h, 1, keyFor(id)), n);
    }
    store.CloseFileBlock(h);
    ASSERT_TRUE(store.StoreOK());
    auto rep = verifyBlock(name, test::recordKey);
    std::string all;
    for (auto& p : rep.problems) all += p + "\n";
    ASSERT_TRUE(rep.ok) << all;
}

TEST(IsamReliability, KilledAtRandomMomentsLosesNothing) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, oneKey(30, true));
    std::map<int32_t, Expected> expected;
    std::mt19937 rng(2024);
    int rebuilds = 0, playedJournal = 0, adds = 0;
    for (int round = 0; round < 200; ++round) {
        Child child([&](int fd) { return worker(name, 0, round * 1000, 1000, fd, rng()); });
        // Most kills fall after the open, some during it.
        if (round % 8 != 0)
            while (!opened(child)) std::this_thread::sleep_for(std::chrono::microseconds(100));
        // On a busy machine a child may get nothing done before a random
        // kill: every fourth round waits for its first add, so changes are
        // always cut off in the middle of real work.
        if (round % 4 == 1) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!hasAdded(child) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
        child.kill(SIGKILL);
        int code = child.wait();
        ASSERT_TRUE(code == 128 + SIGKILL || code == 0) << "worker failed with " << code;
        auto words = child.words();
        for (std::size_t i = 0; i + 3 < words.size(); i += 4) adds += words[i] == Added;
        fold(words, expected);

        if (journalHoldsRecords(dir / "Tallux.Jnl")) ++playedJournal;
        BlockHandle h = store.OpenFileBlock(name);
        if (!store.StoreOK()) {
            ASSERT_EQ(store.IsamError(), isam_err::IndexOpen);
            // The open put back the change that was cut off: the index is
            // whole before it is rebuilt.
            auto rep = verifyBlock(name);
            ASSERT_TRUE(rep.ok) << rep.problems.front();
            ASSERT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, oneKey(30, true), test::recordKey));
            ++rebuilds;
        } else {
            store.CloseFileBlock(h);
        }
        ASSERT_NO_FATAL_FAILURE(checkBlock(store, name, expected));
    }
    EXPECT_GT(rebuilds, 150);  // almost every kill left the index open
    EXPECT_GT(playedJournal, 0);  // some kills fell inside a change
    EXPECT_GT(adds, 30);  // the children got real work done between kills
    RecordProperty("adds", adds);
    RecordProperty("journalsPlayedBack", playedJournal);
}

TEST(IsamReliability, FullDiskGivesAStoreErrorAndLosesNothing) {
    std::size_t stored = 0;
    for (int32_t recLen : {kLen, 64}) {
        for (int step = 0; step < 12; ++step) {
            test::TempDir dir;
            const std::string name = dir / "Medl01";
            Store store;
            store.InitIsam(0, 200);
            store.CreateFileBlock(name, recLen, 1, oneKey(30, true));
            // Room for a few more bytes in every file than the files hold now.
            const rlim_t limit = static_cast<rlim_t>(recLen == kLen ? 20 * kLen + step * 700 : 8192 + step * 900);
            Child child([&](int fd) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit rl{limit, limit};
                setrlimit(RLIMIT_FSIZE, &rl);
                Store s;
                s.InitIsam(0, 200);
                BlockHandle h = s.OpenFileBlock(name);
                if (!s.StoreOK()) return 20;
                for (int32_t id = 1; id < 100000; ++id) {
                    int32_t before = s.FileLen(h), used = s.UsedRecs(h);
                    std::string r = recordFor(id, 0, recLen);
                    int32_t n = s.AddRec(h, r.data());
                    if (s.StoreOK()) {
                        s.AddKey(h, 1, n, keyFor(id));
                        if (!s.StoreOK()) {
                            if (s.IsamError() != isam_err::IoWrite || s.IsamDosError() != EFBIG) return 21;
                            s.DeleteRec(h, n);  // no record without its key
                            if (!s.StoreOK()) return 22;
                            break;
                        }
                        tell(fd, Added, n, id, 0);
                        continue;
                    }
                    if (s.IsamError() != isam_err::IoWrite || s.IsamDosError() != EFBIG) return 23;
                    if (s.FileLen(h) != before || s.UsedRecs(h) != used) return 24;
                    break;
                }
                s.CloseFileBlock(h);
                return s.StoreOK() ? 0 : 25;
            });
            ASSERT_EQ(child.wait(), 0) << "record length " << recLen << " step " << step;
            std::map<int32_t, Expected> expected;
            fold(child.words(), expected);
            stored += expected.size();
            // A change failed while the block was open, so its index was
            // left flagged open and is rebuilt from the data, as the program
            // does when it opens the file.
            BlockHandle h = store.OpenFileBlock(name);
            ASSERT_FALSE(store.StoreOK());
            ASSERT_EQ(store.IsamError(), isam_err::IndexOpen);
            ASSERT_TRUE(store.ReorganiseFileBlock(name, recLen, 1, oneKey(30, true), test::recordKey));
            h = store.OpenFileBlock(name);
            ASSERT_TRUE(store.StoreOK()) << store.IsamError();
            for (auto& [id, e] : expected) {
                std::string r(static_cast<std::size_t>(recLen), 0);
                store.GetRec(h, e.rec, r.data());
                ASSERT_EQ(idOf(r), id);
                ASSERT_EQ(store.FindKey(h, 1, keyFor(id)), e.rec);
            }
            ASSERT_EQ(store.UsedRecs(h), static_cast<int32_t>(expected.size()));
            store.CloseFileBlock(h);
            auto rep = verifyBlock(name, test::recordKey);
            ASSERT_TRUE(rep.ok) << rep.problems.front();
        }
    }
    EXPECT_GT(stored, 100u);
}

TEST(IsamReliability, ReadOnlyDataDirectoryGivesAStoreErrorAndLosesNothing) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, oneKey(30, true));
    BlockHandle h = store.OpenFileBlock(name);
    for (int32_t id = 1; id <= 10; ++id) {
        int32_t n = store.AddRec(h, recordFor(id, 0).data());
        store.AddKey(h, 1, n, keyFor(id));
    }
    store.CloseFileBlock(h);
    const auto before = verifyBlock(name, test::recordKey);
    ASSERT_TRUE(before.ok);

    // The directory and then also the files read-only, for a user who is not
    // the owner (the tests may run as root, who may write anywhere).
    for (bool filesReadOnly : {false, true}) {
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        auto mode = filesReadOnly ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                                  : fs::perms::all;
        for (auto& e : fs::directory_iterator(dir.path())) fs::permissions(e.path(), mode);
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        Child child([&](int) {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 30;
            Store s;
            s.InitIsam(0, 200);
            // Writable files in a read-only directory take changes through the
            // directory's journal, which is there already; read-only files do not.
            BlockHandle hh = s.OpenFileBlock(name);
            if (filesReadOnly && (s.StoreOK() || hh != kNoBlock)) return 31;
            if (filesReadOnly && (s.IsamErrorClass() != isam_err::ClassIo || s.IsamDosError() != EACCES)) return 32;
            if (!filesReadOnly) s.CloseFileBlock(hh);
            // Read-only it opens, reads, and refuses every change.
            hh = s.OpenFileBlock(name, true);
            if (!s.StoreOK()) return 33;
            if (s.UsedRecs(hh) != 10 || s.FindKey(hh, 1, keyFor(7)) != 7) return 34;
            s.AddRec(hh, recordFor(11, 0).data());
            if (s.IsamError() != isam_err::ReadOnly) return 35;
            s.DeleteRec(hh, 3);
            if (s.IsamError() != isam_err::ReadOnly) return 36;
            s.CloseFileBlock(hh);
            if (!s.StoreOK()) return 37;
            s.CreateFileBlock(dir / "Anm0101", 5318, 1, oneKey(18, true));
            if (s.StoreOK()) return 38;
            return 0;
        });
        EXPECT_EQ(child.wait(), 0) << (filesReadOnly ? "files read-only" : "directory read-only");
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
    for (auto& e : fs::directory_iterator(dir.path())) fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(name + ".Jnl"));
    auto after = verifyBlock(name, test::recordKey);
    EXPECT_TRUE(after.ok);
    EXPECT_EQ(after.liveRecords, 10);
    EXPECT_TRUE(after.notes.empty());
}

TEST(IsamNetwork, TwoProgramsWritingOneBlockKeepItWhole) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, oneKey(30, true));
    std::map<int32_t, Expected> expected;
    {
        Child a([&](int fd) { return worker(name, 2, 0, 400, fd, 1); });
        Child b([&](int fd) { return worker(name, 2, 100000, 400, fd, 2); });
        ASSERT_EQ(a.wait(), 0);
        ASSERT_EQ(b.wait(), 0);
        fold(a.words(), expected);
        fold(b.words(), expected);
    }
    EXPECT_FALSE(fs::exists(name + ".Dia"));
    EXPECT_FALSE(fs::exists(name + ".Jnl"));
    ASSERT_NO_FATAL_FAILURE(checkBlock(store, name, expected));
    BlockHandle h = store.OpenFileBlock(name);
    EXPECT_EQ(store.UsedRecs(h), static_cast<int32_t>(expected.size()));
    store.CloseFileBlock(h);
}

TEST(IsamNetwork, AProgramKilledMidChangeIsPutRightByTheOther) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, oneKey(30, true));
    std::map<int32_t, Expected> expected;
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        Child a([&](int fd) { return worker(name, 2, round * 10000, 100000, fd, rng()); });
        const std::string aDead = dir / ("a-dead-" + std::to_string(round));
        Child b([&](int fd) { return worker(name, 2, round * 10000 + 5000, 60, fd, rng(), aDead); });
        // Both have the block open before one of them dies.
        while (!opened(a) || !opened(b)) std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + rng() % 4000));
        a.kill(SIGKILL);
        EXPECT_EQ(a.wait(), 128 + SIGKILL);
        { std::ofstream touch(aDead); }
        ASSERT_EQ(b.wait(), 0);  // b went on, and closed last
        fold(a.words(), expected);
        fold(b.words(), expected);
        // The survivor closed last and left the block to be rebuilt, since
        // the dead program's last record may lack its key.
        EXPECT_FALSE(fs::exists(name + ".Dia"));
        EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
        ASSERT_EQ(store.IsamError(), isam_err::IndexOpen);
        auto rep = verifyBlock(name);  // everything but the keys of the dead program's last add
        ASSERT_TRUE(rep.ok) << rep.problems.front();
        ASSERT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, oneKey(30, true), test::recordKey));
        ASSERT_NO_FATAL_FAILURE(checkBlock(store, name, expected));
    }
}

TEST(IsamNetwork, OpenOfAnIndexLeftOpenStillGives10010) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(2, 200);
    EXPECT_EQ(store.networkMode(), 2);
    store.CreateFileBlock(name, kLen, 1, oneKey(30, true));
    Child a([&](int fd) {
        Store s;
        s.InitIsam(2, 200);
        BlockHandle hh = s.OpenFileBlock(name);
        // A change marks the index open; the program then dies with it so.
        const int32_t n = s.AddRec(hh, test::makeRecord(kLen, "DOD", 1).data());
        s.AddKey(hh, 1, n, "DOD");
        report(fd, s.StoreOK() ? 1 : 0);
        pause();
        return 0;
    });
    while (a.words().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // While the other program has it open, a second open is fine.
    BlockHandle h = store.OpenFileBlock(name);
    EXPECT_TRUE(store.StoreOK()) << store.IsamError();
    store.CloseFileBlock(h);
    EXPECT_TRUE(fs::exists(name + ".Dia"));
    a.kill(SIGKILL);
    a.wait();
    // Alone again, with the flag the dead program left behind.
    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::IndexOpen);
    EXPECT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, oneKey(30, true), test::recordKey));
    h = store.OpenFileBlock(name);
    EXPECT_TRUE(store.StoreOK());
    store.CloseFileBlock(h);
    EXPECT_FALSE(fs::exists(name + ".Dia"));
}

}  // namespace
