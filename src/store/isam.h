// The keyed record engine: file blocks of fixed-length records addressed by
// record number, each with 0..n string-keyed B+tree indexes.
//
// Files of a block NAME (NAME is a path without extension):
//   NAME.Dat  record n at byte offset n * record length; record 0 is the
//             engine's header. A deleted record carries the free-list link
//             in its first 4 bytes, so those bytes are non-zero.
//   NAME.Ix   the B+tree index over (key bytes, record number); its header
//             carries an "open" flag that is set while the block is open and
//             cleared on a proper close. Opening an index whose flag is still
//             set fails with error 10010.
//   NAME.Dia  in network mode only: the byte-range locks that let several
//             programs share a data directory.
//   NAME.Jnl  the rollback journal of earlier versions: played back at open
//             when it is whole and belongs to the block's files (its sizes),
//             refused otherwise; removed once the block opens.
//   NAME.SAV  written by ReorganiseFileBlock: a torn last record cut off the
//             data file. NAME.MSG: its log of keys that could not be added.
// Whole operations. Every change goes through the operation journal of the
// block's directory, DIR/Tallux.Jnl (format in opjournal.h): between
// BeginOperation and EndOperation the changes of every block touched are
// collected in memory (each block's data file is held as an image, so reads
// see them). An operation that holds more than 64 KiB of changes writes them
// into the journal as a piece (unsynced, under the journal's writer lock to
// its end) and lets go of them; a block closed inside it then lets go of its
// image too, read again from the file and the pieces when it is opened
// again. EndOperation takes room for what grows (posix_fallocate, so a
// full disk or a file-size limit stops the operation before it commits),
// writes one record with the bytes that changed (of records, headers and
// index pages, against what the files hold) and a checksum behind the
// journal's records (behind its pieces), syncs it once (the commit, of the
// pieces too), then writes those bytes in place without a sync (the pieces'
// read back from the journal first). An operation that changes no byte
// writes nothing.
// The files are synced and the journal emptied at a checkpoint: when its
// records pass 1 MB, when the last block of the directory closes, before a
// block is created, deleted, reorganised, renamed or copied from outside
// (Checkpoint). Single-user, an emptied journal keeps its length (given once
// with zeros) and is written again from its start, so that a commit's sync
// flushes data only. A crash before the commit leaves the files untouched
// (zeros of the room taken are cut off at the next open); after it, the next
// open of any block of the directory plays every whole record again, which
// is idempotent. A change made outside an operation is an operation of its
// own. A member save (record, key, club record) costs one fdatasync.
//   Read-only opens never write: they read through the journal's records.
//   Network mode: an operation takes the journal's writer lock (byte 1)
// before any block lock and holds every block it touches exclusively to its
// end; it syncs the files and empties the journal before it lets go, so
// the others read only the files. A record found under the writer lock is a
// dead writer's and is played first.
//   A block opened with OpenFileBlockOf is checked against the record length
// expected (10185, never read into a buffer of another size); a header that
// is torn or a file cut short is 10182 (ReorganiseFileBlock rebuilds the
// header from the records); a journal that does not belong to its files is
// 10186, a damaged one 10187: the directory's blocks are refused until the
// repair sets it aside.
// A program that has a block open holds a lock on its data file, so that no
// other program opens it single-user, rebuilds it or deletes it meanwhile
// (error 10195). Every operation sets the store status; callers read it after
// the calls that matter to them. Nothing here throws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tallux {

struct KeyDescr {
    int16_t length = 0;       // key length in characters
    bool duplicates = false;  // duplicate keys allowed
};
using KeyDescrs = std::array<KeyDescr, 50>;

