// The consistency check finds each kind of damage and passes a sound block.
#include <gtest/gtest.h>

#include <fstream>

#include "isam_fixture.h"
#include "store/blockfile.h"
#include "store/btree.h"
#include "store/isam.h"
#include "store/verify.h"
#include "testsupport.h"

using namespace tallux;

namespace {

// Runs verifyBlock against a small keyed block that the fixture creates on disk afresh for each
// test. The damage is done straight to the .Dat and .Ix files, through helpers that change one
// header field, one record mark or one index entry and leave the rest intact. The result is judged
// by its counts, its notes and its problem texts, which are matched as Swedish fragments.
constexpr int32_t kLen = 100;

std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}
void writeFile(const std::string& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class VerifyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store s;
        s.InitIsam(0, 200);
        s.CreateFileBlock(name, kLen, 1, test::oneKey(30, false));
        BlockHandle h = s.OpenFileBlock(name);
        // AddRec numbers the records of the new block 1 to 300, and record n gets the key KEY
        // followed by 1000 + n, so record 17 has KEY1017. The later cases name records and keys by
        // this rule.
        for (int i = 1; i <= 300; ++i) {
            std::string k = "KEY" + std::to_string(1000 + i);
            s.AddKey(h, 1, s.AddRec(h, test::makeRecord(kLen, k).data()), k);
        }
        // Key and record both go, so the index and the data file end at 297 each. The order 5, 50,
        // 250 matters: it leaves a free chain that starts at 250 and runs through 50 to 5.
        for (int n : {5, 50, 250}) {
            s.DeleteKey(h, 1, n, "KEY" + std::to_string(1000 + n));
            s.DeleteRec(h, n);
        }
        s.CloseFileBlock(h);
        ASSERT_TRUE(s.StoreOK());
    }
    // Edits the index through its in-memory form and writes it back whole.
    void editIndex(const std::function<void(store::IndexTree&)>& edit) {
        store::IndexTree t;
        std::string why;
        // A failed assertion returns from this helper only; the edit is skipped and the calling
        // test carries on.
        ASSERT_TRUE(t.load(readFile(name + ".Ix"), why)) << why;
        edit(t);
        writeFile(name + ".Ix", t.encodeAll());
    }
    void editHeader(const std::function<void(store::DatHeader&)>& edit) {
        std::string dat = readFile(name + ".Dat");
        store::DatHeader h;
        ASSERT_EQ(store::decodeDatHeader(reinterpret_cast<const uint8_t*>(dat.data()), dat.size(), h),
                  store::HeaderState::Ok);
        edit(h);
        std::string hb = store::encodeDatHeader(h);
        // Only the header's own bytes are replaced by the same number, so no record behind it
        // shifts.
        dat.replace(0, hb.size(), hb);
        writeFile(name + ".Dat", dat);
    }
    void setMark(int32_t rec, uint32_t mark) {
        std::string dat = readFile(name + ".Dat");
        // The header takes slot 0, so record n starts at byte n * kLen: record 250 at 25000. The
        // mark is the first four bytes there, ahead of the key length.
        store::putU32(reinterpret_cast<uint8_t*>(dat.data()) + rec * kLen, mark);
        writeFile(name + ".Dat", dat);
    }
    // Must be declared before name, which is initialised from it.
    test::TempDir dir;
    std::string name = dir / "giroP";
};

TEST_F(VerifyTest, ASoundBlockPasses) {
    auto r = verifyBlock(name, test::recordKey);
    EXPECT_TRUE(r.ok) << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_EQ(r.recordLength, kLen);
    // 300 records plus the header's slot; deleted records still count.
    EXPECT_EQ(r.slots, 301);
    EXPECT_EQ(r.liveRecords, 297);
    EXPECT_EQ(r.headerLive, 297);
    EXPECT_EQ(r.deletedRecords, 3);
    EXPECT_EQ(r.keys, 1);
    EXPECT_EQ(r.indexEntries, 297);
    EXPECT_TRUE(r.notes.empty());
}

