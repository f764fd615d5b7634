#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "isam_fixture.h"
#include "store/blockfile.h"
#include "store/verify.h"
#include "testsupport.h"

using namespace tallux;

namespace {
constexpr int32_t kLen = 64;

struct SyncFault {
    int countdown;  // syncs that still succeed; the next one fails
    explicit SyncFault(int okSyncs) : countdown(okSyncs) {
        store::SetSyncFaultForTesting([this](int) { return countdown-- == 0 ? EIO : 0; });
    }
    ~SyncFault() { store::SetSyncFaultForTesting({}); }
};
}  // namespace

// A change whose sync failed is reported and taken back, never kept.
TEST(IsamFailedChanges, AFailedSyncLeavesNothingOfTheChange) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
    BlockHandle h = store.OpenFileBlock(name);
    std::string r = test::makeRecord(kLen, "EK", 1);
    int32_t n = store.AddRec(h, r.data());
    store.AddKey(h, 1, n, "EK");
    ASSERT_TRUE(store.StoreOK());
    const auto datSize = std::filesystem::file_size(dir.path() / "Medl01.Dat");
    for (int okSyncs : {0}) {  // the journal's sync: the one sync of a change
        SCOPED_TRACE(okSyncs);
        {
            SyncFault fault(okSyncs);
            std::string r2 = test::makeRecord(kLen, "AL", 2);
            EXPECT_EQ(store.AddRec(h, r2.data()), 0);
            EXPECT_FALSE(store.StoreOK());
        }
        EXPECT_EQ(store.UsedRecs(h), 1);
        EXPECT_EQ(store.FileLen(h), 2);
        EXPECT_EQ(std::filesystem::file_size(dir.path() / "Medl01.Dat"), datSize);
    }
    store.CloseFileBlock(h);
    // The index is rebuilt at the next open, as after any failed change.
    h = store.OpenFileBlock(name);
    ASSERT_EQ(store.IsamError(), isam_err::IndexOpen);
    ASSERT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, test::oneKey(30, true), test::recordKey));
    h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK());
    EXPECT_EQ(store.UsedRecs(h), 1);
    EXPECT_EQ(store.FindKey(h, 1, "EK"), 1);
    store.CloseFileBlock(h);
    EXPECT_TRUE(verifyBlock(name, test::recordKey).ok);
}

// Inside a batch, a record appended and then deleted keeps its full length.
TEST(IsamFailedChanges, ARecordAddedAndDeletedInOneBatchLeavesAWholeFile) {
    test::TempDir dir;
    const std::string name = dir / "Lag0101";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 0, KeyDescrs{});
    BlockHandle h = store.OpenFileBlock(name);
    store.BeginBatch(h);
    std::string r = test::makeRecord(kLen, "T", 1);
    int32_t a = store.AddRec(h, r.data());
    int32_t b = store.AddRec(h, r.data());
    store.DeleteRec(h, b);
    ASSERT_TRUE(store.StoreOK());
    store.EndBatch(h);
    ASSERT_TRUE(store.StoreOK());
    store.CloseFileBlock(h);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "Lag0101.Dat"), 3u * kLen);
    h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK()) << store.IsamError();
    EXPECT_EQ(store.UsedRecs(h), 1);
    EXPECT_EQ(store.AddRec(h, r.data()), b);  // the deleted slot is free for reuse
    store.CloseFileBlock(h);
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(verifyBlock(name).ok);
}
