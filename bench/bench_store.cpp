// The keyed record engine against SQLite on one club's worth of members:
// 1400 records of 1113 bytes with 30-character keys, added one by one, read
// back in key order, and looked up one by one.
//
// Durability of both, as run here:
//   ours   every change is an operation: the bytes it changed go into a
//          record of the data directory's journal, which is fdatasync'ed
//          once; the files are synced at a checkpoint.
//   SQLite journal_mode=DELETE, synchronous=FULL, one transaction per
//          insert (autocommit), as safe per change as ours.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_exchange.h"
#include "store/blockfile.h"
#include "store/isam.h"

namespace fs = std::filesystem;
using namespace tallux;

namespace {

constexpr int kMembers = 1400;
constexpr int32_t kRecLen = 1113;

// Makes the directory on the first call and returns the same one afterwards. Both engines put
// their files here, so they are measured on the same file system. main removes it at the end.
std::string dataDir() {
    static std::string dir = [] {
        std::string t = (fs::temp_directory_path() / "tallux-bench-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return t;
    }();
    return dir;
}

// Makes the key of member i, the same for both engines. The format prints 29 characters, and the
// thirtieth byte is the terminating zero, so keys must be handled by length and not as C strings.
// A change of format must keep the 30 bytes that memberKey declares.
std::string keyOf(int i) {
    // Surname, first name and birth date as the member sort key would hold.
    char b[64];
    // 7919 shares no factor with 100000, so the surname numbers are distinct here and come in
    // scattered order: i = 1 gives 07919, i = 13 gives 02947. The keys are thus added out of
    // order, and an index cannot simply grow at its end.
    std::snprintf(b, sizeof b, "SURNAME%05dFIRSTNAME%02d%06d", (i * 7919) % 100000, i % 100, 500101 + i);
    return std::string(b, 30);
}

// A record of spaces with four zero bytes in front and the key at bytes 10 to 39. Both engines
// store these same bytes.
std::string recordOf(int i) {
    std::string r(kRecLen, ' ');
    std::memset(r.data(), 0, 4);
    std::string k = keyOf(i);
    std::memcpy(r.data() + 10, k.data(), k.size());
    return r;
}

// Mean time per iteration of each step, for the summary at the end.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> m;
    return m;
}
// Keeps the mean for the summary. The library may call a benchmark several times while it looks
// for an iteration count; each call overwrites the last, so the final one stands. The name must
// match what main looks up: the SQLite peer of a step has the same name after "sqlite ".
void note(const std::string& what, benchmark::State& state, double total) {
    if (state.iterations() > 0) seconds()[what] = total / static_cast<double>(state.iterations());
}
// Uses the steady clock, which a change of the system time does not disturb.
double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Entry 0 describes the key that the store calls address as number 1. The remaining entries stay
// zero.
KeyDescrs memberKey() {
    KeyDescrs k{};
    k[0] = {30, true};
    return k;
}

// ---- ours ----

struct OurBlock {
    Store store;
    std::string name = dataDir() + "/Medl01";
    // kNoBlock means that nothing is open; the destructor and the add loops test it before
    // closing.
    BlockHandle h = kNoBlock;
    OurBlock() { store.InitIsam(0, 200); }
    // Replaces the block with an empty one. It does not close an open handle, so a caller that
    // repeats it must close h first. The state is checked only after the open, so the outcome of
    // the delete is not judged by itself.
    void fresh() {
        store.DeleteFileBlock(name);
        store.CreateFileBlock(name, kRecLen, 1, memberKey());
        h = store.OpenFileBlock(name);
        if (!store.StoreOK()) std::abort();
    }
    void fill() {
        for (int i = 0; i < kMembers; ++i) {
            std::string r = recordOf(i);
            int32_t n = store.AddRec(h, r.data());
            // The key is tied to the record number that AddRec has just returned, so the record
            // must be added first.
            store.AddKey(h, 1, n, keyOf(i));
            if (!store.StoreOK()) std::abort();
        }
    }
    // The block is closed before its files are deleted. The store itself is destroyed after this
    // body and can still be used here.
    ~OurBlock() {
        if (h != kNoBlock) store.CloseFileBlock(h);
        store.DeleteFileBlock(name);
    }
};

// Fills a new block in each iteration. Closing and creating are kept out of both clocks: the
// library's is paused, and the one behind note starts after the setup.
void Ours_Add(benchmark::State& state) {
    OurBlock b;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (b.h != kNoBlock) b.store.CloseFileBlock(b.h);
        b.fresh();
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        b.fill();
        total += since(t);
    }
    note("add 1400", state, total);
}

