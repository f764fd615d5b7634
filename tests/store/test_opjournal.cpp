// The data directory's operation journal: what a crash leaves in it is
// played at the next open, whichever version of the program wrote it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "child_process.h"
#include "isam_fixture.h"
#include "store/blockfile.h"
#include "store/isam.h"
#include "store/opjournal.h"
#include "store/verify.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace tallux;

namespace {

// tests/data/store/journal-v1: written by the version before this journal
// was kept at its size. Medl01 (64-byte records, one key) and MedlReda
// (128 bytes, no key) as of a clean close, with ANDERSSON, BERG and CARLSSON
// (payload 1) and the club record (payload 1); the journal holds two
// committed operations that never reached the files: DAHL added (payload 2)
// with the club record at 2, then ANDERSSON changed (3), BERG deleted and
// the club record at 3.
const fs::path kOldJournal = fs::path(TALLUX_SOURCE_DIR) / "tests/data/store/journal-v1";

void copyFixture(const fs::path& to) {
    for (const auto& e : fs::directory_iterator(kOldJournal)) fs::copy_file(e.path(), to / e.path().filename());
}

std::string recordAt(Store& s, BlockHandle h, int32_t n) {
    std::string r(static_cast<std::size_t>(s.RecordLength(h)), '\0');
    s.GetRec(h, n, r.data());
    return s.StoreOK() ? r : std::string();
}

uint32_t payloadOf(Store& s, BlockHandle h, int32_t n) {
    std::string r = recordAt(s, h, n);
    return !r.empty() && std::memcmp(r.data(), "\0\0\0\0", 4) == 0 ? test::recordPayload(r) : 0;
}

store::OpScan scanJournal(const std::string& path) {
    store::OpScan scan;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_FALSE(store::scanOpJournal(fd, scan));
        ::close(fd);
    }
    return scan;
}

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Counts the syncs while it lives.
struct SyncCount {
    int n = 0;
    SyncCount() {
        store::SetSyncFaultForTesting([this](int) {
            ++n;
            return 0;
        });
    }
    ~SyncCount() { store::SetSyncFaultForTesting({}); }
};

}  // namespace

TEST(OpJournal, AJournalOfTheVersionBeforeIsReadThenPlayed) {
    test::TempDir dir;
    copyFixture(dir.path());
    Store s;
    s.InitIsam(0, 200);
    // Read-only, the waiting changes are seen without a write.
    const auto journalBefore = fs::file_size(dir / "Tallux.Jnl");
    BlockHandle c = s.OpenFileBlock(dir / "MedlReda", true);
    ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    EXPECT_EQ(payloadOf(s, c, 1), 3u);
    s.CloseFileBlock(c);
    EXPECT_EQ(fs::file_size(dir / "Tallux.Jnl"), journalBefore);

    c = s.OpenFileBlock(dir / "MedlReda");
    ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    EXPECT_EQ(payloadOf(s, c, 1), 3u);
    // The member file got its changes too; its index, flagged open by the
    // program that died, is whole before the rebuild the program makes.
    BlockHandle m = s.OpenFileBlock(dir / "Medl01");
    EXPECT_EQ(s.IsamError(), isam_err::IndexOpen);
    auto rep = verifyBlock(dir / "Medl01", test::recordKey);
    ASSERT_TRUE(rep.ok) << rep.problems.front();
    EXPECT_EQ(rep.indexEntries, 3);
    ASSERT_TRUE(s.ReorganiseFileBlock(dir / "Medl01", 64, 1, test::oneKey(30, true), test::recordKey));
    m = s.OpenFileBlock(dir / "Medl01");
    ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    EXPECT_EQ(s.UsedRecs(m), 3);
    EXPECT_EQ(payloadOf(s, m, 1), 3u);
    EXPECT_EQ(payloadOf(s, m, 2), 0u);  // BERG deleted
    EXPECT_EQ(payloadOf(s, m, 3), 1u);
    EXPECT_EQ(payloadOf(s, m, 4), 2u);
    EXPECT_EQ(s.FindKey(m, 1, "DAHL"), 4);
    s.FindKey(m, 1, "BERG");
    EXPECT_EQ(s.IsamError(), isam_err::FindNotFound);

    // This version writes on from there.
    const int32_t n = s.AddRec(m, test::makeRecord(64, "ERIKSSON", 4).data());
    s.AddKey(m, 1, n, "ERIKSSON");
    s.PutRec(c, 1, test::makeRecord(128, "KLUBB", 4).data());
    ASSERT_TRUE(s.StoreOK());
    s.CloseFileBlock(m);
    s.CloseFileBlock(c);
    ASSERT_TRUE(s.StoreOK());
    rep = verifyBlock(dir / "Medl01", test::recordKey);
    ASSERT_TRUE(rep.ok) << rep.problems.front();
    EXPECT_EQ(rep.liveRecords, 4);
}

