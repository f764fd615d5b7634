// Damaged files: the open reports a store error and the rebuild mends what
// can be mended, or the failure is clear; never a crash, never a wrong record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "isam_fixture.h"
#include "store/blockfile.h"
#include "store/isam.h"
#include "store/verify.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace tallux;
using tallux::test::makeRecord;
using tallux::test::oneKey;
using tallux::test::recordKey;

namespace {

// The header fills slot 0, so record n starts at byte n * kLen.
constexpr int32_t kLen = 1113;

std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return std::string((std::istreambuf_iterator<char>(f)), {});
}
void writeFile(const std::string& p, const std::string& bytes) {
    // Replaces the whole file. The stream closes on return, so the next open sees the new bytes.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a fresh directory with a closed block of 12 records, number 4 deleted. Tests
// damage its .Dat or .Ix file while no handle is open, look at the error from OpenFileBlock, then
// call rebuild and expectRecordsIntact.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.InitIsam(0, 200);
        name = dir / "Medl02";
        build(name, 12);
    }
    void build(const std::string& n, int count) {
        store.CreateFileBlock(n, kLen, 1, oneKey(30, true));
        BlockHandle h = store.OpenFileBlock(n);
        for (int i = 1; i <= count; ++i) {
            // Record i carries key MEMBER(100 + i), for example MEMBER105 in record 5, so a record
            // number alone tells what the slot must hold.
            std::string key = "MEMBER" + std::to_string(100 + i);
            int32_t r = store.AddRec(h, makeRecord(kLen, key, static_cast<uint32_t>(i)).data());
            store.AddKey(h, 1, r, key);
        }
        // Leaves a hole, so rebuilds also have to cope with a deleted slot. The count must
        // therefore be at least 4.
        store.DeleteKey(h, 1, 4, "MEMBER104");
        store.DeleteRec(h, 4);
        store.CloseFileBlock(h);
        ASSERT_TRUE(store.StoreOK());
    }
    // Length and key description must match those in build. recordKey takes each key from the
    // record itself, which is what makes a lost index replaceable.
    bool rebuild() { return store.ReorganiseFileBlock(name, kLen, 1, oneKey(30, true), test::recordKey); }
    // Every live record that survived is the one that was written.
    void expectRecordsIntact(int32_t upTo) {
        BlockHandle h = store.OpenFileBlock(name);
        ASSERT_TRUE(store.StoreOK()) << store.IsamError();
        // FileLen counts the header slot, so it is one past the last record number. A shorter file
        // simply ends the loop early; a test that cares how many records survived must check that
        // itself.
        for (int32_t n = 1; n <= upTo && n < store.FileLen(h); ++n) {
            if (n == 4) continue;
            std::string r(kLen, 0);
            store.GetRec(h, n, r.data());
            // Checked both ways: the record holds the expected key, and the index leads from that
            // key back to the same record.
            EXPECT_EQ(recordKey(reinterpret_cast<const uint8_t*>(r.data())), "MEMBER" + std::to_string(100 + n));
            EXPECT_EQ(store.FindKey(h, 1, "MEMBER" + std::to_string(100 + n)), n);
        }
        store.CloseFileBlock(h);
        auto rep = verifyBlock(name, test::recordKey);
        EXPECT_TRUE(rep.ok) << (rep.problems.empty() ? "" : rep.problems.front());
    }
    // Members are destroyed in reverse order, so the store goes before the directory its files lie
    // in.
    test::TempDir dir;
    Store store;
    std::string name;
};

