// The operation journal of a data directory, DIR/Tallux.Jnl: a redo log
// that makes one operation whole across every block it changes.
//
// An operation collects the new bytes of every block it touches in memory.
// When it ends, all of them go into one record written behind the records
// already there, and the journal is synced once: from then on the
// operation is committed. Only then are the bytes written in place in the
// blocks' files, without a sync of their own. The files are synced later, at a checkpoint, after which the
// journal is emptied. So a change costs one sync, and a crash at any moment
// leaves either no record (the operation never happened: the files were not
// touched) or a whole record (the next open writes it again: redo is
// idempotent). A record cut short by the crash fails its checksum and is
// dropped, which is right: nothing of it had reached the files.
//
// On disk (little-endian):
//   header, 32 bytes:
//     0  "TXOPJNL1"
//     8  u32 version (1)
//    12  u32 salt: a new one at every checkpoint; records of an older salt
//        are left-overs of an emptied journal and are never played
//    16  u64 identity of the data directory the journal belongs to (0: not
//        known, as in journals of earlier versions, which leave it zero)
//    24  4 bytes zero
//    28  u32 crc32 of bytes 0..27
//   then records, back to back:
//     0  u32 "TXOP"
//     4  u32 salt (= the header's)
//     8  u64 sequence number (the record's offset in the journal)
//    16  u32 length of the whole record, checksum included
//    20  u16 number of files F
//    22  u32 number of regions R
//    26  F times: u16 name length, the file's name (no directory: the file
//        lies beside the journal), u32 record length (the data file's, 0 for
//        an index), u64 size before, u64 size after the operation
//        R times: u16 file index, u64 offset, u32 length, the new bytes
//   end  u32 crc32 of the record before it
// After the regions of a record are written the file is cut (or grown) to
// its size after. A region holds only the bytes the operation changed.
//
// A large operation is written in pieces: once what it changed passes
// kOpSpillAt, those bytes go into the journal as a piece, laid out as a
// record but with the magic "TXPC" (u32 0x43505854), not synced, and are
// dropped from memory; the rest, and whatever the operation changes after,
// goes into later pieces and finally into its record ("TXOP"), whose sync
// commits the pieces before it with it. Pieces belong to the record that
// follows them and are played (in order, before it) only with it: pieces
// with no whole record behind them are an operation that never committed,
// and are dropped. The writer holds the journal's writer lock from its
// first piece to its record, and the journal holds no record before the
// pieces (it is checkpointed first), so nothing else lies between them.
// Journals without pieces (all that earlier versions write) read as before;
// an earlier version reading a journal with pieces stops at the first
// piece, as at the end of the records.
//
// The records of the current salt follow the header back to back; the
// first place that is not a whole record of that salt ends them. So an
// emptied journal need not be cut: a new salt in the header turns every
// record behind it into a left-over, and the next record is written over
// them from the start. A single-user writer keeps the journal at its
// length that way (given once, written with zeros): a commit then
// overwrites blocks the file has already, and its sync flushes data only,
// where a journal that grows must also commit its new size. Salts count
// up, so a left-over never carries the salt of the records that follow the
// header. A journal cut to its header at every checkpoint, as earlier
// versions and network mode leave it, has the same records and is read
// the same way.
//
// Who a record belongs to: before anything is played back every file of
// every record is checked: it must exist (an index may be missing), a data
// file's header must carry the record's record length, and it must be no
// shorter than the smallest size the records give it. A journal
// that fails this belongs to other files; it is never played and the
// directory's blocks are refused (error 10186) until it is repaired.
//
// The directory's identity: a random number kept in the club database
// (MedlReda.Dat), in the last 20 bytes of its header record (record 0), which
// the engine's header at its start never reaches and earlier versions leave
// zero: "TXBIBLID", the u64 identity, a crc32 of the 16 bytes before it. It
// is made at the first writing open of a directory whose club database has
// none. A journal whose header names another identity than the directory's
// belongs to another directory: it is set aside, never played.
//
// A header torn while it was written (only ever at a checkpoint, after every
// record was synced into the files) is recognised by the records behind it:
// when the files hold every byte and size the records of the first record's
// salt give them, the header is written anew and the records are left-overs;
// otherwise the journal is damaged (error 10187) until it is repaired.
//
// Whoever changes a file outside the journal (creating, deleting, renaming,
// copying or reorganising a block) checkpoints first, so that no record is
// ever played over a file it was not written for.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "blockfile.h"