// After a checkpoint the journal keeps its length and the next records are
// written over the old ones from its start; those behind the new ones are
// left-overs and are never played, even where they line up with them.
TEST(OpJournal, LeftOversOfAnEmptiedJournalAreNeverPlayed) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    {
        Store s;
        s.InitIsam(0, 200);
        s.CreateFileBlock(name, 64, 1, test::oneKey(30, true));
        BlockHandle h = s.OpenFileBlock(name);
        s.AddKey(h, 1, s.AddRec(h, test::makeRecord(64, "ANDERSSON", 0).data()), "ANDERSSON");
        s.CloseFileBlock(h);
        ASSERT_TRUE(s.StoreOK());
    }
    test::Child child([&](int) {
        Store s;
        s.InitIsam(0, 200);
        BlockHandle h = s.OpenFileBlock(name);
        // The first change also flags the index open; then thirty changes
        // of one size, emptied, and two more.
        for (uint32_t v = 1; v <= 33; ++v) {
            s.PutRec(h, 1, test::makeRecord(64, "ANDERSSON", v).data());
            if (!s.StoreOK()) return 1;
            if (v == 1 || v == 31) s.Checkpoint();
        }
        ::kill(::getpid(), SIGKILL);  // a crash: nothing closed
        return 2;
    });
    ASSERT_EQ(child.wait(), 128 + SIGKILL);
    const std::string jnl = dir / "Tallux.Jnl";
    EXPECT_GE(std::filesystem::file_size(jnl), store::kOpKeptLength);
    const store::OpScan scan = scanJournal(jnl);
    ASSERT_EQ(scan.records.size(), 2u);
    // Behind them the left-overs of the salt before.
    const std::string bytes = readAll(jnl);
    ASSERT_GT(bytes.size(), scan.end + 8);
    EXPECT_EQ(bytes.compare(scan.end, 4, "TXOP"), 0);
    EXPECT_EQ(store::getU32(reinterpret_cast<const uint8_t*>(bytes.data()) + scan.end + 4) + 1, scan.salt);

    Store s;
    s.InitIsam(0, 200);
    BlockHandle h = s.OpenFileBlock(name);
    if (s.IsamError() == isam_err::IndexOpen) {
        ASSERT_TRUE(s.ReorganiseFileBlock(name, 64, 1, test::oneKey(30, true), test::recordKey));
        h = s.OpenFileBlock(name);
    }
    ASSERT_TRUE(s.StoreOK()) << s.IsamError();
    EXPECT_EQ(payloadOf(s, h, 1), 33u);
    s.CloseFileBlock(h);
}