TEST_F(DamageTest, DamagedIndexIsReportedAndRebuilt) {
    const std::string ix = name + ".Ix";
    // Damaged versions are made from this copy and not from the index the previous case rebuilt,
    // so the cases do not build on each other.
    const std::string good = readFile(ix);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    std::vector<Case> cases = {
        {"missing", [&] { fs::remove(ix); }},
        {"empty", [&] { writeFile(ix, ""); }},
        {"cut in half a page", [&] { writeFile(ix, good.substr(0, good.size() - 2000)); }},
        {"header only", [&] { writeFile(ix, good.substr(0, 4096)); }},
        {"garbage", [&] {
             // The fixed seed gives the same garbage on each run.
             std::mt19937 rng(3);
             std::string g(good.size(), 0);
             for (char& c : g) c = static_cast<char>(rng());
             writeFile(ix, g);
         }},
        {"one flipped byte in a page", [&] {
             std::string g = good;
             // Byte 40 of the page after the header page. The exclusive or flips one bit, so the
             // byte is sure to differ while the file length stays right.
             g[4096 + 40] ^= 0x20;
             writeFile(ix, g);
         }},
    };
    for (const Case& c : cases) {
        c.damage();
        EXPECT_EQ(store.OpenFileBlock(name), kNoBlock) << c.what;
        EXPECT_EQ(store.IsamError(), isam_err::IndexDamaged) << c.what;
        EXPECT_TRUE(isam_err::needsRebuild(store.IsamError())) << c.what;
        // A refused open must not leave a journal behind.
        EXPECT_FALSE(fs::exists(name + ".Jnl")) << c.what;
        ASSERT_TRUE(rebuild()) << c.what << " " << store.IsamError();
        expectRecordsIntact(12);
    }
}

TEST_F(DamageTest, TornDataTailIsKeptAsideAndCut) {
    const std::string dat = name + ".Dat";
    const std::string good = readFile(dat);
    // A half-written record appended behind the last one.
    writeFile(dat, good + std::string(500, 'T'));
    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::HeaderDamaged);
    ASSERT_TRUE(rebuild());
    // The cut bytes are saved exactly. 500 is less than one record of 1113, so the tail cannot be
    // taken for a record.
    EXPECT_EQ(readFile(name + ".SAV"), std::string(500, 'T'));
    EXPECT_EQ(readFile(dat), good);
    expectRecordsIntact(12);
}

TEST_F(DamageTest, TruncatedDataFileKeepsTheWholeRecords) {
    const std::string dat = name + ".Dat";
    const std::string good = readFile(dat);
    writeFile(dat, good.substr(0, 9 * kLen + 300));  // records 1..8 whole, 9 torn
    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::HeaderDamaged);
    ASSERT_TRUE(rebuild());
    BlockHandle h = store.OpenFileBlock(name);
    // The header slot and records 1 to 8; the 300 bytes of record 9 are gone.
    EXPECT_EQ(store.FileLen(h), 9);
    EXPECT_EQ(store.UsedRecs(h), 7);  // 1..8 without the deleted 4
    // Record 10 was cut off, so the new index must not know its key; 0 means not found.
    EXPECT_EQ(store.FindKey(h, 1, "MEMBER110"), 0);
    store.CloseFileBlock(h);
    expectRecordsIntact(8);
}

TEST_F(DamageTest, WrongRecordLengthIsAClearFailureThatChangesNothing) {
    const std::string dat = name + ".Dat";
    const std::string good = readFile(dat);
    // The same block asked for with another record length: refused, untouched.
    EXPECT_FALSE(store.ReorganiseFileBlock(name, 741, 1, oneKey(30, true), test::recordKey));
    EXPECT_EQ(store.IsamError(), isam_err::WrongRecordLength);
    EXPECT_EQ(readFile(dat), good);

    // A header whose record length no longer fits the file.
    Store other;
    // This block only supplies a valid header for length 741. The damaged file keeps its 13 * 1113
    // = 14469 bytes, which is 390 more than 19 * 741.
    other.InitIsam(0, 200);
    other.CreateFileBlock(dir / "Lag0102", 741, 0, KeyDescrs{});
    std::string hdr = readFile(dir / "Lag0102.Dat").substr(0, 40);
    std::string bad = good;
    bad.replace(0, 40, hdr);  // checksum right, record length 741
    writeFile(dat, bad);
    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::HeaderDamaged);
    EXPECT_FALSE(rebuild());
    // The open reports just a damaged header; the rebuild names the cause and must leave the data
    // file as it was.
    EXPECT_EQ(store.IsamError(), isam_err::WrongRecordLength);
    EXPECT_EQ(readFile(dat), bad);

    // A header that is not one of ours.
    bad = good;
    // With the start of the header overwritten the rebuild has no record length to compare, hence
    // DataDamaged here and not WrongRecordLength.
    bad.replace(0, 8, "GARBAGE!");
    writeFile(dat, bad);
    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::HeaderDamaged);
    EXPECT_FALSE(rebuild());
    EXPECT_EQ(store.IsamError(), isam_err::DataDamaged);
    EXPECT_EQ(readFile(dat), bad);
    auto rep = verifyBlock(name);
    EXPECT_FALSE(rep.ok);
}