// The same adds as one batch (an import), against SQLite in one transaction.
void Ours_AddBatch(benchmark::State& state) {
    OurBlock b;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (b.h != kNoBlock) b.store.CloseFileBlock(b.h);
        b.fresh();
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        // Begin and end of the batch lie inside the measured time, since the adds are not finished
        // before EndBatch. StoreOK is read after it, so that a failure at the end counts as well.
        b.store.BeginBatch(b.h);
        b.fill();
        b.store.EndBatch(b.h);
        if (!b.store.StoreOK()) std::abort();
        total += since(t);
    }
    note("add 1400 batch", state, total);
}

void Ours_Scan(benchmark::State& state) {
    OurBlock b;
    // One fill serves all iterations, as scanning does not change the data.
    b.fresh();
    b.fill();
    std::string rec(kRecLen, 0), key;
    double total = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        int count = 0;
        // Puts the scan back before the first key; without it a second iteration would go on from
        // the end.
        b.store.ClearKey(b.h, 1);
        while (true) {
            int32_t n = b.store.NextKey(b.h, 1, key);
            // The end of the keys and a failure both leave the loop here. The count below tells
            // them apart: anything but 1400 records aborts.
            if (!b.store.StoreOK()) break;
            b.store.GetRec(b.h, n, rec.data());
            // Keeps the compiler from dropping the copy, whose result nothing else uses.
            benchmark::DoNotOptimize(rec.data());
            ++count;
        }
        total += since(t);
        if (count != kMembers) std::abort();
    }
    note("ordered scan", state, total);
}

void Ours_Lookup(benchmark::State& state) {
    OurBlock b;
    b.fresh();
    b.fill();
    std::string rec(kRecLen, 0);
    double total = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kMembers; ++i) {
            // Looks the keys up in the order they were added, which is scattered in key order.
            // Building the key is part of the time, as it is in the SQLite peer.
            int32_t n = b.store.FindKey(b.h, 1, keyOf(i));
            b.store.GetRec(b.h, n, rec.data());
            benchmark::DoNotOptimize(rec.data());
        }
        total += since(t);
    }
    note("1400 lookups", state, total);
}

// ---- SQLite ----

struct Lite {
    // Null while no database is open, which lets close run at any time, also before the first
    // fresh.
    sqlite3* db = nullptr;
    std::string path = dataDir() + "/medl01.sqlite";
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
            std::abort();
        }
    }
    // Starts from an empty database file. The old connection is closed before its file is removed.
    void fresh() {
        close();
        fs::remove(path);
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
        // Both settings belong to the connection, so they are given again after each open.
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA synchronous=FULL");
        exec("CREATE TABLE medl(nr INTEGER PRIMARY KEY, key BLOB NOT NULL, rec BLOB NOT NULL)");
        // The number is part of the index, so ORDER BY key, nr can be read from it without a sort.
        exec("CREATE INDEX medl_key ON medl(key, nr)");
    }
    // Starts no transaction itself: each insert commits alone unless the caller has run BEGIN,
    // which is the only difference between the two add benchmarks. The statement is prepared once
    // and reused; nr is left out and SQLite assigns it.
    void fill() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO medl(key, rec) VALUES(?, ?)", -1, &st, nullptr);
        for (int i = 0; i < kMembers; ++i) {
            std::string r = recordOf(i), k = keyOf(i);
            sqlite3_bind_blob(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 2, r.data(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            // A statement must be reset before new values can be bound to it.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    // sqlite3_close refuses while a statement is still open, so users of db must finalize theirs
    // first. Setting db to null makes a second call harmless.
    void close() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }
    ~Lite() {
        close();
        fs::remove(path);
    }
};

void SQLite_Add(benchmark::State& state) {
    Lite l;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.fresh();
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        l.fill();
        total += since(t);
    }
    note("sqlite add 1400", state, total);
}