TEST_F(VerifyTest, EachKindOfDamageIsFound) {
    const std::string goodDat = readFile(name + ".Dat"), goodIx = readFile(name + ".Ix");
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* finding;
    };
    // The chain cases build on 250, 50, 5. Pointing 250 at 7 leads into a live record, pointing 5
    // back at 250 closes a loop, and a head of 50 leaves 250 unreachable. In the index, key 1 of
    // the Store is number 0 of the tree. Moving KEY1100 to record 101 clashes with that record's
    // own key, KEY1101.
    std::vector<Case> cases = {
        {"live count", [&] { editHeader([](store::DatHeader& h) { h.live++; }); }, "levande poster"},
        {"free chain into a live record", [&] { setMark(250, 7); }, "kedjan av lediga poster innehåller den levande posten 7"},
        {"free chain in a circle", [&] { setMark(5, 250); }, "cirkel"},
        {"deleted record outside the chain", [&] { editHeader([](store::DatHeader& h) { h.freeHead = 50; }); },
         "finns inte i kedjan av lediga poster"},
        {"file longer than the header says", [&] { writeFile(name + ".Dat", goodDat + std::string(kLen, 'z')); },
         "huvudet säger"},
        {"record deleted under its key", [&] { setMark(17, static_cast<uint32_t>(store::kFreeEnd)); },
         "pekar på den raderade posten 17"},
        {"key missing", [&] { editIndex([](store::IndexTree& t) { t.erase(0, "KEY1100", 100); }); },
         "posten 100 med nyckeln \"KEY1100\" saknas i indexet"},
        {"key of another record",
         [&] { editIndex([](store::IndexTree& t) { t.erase(0, "KEY1100", 100), t.insert(0, "KEY1100", 101); }); },
         "stämmer inte med posten 101"},
        {"entries out of order",
         [&] { editIndex([](store::IndexTree& t) { std::swap(t.pages[2].e[0], t.pages[2].e[1]); }); },
         "i fel ordning"},
        {"entry count", [&] { editIndex([](store::IndexTree& t) { t.keys[0].count += 2; }); }, "indexhuvudet räknar"},
        {"index missing", [&] { std::remove((name + ".Ix").c_str()); }, "indexfilen giroP.Ix saknas"},
        {"index garbage", [&] { writeFile(name + ".Ix", std::string(8192, 'g')); }, "indexet är skadat"},
        {"data header garbage", [&] { writeFile(name + ".Dat", std::string(goodDat.size(), 'g')); },
         "datafilens huvud är skadat"},
    };
    for (const Case& c : cases) {
        // Both files are restored each time, since a case may have rewritten or removed either
        // one.
        writeFile(name + ".Dat", goodDat);
        writeFile(name + ".Ix", goodIx);
        c.damage();
        auto r = verifyBlock(name, test::recordKey);
        EXPECT_FALSE(r.ok) << c.what;
        bool found = false;
        // Any of the problems may match, because one damage can upset several counts: marking
        // record 17 deleted also leaves 296 live records against the header's 297.
        for (auto& p : r.problems) found = found || p.find(c.finding) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << (r.problems.empty() ? "no problem reported" : r.problems.front());
    }
}

TEST_F(VerifyTest, AnOpenOrInterruptedBlockIsNotedNotFailed) {
    Store s;
    s.InitIsam(0, 200);
    BlockHandle h = s.OpenFileBlock(name);
    // The index is marked open with the first change it takes.
    const int32_t n = s.AddRec(h, test::makeRecord(s.RecordLength(h), "NYKEL", 1).data());
    s.AddKey(h, 1, n, "NYKEL");
    ASSERT_TRUE(s.StoreOK());
    // Has to run before CloseFileBlock, while the index still carries its open mark.
    auto r = verifyBlock(name, test::recordKey);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("märkt öppet"), std::string::npos);
    s.CloseFileBlock(h);
    // A block without keys needs no key function.
    s.CreateFileBlock(dir / "Lag0101", 741, 0, KeyDescrs{});
    h = s.OpenFileBlock(dir / "Lag0101");
    // AddRec gets a bare pointer, so the buffer must be as long as the block's record length, 741.
    s.AddRec(h, std::string(741, 'L').data());
    s.CloseFileBlock(h);
    r = verifyBlock(dir / "Lag0101");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.liveRecords, 1);
    EXPECT_EQ(r.keys, 0);
    EXPECT_FALSE(verifyBlock(dir / "Missing").ok);
}

}  // namespace