// Two programs with blocks of one directory write one journal: each finds
// the other's records (and a checkpoint of the other) before it writes its
// own, so a crash keeps the changes of both. Each change rewrites a few
// scattered bytes of a long record, of which the journal holds only those.
TEST(OpJournal, TwoProgramsInOneDirectoryKeepEachOthersRecords) {
    test::TempDir dir, copy;
    constexpr int32_t kLen = 7892;  // the club record's length
    Store a, b;
    a.InitIsam(0, 200);
    b.InitIsam(0, 200);
    a.CreateFileBlock(dir / "Medl01", kLen, 1, test::oneKey(30, true));
    a.CreateFileBlock(dir / "Medl02", kLen, 1, test::oneKey(30, true));
    BlockHandle ha = a.OpenFileBlock(dir / "Medl01");
    BlockHandle hb = b.OpenFileBlock(dir / "Medl02");
    ASSERT_TRUE(a.StoreOK() && b.StoreOK());
    std::map<std::pair<int, int32_t>, std::string> want;  // (program, record number) -> bytes
    std::mt19937 rng(7);
    auto save = [&](Store& s, BlockHandle h, int who, int32_t n) {
        std::string r;
        auto it = want.find({who, n});
        if (it == want.end()) {
            r = test::makeRecord(kLen, "K" + std::to_string(who) + "-" + std::to_string(n), 0);
        } else {
            r = it->second;
            for (int i = 0; i < 5; ++i) r[40 + rng() % (kLen - 40)] = static_cast<char>(rng());
        }
        s.BeginOperation();
        if (it == want.end()) {
            n = s.AddRec(h, r.data());
            s.AddKey(h, 1, n, test::recordKey(reinterpret_cast<const uint8_t*>(r.data())));
        } else {
            s.PutRec(h, n, r.data());
        }
        ASSERT_TRUE(s.EndOperation()) << s.IsamError();
        want[{who, n}] = r;
    };
    for (int32_t n = 1; n <= 3; ++n) {
        ASSERT_NO_FATAL_FAILURE(save(a, ha, 1, n));
        ASSERT_NO_FATAL_FAILURE(save(b, hb, 2, n));
    }
    // The first program empties the journal: the files as they are now are
    // what a crash from here on starts from.
    a.Checkpoint();
    ASSERT_TRUE(a.StoreOK());
    EXPECT_TRUE(scanJournal(dir / "Tallux.Jnl").records.empty());
    for (const char* f : {"Medl01.Dat", "Medl01.Ix", "Medl02.Dat", "Medl02.Ix"})
        std::filesystem::copy_file(dir / f, copy / f);
    for (int round = 0; round < 6; ++round) {
        ASSERT_NO_FATAL_FAILURE(save(b, hb, 2, 1 + round % 3));
        ASSERT_NO_FATAL_FAILURE(save(a, ha, 1, 1 + (round + 1) % 3));
    }
    ASSERT_NO_FATAL_FAILURE(save(b, hb, 2, 4));
    EXPECT_EQ(scanJournal(dir / "Tallux.Jnl").records.size(), 13u);
    std::filesystem::copy_file(dir / "Tallux.Jnl", copy / "Tallux.Jnl");

    // The copy is the directory after a crash: files without the changes
    // since the checkpoint, and the journal.
    Store c;
    c.InitIsam(0, 200);
    for (int who : {1, 2}) {
        const std::string name = copy / ("Medl0" + std::to_string(who));
        BlockHandle h = c.OpenFileBlock(name);
        ASSERT_EQ(c.IsamError(), isam_err::IndexOpen);  // the programs died with it open
        auto rep = verifyBlock(name, test::recordKey);
        ASSERT_TRUE(rep.ok) << rep.problems.front();
        ASSERT_TRUE(c.ReorganiseFileBlock(name, kLen, 1, test::oneKey(30, true), test::recordKey));
        h = c.OpenFileBlock(name);
        ASSERT_TRUE(c.StoreOK());
        for (const auto& [at, bytes] : want) {
            if (at.first != who) continue;
            EXPECT_TRUE(recordAt(c, h, at.second) == bytes) << who << " record " << at.second;
        }
        EXPECT_EQ(c.UsedRecs(h), who == 1 ? 3 : 4);
        c.CloseFileBlock(h);
    }
    a.CloseFileBlock(ha);
    b.CloseFileBlock(hb);
}