namespace tallux::store {

inline constexpr const char* kOpJournalName = "Tallux.Jnl";
inline constexpr std::size_t kOpHeader = 32;
// An operation that has changed this many bytes writes them into the
// journal as a piece (see above) instead of holding them.
inline constexpr uint64_t kOpSpillAt = 64u << 10;
// Past this length of records the journal is checkpointed and emptied
// after a change.
inline constexpr uint64_t kOpCheckpointAt = 1u << 20;
// The length a single-user journal is given with zeros once, room for the
// records up to a checkpoint and the one that passes it.
inline constexpr uint64_t kOpKeptLength = kOpCheckpointAt + (64u << 10);

// The file that keeps the directory's identity.
inline constexpr const char* kDirIdentityFile = "MedlReda.Dat";

struct OpFile {
    std::string name;      // file name in the journal's directory
    uint32_t recLen = 0;   // data file: its record length; index: 0
    uint64_t before = 0;
    uint64_t after = 0;
    int fd = -1;           // where the record is written now (not stored)
};

struct OpRegion {
    uint16_t file = 0;
    uint64_t off = 0;
    std::string bytes;
};

struct OpRecord {
    std::vector<OpFile> files;
    std::vector<OpRegion> regions;
};

// What a writer knows of the journal between its commits: where its
// records end and which files they name. Checked against the file under
// the writer lock before it is used (another program may have written or
// emptied the journal meanwhile) and read anew when it does not hold.
struct OpTail {
    bool known = false;
    bool keepLength = false;  // emptied by a new salt, not cut (single-user)
    uint32_t salt = 0;
    uint64_t end = kOpHeader;  // where the next record goes
    std::set<std::string> names;
};

std::string opJournalPath(const std::string& dir);
std::string dirOf(const std::string& path);
std::string baseOf(const std::string& path);

// Opens (creating with a fresh header) the journal; a header that is torn
// or missing is written anew only when the journal holds no record.
IoError openOpJournal(const std::string& path, int& fd);
// Gives the journal its kept length with zeros behind what it holds (never
// over it) and syncs it; a journal that cannot grow is left as it was.
IoError prefillOpJournal(int fd, uint64_t length);
// Brings tail up to date with the journal (see OpTail).
IoError refreshOpTail(int fd, OpTail& tail);
// Writes the record behind the current ones and syncs the journal: the
// operation is committed. When the sync fails and the record, written whole,
// cannot be taken back either, standing is set: it is there for whoever reads
// the journal next, and the operation counts as committed.
IoError appendOpRecord(int fd, OpTail& tail, const OpRecord& rec, bool* standing = nullptr);
// Writes a piece of a running operation behind the journal's records,
// without a sync; what was written of a failed one is cleared.
IoError appendOpPiece(int fd, OpTail& tail, const OpRecord& rec);
// Each piece in [from, to) of the journal, in order (JournalDamaged when
// anything there is not a whole piece of the salt).
IoError forEachOpPiece(int fd, uint32_t salt, uint64_t from, uint64_t to,
                       const std::function<IoError(OpRecord&)>& fn);
// Writes the bytes of the pieces in [from, to) in place, into the files of
// the record that committed them (their fds by name); the sizes are the
// record's (applyOpRecord after it). Bytes a piece wrote past a size the
// operation later cut the file to are written again by a later piece or
// the record (records and index pages are written whole) or cut off by it.
IoError applyOpPieces(int fd, uint32_t salt, uint64_t from, uint64_t to, const OpRecord& commit);
// Writes a committed record's regions in place and gives each file its size
// after (no sync).
IoError applyOpRecord(const OpRecord& rec);

struct OpScan {
    std::vector<OpRecord> records;  // whole records of the current salt, in order (with their pieces)
    bool headerDamaged = false;     // header unreadable though records may follow
    uint64_t length = 0;            // journal file length
    uint32_t salt = 0;              // the header's
    uint64_t end = kOpHeader;       // behind the last whole record (pieces behind it are dropped)
    uint64_t identity = 0;          // the header's directory identity
    // Behind a torn header: the records of the salt of the first one.
    std::vector<OpRecord> tornRecords;
    uint32_t tornSalt = 0;
};
IoError scanOpJournal(int fd, OpScan& scan);
// Checks that every file the records name is the file they were written for
// (see above). dir is the journal's directory. why gets the file at fault.
bool opRecordsMatchFiles(const std::string& dir, const std::vector<OpRecord>& records, std::string& why);
// Plays every whole record again, syncs the files they name, then empties
// the journal. played = the number of records played. With a tail, the
// journal is emptied as the tail keeps it and the tail follows.
IoError replayOpJournal(const std::string& dir, int fd, int* played = nullptr, OpTail* tail = nullptr);
// Syncs every file the journal names and empties it.
IoError checkpointOpJournal(const std::string& dir, int fd, OpTail* tail = nullptr);
// Empties the journal as the tail keeps it (see resetOpJournal), and the
// tail with it.
IoError emptyOpJournal(int fd, OpTail* tail);
// A new salt in the header, synced; the records cut off unless keepLength
// (then only a length past kOpKeptLength is cut back to it).
// The identity of the header is kept unless one is given.
IoError resetOpJournal(int fd, bool keepLength = false, uint32_t* salt = nullptr, const uint64_t* identity = nullptr);

// The directory's identity (0: none, or no club database).
uint64_t readDirIdentity(const std::string& dir);
// Gives the club database of dir an identity when it has none (written and
// synced); id the identity after (0 when there is no club database).
IoError makeDirIdentity(const std::string& dir, uint64_t& id);
// Takes the identity out of a club database (a copy of it in another
// directory is another directory and gets one of its own).
IoError clearDirIdentity(const std::string& path);
// True when the header is torn and the files hold everything the records
// behind it wrote: the damage is harmless.
bool opTornHeaderHarmless(const std::string& dir, const OpScan& scan);
// Writes a torn header anew when that is harmless (and rescans); error
// 10187 when it is not.
IoError mendTornOpHeader(const std::string& dir, int fd, OpScan& scan, uint64_t identity);

}  // namespace tallux::store
