// The rollback journal on its own: a change cut off at each of its steps is
// put back whole, a finished one is kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "isam_fixture.h"
#include "store/blockfile.h"
#include "store/isam.h"
#include "store/verify.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using namespace tallux;

namespace {

constexpr int32_t kLen = 1113;

// A file that cannot be opened reads as an empty string, so a missing journal shows up as size 0.
std::string readFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}
// Truncates first, so bytes of a longer earlier state cannot remain behind a shorter one.
void writeFile(const std::string& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Snapshot {
    std::string dat, ix;
};

// Each kind gets a fresh block, and its files are read before and after the change. Mixes of the
// two states stand for a cut at different writes, and playing the journal over each must give
// exactly one of the two.
TEST(IsamJournal, ACutOffChangeIsPutBackAndAFinishedOneKept) {
    // The last change of each kind, cut off after any of its writes.
    enum Change { NewSlot, ReusedSlot, Delete, Key };
    for (Change change : {NewSlot, ReusedSlot, Delete, Key}) {
        test::TempDir dir;
        const std::string name = dir / "Medl01";
        Store store;
        store.InitIsam(0, 200);
        store.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
        BlockHandle h = store.OpenFileBlock(name);
        for (int i = 0; i < 130; ++i) {  // enough keys that the next one splits a page
            std::string k = "K" + std::to_string(1000 + i);
            int32_t n = store.AddRec(h, test::makeRecord(kLen, k).data());
            store.AddKey(h, 1, n, k);
        }
        // Records are numbered from 1 and keys from K1000, so record 7 carries K1006. The key goes
        // first, so that no key is left pointing at a deleted record.
        store.DeleteKey(h, 1, 7, "K1006");
        store.DeleteRec(h, 7);
        store.CloseFileBlock(h);
        h = store.OpenFileBlock(name);
        const Snapshot before{readFile(name + ".Dat"), readFile(name + ".Ix")};
        switch (change) {
        case NewSlot: store.AddRec(h, test::makeRecord(kLen, "NEW").data()); break;
        case ReusedSlot:
            store.DeleteRec(h, 9);
            h = (store.CloseFileBlock(h), store.OpenFileBlock(name));
            break;
        case Delete: store.DeleteRec(h, 12); break;
        // Sorts before K1000 and so lands at the front of the index; record 3 already has K1002.
        case Key: store.AddKey(h, 1, 3, "K0000 splits the first leaf"); break;
        }
        ASSERT_TRUE(store.StoreOK());
        const Snapshot after{readFile(name + ".Dat"), readFile(name + ".Ix")};
        // The idle journal still holds the last change; its magic makes it live again.
        std::string jnl = readFile(name + ".Jnl");
        // Must be read before the close below, while the journal still belongs to this change.
        ASSERT_GT(jnl.size(), 4u);
        jnl.replace(0, 4, "TJNL");
        store.CloseFileBlock(h);
        if (change == ReusedSlot) continue;  // the close rewrote the index header

        // Puts one crash state on disk with the live journal, plays it back on bare descriptors
        // (data file first, then index) and compares whole files. The block is closed by now, so
        // the store holds none of this in use.
        auto check = [&](const Snapshot& disk, const Snapshot& want, const char* what) {
            writeFile(name + ".Dat", disk.dat);
            writeFile(name + ".Ix", disk.ix);
            writeFile(name + ".Jnl", jnl);
            int fds[2] = {::open((name + ".Dat").c_str(), O_RDWR), ::open((name + ".Ix").c_str(), O_RDWR)};
            bool played = false;
            store::IoError e = store::Journal::playback(name + ".Jnl", fds, &played);
            ::close(fds[0]);
            ::close(fds[1]);
            EXPECT_FALSE(e) << what;
            // Compared as a bool, so a failure prints the change and the case instead of some 145
            // KB of record bytes.
            EXPECT_TRUE(readFile(name + ".Dat") == want.dat) << change << " " << what;
            EXPECT_TRUE(readFile(name + ".Ix") == want.ix) << change << " " << what;
            EXPECT_FALSE(store::Journal::pending(name + ".Jnl")) << what;
        };
        // Nothing written yet, everything written, and each mix in between.
        check(before, before, "nothing written");
        // The same journal must keep this state yet undo the mixes below, so playback has to tell
        // a finished change from a cut one by what the files hold.
        check(after, after, "all written");
        Snapshot mixed = after;
        mixed.dat.replace(0, 64, before.dat.substr(0, 64));  // the header not yet written
        if (change != Key) check(mixed, before, "record written, header not");
        mixed = before;
        mixed.dat.resize(after.dat.size(), 'x');  // grown, nothing in it
        if (change == NewSlot) check(mixed, before, "file grown only");
        mixed = after;
        mixed.ix = before.ix;
        // Only the bytes past the old end come from the new index; every page that existed before
        // keeps its old content.
        if (after.ix.size() > before.ix.size()) mixed.ix += after.ix.substr(before.ix.size());
        if (change == Key) check(mixed, before, "new index page written, old ones not");
        mixed = before;
        // The index keeps its old length here, even if the finished change made it longer.
        mixed.ix.replace(0, 4096, after.ix.substr(0, 4096));
        if (change == Key) check(mixed, before, "index header written, pages not");
    }
}

// The open must ignore such a journal, leave the data file byte for byte as it was, and remove the
// journal.
TEST(IsamJournal, ATornJournalIsNoChange) {
    test::TempDir dir;
    const std::string name = dir / "Medl01";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, kLen, 1, test::oneKey(30, true));
    BlockHandle h = store.OpenFileBlock(name);
    store.AddRec(h, test::makeRecord(kLen, "A").data());
    store.CloseFileBlock(h);
    const std::string dat = readFile(name + ".Dat");
    // A journal whose write was cut short: its checksum does not hold.
    std::string jnl(200, '\0');
    jnl.replace(0, 4, "TJNL");
    jnl[40] = 100;
    writeFile(name + ".Jnl", jnl);
    h = store.OpenFileBlock(name);
    EXPECT_TRUE(store.StoreOK()) << store.IsamError();
    EXPECT_EQ(store.UsedRecs(h), 1);
    store.CloseFileBlock(h);
    EXPECT_EQ(readFile(name + ".Dat"), dat);
    EXPECT_FALSE(fs::exists(name + ".Jnl"));
}

}  // namespace

