/*
 * Tests batches on a file block: changes made between BeginBatch and EndBatch show at once through
 * the same handle and reach the files as a whole. Each test builds a block in its own temporary
 * directory, fills it through addRecords, closes it and then has verifyBlock compare the records
 * on disk with their keys. The last test kills a child process among its batches and inspects what
 * the child left behind.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "isam_fixture.h"
#include "store/verify.h"
#include "testsupport.h"

using namespace tallux;

namespace {
constexpr int32_t kLen = 64;

// Zero padding keeps text order equal to number order: key(7) is K00007 and key(400) is K00400.
std::string key(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "K%05d", i);
    return b;
}

// Adds n records with their keys to the open block h.
void addRecords(Store& store, BlockHandle h, int from, int n) {
    // A fresh block numbers its records from 1, so key(i) lands in record i + 1. A failing ASSERT
    // leaves only this helper; the calling test goes on.
    for (int i = from; i < from + n; ++i) {
        std::string r = test::makeRecord(kLen, key(i), static_cast<uint32_t>(i));
        int32_t rec = store.AddRec(h, r.data());
        ASSERT_TRUE(store.StoreOK());
        store.AddKey(h, 1, rec, key(i));
        ASSERT_TRUE(store.StoreOK());
    }
}
}  // namespace

TEST(IsamBatch, ChangesAreSeenInsideTheBatchAndOnDiskAfterIt) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
    BlockHandle h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK());
    addRecords(store, h, 0, 3);  // before the batch: written at once
    store.BeginBatch(h);
    ASSERT_TRUE(store.InBatch(h));
    addRecords(store, h, 3, 500);
    // Reads and key lookups inside the batch see its changes.
    EXPECT_EQ(store.UsedRecs(h), 503);
    // n becomes 401, the record that holds key(400).
    int32_t n = store.FindKey(h, 1, key(400));
    ASSERT_TRUE(store.StoreOK());
    std::string r(kLen, '\0');
    store.GetRec(h, n, r.data());
    EXPECT_EQ(test::recordPayload(r), 400u);
    // Rewriting, deleting and reusing a slot inside the batch work on its
    // own changes, which are not on disk yet.
    std::string changed = test::makeRecord(kLen, key(400), 4000);
    store.PutRec(h, n, changed.data());
    ASSERT_TRUE(store.StoreOK());
    store.DeleteRec(h, 500);
    ASSERT_TRUE(store.StoreOK());
    // Record 500 holds key(499). Its key must go too, or the reused slot would end up with two
    // entries.
    store.DeleteKey(h, 1, 500, key(499));
    ASSERT_TRUE(store.StoreOK());
    std::string again = test::makeRecord(kLen, key(499), 499);
    // The freed slot is handed out before the file grows: 500 again, not 504.
    EXPECT_EQ(store.AddRec(h, again.data()), 500);
    store.AddKey(h, 1, 500, key(499));
    // Record 2 holds key(1). The count is now 503 - 1 + 1 - 1 = 502, which the reopened block must
    // show.
    store.DeleteRec(h, 2);
    ASSERT_TRUE(store.StoreOK());
    store.EndBatch(h);
    ASSERT_TRUE(store.StoreOK());
    EXPECT_FALSE(store.InBatch(h));
    store.CloseFileBlock(h);
    ASSERT_TRUE(store.StoreOK());
    auto rep = verifyBlock(name, test::recordKey);
    EXPECT_FALSE(rep.ok);  // record 2 is deleted but its key was kept on purpose
    h = store.OpenFileBlock(name);
    EXPECT_EQ(store.UsedRecs(h), 502);
    store.GetRec(h, n, r.data());
    EXPECT_EQ(test::recordPayload(r), 4000u);
    store.DeleteKey(h, 1, 2, key(1));
    ASSERT_TRUE(store.StoreOK());
    store.CloseFileBlock(h);
    rep = verifyBlock(name, test::recordKey);
    EXPECT_TRUE(rep.ok) << (rep.problems.empty() ? "" : rep.problems.front());
}

TEST(IsamBatch, ClosingTheBlockEndsTheBatch) {
    test::TempDir dir;
    const std::string name = dir / "Anm0101";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, test::oneKey(18, true));
    BlockHandle h = store.OpenFileBlock(name);
    store.BeginBatch(h);
    addRecords(store, h, 0, 50);
    // No EndBatch first: the close itself has to write the 50 pending records and their keys.
    store.CloseFileBlock(h);
    ASSERT_TRUE(store.StoreOK());
    h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK());
    EXPECT_EQ(store.UsedRecs(h), 50);
    store.CloseFileBlock(h);
    EXPECT_TRUE(verifyBlock(name, test::recordKey).ok);
}

TEST(IsamBatch, AProgramKilledInsideABatchLeavesTheBlockAsBefore) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
    {
        BlockHandle h = store.OpenFileBlock(name);
        addRecords(store, h, 0, 20);
        store.CloseFileBlock(h);
    }
    for (int round = 0; round < 12; ++round) {
        // The child runs with a Store of its own, so the kill takes its unwritten changes with it.
        test::Child child([&](int fd) {
            Store s;
            s.InitIsam(0, 200);
            BlockHandle h = s.OpenFileBlock(name);
            if (!s.StoreOK()) return 3;
            s.BeginBatch(h);
            // Sent after BeginBatch, so the parent's delay starts only once a batch is open.
            int32_t started = 1;
            (void)!write(fd, &started, 4);
            for (int i = 0; i < 100000; ++i) {
                // Keys from 1000 up cannot collide with key(0) to key(19) of the starting records.
                std::string r = test::makeRecord(kLen, key(1000 + i), 7);
                int32_t rec = s.AddRec(h, r.data());
                s.AddKey(h, 1, rec, key(1000 + i));
                if (i % 200 == 199) {  // end and begin again: each batch is whole
                    s.EndBatch(h);
                    int32_t done = i + 1;
                    (void)!write(fd, &done, 4);
                    s.BeginBatch(h);
                }
            }
            return 0;
        });
        while (child.words().empty()) usleep(100);
        // The delay grows by 997 microseconds a round, from 500 to 11467, so the kills fall at
        // different points of the work.
        usleep(static_cast<useconds_t>(500 + (round * 997) % 20000));
        child.kill(SIGKILL);
        child.wait();
        auto words = child.words();
        // The first word is only the start signal. With no further word nothing is known to be
        // committed, and its 1 must not be counted as a record.
        int32_t committed = words.size() > 1 ? words.back() : 0;
        BlockHandle h = store.OpenFileBlock(name);
        // A kill may leave files that the open refuses, but only with an error that a rebuild can
        // mend.
        if (!store.StoreOK()) {
            ASSERT_TRUE(isam_err::needsRebuild(store.IsamError())) << store.IsamError();
            ASSERT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, test::oneKey(30, true), test::recordKey));
            h = store.OpenFileBlock(name);
            ASSERT_TRUE(store.StoreOK());
        }
        // Every batch that ended before the kill is there; nothing half-way.
        int32_t used = store.UsedRecs(h);
        // More than committed is allowed: the kill can fall after EndBatch but before its count is
        // sent.
        EXPECT_GE(used, 20 + committed);
        EXPECT_EQ((used - 20) % 200, 0) << "a batch was written half-way";
        store.CloseFileBlock(h);
        auto rep = verifyBlock(name, test::recordKey);
        ASSERT_TRUE(rep.ok) << rep.problems.front();
        // Start the next round from the original 20 records.
        h = store.OpenFileBlock(name);
        for (int32_t n = 21; n < store.FileLen(h); ++n) {
            std::string r(kLen, '\0');
            store.GetRec(h, n, r.data());
            // Live records begin with four zero bytes; others are slots already deleted, perhaps
            // in an earlier round. The key is read from the record because reused slots do not
            // follow key order.
            if (r.compare(0, 4, std::string(4, '\0')) != 0) continue;
            store.DeleteKey(h, 1, n, test::recordKey(reinterpret_cast<const uint8_t*>(r.data())));
            store.DeleteRec(h, n);
        }
        store.CloseFileBlock(h);
    }
}