void SQLite_AddBatch(benchmark::State& state) {
    Lite l;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.fresh();
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        // COMMIT, where the transaction reaches the disk, is inside the measured time, just as
        // EndBatch is for the store.
        sqlite3_exec(l.db, "BEGIN", nullptr, nullptr, nullptr);
        l.fill();
        sqlite3_exec(l.db, "COMMIT", nullptr, nullptr, nullptr);
        total += since(t);
    }
    note("sqlite add 1400 batch", state, total);
}

void SQLite_Scan(benchmark::State& state) {
    Lite l;
    l.fresh();
    l.fill();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(l.db, "SELECT nr, key, rec FROM medl ORDER BY key, nr", -1, &st, nullptr);
    std::string rec(kRecLen, 0);
    double total = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        int count = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The blob pointer is valid only until the next step or reset, so the record is copied
            // out at once. This also matches GetRec, which fills a buffer of the caller.
            std::memcpy(rec.data(), sqlite3_column_blob(st, 2), kRecLen);
            benchmark::DoNotOptimize(rec.data());
            ++count;
        }
        // Rewinds the query so that the next iteration begins at the first row.
        sqlite3_reset(st);
        total += since(t);
        if (count != kMembers) std::abort();
    }
    sqlite3_finalize(st);
    note("sqlite ordered scan", state, total);
}

void SQLite_Lookup(benchmark::State& state) {
    Lite l;
    l.fresh();
    l.fill();
    sqlite3_stmt* st = nullptr;
    // Among equal keys this takes the lowest number, and the index gives it without a sort.
    sqlite3_prepare_v2(l.db, "SELECT nr, rec FROM medl WHERE key = ? ORDER BY nr LIMIT 1", -1, &st, nullptr);
    std::string rec(kRecLen, 0);
    double total = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kMembers; ++i) {
            std::string k = keyOf(i);
            sqlite3_bind_blob(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_ROW) std::abort();
            std::memcpy(rec.data(), sqlite3_column_blob(st, 1), kRecLen);
            benchmark::DoNotOptimize(rec.data());
            sqlite3_reset(st);
        }
        total += since(t);
    }
    // Must come before l is destroyed, as its destructor closes the connection.
    sqlite3_finalize(st);
    note("sqlite 1400 lookups", state, total);
}

}  // namespace

// ---- a member save: the member, its key and the club's counts ----
//
// ours: one operation over Medl01 and MedlReda (record, key and the 7892-byte
// club record), one journal sync; the journal was given its length when the
// directory was opened and is overwritten from its start after a checkpoint.
// SQLite: the member row and the club row in one transaction, in WAL mode
// with synchronous=FULL, and with a kept (PERSIST) rollback journal under one
// held lock (locking_mode=EXCLUSIVE). In WAL mode the log of a new database
// grows through these saves; "WAL reused" first saves as many members and
// restarts the log, so that the saves measured overwrite it from its start
// as in a program that has run for a while.
constexpr int kSaves = 300;
// The size of the club record, which is rewritten with every member saved.
constexpr int32_t kClubLen = 7892;
// Counts calls of the sync hook. It is global because the hook is installed for the whole store
// and not for one object.
long gSyncs = 0;

