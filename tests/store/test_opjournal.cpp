// The data directory's operation journal: what a crash leaves in it is
// played at the next open, whichever version of the program wrote it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "isam_fixture.h"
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

uint32_t payloadOf(Store& s, BlockHandle h, int32_t n) {
    std::string r(static_cast<std::size_t>(s.RecordLength(h)), '\0');
    s.GetRec(h, n, r.data());
    return s.StoreOK() && std::memcmp(r.data(), "\0\0\0\0", 4) == 0 ? test::recordPayload(r) : 0;
}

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