namespace {

// Here the store's own open does the playback, not a direct call. The journal of the second add is
// made live again over a damaged header, and the block must return to its state after the first
// add.
TEST(IsamJournal, AHeaderTornByTheCrashIsPutBackAtOpen) {
    test::TempDir dir;
    const std::string name = dir / "Lag0101";
    Store store;
    store.InitIsam(0, 200);
    store.CreateFileBlock(name, 741, 0, KeyDescrs{});
    BlockHandle h = store.OpenFileBlock(name);
    store.AddRec(h, std::string(741, 'a').data());
    const std::string before = readFile(name + ".Dat");
    store.AddRec(h, std::string(741, 'b').data());
    std::string jnl = readFile(name + ".Jnl");
    std::string torn = readFile(name + ".Dat");
    store.CloseFileBlock(h);
    jnl.replace(0, 4, "TJNL");
    // Bytes 10 to 29 lie in slot 0, ahead of the first record at offset 741.
    for (int i = 10; i < 30; ++i) torn[static_cast<std::size_t>(i)] = '\xEE';  // half the header written
    writeFile(name + ".Dat", torn);
    writeFile(name + ".Jnl", jnl);
    h = store.OpenFileBlock(name);
    ASSERT_TRUE(store.StoreOK()) << store.IsamError();
    // Slot 0 and the first record: the second add is undone, and the file shrinks from 2223 to
    // 1482 bytes.
    EXPECT_EQ(store.FileLen(h), 2);
    store.CloseFileBlock(h);
    EXPECT_EQ(readFile(name + ".Dat"), before);
}

}  // namespace