TEST_F(DamageTest, IndexEntryBeyondTheFileNeverReadsGarbage) {
    // An index from a larger block put beside a smaller one.
    const std::string big = readFile(name + ".Ix");
    const std::string small = dir / "Medl03";
    build(small, 5);
    writeFile(small + ".Ix", big);
    // The open succeeds because each file is whole in itself; the mismatch shows only when an
    // entry is followed.
    BlockHandle h = store.OpenFileBlock(small);
    ASSERT_TRUE(store.StoreOK());
    int32_t n = store.FindKey(h, 1, "MEMBER110");
    // FindKey answers from the index alone: 10, though the small file ends at record 5.
    EXPECT_EQ(n, 10);
    EXPECT_GT(n, store.FileLen(h) - 1);
    std::string buf(kLen, 'u');
    store.GetRec(h, n, buf.data());
    EXPECT_EQ(store.IsamError(), isam_err::BadRecNo);
    // The untouched fill shows that a refused read writes nothing to the caller's buffer.
    EXPECT_EQ(buf, std::string(kLen, 'u'));
    store.CloseFileBlock(h);
    auto rep = verifyBlock(small, test::recordKey);
    EXPECT_FALSE(rep.ok);
    // The Swedish text means "points outside the file". Other problems may be listed too, so the
    // whole report is searched.
    EXPECT_NE(std::find_if(rep.problems.begin(), rep.problems.end(),
                           [](const std::string& p) { return p.find("pekar utanför filen") != std::string::npos; }),
              rep.problems.end());
}

TEST_F(DamageTest, RandomByteDamageNeverCrashes) {
    const std::string dat = name + ".Dat", ix = name + ".Ix";
    const std::string goodDat = readFile(dat), goodIx = readFile(ix);
    std::mt19937 rng(11);
    // Nothing is asserted about a single round, since any outcome but a crash is accepted. Odd
    // rounds damage the data file, even ones the index.
    for (int round = 0; round < 150; ++round) {
        std::string d = goodDat, x = goodIx;
        std::string& target = round % 2 ? d : x;
        // Overwrites 1 to 5 bytes; round 7, for example, changes 3 and then also shortens the
        // file.
        for (int k = 0; k < 1 + round % 5; ++k) target[rng() % target.size()] = static_cast<char>(rng());
        if (round % 7 == 0) target.resize(rng() % target.size());
        writeFile(dat, d);
        writeFile(ix, x);
        BlockHandle h = store.OpenFileBlock(name);
        if (store.StoreOK()) {
            std::string key;
            std::string buf(kLen, 0);
            store.ClearKey(h, 1);
            // Stops at the first error. The limit of 20 is above the 11 live keys, so a damaged
            // index that leads in circles still ends.
            for (int i = 0; i < 20 && (store.NextKey(h, 1, key), store.StoreOK()); ++i) {
                int32_t n = store.FindKey(h, 1, key);
                store.GetRec(h, n, buf.data());
            }
            store.CloseFileBlock(h);
        } else if (isam_err::needsRebuild(store.IsamError())) {
            // The result is ignored because some damage cannot be mended.
            rebuild();
        }
        (void)verifyBlock(name, test::recordKey);
    }
    // With both good files back, the same Store must work normally after all the failed opens.
    writeFile(dat, goodDat);
    writeFile(ix, goodIx);
    expectRecordsIntact(12);
}

}  // namespace

// The checksum of every header, index page and journal record is the
// standard CRC-32, so files written by earlier versions keep opening.
TEST(BlockChecksum, IsTheStandardCrc32AndCarriesOn) {
    const std::string check = "123456789";
    EXPECT_EQ(store::crc32(check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(store::crc32(check.data(), 0), 0u);
    // Split as 4 + 5 bytes: passing the first result on must give the same sum as one call over
    // all 9.
    const uint32_t first = store::crc32(check.data(), 4);
    EXPECT_EQ(store::crc32(check.data() + 4, 5, first), 0xCBF43926u);
}