// Error numbers of the engine. The program reacts to the first group; every
// number has its text in the message catalogue (msgtext), which the user sees.
namespace isam_err {
inline constexpr int32_t PageStack = 10000;
inline constexpr int32_t IndexOpen = 10010;      // index not closed properly
inline constexpr int32_t Handles = 10192;
inline constexpr int32_t PutRecZero = 10193;
inline constexpr int32_t FindNotFound = 10200;
inline constexpr int32_t SearchNotFound = 10210;
inline constexpr int32_t DeleteKeyNotFound = 10220;
inline constexpr int32_t DuplicateKey = 10230;
inline constexpr int32_t NextAtEnd = 10250;

inline constexpr int32_t IndexDamaged = 10015;    // index missing, truncated or unreadable: rebuild it
inline constexpr int32_t NotStarted = 10310;      // InitIsam has not run (or failed)
inline constexpr int32_t BadMode = 10150;         // network mode other than 0 or 2
inline constexpr int32_t BadRecordLength = 10020; // record length cannot hold the header, or too large
inline constexpr int32_t BadKeys = 10050;         // number of keys or a key description out of range
inline constexpr int32_t BlockExists = 10061;     // CreateFileBlock over an existing block
inline constexpr int32_t NoDataFile = 9903;        // the data file cannot be found or opened
inline constexpr int32_t CloseNotOpen = 10080;    // CloseFileBlock of a block that is not open
inline constexpr int32_t NotOpen = 10091;         // operation on a handle that is not open
inline constexpr int32_t BadRecNo = 10101;        // record number outside 1..FileLen-1
inline constexpr int32_t RecordDeleted = 10110;   // DeleteRec/PutRec of a deleted record
inline constexpr int32_t BadKeyNr = 10121;        // key number outside 1..number of keys
inline constexpr int32_t ReadOnly = 10130;        // change on a block opened read-only
inline constexpr int32_t IoRead = 10070;          // read failed (dosError says why)
inline constexpr int32_t IoWrite = 10075;         // write failed (disk full, read-only medium, ...)
inline constexpr int32_t IoSync = 10161;          // the system could not confirm a write to disk
inline constexpr int32_t DataDamaged = 10181;     // data header or file length inconsistent
inline constexpr int32_t WrongRecordLength = 10185; // header record length differs from the expected one
inline constexpr int32_t TooManyBlocks = 9901;
inline constexpr int32_t BlockInUse = 10195;      // the block is open here or in another program
inline constexpr int32_t LockFailed = 10330;      // network locks do not work on this share
inline constexpr int32_t Create = 10311;          // files of a new block cannot be created
inline constexpr int32_t HeaderDamaged = 10182;   // the data file's header is torn or the file is cut short
inline constexpr int32_t JournalForeign = 10186;  // the journal does not belong to these files
inline constexpr int32_t JournalDamaged = 10187;  // the journal is damaged: the directory needs repair
inline constexpr int32_t JournalPending = 10188;  // changes wait in the journal; the files are read-only
inline constexpr int32_t CommittedPending = 10196; // committed in the journal, not yet written into the files
inline constexpr int32_t NotInOperation = 10189;  // ClearFileBlock outside an operation

// True for the errors the caller answers with ReorganiseFileBlock.
inline constexpr bool needsRebuild(int32_t e) { return e == IndexOpen || e == IndexDamaged; }

// IsamErrorClass values.
inline constexpr int32_t ClassNone = 0;
inline constexpr int32_t ClassCondition = 1;  // not found / end of key order / duplicate
inline constexpr int32_t ClassUsage = 2;      // bad handle, number or argument
inline constexpr int32_t ClassIo = 3;         // the operating system refused (see dosError)
inline constexpr int32_t ClassDamaged = 4;    // a file needs repair
}  // namespace isam_err

struct StoreStatus {
    bool ok = true;          // StoreOK
    int32_t error = 0;       // IsamError
    int32_t dosError = 0;    // IsamDosError (errno behind it)
    int32_t errorClass = 0;  // IsamErrorClass
};

// What a block opened read-only in spite of damage could not give: its
// index (missing, damaged, or counting other records than the data file
// holds) was built from the records in memory; a data file cut short was
// read up to its last whole record.
struct BlockDamage {
    bool damaged = false;
    bool indexRebuilt = false;
    bool indexMissing = false;
    bool cut = false;
    int32_t headerLive = 0;  // live records as the header counts them
    int32_t readable = 0;    // live records that could be read
};

using BlockHandle = int32_t;  // 0 is never a valid handle
inline constexpr BlockHandle kNoBlock = 0;
inline constexpr std::size_t kMaxKeyLength = 30;

class Store {
public:
    Store();
    ~Store();  // closes whatever is still open
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // networkMode: 0 single-user, 2 network.
    void InitIsam(int networkMode, int pageStack);
    void ExitIsam();
    bool started() const;
    int networkMode() const;

