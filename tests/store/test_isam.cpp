/*
 * Drives a Store of fixed-length records and their key index through real files in a temporary
 * directory. InitIsam comes first; a block is then created, opened to a handle and used through it
 * until CloseFileBlock. A record and its key are added in two steps, AddRec giving the number that
 * AddKey ties to the key. ClearKey, FindKey and SearchKey place a cursor that NextKey moves on.
 * Results are read from StoreOK and IsamError, which tell of the latest operation and so must be
 * read before the next one. Some tests fork a second process to play another program.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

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
using tallux::test::recordPayload;

namespace {

constexpr int32_t kLen = 64;

// Gives each test a started Store and an empty directory. The helpers check for errors as they go,
// so a test that expects a failure calls the Store directly.
class IsamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mode 0 with a page stack of 200; a stack of 7 and mode 1 are both refused, as a later
        // test shows.
        store.InitIsam(0, 200);
        ASSERT_TRUE(store.StoreOK());
        name = dir / "Medl01";
    }
    // Creating does not give a handle, so open has to follow. By default the block has one key of
    // 30 characters and allows duplicates.
    void create(bool dups = true, int16_t keyLen = 30, int nKeys = 1) {
        store.CreateFileBlock(name, kLen, nKeys, oneKey(keyLen, dups));
        ASSERT_TRUE(store.StoreOK()) << store.IsamError();
    }
    BlockHandle open() {
        BlockHandle h = store.OpenFileBlock(name);
        EXPECT_TRUE(store.StoreOK()) << store.IsamError();
        return h;
    }
    // The record goes in before its key, because AddKey refuses a record number beyond the end of
    // the file.
    int32_t add(BlockHandle h, const std::string& key, uint32_t payload = 0) {
        std::string r = makeRecord(kLen, key, payload);
        int32_t n = store.AddRec(h, r.data());
        EXPECT_TRUE(store.StoreOK()) << store.IsamError();
        store.AddKey(h, 1, n, key);
        EXPECT_TRUE(store.StoreOK()) << store.IsamError();
        return n;
    }
    std::string get(BlockHandle h, int32_t n) {
        // The filling shows up in the result if the read fails, since GetRec then leaves the
        // buffer as it was.
        std::string r(kLen, 'x');
        store.GetRec(h, n, r.data());
        return r;
    }
    std::vector<std::pair<std::string, int32_t>> scan(BlockHandle h) {
        std::vector<std::pair<std::string, int32_t>> out;
        // Puts the cursor before the first entry, so a scan does not depend on earlier searches.
        store.ClearKey(h, 1);
        std::string key;
        while (true) {
            int32_t n = store.NextKey(h, 1, key);
            if (!store.StoreOK()) break;
            out.emplace_back(key, n);
        }
        // The loop stops at whatever error comes, so this makes sure it was the end of the index
        // and not a real failure cutting the list short.
        EXPECT_EQ(store.IsamError(), isam_err::NextAtEnd);
        return out;
    }
    // Members are destroyed in reverse order, so the Store goes before the directory that holds
    // its files.
    test::TempDir dir;
    Store store;
    std::string name;
};

TEST_F(IsamTest, RecordsAddGetPutDeleteAndReuseSlots) {
    create();
    BlockHandle h = open();
    // FileLen counts record 0, which holds the header, so an empty block has length 1 and five
    // records give 6. UsedRecs leaves record 0 out.
    EXPECT_EQ(store.FileLen(h), 1);
    EXPECT_EQ(store.UsedRecs(h), 0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(add(h, "K" + std::to_string(i), i), i);
    EXPECT_EQ(store.FileLen(h), 6);
    EXPECT_EQ(store.UsedRecs(h), 5);

    std::string r = makeRecord(kLen, "K3", 33);
    store.PutRec(h, 3, r.data());
    EXPECT_TRUE(store.StoreOK());
    EXPECT_EQ(recordPayload(get(h, 3)), 33u);

    store.DeleteRec(h, 2);
    store.DeleteRec(h, 4);
    EXPECT_TRUE(store.StoreOK());
    // Deleting lowers the count of used records but never shortens the file, so the numbers of the
    // other records stay valid.
    EXPECT_EQ(store.UsedRecs(h), 3);
    EXPECT_EQ(store.FileLen(h), 6);
    // A deleted record is read as it is: its first 4 bytes are non-zero.
    std::string del = get(h, 2);
    EXPECT_TRUE(store.StoreOK());
    EXPECT_NE(std::memcmp(del.data(), "\0\0\0\0", 4), 0);

    // Later adds reuse the deleted slots before the file grows.
    std::set<int32_t> reused;
    for (int i = 0; i < 2; ++i) reused.insert(store.AddRec(h, makeRecord(kLen, "N", 90 + i).data()));
    // Compared as a set, so the test does not depend on which of the two slots is taken first.
    EXPECT_EQ(reused, (std::set<int32_t>{2, 4}));
    // With both free slots used up, the next record goes at the end, as number 6.
    EXPECT_EQ(store.AddRec(h, makeRecord(kLen, "N", 99).data()), 6);
    EXPECT_EQ(store.UsedRecs(h), 6);

    store.CloseFileBlock(h);
    EXPECT_TRUE(store.StoreOK());
    // Closing also resets the caller's handle, so later use of it is reported as not open.
    EXPECT_EQ(h, kNoBlock);
    h = open();
    EXPECT_EQ(store.FileLen(h), 7);
    EXPECT_EQ(store.UsedRecs(h), 6);
    EXPECT_EQ(recordPayload(get(h, 3)), 33u);
    EXPECT_EQ(recordPayload(get(h, 6)), 99u);
    store.CloseFileBlock(h);
    // Record n lies at n * record length; the extensions keep their case.
    EXPECT_EQ(fs::file_size(name + ".Dat"), 7u * kLen);
    EXPECT_TRUE(fs::exists(name + ".Ix"));
    EXPECT_FALSE(fs::exists(name + ".Jnl"));
}

TEST_F(IsamTest, ErrorsOfTheOperations) {
    // No duplicates, so that adding A a second time is an error. With one record the file length
    // is 2, and record 2 is the first one beyond it.
    create(false);
    BlockHandle h = open();
    add(h, "A");
    std::string r = makeRecord(kLen, "A");
    struct Case {
        const char* what;
        std::function<void()> op;
        int32_t error;
    };
    // The cases run in order on the same open block, and each must leave it as it was for the
    // next. DeleteKey needs both key and record number to match: A with record 5 is not found
    // although A exists. SearchKey fails only when no key is equal or greater, as for B here.
    std::vector<Case> cases = {
        {"PutRec on record 0", [&] { store.PutRec(h, 0, r.data()); }, isam_err::PutRecZero},
        {"PutRec beyond the file", [&] { store.PutRec(h, 2, r.data()); }, isam_err::BadRecNo},
        {"GetRec beyond the file", [&] { std::string b(kLen, 0); store.GetRec(h, 2, b.data()); }, isam_err::BadRecNo},
        {"GetRec of record 0", [&] { std::string b(kLen, 0); store.GetRec(h, 0, b.data()); }, isam_err::BadRecNo},
        {"DeleteRec beyond the file", [&] { store.DeleteRec(h, 9); }, isam_err::BadRecNo},
        {"duplicate key", [&] { store.AddKey(h, 1, 1, "A"); }, isam_err::DuplicateKey},
        {"DeleteKey not found", [&] { store.DeleteKey(h, 1, 1, "B"); }, isam_err::DeleteKeyNotFound},
        {"DeleteKey other record", [&] { store.DeleteKey(h, 1, 5, "A"); }, isam_err::DeleteKeyNotFound},
        {"FindKey not found", [&] { store.FindKey(h, 1, "B"); }, isam_err::FindNotFound},
        {"SearchKey past the last", [&] { std::string k = "B"; store.SearchKey(h, 1, k); }, isam_err::SearchNotFound},
        {"key number 2", [&] { store.FindKey(h, 2, "A"); }, isam_err::BadKeyNr},
        {"AddKey for a record beyond the file", [&] { store.AddKey(h, 1, 7, "Z"); }, isam_err::BadRecNo},
        {"create over an existing block",
         [&] { store.CreateFileBlock(name, kLen, 1, oneKey(30, true)); }, isam_err::BlockExists},
        {"open of a missing block", [&] { store.OpenFileBlock(dir / "Nix"); }, isam_err::NoDataFile},
        {"record too short for the header",
         [&] { store.CreateFileBlock(dir / "Short", 8, 0, KeyDescrs{}); }, isam_err::BadRecordLength},
    };
    for (const Case& c : cases) {
        c.op();
        EXPECT_FALSE(store.StoreOK()) << c.what;
        EXPECT_EQ(store.IsamError(), c.error) << c.what;
        EXPECT_NE(store.IsamErrorClass(), 0) << c.what;
    }
    store.DeleteRec(h, 1);
    // The second delete is told apart from a bad number: record 1 lies within the file but is
    // already free.
    store.DeleteRec(h, 1);
    EXPECT_EQ(store.IsamError(), isam_err::RecordDeleted);
    // A failed GetRec leaves the buffer alone: nothing beyond the file is read.
    std::string b(kLen, 'q');
    store.GetRec(h, 40, b.data());
    EXPECT_EQ(b, std::string(kLen, 'q'));
    store.CloseFileBlock(h);

    // Operations on a handle that is not open fail harmlessly.
    EXPECT_EQ(store.FileLen(h), 0);
    EXPECT_FALSE(store.StoreOK());
    EXPECT_EQ(store.UsedRecs(h), 0);
    // A number that no open has given is treated like a closed handle.
    EXPECT_EQ(store.UsedRecs(12345), 0);
    EXPECT_EQ(store.AddRec(h, r.data()), 0);
    EXPECT_EQ(store.IsamError(), isam_err::NotOpen);
    std::string key;
    EXPECT_EQ(store.NextKey(h, 1, key), 0);
    // Closing a handle that is not open has an error of its own, apart from the NotOpen of the
    // other operations.
    store.CloseFileBlock(h);
    EXPECT_EQ(store.IsamError(), isam_err::CloseNotOpen);
}

TEST(IsamStart, PageStackAndModeAndNotStarted) {
    test::TempDir dir;
    // A Store of its own, because the fixture would already have started it.
    Store s;
    s.CreateFileBlock(dir / "A", kLen, 0, KeyDescrs{});
    EXPECT_EQ(s.IsamError(), isam_err::NotStarted);
    EXPECT_EQ(s.OpenFileBlock(dir / "A"), kNoBlock);
    s.InitIsam(0, 7);
    EXPECT_EQ(s.IsamError(), isam_err::PageStack);
    // A failed start leaves the Store unstarted, and InitIsam may be called again with other
    // values, as below.
    EXPECT_FALSE(s.started());
    s.InitIsam(1, 200);
    EXPECT_EQ(s.IsamError(), isam_err::BadMode);
    s.InitIsam(0, 200);
    EXPECT_TRUE(s.StoreOK());
    s.CreateFileBlock(dir / "A", kLen, 0, KeyDescrs{});
    BlockHandle h = s.OpenFileBlock(dir / "A");
    EXPECT_TRUE(s.StoreOK());
    // A block with no keys has no index file.
    EXPECT_FALSE(fs::exists(dir / "A.Ix"));
    s.ExitIsam();
    // ExitIsam does not know the variable h, which keeps its old number; the Store no longer
    // accepts it.
    EXPECT_EQ(s.FileLen(h), 0);  // ExitIsam closed it
    EXPECT_FALSE(fs::exists(dir / "A.Jnl"));
}

TEST_F(IsamTest, KeyOrderCursorAndSearch) {
    create(true);
    BlockHandle h = open();
    add(h, "PERSSON");      // 1
    add(h, "ANDERSSON");    // 2
    add(h, "PERSSON");      // 3
    add(h, "\x99STLUND");   // 4: OEM Ö sorts after ASCII as an unsigned byte
    add(h, "PERSSON");      // 5
    add(h, "BERG");         // 6
    auto all = scan(h);
    // Equal keys are ordered by record number, so the three PERSSON entries come as 1, 3 and 5.
    std::vector<std::pair<std::string, int32_t>> want = {{"ANDERSSON", 2}, {"BERG", 6}, {"PERSSON", 1},
                                                         {"PERSSON", 3},   {"PERSSON", 5}, {"\x99STLUND", 4}};
    EXPECT_EQ(all, want);

    // FindKey gives the first of equal keys, NextKey goes on by record number.
    EXPECT_EQ(store.FindKey(h, 1, "PERSSON"), 1);
    std::string key;
    EXPECT_EQ(store.NextKey(h, 1, key), 3);
    EXPECT_EQ(key, "PERSSON");

    // SearchKey returns the found key in place.
    key = "C";
    // There is no C, so the search gives the first greater key, PERSSON, and places the cursor
    // there.
    EXPECT_EQ(store.SearchKey(h, 1, key), 1);
    EXPECT_EQ(key, "PERSSON");
    EXPECT_EQ(store.NextKey(h, 1, key), 3);
    key = "BERG";
    EXPECT_EQ(store.SearchKey(h, 1, key), 6);
    EXPECT_EQ(key, "BERG");

    // After a failed FindKey, NextKey goes on with the next greater key.
    EXPECT_EQ(store.FindKey(h, 1, "BERGMAN"), 0);
    EXPECT_EQ(store.IsamError(), isam_err::FindNotFound);
    // BERGMAN would lie between BERG and PERSSON, so the walk goes on at PERSSON with record 1.
    EXPECT_EQ(store.NextKey(h, 1, key), 1);

    // At the end NextKey keeps failing.
    key = "\x99";
    // A key that is the beginning of another sorts before it, so this search lands on the last
    // entry.
    EXPECT_EQ(store.SearchKey(h, 1, key), 4);
    EXPECT_EQ(store.NextKey(h, 1, key), 0);
    EXPECT_EQ(store.IsamError(), isam_err::NextAtEnd);
    EXPECT_EQ(store.NextKey(h, 1, key), 0);
    EXPECT_EQ(store.IsamError(), isam_err::NextAtEnd);

    // DeleteKey removes exactly the entry of that record.
    store.DeleteKey(h, 1, 3, "PERSSON");
    EXPECT_TRUE(store.StoreOK());
    EXPECT_EQ(store.FindKey(h, 1, "PERSSON"), 1);
    // The cursor is at record 1, and with entry 3 gone the next equal key is 5.
    EXPECT_EQ(store.NextKey(h, 1, key), 5);
    store.CloseFileBlock(h);
}

// A walk in key order over several index pages while keys are added and
// taken away around the cursor: every step gives the first entry after the
// last one given, as the index stands at that moment.
TEST_F(IsamTest, NextKeyFollowsChangesMadeDuringAWalk) {
    create(true);
    BlockHandle h = open();
    // Pairs of key and record number sort as the index does, by key first and then by number, so
    // this set can foretell each step.
    std::set<std::pair<std::string, int32_t>> model;
    // Zeros in front make text order the same as number order. The 20 extra letters bring a key to
    // 25 characters, which spreads the entries over more pages.
    auto keyOf = [](int i) {
        char k[8];
        std::snprintf(k, sizeof k, "K%04d", i);
        return std::string(k) + std::string(20, 'x');
    };
    // Even numbers only, which leaves gaps for the odd keys added during the walk.
    for (int i = 0; i < 600; i += 2) model.insert({keyOf(i), add(h, keyOf(i))});
    std::mt19937 rng(7);
    store.ClearKey(h, 1);
    std::string key;
    // Sorts before all real entries, so the first step expects the first key.
    std::pair<std::string, int32_t> last{"", 0};
    int steps = 0;
    while (true) {
        const int32_t n = store.NextKey(h, 1, key);
        // The search goes by value, so it works even when the entry last given has since been
        // deleted.
        auto want = model.upper_bound(last);
        if (want == model.end()) {
            EXPECT_EQ(store.IsamError(), isam_err::NextAtEnd);
            break;
        }
        ASSERT_TRUE(store.StoreOK()) << store.IsamError();
        ASSERT_EQ(std::make_pair(key, n), *want) << "step " << steps;
        last = *want;
        ++steps;
        switch (rng() % 4) {
            case 0: {  // the entry just given goes
                // Only the index entry goes; the record stays, so its number is not handed out
                // again to a later key.
                store.DeleteKey(h, 1, last.second, last.first);
                ASSERT_TRUE(store.StoreOK());
                model.erase(last);
                break;
            }
            case 1: {  // the next one goes
                auto next = model.upper_bound(last);
                if (next == model.end()) break;
                const auto gone = *next;
                store.DeleteKey(h, 1, gone.second, gone.first);
                ASSERT_TRUE(store.StoreOK());
                model.erase(gone);
                break;
            }
            case 2: {  // a key just after the cursor, or before it
                // The last bit makes the number odd, 44 becoming 45. A key behind the cursor must
                // not turn up in this walk, while one ahead of it must. The same key may be drawn
                // twice, which the block allows.
                const std::string k = keyOf(static_cast<int>(rng() % 600) | 1);
                model.insert({k, add(h, k)});
                break;
            }
            default: break;
        }
    }
    // Guards against a walk that ends early and so proves little.
    EXPECT_GT(steps, 100);
    store.CloseFileBlock(h);
}

TEST_F(IsamTest, KeysAreCutToThirtyCharacters) {
    create(false, 30);
    BlockHandle h = open();
    // 36 characters, six more than the key length.
    std::string longKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int32_t n = add(h, longKey);
    // The cut is made on searching as well as on adding, so differences after the 30th character
    // do not count. A key of 29 is another key and is not found.
    EXPECT_EQ(store.FindKey(h, 1, longKey.substr(0, 30)), n);
    EXPECT_EQ(store.FindKey(h, 1, longKey.substr(0, 30) + "different tail"), n);
    EXPECT_EQ(store.FindKey(h, 1, longKey.substr(0, 29)), 0);
    auto all = scan(h);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, longKey.substr(0, 30));
    // The X is the 31st character and falls away, which leaves a key that already exists.
    store.AddKey(h, 1, n, longKey.substr(0, 30) + "X");
    EXPECT_EQ(store.IsamError(), isam_err::DuplicateKey);
    store.DeleteKey(h, 1, n, longKey + "tail");
    EXPECT_TRUE(store.StoreOK());
    EXPECT_TRUE(scan(h).empty());
    store.CloseFileBlock(h);
}

TEST_F(IsamTest, ManyKeysMatchAModelAcrossReopen) {
    create(true);
    BlockHandle h = open();
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::set<std::pair<std::string, int32_t>> model;
    // Holds the same entries as the model, but in a vector, from which one can be picked by a
    // random position.
    std::vector<std::pair<std::string, int32_t>> live;
    for (int i = 0; i < 3000; ++i) {
        if (!live.empty() && rng() % 4 == 0) {
            std::size_t at = rng() % live.size();
            auto [k, n] = live[at];
            // The key goes before the record, so no index entry points at a free slot in between.
            store.DeleteKey(h, 1, n, k);
            ASSERT_TRUE(store.StoreOK());
            store.DeleteRec(h, n);
            ASSERT_TRUE(store.StoreOK());
            model.erase({k, n});
            live.erase(live.begin() + static_cast<long>(at));
            continue;
        }
        std::string k;
        int len = 1 + static_cast<int>(rng() % 30);
        // Four letters and lengths from 1 make short keys come back often, which tests equal keys
        // with different record numbers.
        for (int c = 0; c < len; ++c) k += static_cast<char>('A' + rng() % 4);
        int32_t n = add(h, k, static_cast<uint32_t>(i));
        model.insert({k, n});
        live.emplace_back(k, n);
    }
    std::vector<std::pair<std::string, int32_t>> want(model.begin(), model.end());
    EXPECT_EQ(scan(h), want);
    store.CloseFileBlock(h);
    h = open();
    // The same list after closing and opening again, so it has to come from what was written to
    // the files.
    EXPECT_EQ(scan(h), want);
    EXPECT_EQ(store.UsedRecs(h), static_cast<int32_t>(model.size()));
    for (auto& [k, n] : live) EXPECT_EQ(recordKey(reinterpret_cast<const uint8_t*>(get(h, n).data())), k);
    store.CloseFileBlock(h);
    // Works from the block's name and not a handle, so it is called after the block is closed.
    auto rep = verifyBlock(name, test::recordKey);
    EXPECT_TRUE(rep.ok) << (rep.problems.empty() ? "" : rep.problems.front());
    EXPECT_EQ(rep.indexEntries, static_cast<int32_t>(model.size()));
}

TEST_F(IsamTest, FileNamesAreFoundWhateverTheirCase) {
    create();
    BlockHandle h = open();
    add(h, "X");
    store.CloseFileBlock(h);
    // Both files get a different case from the one they were created with; opening and deleting
    // must still find them.
    fs::rename(name + ".Dat", name + ".DAT");
    fs::rename(name + ".Ix", name + ".ix");
    h = open();
    EXPECT_EQ(store.FindKey(h, 1, "X"), 1);
    store.CloseFileBlock(h);
    store.DeleteFileBlock(name);
    EXPECT_TRUE(store.StoreOK());
    // Only the directory's (empty) operation journal stays.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Tallux.Jnl"});
}

// An idle rollback journal an older version left, whatever the case of its
// name, goes at the next open for writing; a read-only open leaves it.
TEST_F(IsamTest, IdleOldJournalInAnyCaseGoesAtOpen) {
    create();
    std::ofstream(name + ".JNL") << "not a journal";
    // The second argument opens the block read-only, which must not change the directory.
    BlockHandle h = store.OpenFileBlock(name, true);
    EXPECT_TRUE(store.StoreOK()) << store.IsamError();
    store.CloseFileBlock(h);
    EXPECT_TRUE(fs::exists(name + ".JNL"));
    h = open();
    store.CloseFileBlock(h);
    EXPECT_FALSE(fs::exists(name + ".JNL"));
}

TEST(Files, SeveralLookedForAtOnceWhateverTheirCase) {
    test::TempDir dir;
    std::ofstream(dir / "Medl01.Dat") << "x";
    std::ofstream(dir / "MEDL01.IX") << "x";
    fs::create_directory(dir / "sub");
    std::array<std::string, 4> paths{dir / "Medl01.Dat", dir / "Medl01.Ix", dir / "Medl01.Jnl", dir / "SUB"};
    std::array<bool, 4> found{};
    // Results go by position: found[i] tells of paths[i], and a path that is found is rewritten to
    // the name on disk. A directory counts as found too.
    store::existIgnoringCase(paths, found);
    EXPECT_EQ(found, (std::array<bool, 4>{true, true, false, true}));
    EXPECT_EQ(paths[0], dir / "Medl01.Dat");
    EXPECT_EQ(paths[1], dir / "MEDL01.IX");  // the name on disk
    EXPECT_EQ(paths[2], dir / "Medl01.Jnl");  // not there: as asked
    EXPECT_EQ(paths[3], dir / "sub");
    // Paths in different directories are each looked for in their own.
    std::array<std::string, 2> apart{dir / "medl01.dat", dir / "sub/Medl01.Dat"};
    std::array<bool, 2> foundApart{};
    store::existIgnoringCase(apart, foundApart);
    EXPECT_EQ(foundApart, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(apart[0], dir / "Medl01.Dat");
}

// A program that ends without closing leaves the index flagged open.
void addAndDieWithoutClosing(const std::string& name, const std::vector<std::string>& keys) {
    // The child works on the block with a Store of its own, and the parent waits for it, so the
    // files are in their final state when the helper returns.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Store s;
        s.InitIsam(0, 200);
        BlockHandle h = s.OpenFileBlock(name);
        for (const std::string& k : keys) {
            int32_t n = s.AddRec(h, makeRecord(kLen, k).data());
            s.AddKey(h, 1, n, k);
        }
        // _exit ends the process without running destructors, so the Store gets no chance to close
        // the block. It also keeps the child from going on with the parent's tests.
        _exit(s.StoreOK() ? 0 : 1);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

TEST_F(IsamTest, IndexLeftOpenGives10010AndTheRebuildKeepsNumbers) {
    create(false);
    BlockHandle h = open();
    for (const char* k : {"A", "B", "C", "D", "E"}) add(h, k);
    store.DeleteKey(h, 1, 2, "B");
    store.DeleteRec(h, 2);
    // The slot freed last is used first: E takes 5 again, and the child's F then takes 2 and G
    // takes 6.
    store.DeleteRec(h, 5);
    store.AddRec(h, makeRecord(kLen, "E").data());  // takes 5 again, never given a key
    // Must be closed here, or the child would be refused with BlockInUse.
    store.CloseFileBlock(h);
    addAndDieWithoutClosing(name, {"F", "G"});

    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::IndexOpen);
    EXPECT_TRUE(isam_err::needsRebuild(store.IsamError()));

    // The rebuild makes the index from the data file, with recordKey giving the key of each
    // record. That is how E with number 5 gets its entry. The callback receives a running count,
    // here 1 to 6.
    std::vector<int32_t> seen;
    ASSERT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, oneKey(30, false), test::recordKey,
                                          [&](int32_t c) { seen.push_back(c); }));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(fs::exists(name + ".MSG"));
    h = open();
    std::vector<std::pair<std::string, int32_t>> want = {{"A", 1}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 2}, {"G", 6}};
    EXPECT_EQ(scan(h), want);
    EXPECT_EQ(store.UsedRecs(h), 6);
    // All six slots are in use, so the next record must get number 7 and not overwrite one.
    EXPECT_EQ(store.AddRec(h, makeRecord(kLen, "H").data()), 7);
    store.CloseFileBlock(h);
}

TEST_F(IsamTest, RebuildLogsKeysThatCannotBeAdded) {
    create(true);
    BlockHandle h = open();
    // The records are SAME 1, OTHER 2 and SAME 3. The rebuild keeps the entry for 1 and logs 3.
    add(h, "SAME");
    add(h, "OTHER");
    add(h, "SAME");
    store.CloseFileBlock(h);
    // Rebuilt as a block without duplicates: the second SAME cannot go in.
    ASSERT_TRUE(store.ReorganiseFileBlock(name, kLen, 1, oneKey(30, false), test::recordKey));
    // A key left out is no error of the rebuild; the log file is the only sign of it.
    EXPECT_TRUE(store.StoreOK());
    std::ifstream msg(name + ".MSG", std::ios::binary);
    ASSERT_TRUE(msg.good());
    std::string text((std::istreambuf_iterator<char>(msg)), {});
    EXPECT_EQ(text, "Post 3: nyckeln \"SAME\" finns redan, ej inlagd\r\n");
    h = open();
    std::vector<std::pair<std::string, int32_t>> want = {{"OTHER", 2}, {"SAME", 1}};
    EXPECT_EQ(scan(h), want);
    EXPECT_EQ(store.UsedRecs(h), 3);  // the record itself stays
    store.CloseFileBlock(h);
}

}  // namespace

namespace {

TEST_F(IsamTest, ABlockInUseIsNotOpenedRebuiltOrDeletedByAnother) {
    create();
    BlockHandle h = open();
    add(h, "A");
    // Even the Store that holds the block cannot open it a second time.
    EXPECT_EQ(store.OpenFileBlock(name), kNoBlock);
    EXPECT_EQ(store.IsamError(), isam_err::BlockInUse);

    // Another program, single-user like this one.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Store s;
        s.InitIsam(0, 200);
        // Each attempt that is not refused as expected sets its own bit: 1 for opening, 2 for
        // opening read-only, 4 for rebuilding and 8 for deleting. The exit code then tells which
        // ones went wrong, and 0 means none.
        int code = 0;
        if (s.OpenFileBlock(name) != kNoBlock || s.IsamError() != isam_err::BlockInUse) code |= 1;
        if (s.OpenFileBlock(name, true) != kNoBlock || s.IsamError() != isam_err::BlockInUse) code |= 2;
        if (s.ReorganiseFileBlock(name, kLen, 1, oneKey(30, true), test::recordKey) ||
            s.IsamError() != isam_err::BlockInUse)
            code |= 4;
        s.DeleteFileBlock(name);
        if (s.IsamError() != isam_err::BlockInUse) code |= 8;
        _exit(code);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // The parent's handle must still work after the refused attempts of the child.
    EXPECT_EQ(store.FindKey(h, 1, "A"), 1);
    store.CloseFileBlock(h);
    EXPECT_TRUE(store.StoreOK());
    // Closed, it may be opened read-only by two at once.
    BlockHandle r1 = store.OpenFileBlock(name, true);
    // A second Store in the same process stands for the other reader.
    Store other;
    other.InitIsam(0, 200);
    BlockHandle r2 = other.OpenFileBlock(name, true);
    EXPECT_TRUE(other.StoreOK());
    EXPECT_EQ(other.UsedRecs(r2), 1);
    other.CloseFileBlock(r2);
    store.CloseFileBlock(r1);
}

}  // namespace