// A change costs one sync, and a change that changes nothing (a member
// opened for change and saved as it was) none.
TEST(OpJournal, AChangeCostsOneSyncAndNoChangeNone) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store s;
    s.InitIsam(0, 200);
    s.CreateFileBlock(name, 1113, 1, test::oneKey(30, true));
    s.CreateFileBlock(dir / "MedlReda", 7892, 0, KeyDescrs{});
    BlockHandle m = s.OpenFileBlock(name);
    BlockHandle c = s.OpenFileBlock(dir / "MedlReda");
    const std::string club = test::makeRecord(7892, "KLUBB", 1);
    s.AddRec(c, club.data());
    const std::string member = test::makeRecord(1113, "ANDERSSON", 1);
    auto saveMember = [&](const std::string& was, const std::string& now, const std::string& clubNow) {
        s.BeginOperation();
        s.DeleteKey(m, 1, 1, test::recordKey(reinterpret_cast<const uint8_t*>(was.data())));
        s.PutRec(m, 1, now.data());
        s.AddKey(m, 1, 1, test::recordKey(reinterpret_cast<const uint8_t*>(now.data())));
        s.PutRec(c, 1, clubNow.data());
        return s.EndOperation();
    };
    ASSERT_EQ(s.AddRec(m, member.data()), 1);
    s.AddKey(m, 1, 1, "ANDERSSON");
    ASSERT_TRUE(s.StoreOK());
    const auto journal = readAll(dir / "Tallux.Jnl");
    {
        SyncCount syncs;
        ASSERT_TRUE(saveMember(member, member, club));
        EXPECT_EQ(syncs.n, 0);
    }
    EXPECT_EQ(readAll(dir / "Tallux.Jnl"), journal);
    const std::string changed = test::makeRecord(1113, "BERG", 2);
    const std::string club2 = test::makeRecord(7892, "KLUBB", 2);
    {
        SyncCount syncs;
        ASSERT_TRUE(saveMember(member, changed, club2));
        EXPECT_EQ(syncs.n, 1);
    }
    EXPECT_EQ(s.FindKey(m, 1, "BERG"), 1);
    EXPECT_EQ(payloadOf(s, c, 1), 2u);
    s.CloseFileBlock(m);
    s.CloseFileBlock(c);
    m = s.OpenFileBlock(name);
    ASSERT_TRUE(s.StoreOK());
    EXPECT_EQ(recordAt(s, m, 1), changed);
    s.CloseFileBlock(m);
}

namespace {

// A change inside a running operation that is given up after it staged
// bytes (a member whose club record could not be written) cannot be taken
// out alone: the running operation writes nothing, and says why.
TEST(OpJournal, ANestedChangeGivenUpAfterItStagedWritesNothingOfTheOperation) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store s;
    s.InitIsam(0, 200);
    s.CreateFileBlock(name, 1113, 1, test::oneKey(30, true));
    BlockHandle m = s.OpenFileBlock(name);
    const std::string first = test::makeRecord(1113, "ANDERSSON", 1), second = test::makeRecord(1113, "BERG", 2);
    s.BeginOperation();
    ASSERT_EQ(s.AddRec(m, first.data()), 1);
    s.BeginOperation();  // given up before it staged anything: the rest goes on
    s.AbortOperation();
    s.BeginOperation();
    ASSERT_EQ(s.AddRec(m, second.data()), 2);
    s.SetStatus({false, isam_err::IoWrite, EIO, isam_err::ClassIo});
    s.AbortOperation();
    EXPECT_FALSE(s.EndOperation());
    EXPECT_EQ(s.IsamError(), isam_err::IoWrite);
    EXPECT_EQ(s.UsedRecs(m), 0);
    s.CloseFileBlock(m);
    m = s.OpenFileBlock(name);
    EXPECT_EQ(s.UsedRecs(m), 0);
    // An operation whose nested part was given up before staging is written.
    s.BeginOperation();
    ASSERT_EQ(s.AddRec(m, first.data()), 1);
    s.BeginOperation();
    s.AbortOperation();
    EXPECT_TRUE(s.EndOperation());
    EXPECT_EQ(s.UsedRecs(m), 1);
    s.CloseFileBlock(m);
}

}  // namespace