    const StoreStatus& status() const;
    // For start-up steps outside the engine that report through the store
    // status (too few file handles).
    void SetStatus(const StoreStatus& s);
    bool StoreOK() const { return status().ok; }
    int32_t IsamError() const { return status().error; }
    int32_t IsamDosError() const { return status().dosError; }
    int32_t IsamErrorClass() const { return status().errorClass; }

    void CreateFileBlock(std::string_view name, int32_t recordLength, int numberOfKeys, const KeyDescrs& keys);
    BlockHandle OpenFileBlock(std::string_view name, bool readOnly = false, bool allReadOnly = false,
                              bool save = true, bool network = false);
    // The same, refusing a block whose records are not of the expected
    // length (error 10185): a foreign file under a block's name is never read
    // into a buffer of another size.
    BlockHandle OpenFileBlockOf(std::string_view name, int32_t expectedRecordLength, bool readOnly = false);
    // True when the block's data file exists and holds at least its header
    // (a data file of 0 bytes is what a cut-short creation left: no block).
    bool BlockExists(std::string_view name);
    void CloseFileBlock(BlockHandle& h);
    void DeleteFileBlock(std::string_view name);

    int32_t FileLen(BlockHandle h);
    int32_t UsedRecs(BlockHandle h);
    int32_t RecordLength(BlockHandle h);
    // Read-only, a damaged block of an expected record length opens as far
    // as it can be read; this says what it could not give (damaged false
    // for a sound block).
    BlockDamage Damage(BlockHandle h);

    int32_t AddRec(BlockHandle h, const void* record);  // returns the record number
    void GetRec(BlockHandle h, int32_t recNo, void* buffer);
    void PutRec(BlockHandle h, int32_t recNo, const void* record);
    void DeleteRec(BlockHandle h, int32_t recNo);

    // Keys longer than 30 characters are cut to 30.
    void AddKey(BlockHandle h, int keyNr, int32_t recNo, std::string_view key);
    void DeleteKey(BlockHandle h, int keyNr, int32_t recNo, std::string_view key);
    int32_t FindKey(BlockHandle h, int keyNr, std::string_view key);
    int32_t SearchKey(BlockHandle h, int keyNr, std::string& key);
    int32_t NextKey(BlockHandle h, int keyNr, std::string& key);
    void ClearKey(BlockHandle h, int keyNr);

    // An operation: every change from BeginOperation to EndOperation, on
    // every block, is written as one whole (see "Whole operations" above).
    // Operations nest; the outermost EndOperation commits. A block closed
    // inside an operation keeps its changes and comes back with them when it
    // is opened again before the end. EndOperation false: nothing of the
    // operation was written (or, for a failure after the commit, it is
    // written at the next open: CommittedPending); the status says why. AbortOperation
    // forgets every change since BeginOperation.
    void BeginOperation();
    bool EndOperation();
    void AbortOperation();
    bool InOperation() const;
    // How many committed operations had to be written again from the journal
    // because writing them into the files failed the first time (they are
    // whole now). A failure of that second writing too ends the operation
    // with CommittedPending: it is kept in the journal and written at the
    // next open, and no more is written to the directory meanwhile.
    int32_t RedoneWrites() const;
    // Called each time that happened (the front end tells the user).
    void SetRedoneNotice(std::function<void()> notice);
    // The journals found to belong to another data directory (their header
    // names another directory's identity) and moved aside unplayed since the
    // last call: their new paths.
    std::vector<std::string> TakeSetAsideJournals();
    // Syncs the files the journal of every directory in use names and
    // empties it; before files are copied, renamed or removed from outside.
    void Checkpoint();
    void CheckpointDirectory(std::string_view dir);

    // Inside an operation: the block emptied (no records, empty index), as
    // if created anew; written with the rest of the operation.
    void ClearFileBlock(BlockHandle h);

    // The older name of an operation on one block.
    void BeginBatch(BlockHandle h);
    void EndBatch(BlockHandle h);
    bool InBatch(BlockHandle h);

    // Rebuild the index of a block from its data file: every live record gets
    // its key from keyOf, in record-number order, keeping its number. Keys that
    // cannot be added go to NAME.MSG. progress(count) is called per record.
    using KeyFunction = std::function<std::string(const uint8_t* record)>;
    bool ReorganiseFileBlock(std::string_view name, int32_t recordLength, int numberOfKeys, const KeyDescrs& keys,
                             const KeyFunction& keyOf, const std::function<void(int32_t)>& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tallux