// Builds a new directory in each iteration without pausing the library's clock. The library's time
// therefore includes the setup, while the mean given to note covers only the 300 saves.
void Ours_MemberSave(benchmark::State& state) {
    double total = 0;
    long syncs = 0;
    for (auto _ : state) {
        const std::string dir = dataDir() + "/save";
        fs::remove_all(dir);
        fs::create_directories(dir);
        Store st;
        st.InitIsam(0, 200);
        KeyDescrs keys{};
        keys[0] = {30, true};
        st.CreateFileBlock(dir + "/Medl01", kRecLen, 1, keys);
        st.CreateFileBlock(dir + "/MedlReda", kClubLen, 0, KeyDescrs{});
        BlockHandle m = st.OpenFileBlock(dir + "/Medl01");
        BlockHandle c = st.OpenFileBlock(dir + "/MedlReda");
        std::string club(kClubLen, ' ');
        std::memset(club.data(), 0, 4);
        st.AddRec(c, club.data());
        gSyncs = 0;
        // The hook only counts and returns 0. It is installed after the setup and removed before
        // the files are closed, so that syncs from creating and closing do not enter the count.
        store::SetSyncFaultForTesting([](int) {
            ++gSyncs;
            return 0;
        });
        auto t = std::chrono::steady_clock::now();
        for (int i = 1; i <= kSaves; ++i) {
            std::string r = recordOf(i);
            // Everything up to EndOperation forms one operation: the record, its key and the club
            // record.
            st.BeginOperation();
            int32_t n = st.AddRec(m, r.data());
            st.PutRec(m, n, r.data());
            st.AddKey(m, 1, n, keyOf(i));
            // Changes one byte so that the club record differs from the one before. The cast
            // wraps, but neighbouring values of i never give the same byte.
            club[100] = static_cast<char>(i);
            // The club record was the first one added to its block and is addressed as number 1.
            st.PutRec(c, 1, club.data());
            if (!st.EndOperation()) std::abort();
        }
        total += since(t);
        syncs += gSyncs;
        store::SetSyncFaultForTesting({});
        st.CloseFileBlock(m);
        st.CloseFileBlock(c);
    }
    note("member save", state, total);
    // Syncs per single save: 900 syncs in 3 iterations of 300 saves would show as 1.
    state.counters["syncs/save"] = double(syncs) / double(state.iterations()) / kSaves;
}