namespace {

// An operation that holds more than a piece's worth goes into the journal
// in pieces as it grows: the files are not touched, reads inside it see
// every change, a crash (a copy of the directory as it stands) or an abort
// leaves the block as before, and the end commits all of it. The same in
// network mode, where the operation holds the writer lock throughout.
TEST(OpJournal, ALargeOperationGoesIntoTheJournalInPiecesThatCountOnlyWithItsRecord) {
    constexpr int32_t kLen = 1113;
    constexpr int kMany = 600;  // 650 KB of records, the index with them
    auto keyOf = [](int i) {
        char k[16];
        std::snprintf(k, sizeof k, "M%04d", i);
        return std::string(k);
    };
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode == 2 ? "network mode" : "single-user");
        test::TempDir dir;
        const std::string name = dir / "Medl01";
        Store s;
        s.InitIsam(mode, 200);
        s.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
        BlockHandle m = s.OpenFileBlock(name);
        for (int i = 1; i <= 3; ++i) s.AddKey(m, 1, s.AddRec(m, test::makeRecord(kLen, "A" + keyOf(i), 1).data()), "A" + keyOf(i));
        ASSERT_TRUE(s.StoreOK());
        std::string datBefore = readAll(dir / "Medl01.Dat");
        for (const bool commit : {false, true}) {
            SCOPED_TRACE(commit ? "ended" : "given up");
            s.BeginOperation();
            for (int i = 1; i <= kMany; ++i) {
                const int32_t n = s.AddRec(m, test::makeRecord(kLen, keyOf(i), static_cast<uint32_t>(i)).data());
                s.AddKey(m, 1, n, keyOf(i));
                ASSERT_TRUE(s.StoreOK()) << i;
            }
            // In the journal as pieces, not yet a record; the files as before.
            EXPECT_TRUE(readAll(dir / "Medl01.Dat") == datBefore);
            const std::string jnl = readAll(dir / "Tallux.Jnl");
            ASSERT_GT(jnl.size(), store::kOpHeader + 4);
            EXPECT_EQ(jnl.substr(store::kOpHeader, 4), "TXPC");
            EXPECT_TRUE(scanJournal(dir / "Tallux.Jnl").records.empty());
            for (int i = 1; i <= kMany; i += 7) {
                const int32_t n = s.FindKey(m, 1, keyOf(i));
                ASSERT_GT(n, 3) << keyOf(i);
                EXPECT_EQ(payloadOf(s, m, n), static_cast<uint32_t>(i));
            }
            {
                // Killed now: the next program finds the block as before
                // (its index flagged open by the first adds, rebuilt).
                const fs::path copy = dir.path() / "kopia";
                fs::remove_all(copy);
                fs::create_directories(copy);
                for (const char* f : {"Medl01.Dat", "Medl01.Ix", "Tallux.Jnl"}) fs::copy_file(dir.path() / f, copy / f);
                Store t;
                t.InitIsam(0, 200);
                const std::string other = (copy / "Medl01").string();
                BlockHandle h = t.OpenFileBlock(other);
                if (!t.StoreOK() && t.IsamError() == isam_err::IndexOpen) {
                    ASSERT_TRUE(t.ReorganiseFileBlock(other, kLen, 1, test::oneKey(30, true), test::recordKey));
                    h = t.OpenFileBlock(other);
                }
                ASSERT_TRUE(t.StoreOK()) << t.IsamError();
                EXPECT_EQ(t.UsedRecs(h), 3);
                EXPECT_EQ(t.FindKey(h, 1, keyOf(1)), 0);
                t.CloseFileBlock(h);
            }
            if (!commit) {
                s.AbortOperation();
                EXPECT_EQ(s.UsedRecs(m), 3);
                EXPECT_EQ(s.FindKey(m, 1, keyOf(1)), 0);
                // The next operation is written over what the abort left.
                ASSERT_EQ(s.AddRec(m, test::makeRecord(kLen, "B", 1).data()), 4);
                s.DeleteRec(m, 4);
                ASSERT_TRUE(s.StoreOK());
                datBefore = readAll(dir / "Medl01.Dat");
            } else {
                ASSERT_TRUE(s.EndOperation()) << s.IsamError();
            }
        }
        s.CloseFileBlock(m);
        ASSERT_TRUE(s.StoreOK());
        Store t;
        t.InitIsam(mode, 200);
        m = t.OpenFileBlock(name);
        ASSERT_TRUE(t.StoreOK()) << t.IsamError();
        EXPECT_EQ(t.UsedRecs(m), 3 + kMany);
        for (int i = 1; i <= kMany; ++i) {
            const int32_t n = t.FindKey(m, 1, keyOf(i));
            ASSERT_GT(n, 3) << keyOf(i);
            ASSERT_EQ(payloadOf(t, m, n), static_cast<uint32_t>(i));
        }
        t.CloseFileBlock(m);
        auto rep = verifyBlock(name, test::recordKey);
        EXPECT_TRUE(rep.ok) << (rep.problems.empty() ? "" : rep.problems.front());
    }
}

}  // namespace