// Body of the three SQLite variants: WAL with a new log, WAL with a log already grown, and a kept
// rollback journal. reused has a meaning only together with wal.
void liteSave(benchmark::State& state, bool wal, bool reused = false) {
    double total = 0;
    for (auto _ : state) {
        const std::string path = dataDir() + (wal ? "/save-wal.sqlite" : "/save-persist.sqlite");
        fs::remove(path);
        // The side files go with the database, so that no log or journal of an earlier iteration
        // is left for the new one.
        fs::remove(path + "-wal");
        fs::remove(path + "-journal");
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
        auto exec = [&](const char* sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        };
        if (wal) {
            exec("PRAGMA journal_mode=WAL");
        } else {
            // With the exclusive mode the lock is kept between transactions and is not taken again
            // for each save.
            exec("PRAGMA locking_mode=EXCLUSIVE");
            exec("PRAGMA journal_mode=PERSIST");
        }
        exec("PRAGMA synchronous=FULL");
        exec("CREATE TABLE medl(nr INTEGER PRIMARY KEY, key BLOB NOT NULL, rec BLOB NOT NULL)");
        exec("CREATE INDEX medl_key ON medl(key, nr)");
        exec("CREATE TABLE club(nr INTEGER PRIMARY KEY, rec BLOB NOT NULL)");
        std::string club(kClubLen, ' ');
        sqlite3_stmt* ins = nullptr;
        sqlite3_stmt* upd = nullptr;
        // upd first inserts the single club row and is finalized; below it is prepared again for
        // the updates.
        sqlite3_prepare_v2(db, "INSERT INTO club(nr, rec) VALUES(1, ?)", -1, &upd, nullptr);
        sqlite3_bind_blob(upd, 1, club.data(), kClubLen, SQLITE_TRANSIENT);
        sqlite3_step(upd);
        sqlite3_finalize(upd);
        sqlite3_prepare_v2(db, "INSERT INTO medl(key, rec) VALUES(?, ?)", -1, &ins, nullptr);
        sqlite3_prepare_v2(db, "UPDATE club SET rec = ? WHERE nr = 1", -1, &upd, nullptr);
        auto t = std::chrono::steady_clock::now();
        // With reused the loop makes 600 saves: i from -299 to 0 lets the log grow, and i from 1
        // to 300 is measured. Otherwise it runs from 1 to 300 only.
        for (int i = reused ? 1 - kSaves : 1; i <= kSaves; ++i) {
            if (reused && i == 1) {
                // Copies the log into the database and lets the next writer start at the beginning
                // of the log. The clock is set again after it, so neither the first 300 saves nor
                // the checkpoint count.
                exec("PRAGMA wal_checkpoint(RESTART)");
                t = std::chrono::steady_clock::now();
            }
            // Shifts the member number to stay positive and unique: i = -299 gives member 1, i = 0
            // gives 300 and i = 300 gives 600.
            const int at = reused ? i + kSaves : i;
            std::string k = keyOf(at), r = recordOf(at);
            // Member row and club row share this transaction, to match the one operation of the
            // store.
            exec("BEGIN");
            sqlite3_bind_blob(ins, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(ins, 2, r.data(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(ins) != SQLITE_DONE) std::abort();
            sqlite3_reset(ins);
            club[100] = static_cast<char>(i);
            sqlite3_bind_blob(upd, 1, club.data(), kClubLen, SQLITE_TRANSIENT);
            if (sqlite3_step(upd) != SQLITE_DONE) std::abort();
            sqlite3_reset(upd);
            exec("COMMIT");
        }
        total += since(t);
        sqlite3_finalize(ins);
        sqlite3_finalize(upd);
        sqlite3_close(db);
    }
    // reused is tested first, because wal is true in that variant too.
    note(reused ? "sqlite member save wal reused" : wal ? "sqlite member save wal" : "sqlite member save persist", state,
         total);
}
void SQLite_MemberSaveWal(benchmark::State& state) { liteSave(state, true); }
void SQLite_MemberSaveWalReused(benchmark::State& state) { liteSave(state, true, true); }
void SQLite_MemberSavePersist(benchmark::State& state) { liteSave(state, false); }

// A fixed count of iterations suits the benchmarks that write, since each one rebuilds its files.
// The scans and lookups below leave the count to the library.
BENCHMARK(Ours_MemberSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SQLite_MemberSaveWal)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SQLite_MemberSaveWalReused)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SQLite_MemberSavePersist)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Ours_Add)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SQLite_Add)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Ours_AddBatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SQLite_AddBatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Ours_Scan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SQLite_Scan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Ours_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SQLite_Lookup)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& s = seconds();
    std::printf("\nKeyed store against SQLite, %d member records of %d bytes, 30-character keys\n", kMembers, kRecLen);
    std::printf("  ours:   operation journal, one fdatasync per change, files synced at checkpoints\n");
    std::printf("  SQLite: journal_mode=DELETE, synchronous=FULL, one transaction per insert\n");
    std::printf("%-16s %12s %12s %10s\n", "step", "ours ms", "SQLite ms", "ours/SQLite");
    std::printf("  batch:  ours BeginBatch/EndBatch (one journal sync), SQLite BEGIN/COMMIT\n");
    for (const char* step : {"add 1400", "add 1400 batch", "ordered scan", "1400 lookups"}) {
        auto o = s.find(step), q = s.find(std::string("sqlite ") + step);
        if (o == s.end() || q == s.end()) continue;
        std::printf("%-16s %12.3f %12.3f %10.2f\n", step, o->second * 1e3, q->second * 1e3, o->second / q->second);
    }
    tallux::bench::PrintExchangeRatios();
    tallux::bench::PrintPrintRatios();
    tallux::bench::PrintStartRatios();
    {
        auto o = s.find("member save"), w = s.find("sqlite member save wal"), q = s.find("sqlite member save persist");
        if (o != s.end() && w != s.end() && q != s.end())
            std::printf("member save (%d, record + key + club record): ours %.3f ms, WAL/FULL %.3f ms (%.2f), "
                        "PERSIST/one lock %.3f ms (%.2f)\n",
                        kSaves, o->second * 1e3, w->second * 1e3, o->second / w->second, q->second * 1e3,
                        o->second / q->second);
        auto r = s.find("sqlite member save wal reused");
        if (o != s.end() && r != s.end())
            std::printf("member save against WAL/FULL reused from its start: %.3f ms (%.2f)\n", r->second * 1e3,
                        o->second / r->second);
    }
    std::error_code ec;
    fs::remove_all(dataDir(), ec);
    return 0;
}
