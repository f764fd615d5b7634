#include "isam.h"
#include "record_keys.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <new>

#include "blockfile.h"
#include "btree.h"
#include "lock.h"
#include "opjournal.h"

#include <strings.h>

namespace tallux {

using namespace store;

namespace {

constexpr std::size_t kMaxName = 192;
constexpr std::size_t kMaxBlocks = 64;
constexpr int32_t kMaxRecordLength = 1 << 20;
constexpr uint64_t kMaxImage = 64u << 20;  // data files up to this size are read whole
// A block closed inside a large operation lets go of an image this large
// once its changes are in the journal's pieces.
constexpr uint64_t kShedAt = 256u << 10;

int32_t classFor(int32_t e) {
    using namespace isam_err;
    switch (e) {
    case 0: return ClassNone;
    case FindNotFound: case SearchNotFound: case NextAtEnd: case DuplicateKey: case DeleteKeyNotFound:
        return ClassCondition;
    case IndexOpen: case IndexDamaged: case DataDamaged: case WrongRecordLength: case HeaderDamaged:
    case JournalForeign: case JournalDamaged: case JournalPending:
        return ClassDamaged;
    case NoDataFile: case IoRead: case IoWrite: case IoSync: case LockFailed: case Create: case Handles:
    case CommittedPending:
    case PageStack:
        return ClassIo;
    default: return ClassUsage;
    }
}

struct Cursor {
    std::string key;
    int64_t rec = INT64_MIN;
    bool inclusive = true;  // the next entry may equal (key, rec)
    IxPlace place{};        // where NextKey found (key, rec), if it did
};

std::vector<KeyDescr> keyList(int n, const KeyDescrs& keys) {
    return std::vector<KeyDescr>(keys.begin(), keys.begin() + n);
}

bool sameKeys(const std::vector<KeyDescr>& a, const std::vector<IxKey>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (IndexTree::widthFor(a[i].length) != b[i].width || a[i].duplicates != b[i].dups) return false;
    return true;
}

int openFile(const std::string& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0644); }

// Every program that has a block open holds a lock on one byte far beyond
// the data: exclusive in single-user mode, shared in network mode. So a
// second program can neither open a block in use single-user nor rebuild it
// under another program's feet. Where the file system has no locks, single-
// user mode goes on without this guard.
constexpr off_t kInUseByte = off_t(1) << 40;
int lockInUse(int fd, bool shared) {
    struct flock fl {};
    fl.l_type = shared ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kInUseByte;
    fl.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        return errno;
    }
    return 0;
}
bool heldByOther(int e) { return e == EAGAIN || e == EACCES; }

std::string foundOr(const std::string& path) {
    std::string found;
    return existsIgnoringCase(path, &found) ? found : path;
}

// One mapping let go of, kept for the next image (its pages are in memory
// already: a block opened, read and closed again and again, as the desktop and
// every export do, would otherwise have the system clear and map the same
// pages each time). At most one, and only one of a size that an operation's
// peak does not feel; its bytes up to `used` are not yet zero.
struct SpareMapping {
    std::mutex m;
    char* p = nullptr;
    std::size_t cap = 0, used = 0;
};
SpareMapping& spare() {
    static SpareMapping s;
    return s;
}
constexpr std::size_t kSpareMax = 4u << 20;

// The bytes of a data file held in memory, in a mapping of their own: it
// grows in place (mremap moves pages, it copies nothing) by an eighth at a
// time, and what it lets go of goes back to the system at once (but for one
// mapping of up to 4 MiB of a closed block, kept for the next image). A string would double its
// room at every growth and hold the old bytes and the new ones while it
// copies. Bytes past the size are always zero.
class FileImage {
public:
    FileImage() = default;
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;
    ~FileImage() { release(true); }
    FileImage& operator=(const std::string& bytes) {
        release();
        resize(bytes.size());
        if (!bytes.empty()) std::memcpy(p_, bytes.data(), bytes.size());
        return *this;
    }
    std::size_t size() const { return n_; }
    char* data() { return p_; }
    const char* data() const { return p_; }
    // New bytes are zero.
    void resize(std::size_t n) {
        if (n > cap_) reserve(n + std::max<std::size_t>(n / 8, 64u << 10));
        if (n < n_) std::memset(p_ + n, 0, n_ - n);
        n_ = n;
    }
    void clear() { release(); }
    // Gives the mapping back to the system; with keep, the block is closed
    // and its mapping may be kept for the next image.
    void release(bool keep = false) {
        if (!p_) return;
        char* old = nullptr;
        std::size_t oldCap = 0;
        if (keep && cap_ <= kSpareMax) {
            SpareMapping& s = spare();
            std::lock_guard<std::mutex> g(s.m);
            old = s.p;
            oldCap = s.cap;
            s.p = p_;
            s.cap = cap_;
            s.used = n_;
        } else {
            old = p_;
            oldCap = cap_;
        }
        if (old) ::munmap(old, oldCap);
        p_ = nullptr;
        n_ = cap_ = 0;
    }

private:
    void reserve(std::size_t want) {
        const std::size_t page = 4096;
        want = (want + page - 1) / page * page;
        if (!p_) {
            SpareMapping& s = spare();
            std::unique_lock<std::mutex> g(s.m);
            if (s.p && s.cap >= want) {
                p_ = s.p;
                cap_ = s.cap;
                const std::size_t used = s.used;
                s.p = nullptr;
                s.cap = s.used = 0;
                g.unlock();
                std::memset(p_, 0, used);
                return;
            }
        }
        void* q = p_ ? ::mremap(p_, cap_, want, MREMAP_MAYMOVE)
                     : ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (q == MAP_FAILED) throw std::bad_alloc();
        p_ = static_cast<char*>(q);
        cap_ = want;
    }
    char* p_ = nullptr;
    std::size_t n_ = 0, cap_ = 0;
};

}  // namespace

struct Block {
    std::string datPath, ixPath, jnlPath, diaPath, dir;
    int dat = -1;
    int ix = -1;
    bool readOnly = false;
    bool network = false;
    DatHeader hdr;
    IndexTree tree;
    DiaFile dia;
    uint64_t seen = 0;
    bool broken = false;  // cached state no longer known to match the files
    std::vector<Cursor> cursors;
    // An image of the data file, read on the first GetRec or change and kept
    // up to date by every change; dropped whenever the state is read again.
    FileImage image;
    bool imaged = false;
    // Closed inside the running operation with every change of it in the
    // journal's pieces: the image was let go of, and the file with those
    // pieces laid over it gives it again.
    bool shed = false;
    // The changes of the running operation, by file and offset, written
    // when the operation ends.
    bool inOp = false;
    bool opLocked = false;  // network mode: the block's lock is held to the end of the operation
    std::map<std::pair<int, uint64_t>, std::string> pending;
    // For each place of the data file in pending, the bytes the file holds
    // there (up to a record's length), so that only what changes is written.
    std::map<std::pair<int, uint64_t>, std::string> before;
    // The index file's bytes as written, to the same end.
    std::string ixImage;
    // A change failed while the block was open: its index is rebuilt at the
    // next open.
    bool indexSuspect = false;
    bool closing = false;  // the change that clears the index's open flag
    // Read-only, a damaged block is read as far as it can be: the records
    // that are whole, through an index built from them in memory.
    int32_t expectedLength = 0;  // the record length the opener expects (0: any)
    BlockDamage damage;

    ~Block() {
        if (dat >= 0) ::close(dat);
        if (ix >= 0) ::close(ix);
    }
    int nKeys() const { return static_cast<int>(hdr.keys.size()); }
};

// Bytes of the data file as the block holds them: from the image when there
// is one (inside an operation the image is ahead of the file), else from the file.
// A block of the program with an index (counted: one whose every live
// record has its key once, the member and entry files; the giro registers
// refuse a repeated key, so a record may lack one).
bool keyedKind(int32_t recordLength, bool* counted = nullptr) {
    const BlockKind* k = recordLength > 0 ? BlockKindForLength(recordLength) : nullptr;
    if (counted) *counted = k && k->numberOfKeys > 0 && k->key.duplicates;
    return k && k->numberOfKeys > 0;
}

// The cheap check of a keyed block's index against its data file at the
// open (the whole index is in memory then): as many entries of key 1 as the
// header counts live records, and every entry naming a record of the file.
bool indexAgrees(const Block& b, bool counts) {
    if (b.hdr.keys.empty() || b.tree.keys.empty()) return true;
    if (counts && b.tree.keys[0].count != b.hdr.live) return false;
    for (std::size_t p = 1; p < b.tree.pages.size(); ++p) {
        const IxNode& n = b.tree.pages[p];
        if (!n.leaf || n.keyNr != 0) continue;
        for (const IxEntry& e : n.e)
            if (e.rec < 1 || static_cast<uint32_t>(e.rec) >= b.hdr.slots) return false;
    }
    return true;
}

int readRecordBytes(Block& b, void* buf, std::size_t n, uint64_t off) {
    if (b.imaged && off + n <= b.image.size()) {
        std::memcpy(buf, b.image.data() + off, n);
        return 0;
    }
    return readAt(b.dat, buf, n, off);
}

// The operation journal of one directory as this store uses it.
struct DirJournal {
    std::string dir, path;
    int fd = -1;
    bool writer = false;  // the writer lock is held
    IoError refused;      // a journal that cannot be played: the directory's blocks are refused
    // Read-only use: the whole records waiting in the journal, laid over
    // the files when they are read.
    std::vector<OpRecord> overlay;
    bool scanned = false;
    OpTail tail;
    bool bound = false;  // the header carries the directory's identity
    // The pieces the running operation has written, [pieceStart, pieceEnd)
    // of the journal, under the writer lock (spillHeld: taken for them).
    uint64_t pieceStart = 0, pieceEnd = 0;
    bool spillHeld = false;
    bool pieceLost = false;  // the journal changed under them: the operation cannot commit
    bool hasPieces() const { return pieceEnd > pieceStart; }
    ~DirJournal() {
        if (fd >= 0) ::close(fd);
    }
};

// The journal's byte 1: held exclusively while a record is appended and
// written in place, while the journal is played or emptied, and in network
// mode through a whole operation.
constexpr off_t kWriterByte = 1;

int lockByte(int fd, short type, off_t at, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        return errno;
    }
    return 0;
}

// The bytes of a file as the whole records of a journal leave them.
void overlayFile(std::string& bytes, const std::string& name, const std::vector<OpRecord>& records) {
    for (const OpRecord& r : records) {
        int idx = -1;
        for (std::size_t i = 0; i < r.files.size(); ++i)
            if (::strcasecmp(r.files[i].name.c_str(), name.c_str()) == 0) idx = static_cast<int>(i);
        if (idx < 0) continue;
        for (const OpRegion& g : r.regions) {
            if (g.file != idx) continue;
            if (g.off + g.bytes.size() > bytes.size()) bytes.resize(g.off + g.bytes.size());
            std::memcpy(bytes.data() + g.off, g.bytes.data(), g.bytes.size());
        }
        bytes.resize(r.files[static_cast<std::size_t>(idx)].after);
    }
}

namespace {
// The regions of a record for the bytes now at off of a file that held was
// there: the spans that differ, and whatever lies past what it held. The
// bytes are compared a block at a time; spans one block apart or closer
// are written as one (a region's own head is about as long).
void addChanged(OpRecord& rec, uint16_t file, uint64_t off, const std::string& now, std::string_view was) {
    constexpr std::size_t kBlock = 16;
    const std::size_t common = std::min(now.size(), was.size());
    const char* a = now.data();
    const char* b = was.data();
    auto differs = [&](std::size_t i) {
        uint64_t x[2], y[2];
        std::memcpy(x, a + i, kBlock);
        std::memcpy(y, b + i, kBlock);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) != 0;
    };
    std::size_t from = 0, to = 0;  // the span being gathered, [from, to)
    bool open = false;
    auto flush = [&] {
        // Trimmed to the bytes that differ at both ends.
        while (from < to && from < common && a[from] == b[from]) ++from;
        while (to > from && to <= common && a[to - 1] == b[to - 1]) --to;
        if (from < to) rec.regions.push_back({file, off + from, now.substr(from, to - from)});
        open = false;
    };
    auto mark = [&](std::size_t lo, std::size_t hi) {
        if (open && lo <= to + kBlock) {
            to = hi;
            return;
        }
        if (open) flush();
        from = lo, to = hi, open = true;
    };
    std::size_t i = 0;
    for (; i + kBlock <= common; i += kBlock)
        if (differs(i)) mark(i, i + kBlock);
    for (; i < common; ++i)
        if (a[i] != b[i]) mark(i, i + 1);
    if (now.size() > common) mark(common, now.size());
    if (open) flush();
}
}  // namespace

struct Store::Impl {
    bool started = false;
    int mode = 0;
    StoreStatus st;
    std::vector<std::unique_ptr<Block>> blocks;
    std::map<std::string, std::unique_ptr<DirJournal>> journals;
    int opDepth = 0;
    uint64_t staged = 0;             // changes staged so far (of every operation)
    std::vector<uint64_t> opMarks;   // staged when each open operation began
    bool poisoned = false;           // a nested operation was given up after staging
    StoreStatus poison;              // why
    std::vector<Block*> opBlocks;                   // blocks with changes in the running operation
    std::vector<std::unique_ptr<Block>> lingering;  // closed inside it, with changes still to write
    std::vector<DirJournal*> opWriters;             // network mode: writer locks held for it
    uint64_t unspilled = 0;  // bytes held for the running operation since it last wrote a piece
    bool spillOff = false;   // a piece could not be written: the rest stays in memory
    int32_t redone = 0;  // committed records written again from the journal after a failed write
    std::function<void()> redoneNotice;
    std::vector<std::string> setAside;  // journals of other directories moved aside

    void ok() { st = StoreStatus{}; }
    void fail(int32_t e, int dos = 0) {
        st.ok = false;
        st.error = e;
        st.dosError = dos;
        st.errorClass = classFor(e);
    }
    void fail(const IoError& e) { fail(e.error, e.dosError); }

    Block* get(BlockHandle h) {
        if (h <= 0 || static_cast<std::size_t>(h) > blocks.size() || !blocks[h - 1]) {
            fail(isam_err::NotOpen);
            return nullptr;
        }
        return blocks[h - 1].get();
    }

    // ------------------------------------------------ the directory journal

    void lockWriter(DirJournal& j) {
        if (!j.writer && j.fd >= 0 && lockByte(j.fd, F_WRLCK, kWriterByte, true) == 0) j.writer = true;
    }
    void unlockWriter(DirJournal& j) {
        if (j.writer && j.fd >= 0) lockByte(j.fd, F_UNLCK, kWriterByte, false);
        j.writer = false;
    }

    // The journal of a directory, played at first use: what a crash left
    // committed is written to the files before anything is read from them.
    DirJournal* journalFor(const std::string& dir, bool readOnly) {
        auto& slot = journals[dir];
        if (!slot) {
            slot = std::make_unique<DirJournal>();
            slot->dir = dir;
            slot->path = opJournalPath(dir);
        }
        DirJournal& j = *slot;
        if (j.refused && !existsIgnoringCase(j.path)) {
            j.refused = {};  // the journal was taken away (repair)
            j.scanned = false;
        }
        if (j.fd >= 0 || j.refused) return &j;
        if (readOnly) {
            if (!j.scanned) {
                j.scanned = true;
                int fd = ::open(j.path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    OpScan scan;
                    IoError e = scanOpJournal(fd, scan);
                    ::close(fd);
                    std::string why;
                    const uint64_t id = readDirIdentity(dir);
                    if (e) j.refused = e;
                    else if (scan.headerDamaged && opTornHeaderHarmless(dir, scan)) {
                        // Torn by a checkpoint: the files hold every record.
                    } else if (scan.headerDamaged) j.refused = {isam_err::JournalDamaged, 0};
                    else if (!scan.records.empty() && scan.identity != 0 && scan.identity != id)
                        j.refused = {isam_err::JournalForeign, 0};  // another directory's: set aside at a writing open
                    else if (!opRecordsMatchFiles(dir, scan.records, why)) j.refused = {isam_err::JournalForeign, 0};
                    else j.overlay = std::move(scan.records);
                }
            }
            return &j;
        }
        if (IoError e = openOpJournal(j.path, j.fd)) {
            // A directory that cannot be written is opened read-only or not at all.
            j.fd = -1;
            fail(e);
            return nullptr;
        }
        lockWriter(j);
        int played = 0;
        j.tail.keepLength = mode != 2;
        IoError e = setAsideForeign(j);
        if (!e) e = replayOpJournal(dir, j.fd, &played, &j.tail);
        // A journal that cannot grow goes on at the length it has.
        if (!e && j.tail.keepLength) (void)prefillOpJournal(j.fd, kOpKeptLength);
        unlockWriter(j);
        if (e) {
            j.refused = e;
            ::close(j.fd);
            j.fd = -1;
        } else if (played > 0) {
            for (auto& b : blocks)
                if (b && b->dir == dir) b->broken = true;
        }
        return &j;
    }

    // The journal for a use that begins while no block of the directory is
    // open here (an open, or a block made, deleted or copied). One kept from
    // an earlier such use tells nothing now: another program may have
    // committed records since and been killed before it wrote them in place.
    // It is opened and played again before a file of the directory is read.
    DirJournal* journalForNewUse(const std::string& dir, bool readOnly) {
        auto it = journals.find(dir);
        if (it != journals.end() && it->second && !it->second->refused && !it->second->writer && !usedHere(dir))
            journals.erase(it);
        return journalFor(dir, readOnly);
    }

    // A journal whose records name another directory's identity is moved
    // aside (never played) and a new one made in its place.
    IoError setAsideForeign(DirJournal& j) {
        OpScan scan;
        if (IoError e = scanOpJournal(j.fd, scan)) return e;
        const uint64_t id = readDirIdentity(j.dir);
        if (scan.identity == 0 || scan.identity == id || scan.records.empty()) return {};
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        std::string aside = j.dir + "/Tallux-annat-bibliotek-" + stamp + ".Jnl";
        for (int k = 2; existsIgnoringCase(aside) && k < 100; ++k)
            aside = j.dir + "/Tallux-annat-bibliotek-" + stamp + "-" + std::to_string(k) + ".Jnl";
        if (::rename(j.path.c_str(), aside.c_str()) != 0) return {isam_err::JournalForeign, errno};
        ::close(j.fd);  // its writer lock with it
        j.fd = -1;
        j.writer = false;
        if (int e = syncDirOf(j.path)) return {isam_err::IoSync, e};
        if (IoError e = openOpJournal(j.path, j.fd)) return e;
        lockWriter(j);
        setAside.push_back(aside);
        return {};
    }
    // Before the first record is written: the journal carries the
    // directory's identity, which the club database is given first when it
    // has none. Only an empty journal takes it (its header is written anew);
    // one that cannot be bound now is bound at a later write.
    void bindIdentity(DirJournal& j) {
        if (j.bound || j.hasPieces()) return;
        uint64_t id = 0;
        if (makeDirIdentity(j.dir, id) || id == 0) return;
        OpScan scan;
        if (scanOpJournal(j.fd, scan) || scan.headerDamaged) return;
        if (scan.identity == id) {
            j.bound = true;
            return;
        }
        if (!scan.records.empty()) return;
        uint32_t salt = 0;
        j.tail.known = false;
        if (resetOpJournal(j.fd, j.tail.keepLength, &salt, &id)) return;
        j.bound = true;
    }

    DirJournal* journalOf(const Block& b) {
        auto it = journals.find(b.dir);
        return it == journals.end() ? nullptr : it->second.get();
    }

    // Syncs what the journal names and empties it.
    IoError checkpoint(DirJournal& j) {
        if (j.fd < 0) return {};
        // Pieces of the running operation follow the header alone: nothing
        // committed waits, and they must stay.
        if (j.hasPieces()) return {};
        const bool held = j.writer;
        lockWriter(j);
        IoError e = checkpointOpJournal(j.dir, j.fd, &j.tail);
        if (!held) unlockWriter(j);
        return e;
    }
    IoError checkpointDir(const std::string& dir) {
        // Not used by this store yet: what another run left is played first.
        DirJournal* j = journalForNewUse(dir, false);
        if (!j) return {st.error, st.dosError};
        if (j->refused) return j->refused;
        return checkpoint(*j);
    }

    // ------------------------------------------------ reading the state

    // Reads the header and the index back from the files (through the
    // journal's waiting records for a block opened read-only).
    IoError reload(Block& b) {
        IoError e = reloadFiles(b);
        if (!b.readOnly || b.expectedLength <= 0) return e;
        if (e && (e.error == isam_err::IndexDamaged || e.error == isam_err::HeaderDamaged)) {
            if (IoError v = readDamaged(b, e)) return v;
            return {};
        }
        // Single-user only: in network mode another program may be writing
        // its committed change in place while this one reads without a lock.
        bool counted = false;
        if (!e && mode != 2 && keyedKind(b.expectedLength, &counted) && !indexAgrees(b, counted)) {
            // Every live record has its key once: an index that counts
            // otherwise is not this data file's.
            if (IoError v = readDamaged(b, {isam_err::IndexDamaged, 0})) return v;
        }
        return e;
    }

    // The damaged block as far as it can be read (read-only): the records
    // that are whole, and an index built from them in memory. Nothing is
    // written. The original error when nothing can be read.
    IoError readDamaged(Block& b, IoError why) {
        DirJournal* j = journalOf(b);
        if (j && !j->overlay.empty()) return why;  // waiting changes over damage: not read
        uint64_t size = 0;
        if (int e = fileSize(b.dat, size)) return {isam_err::IoRead, e};
        uint8_t buf[kDatHeaderMax];
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, kDatHeaderMax));
        if (n == 0 || readAt(b.dat, buf, n, 0) != 0) return why;
        DatHeader h;
        if (decodeDatHeader(buf, n, h) != HeaderState::Ok || h.recLen != static_cast<uint32_t>(b.expectedLength))
            return why;
        const BlockKind* kind = BlockKindForLength(b.expectedLength);
        if (!h.keys.empty() && (!kind || !kind->keyOf)) return why;
        const uint64_t whole = size / h.recLen;
        const uint32_t slots = static_cast<uint32_t>(std::max<uint64_t>(1, std::min<uint64_t>(h.slots, whole)));
        const uint64_t bytes = uint64_t(slots) * h.recLen;
        if (bytes > kMaxImage) return why;
        std::string image(bytes, '\0');
        if (int e = readAt(b.dat, image.data(), image.size(), 0)) return {isam_err::IoRead, e};
        IndexTree t;
        if (!h.keys.empty()) t.init(h.keys);
        uint32_t live = 0;
        for (uint32_t r = 1; r < slots; ++r) {
            const uint8_t* rec = reinterpret_cast<const uint8_t*>(image.data()) + uint64_t(r) * h.recLen;
            if (getU32(rec) != 0) continue;
            ++live;
            if (!h.keys.empty()) t.insert(0, t.cut(0, kind->keyOf(rec).substr(0, kMaxKeyLength)), static_cast<int32_t>(r));
        }
        b.damage.damaged = true;
        b.damage.headerLive = static_cast<int32_t>(h.live);
        b.damage.readable = static_cast<int32_t>(live);
        b.damage.cut = slots < h.slots || size < uint64_t(h.slots) * h.recLen;
        b.damage.indexRebuilt = !h.keys.empty();
        b.damage.indexMissing = !h.keys.empty() && b.ix < 0;
        h.slots = slots;
        h.live = live;
        h.freeHead = 0;
        b.hdr = h;
        b.tree = std::move(t);
        b.ixImage.clear();
        b.image = image;
        b.imaged = true;
        b.broken = false;
        return {};
    }

    IoError reloadFiles(Block& b) {
        uint64_t size = 0;
        if (int e = fileSize(b.dat, size)) return {isam_err::IoRead, e};
        DirJournal* j = journalOf(b);
        const bool overlaid = b.readOnly && j && !j->overlay.empty();
        std::string whole;
        if (overlaid) {
            whole.resize(size);
            if (int e = readAt(b.dat, whole.data(), size, 0)) return {isam_err::IoRead, e};
            overlayFile(whole, baseOf(b.datPath), j->overlay);
            size = whole.size();
        }
        if (size == 0) return {isam_err::HeaderDamaged, 0};
        uint8_t buf[kDatHeaderMax];
        std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, kDatHeaderMax));
        if (overlaid) std::memcpy(buf, whole.data(), n);
        else if (int e = readAt(b.dat, buf, n, 0)) return {isam_err::IoRead, e};
        DatHeader h;
        if (decodeDatHeader(buf, n, h) != HeaderState::Ok) return {isam_err::HeaderDamaged, 0};
        const uint64_t want = uint64_t(h.slots) * h.recLen;
        if (size < want) return {isam_err::HeaderDamaged, 0};
        if (size > want) {
            // Zeros behind the last record are room taken for an operation that
            // never committed: given back. Anything else is no bytes of ours.
            std::string extra(size - want, '\0');
            if (overlaid) extra.assign(whole, want, size - want);
            else if (int e = readAt(b.dat, extra.data(), extra.size(), want)) return {isam_err::IoRead, e};
            if (extra.find_first_not_of('\0') != std::string::npos) return {isam_err::HeaderDamaged, 0};
            if (!b.readOnly && !overlaid && ::ftruncate(b.dat, static_cast<off_t>(want)) != 0)
                return {isam_err::IoWrite, errno};
            if (overlaid) whole.resize(want);
        }
        if (h.keys.size() != b.hdr.keys.size() && !b.hdr.keys.empty()) return {isam_err::DataDamaged, 0};
        if (!h.keys.empty()) {
            if (b.ix < 0) return {isam_err::IndexDamaged, ENOENT};
            uint64_t isz = 0;
            if (int e = fileSize(b.ix, isz)) return {isam_err::IoRead, e};
            std::string bytes(isz, '\0');
            if (int e = readAt(b.ix, bytes.data(), bytes.size(), 0)) return {isam_err::IndexDamaged, e};
            if (overlaid) overlayFile(bytes, baseOf(b.ixPath), j->overlay);
            if (bytes.size() >= kPageSize) {
                const uint64_t pages = getU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 12);
                if (pages > 0 && pages * kPageSize < bytes.size()) {
                    bytes.resize(pages * kPageSize);
                    if (!b.readOnly && !overlaid) (void)::ftruncate(b.ix, static_cast<off_t>(pages * kPageSize));
                }
            }
            std::string why;
            IndexTree t;
            if (!t.load(bytes, why) || !sameKeys(h.keys, t.keys)) return {isam_err::IndexDamaged, 0};
            b.tree = std::move(t);
            b.ixImage = std::move(bytes);
        } else {
            b.ixImage.clear();
        }
        b.hdr = h;
        b.broken = false;
        b.imaged = false;
        b.shed = false;
        b.image.clear();
        if (overlaid) {
            b.image = whole;
            b.imaged = true;
        }
        return {};
    }

    bool ensureImage(Block& b) {
        if (b.imaged) return true;
        const uint64_t size = uint64_t(b.hdr.slots) * b.hdr.recLen;
        if (size > kMaxImage) {
            fail(isam_err::IoRead, EFBIG);
            return false;
        }
        b.image.resize(size);
        if (b.shed) {
            if (IoError e = unshed(b)) {
                b.image.clear();
                fail(e);
                return false;
            }
            b.imaged = true;
            b.shed = false;
            return true;
        }
        if (int e = readAt(b.dat, b.image.data(), b.image.size(), 0)) {
            b.image.clear();
            fail(isam_err::IoRead, e);
            return false;
        }
        b.imaged = true;
        return true;
    }
    // The image of a block that let go of it: the file as it is, the pieces
    // of the running operation laid over it one at a time.
    IoError unshed(Block& b) {
        uint64_t have = 0;
        if (int e = fileSize(b.dat, have)) return {isam_err::IoRead, e};
        const uint64_t size = b.image.size();
        const uint64_t n = std::min(have, size);
        if (int e = readAt(b.dat, b.image.data(), n, 0)) return {isam_err::IoRead, e};
        std::memset(b.image.data() + n, 0, size - n);
        DirJournal* j = journalOf(b);
        if (j && j->fd >= 0 && j->hasPieces()) {
            const std::string name = baseOf(b.datPath);
            IoError e = forEachOpPiece(j->fd, j->tail.salt, j->pieceStart, j->pieceEnd, [&](OpRecord& r) {
                for (std::size_t i = 0; i < r.files.size(); ++i) {
                    if (::strcasecmp(r.files[i].name.c_str(), name.c_str()) != 0) continue;
                    for (const OpRegion& g : r.regions) {
                        if (g.file != i) continue;
                        if (g.off + g.bytes.size() > b.image.size()) b.image.resize(g.off + g.bytes.size());
                        std::memcpy(b.image.data() + g.off, g.bytes.data(), g.bytes.size());
                    }
                    b.image.resize(r.files[i].after);
                }
                return IoError{};
            });
            if (e) return e;
        }
        b.image.resize(size);
        return {};
    }

    // ------------------------------------------------ network locks

    // Takes the locks and brings the cached state up to date. In network
    // mode an operation takes the directory's writer lock first and then
    // holds every block it touches exclusively to its end, so that what it
    // read is still true when it writes.
    bool enter(Block& b, bool write) {
        if (!b.network) {
            if (b.broken && !b.inOp) {
                if (IoError e = reload(b)) {
                    fail(e);
                    return false;
                }
            }
            return true;
        }
        if (b.opLocked) return true;
        DirJournal* j = journalOf(b);
        const bool inOp = opDepth > 0;
        if (j && j->fd >= 0) {
            // Every writer empties the journal before it lets go of the writer
            // lock: a record found under the lock belongs to a writer that died
            // after committing it. It is played before anything is read.
            uint64_t jl = 0;
            const bool held = j->writer;
            if (inOp && !held) {
                lockWriter(*j);
                opWriters.push_back(j);
            }
            if (!j->hasPieces() && fileSize(j->fd, jl) == 0 && jl > kOpHeader && (inOp || !held)) {
                if (!inOp) lockWriter(*j);
                int played = 0;
                IoError e = replayOpJournal(j->dir, j->fd, &played, &j->tail);
                if (!inOp) unlockWriter(*j);
                if (e) {
                    fail(e);
                    return false;
                }
                if (played > 0)
                    for (auto& o : blocks)
                        if (o && o->dir == b.dir) o->broken = true;
            }
        }
        IoError e = (write || inOp) ? b.dia.lockExclusive() : b.dia.lockShared();
        if (e) {
            fail(e);
            return false;
        }
        uint64_t c = b.dia.counter();
        if (c != b.seen || b.broken) {
            if (IoError r = reload(b)) {
                b.broken = true;
                b.dia.unlock();
                fail(r);
                return false;
            }
            b.seen = c;
        }
        if (inOp) b.opLocked = true;
        return true;
    }
    void leave(Block& b) {
        if (b.network && !b.opLocked) b.dia.unlock();
    }

    // ------------------------------------------------ operations

    void beginOp() {
        ++opDepth;
        opMarks.push_back(staged);
    }
    // A nested operation given up after it staged changes: they cannot be
    // taken out of the running one alone, so none of it is written.
    void abortNested() {
        if (!opMarks.empty() && opMarks.back() != staged && !poisoned) {
            poisoned = true;
            poison = st.ok ? StoreStatus{false, isam_err::IoWrite, 0, isam_err::ClassIo} : st;
        }
        if (!opMarks.empty()) opMarks.pop_back();
        --opDepth;
    }

    // A change made outside an operation is an operation of its own; begun
    // before any lock is taken, so that locks are always taken in one order.
    struct Auto {
        Impl& d;
        bool own;
        explicit Auto(Impl& i) : d(i), own(i.opDepth == 0) {
            if (own) d.beginOp();
        }
        bool end(bool ok) {
            if (!own) return ok;
            own = false;
            if (!ok) {
                d.abortOp();
                return false;
            }
            return d.endOp();
        }
        ~Auto() {
            if (own) d.abortOp();
        }
    };

    // Adds a change to the running operation: the regions, the header when
    // given and the index pages the tree marked.
    bool stage(Block& b, const std::vector<Region>& regions, const DatHeader* nh) {
        // Index pages alone (the open flag at a close) need no image.
        if ((!regions.empty() || nh) && !ensureImage(b)) return false;
        ++staged;
        if (!b.inOp) {
            b.inOp = true;
            opBlocks.push_back(&b);
        }
        std::vector<Region> all = regions;
        if (nh) all.push_back({0, 0, encodeDatHeader(*nh)});
        for (const Region& r : all) {
            // A later change at the same place is laid over the earlier one: a
            // short write (a deleted record's link) keeps the rest of a record
            // the operation appended.
            const auto at = std::make_pair(r.file, r.off);
            auto [slot, fresh] = b.pending.try_emplace(at);
            if (fresh && r.file == 0) {
                // Every change of the data file lies inside one record (the
                // header inside record 0).
                std::string was;
                if (r.off < b.image.size())
                    was.assign(b.image.data() + r.off, std::min<uint64_t>(b.hdr.recLen, b.image.size() - r.off));
                b.before[at] = std::move(was);
            }
            std::string& have = slot->second;
            // What the operation holds here: a change laid over an earlier
            // one at the same place takes no more.
            if (have.size() < r.bytes.size()) {
                unspilled += r.bytes.size() - have.size() + (fresh && r.file == 0 ? b.before[at].size() : 0);
                have.resize(r.bytes.size());
            }
            std::memcpy(have.data(), r.bytes.data(), r.bytes.size());
            if (r.file != 0) continue;
            if (r.off + r.bytes.size() > b.image.size()) b.image.resize(r.off + r.bytes.size());
            std::memcpy(b.image.data() + r.off, r.bytes.data(), r.bytes.size());
        }
        if (nh) {
            b.hdr = *nh;
            b.image.resize(uint64_t(nh->slots) * nh->recLen);
        }
        if (opDepth > 0 && unspilled >= kOpSpillAt) spill();
        return true;
    }

    // Writes what the running operation has changed in each directory into
    // the journal as a piece and lets go of it here (the images and trees
    // keep what the blocks read). A directory whose journal cannot take a
    // piece now keeps its changes here, for the operation's record.
    void spill() {
        unspilled = 0;
        if (spillOff) return;
        std::map<std::string, std::vector<Block*>> byDir;
        for (Block* b : opBlocks)
            if (!b->readOnly) byDir[b->dir].push_back(b);
        for (auto& [dir, group] : byDir) {
            auto it = journals.find(dir);
            if (it == journals.end() || !it->second) continue;
            DirJournal& j = *it->second;
            if (j.refused || j.fd < 0 || j.pieceLost) continue;
            if (!j.hasPieces()) {
                // The writer lock from the first piece to the record; never
                // waited for here (another program writing: later).
                if (!j.writer) {
                    if (lockByte(j.fd, F_WRLCK, kWriterByte, false) != 0) continue;
                    j.writer = true;
                    j.spillHeld = true;
                }
                bindIdentity(j);
                // The pieces follow the header: what the journal holds is
                // synced into the files and emptied first.
                IoError e = refreshOpTail(j.fd, j.tail);
                if (!e && j.tail.end > kOpHeader) e = checkpointOpJournal(dir, j.fd, &j.tail);
                if (e || !j.tail.known || j.tail.end != kOpHeader) {
                    releaseSpill(j);
                    continue;
                }
                j.pieceStart = j.pieceEnd = j.tail.end;
            }
            OpRecord rec;
            std::vector<Page> pages;
            bool resized = false;
            IoError e = gather(group, rec, pages, resized);
            if (!e && rec.regions.empty()) continue;
            if (!e) {
                e = refreshOpTail(j.fd, j.tail);
                if (!e && (!j.tail.known || j.tail.end != j.pieceEnd)) {
                    // Someone wrote or emptied the journal under the lock.
                    j.pieceLost = true;
                    e = {isam_err::IoWrite, 0};
                }
            }
            if (!e) e = appendOpPiece(j.fd, j.tail, rec);
            if (e) {
                // Kept here instead: the index pages are marked again.
                for (const Page& pg : pages) pg.b->tree.dirty.insert(static_cast<uint32_t>(pg.off / kPageSize));
                spillOff = true;
                if (!j.hasPieces()) releaseSpill(j);
                continue;
            }
            j.pieceEnd = j.tail.end;
            takePages(group, pages);
            for (Block* b : group) {
                b->pending.clear();
                b->before.clear();
                // A block closed in the operation is not read again before
                // it ends, unless it is opened again: a large image can go
                // (a small one stays: a block opened again and again, as a
                // team file per competition, would read the pieces each time).
                const bool closed = std::any_of(lingering.begin(), lingering.end(),
                                                [&](const std::unique_ptr<Block>& l) { return l.get() == b; });
                if (closed && b->imaged && b->image.size() >= kShedAt) {
                    b->image.release();
                    b->imaged = false;
                    b->shed = true;
                }
            }
        }
    }
    void releaseSpill(DirJournal& j) {
        if (j.spillHeld) unlockWriter(j);
        j.spillHeld = false;
    }
    // After the running operation ended: pieces it left (it did not commit)
    // are taken out of play and the writer locks taken for them let go.
    void dropPieces() {
        for (auto& [dir, j] : journals) {
            if (!j) continue;
            if (j->hasPieces() && j->fd >= 0) {
                const uint8_t zero[4] = {};
                (void)writeAt(j->fd, zero, sizeof zero, j->pieceStart);
                j->tail.end = j->pieceStart;
            }
            j->pieceStart = j->pieceEnd = 0;
            j->pieceLost = false;
            releaseSpill(*j);
        }
        unspilled = 0;
        spillOff = false;
    }

    // One change as a whole operation of its own, or a part of the running one.
    bool commit(Block& b, const std::vector<Region>& regions, const DatHeader* nh) {
        const bool own = opDepth == 0;
        if (own) beginOp();
        bool ok = stage(b, regions, nh);
        if (own) {
            if (!ok) abortOp();
            else ok = endOp();
        }
        return ok;
    }

    // Forgets what the operation staged: every block it touched reads its
    // state from the files again, which still hold the state from before.
    void discard() {
        for (Block* b : opBlocks) {
            b->pending.clear();
            b->before.clear();
            b->tree.dirty.clear();
            b->inOp = false;
            if (reload(*b)) b->broken = true;
        }
        opBlocks.clear();
    }

    void finishOp() {
        opDepth = 0;
        opMarks.clear();
        poisoned = false;
        dropPieces();
        for (Block* b : opBlocks) {
            b->inOp = false;
            b->pending.clear();
            b->before.clear();
        }
        opBlocks.clear();
        // The blocks closed inside the operation are closed now, still under
        // the writer lock they were read and written under.
        auto closing = std::move(lingering);
        lingering.clear();
        std::vector<std::string> dirs;
        for (auto& b : closing) {
            b->opLocked = false;
            dirs.push_back(b->dir);
            closeBlock(*b);
            b.reset();
        }
        for (auto& b : blocks)
            if (b && b->opLocked) {
                b->opLocked = false;
                b->dia.unlock();
            }
        for (DirJournal* j : opWriters) unlockWriter(*j);
        opWriters.clear();
        for (const std::string& dir : dirs) (void)settle(dir);
    }

    void abortOp() {
        discard();
        finishOp();
    }

    // Writes what one directory's blocks collected: room first, then the
    // record in the journal (the commit), then the bytes in place.
    struct Page {
        Block* b;
        uint64_t off;
        std::string bytes;
    };
    // The record of what the blocks of one directory have collected: their
    // files and the bytes that changed; pages gets the index pages written,
    // for ixImage once they are in the journal.
    IoError gather(const std::vector<Block*>& group, OpRecord& rec, std::vector<Page>& pages, bool& resized) {
        for (Block* b : group) {
            if (b->nKeys() > 0 && !b->tree.openFlag && !b->closing) {
                // The index is marked open with the first change it takes.
                b->tree.openFlag = true;
                b->tree.dirty.insert(0);
            }
            const uint16_t base = static_cast<uint16_t>(rec.files.size());
            OpFile df;
            df.name = baseOf(b->datPath);
            df.recLen = b->hdr.recLen;
            df.after = uint64_t(b->hdr.slots) * b->hdr.recLen;
            df.fd = b->dat;
            if (int e = fileSize(b->dat, df.before)) return {isam_err::IoRead, e};
            rec.files.push_back(df);
            if (b->nKeys() > 0) {
                OpFile xf;
                xf.name = baseOf(b->ixPath);
                xf.after = uint64_t(b->tree.pages.size()) * kPageSize;
                xf.fd = b->ix;
                if (b->ix < 0) return {isam_err::IndexDamaged, ENOENT};
                if (int e = fileSize(b->ix, xf.before)) return {isam_err::IoRead, e};
                rec.files.push_back(xf);
            }
            for (const OpFile* f = &rec.files[base]; f != rec.files.data() + rec.files.size(); ++f)
                resized = resized || f->before != f->after;
            for (auto& [where, bytes] : b->pending) {
                if (where.first != 0) continue;
                auto was = b->before.find(where);
                addChanged(rec, base, where.second, bytes,
                           was == b->before.end() ? std::string_view() : std::string_view(was->second));
            }
            for (uint32_t p : b->tree.dirty) {
                const uint64_t off = uint64_t(p) * kPageSize;
                std::string page = b->tree.encodePage(p);
                std::string_view was;
                if (off < b->ixImage.size()) was = std::string_view(b->ixImage).substr(off, kPageSize);
                addChanged(rec, static_cast<uint16_t>(base + 1), off, page, was);
                pages.push_back({b, off, std::move(page)});
            }
            b->tree.dirty.clear();
        }
        return {};
    }
    // The index pages in the journal are what the block's index holds now.
    static void takePages(const std::vector<Block*>& group, std::vector<Page>& pages) {
        for (Page& pg : pages) {
            std::string& img = pg.b->ixImage;
            if (img.size() < pg.off + kPageSize) img.resize(pg.off + kPageSize);
            std::memcpy(img.data() + pg.off, pg.bytes.data(), kPageSize);
        }
        for (Block* b : group)
            if (b->nKeys() > 0) b->ixImage.resize(uint64_t(b->tree.pages.size()) * kPageSize);
    }

    IoError writeDir(const std::string& dir, const std::vector<Block*>& group, bool* committed = nullptr) {
        DirJournal* j = journalFor(dir, false);
        if (!j) return {st.error, st.dosError};
        if (j->refused) return j->refused;
        if (j->fd < 0) return {isam_err::IoWrite, EROFS};
        if (j->pieceLost) return {isam_err::IoWrite, 0};
        OpRecord rec;
        bool resized = false;
        std::vector<Page> pages;
        if (IoError e = gather(group, rec, pages, resized)) return e;
        // Written in pieces: the record commits them, whatever is left.
        const bool pieces = j->hasPieces();
        if (rec.regions.empty() && !resized && !pieces) return {};
        const bool held = j->writer;
        lockWriter(*j);
        bindIdentity(*j);
        auto release = [&] {
            if (!held) unlockWriter(*j);
        };
        // Room for what grows, so that writing in place cannot run out of it
        // once the operation is committed.
        std::vector<const OpFile*> grown;
        auto giveBack = [&] {
            for (const OpFile* f : grown) (void)::ftruncate(f->fd, static_cast<off_t>(f->before));
        };
        for (const OpFile& f : rec.files) {
            if (f.after <= f.before) continue;
            int e = ::posix_fallocate(f.fd, static_cast<off_t>(f.before), static_cast<off_t>(f.after - f.before));
            if (e == EOPNOTSUPP || e == ENOSYS) e = 0;
            grown.push_back(&f);
            if (e) {
                giveBack();
                release();
                return {isam_err::IoWrite, e};
            }
        }
        bool standing = false;
        IoError appended;
        if (pieces) {
            // The record goes right behind the pieces, or nowhere.
            appended = refreshOpTail(j->fd, j->tail);
            if (!appended && (!j->tail.known || j->tail.end != j->pieceEnd)) appended = {isam_err::IoWrite, 0};
        }
        if (!appended) appended = appendOpRecord(j->fd, j->tail, rec, &standing);
        if (appended && !standing && (appended.dosError == ENOSPC || appended.dosError == EFBIG)) {
            // The journal itself may hold the room: empty it and try once more.
            if (!pieces && j->tail.known && j->tail.end > kOpHeader && !checkpointOpJournal(dir, j->fd, &j->tail))
                appended = appendOpRecord(j->fd, j->tail, rec, &standing);
        }
        if (appended && !standing) {
            giveBack();
            release();
            return appended;
        }
        // Committed: the operation is decided. A failure from here on never
        // empties the journal.
        if (committed) *committed = true;
        const uint64_t from = j->pieceStart, to = j->pieceEnd;
        j->pieceStart = j->pieceEnd = 0;
        takePages(group, pages);
        // A record that stands unconfirmed is written through the journal
        // below, which syncs it with the files. The pieces go in first, in
        // their order, read back from the journal.
        IoError failed = standing ? appended : IoError{};
        if (!failed && pieces) failed = applyOpPieces(j->fd, j->tail.salt, from, to, rec);
        if (!failed) failed = applyOpRecord(rec);
        if (!failed && mode == 2) {
            // The others read the files, not our journal: they are synced
            // before anyone else may look.
            for (const OpFile& f : rec.files)
                if (int s = syncFile(f.fd); s && !failed) failed = {isam_err::IoSync, s};
        }
        auto bump = [&] {
            for (Block* b : group)
                if (b->network && b->dia.isOpen()) {
                    (void)b->dia.bump();
                    b->seen = b->dia.counter();
                }
        };
        if (failed) {
            // Written again from the journal at once (every record of it, the
            // files synced, the journal emptied). When that fails too, the
            // record stays in the journal as it is, for the next open to play;
            // this program writes no more to the directory.
            if (!replayOpJournal(dir, j->fd, nullptr, &j->tail)) {
                ++redone;
                if (redoneNotice) redoneNotice();
                bump();
                release();
                return {};
            }
            bump();
            j->refused = {isam_err::CommittedPending, failed.dosError};
            ::close(j->fd);  // the writer lock with it: another program plays the record
            j->fd = -1;
            j->writer = false;
            return j->refused;
        }
        if (mode == 2) {
            bump();
            // The files are synced: a journal that cannot be emptied now is
            // played again (to the same bytes) by the next writer.
            (void)emptyOpJournal(j->fd, &j->tail);
            release();
            return {};
        }
        // The files are synced and the journal emptied past its length; when
        // that fails the records stay and are synced at the next checkpoint.
        if (j->tail.end > kOpCheckpointAt) (void)checkpointOpJournal(dir, j->fd, &j->tail);
        release();
        return {};
    }

    bool endOp() {
        if (opDepth > 1) {
            --opDepth;
            if (!opMarks.empty()) opMarks.pop_back();
            return true;
        }
        if (poisoned) {
            const StoreStatus why = poison;
            abortOp();
            st = why;
            return false;
        }
        std::map<std::string, std::vector<Block*>> byDir;
        for (Block* b : opBlocks) byDir[b->dir].push_back(b);
        IoError err;
        bool committed = false;
        for (auto& [dir, group] : byDir) {
            bool here = false;
            err = writeDir(dir, group, &here);
            committed = committed || here;
            if (err) break;
        }
        if (err) {
            for (Block* b : opBlocks) b->indexSuspect = true;
            if (!committed) discard();
            else if (err.error != isam_err::CommittedPending)
                for (Block* b : opBlocks) b->broken = true;
            // Committed but not written: what is held here is what the journal
            // holds, which the next open writes.
            finishOp();
            fail(err);
            return false;
        }
        finishOp();
        return true;
    }

    // ------------------------------------------------ closing

    bool openHere(const std::string& dir) const {
        for (auto& b : blocks)
            if (b && b->dir == dir) return true;
        return false;
    }
    // A block of the directory open here, or closed inside the running
    // operation with its changes still to write.
    bool usedHere(const std::string& dir) const {
        if (openHere(dir)) return true;
        for (auto& b : lingering)
            if (b && b->dir == dir) return true;
        return false;
    }

    IoError closeBlock(Block& b) {
        // The writer lock before the block's own, in the order every
        // operation takes them: the closing change (the index's open flag
        // cleared) is written under it.
        DirJournal* wj = b.network ? journalOf(b) : nullptr;
        const bool wasWriter = wj && wj->writer;
        if (wj) lockWriter(*wj);
        IoError err = closeBlockLocked(b);
        if (wj && !wasWriter) unlockWriter(*wj);
        return err;
    }
    IoError closeBlockLocked(Block& b) {
        IoError err;
        bool last = true, crashed = false;
        if (b.network) {
            err = b.dia.beginLeave(last, crashed);
            if (!err && b.dia.counter() != b.seen) err = reload(b);
        }
        if (!b.readOnly && !err) {
            // After another program died with the block open, its records may
            // lack their keys: the flag stays so that the next open rebuilds.
            if (b.nKeys() > 0 && last && !crashed && !b.indexSuspect && b.tree.openFlag) {
                b.tree.openFlag = false;
                b.tree.dirty.insert(0);
                b.closing = true;
                beginOp();
                bool ok = stage(b, {}, nullptr);
                if (!ok) {
                    abortOp();
                    err = {st.error, st.dosError};
                } else {
                    // Written by hand: finishOp would close the lingering blocks again.
                    err = writeDir(b.dir, {&b});
                    b.inOp = false;
                    b.pending.clear();
                    b.before.clear();
                    opBlocks.clear();
                    opDepth = 0;
                    opMarks.clear();
                }
            }
        }
        if (b.network) {
            if (last) b.dia.removeFile();
            b.dia.close();
        }
        return err;
    }

    // After the last block of a directory closed: the files synced and the
    // journal emptied, so that the files can be copied, renamed or removed.
    IoError settle(const std::string& dir) {
        if (openHere(dir)) return {};
        auto it = journals.find(dir);
        if (it == journals.end() || it->second->fd < 0) return {};
        IoError e = checkpoint(*it->second);
        if (!e) journals.erase(it);
        return e;
    }

    bool inUse(const std::string& datPath) const {
        for (auto& b : blocks)
            if (b && b->datPath == datPath) return true;
        return false;
    }
};

Store::Store() : d(std::make_unique<Impl>()) {}

Store::~Store() { ExitIsam(); }

void Store::InitIsam(int networkMode, int pageStack) {
    d->ok();
    if (networkMode != 0 && networkMode != 2) return d->fail(isam_err::BadMode);
    if (pageStack < 8) return d->fail(isam_err::PageStack);
    d->mode = networkMode;
    d->started = true;
}

void Store::ExitIsam() {
    if (d->opDepth > 0) d->abortOp();
    for (std::size_t i = 0; i < d->blocks.size(); ++i) {
        if (!d->blocks[i]) continue;
        BlockHandle h = static_cast<BlockHandle>(i + 1);
        CloseFileBlock(h);
    }
    d->ok();
    d->started = false;
}

bool Store::started() const { return d->started; }
int Store::networkMode() const { return d->mode; }
const StoreStatus& Store::status() const { return d->st; }
void Store::SetStatus(const StoreStatus& s) { d->st = s; }

bool Store::BlockExists(std::string_view name) {
    std::string dat;
    if (!existsIgnoringCase(blockPath(name, "Dat"), &dat)) return false;
    struct stat st {};
    return ::stat(dat.c_str(), &st) == 0 && st.st_size > 0;
}

void Store::CreateFileBlock(std::string_view name, int32_t recordLength, int numberOfKeys, const KeyDescrs& keys) {
    d->ok();
    if (!d->started) return d->fail(isam_err::NotStarted);
    if (name.empty() || name.size() > kMaxName) return d->fail(isam_err::NoDataFile, ENAMETOOLONG);
    if (numberOfKeys < 0 || numberOfKeys > 50) return d->fail(isam_err::BadKeys);
    for (int k = 0; k < numberOfKeys; ++k)
        if (keys[k].length < 1 || keys[k].length > 255) return d->fail(isam_err::BadKeys);
    if (recordLength < static_cast<int32_t>(datHeaderSize(numberOfKeys)) || recordLength > kMaxRecordLength)
        return d->fail(isam_err::BadRecordLength);
    std::string datPath = blockPath(name, "Dat");
    std::string ixPath = blockPath(name, "Ix");
    // An existing block is never overwritten: its records would be lost. A
    // data file of 0 bytes holds nothing (a creation that was cut short).
    std::string oldDat;
    if (existsIgnoringCase(datPath, &oldDat)) {
        if (BlockExists(name)) return d->fail(isam_err::BlockExists, EEXIST);
        if (d->inUse(oldDat)) return d->fail(isam_err::BlockInUse);
        datPath = oldDat;
    }
    if (IoError e = d->checkpointDir(dirOf(datPath))) return d->fail(e);

    DatHeader h;
    h.recLen = static_cast<uint32_t>(recordLength);
    h.keys = keyList(numberOfKeys, keys);
    std::string rec0(static_cast<std::size_t>(recordLength), '\0');
    std::string hb = encodeDatHeader(h);
    std::memcpy(rec0.data(), hb.data(), hb.size());

    // Each file is written whole under a passing name and renamed into
    // place, the data file last: a block exists only once it is complete.
    auto writeNew = [&](const std::string& path, const std::string& bytes) -> IoError {
        const std::string part = path + ".ny";
        int fd = openFile(part, O_WRONLY | O_CREAT | O_TRUNC);
        if (fd < 0) return {isam_err::Create, errno};
        IoError e;
        if (int w = writeAt(fd, bytes.data(), bytes.size(), 0)) e = {isam_err::IoWrite, w};
        else if (::fsync(fd) != 0) e = {isam_err::IoSync, errno};
        ::close(fd);
        if (!e && ::rename(part.c_str(), path.c_str()) != 0) e = {isam_err::Create, errno};
        if (e) ::unlink(part.c_str());
        return e;
    };
    if (numberOfKeys > 0) {
        IndexTree t;
        t.init(h.keys);
        if (IoError e = writeNew(foundOr(ixPath), t.encodeAll())) return d->fail(e);
    }
    if (IoError e = writeNew(datPath, rec0)) return d->fail(e);
    std::string jnl;
    if (existsIgnoringCase(blockPath(name, "Jnl"), &jnl)) ::unlink(jnl.c_str());
    if (int e = syncDirOf(datPath)) return d->fail(isam_err::IoSync, e);
}

BlockHandle Store::OpenFileBlock(std::string_view name, bool readOnly, bool allReadOnly, bool, bool) {
    return OpenFileBlockOf(name, 0, readOnly || allReadOnly);
}

BlockHandle Store::OpenFileBlockOf(std::string_view name, int32_t expectedRecordLength, bool readOnly) {
    d->ok();
    if (!d->started) {
        d->fail(isam_err::NotStarted);
        return kNoBlock;
    }
    if (name.empty() || name.size() > kMaxName) {
        d->fail(isam_err::NoDataFile, ENAMETOOLONG);
        return kNoBlock;
    }
    std::string datPath;
    if (!existsIgnoringCase(blockPath(name, "Dat"), &datPath)) {
        d->fail(isam_err::NoDataFile, ENOENT);
        return kNoBlock;
    }
    // Closed inside the running operation: it comes back as it was left.
    for (std::size_t i = 0; i < d->lingering.size(); ++i) {
        if (d->lingering[i]->datPath != datPath) continue;
        std::size_t slot = 0;
        while (slot < d->blocks.size() && d->blocks[slot]) ++slot;
        if (slot == d->blocks.size()) d->blocks.emplace_back();
        d->blocks[slot] = std::move(d->lingering[i]);
        d->lingering.erase(d->lingering.begin() + static_cast<long>(i));
        Block& b = *d->blocks[slot];
        if (b.shed && !d->ensureImage(b)) {
            // Its changes stay with the operation.
            d->lingering.push_back(std::move(d->blocks[slot]));
            return kNoBlock;
        }
        b.cursors.assign(static_cast<std::size_t>(b.nKeys()), Cursor{});
        return static_cast<BlockHandle>(slot + 1);
    }
    std::size_t slot = 0;
    while (slot < d->blocks.size() && d->blocks[slot]) ++slot;
    if (slot >= kMaxBlocks) {
        d->fail(isam_err::TooManyBlocks);
        return kNoBlock;
    }
    if (d->inUse(datPath)) {
        d->fail(isam_err::BlockInUse);
        return kNoBlock;
    }
    auto b = std::make_unique<Block>();
    b->datPath = datPath;
    b->dir = dirOf(datPath);
    b->readOnly = readOnly;
    b->network = d->mode == 2 && !readOnly;
    const int rw = readOnly ? O_RDONLY : O_RDWR;
    b->dat = openFile(b->datPath, rw);
    if (b->dat < 0) {
        const int e = errno;
        d->fail(e == EMFILE || e == ENFILE ? isam_err::Handles : isam_err::NoDataFile, e);
        return kNoBlock;
    }
    if (int e = lockInUse(b->dat, b->network || readOnly); heldByOther(e)) {
        d->fail(isam_err::BlockInUse, e);
        return kNoBlock;
    }
    DirJournal* j = d->journalForNewUse(b->dir, readOnly);
    if (!j) return kNoBlock;
    if (j->refused) {
        d->fail(j->refused);
        return kNoBlock;
    }
    // The block's other files, looked for together once the directory's
    // journal has put an interrupted operation right (it may have written the
    // index): the journal and the network file are seldom there, and one
    // reading of the directory serves all three.
    std::array<std::string, 3> others{blockPath(name, "Ix"), blockPath(name, "Jnl"), blockPath(name, "Dia")};
    std::array<bool, 3> there{};
    existIgnoringCase(others, there);
    b->ixPath = std::move(others[0]);
    b->jnlPath = std::move(others[1]);
    b->diaPath = std::move(others[2]);
    const bool hasIx = there[0], hasJnl = there[1];
    bool alone = true;
    if (b->network) {
        if (IoError e = b->dia.open(b->diaPath, alone)) {
            d->fail(e);
            return kNoBlock;
        }
    }
    auto failOpen = [&](IoError e) {
        if (b->network && alone) b->dia.removeFile();
        b->dia.close();
        d->fail(e);
        return kNoBlock;
    };

    if (hasIx) b->ix = openFile(b->ixPath, rw);
    if (hasJnl && Journal::pending(b->jnlPath)) {
        // A rollback journal of an older version: played only when it is
        // whole and belongs to these files.
        if (readOnly) return failOpen({isam_err::JournalPending, 0});
        const int fds[2] = {b->dat, b->ix};
        if (IoError e = Journal::playback(b->jnlPath, fds)) return failOpen(e);
    }
    b->expectedLength = expectedRecordLength;
    if (IoError e = d->reload(*b)) return failOpen(e);
    if (expectedRecordLength > 0 && b->hdr.recLen != static_cast<uint32_t>(expectedRecordLength))
        return failOpen({isam_err::WrongRecordLength, 0});
    if (!readOnly && hasJnl) ::unlink(b->jnlPath.c_str());  // idle: no longer used
    if (b->nKeys() == 0 && b->ix >= 0) {
        ::close(b->ix);  // a block without keys has no use for it
        b->ix = -1;
    }
    // Read-only, a flagged index is read as it is: every change reached it
    // whole through the journal, and reading repairs nothing.
    if (b->nKeys() > 0 && b->tree.openFlag && alone && !readOnly) return failOpen({isam_err::IndexOpen, 0});
    // Every live record has its key once (where keys may repeat): an index
    // that counts otherwise is rebuilt, never written on. Checked at the
    // open, single-user, where no other program is half-way through a change.
    bool counted = false;
    if (!readOnly && d->mode != 2 && keyedKind(expectedRecordLength, &counted) && !indexAgrees(*b, counted))
        return failOpen({isam_err::IndexDamaged, 0});
    if (b->network) {
        b->seen = b->dia.counter();
        b->dia.unlock();
    }
    b->cursors.assign(static_cast<std::size_t>(b->nKeys()), Cursor{});
    if (slot == d->blocks.size()) d->blocks.emplace_back();
    d->blocks[slot] = std::move(b);
    d->ok();
    return static_cast<BlockHandle>(slot + 1);
}

void Store::CloseFileBlock(BlockHandle& h) {
    d->ok();
    if (h <= 0 || static_cast<std::size_t>(h) > d->blocks.size() || !d->blocks[h - 1]) {
        d->fail(isam_err::CloseNotOpen);
        return;
    }
    std::unique_ptr<Block> b = std::move(d->blocks[h - 1]);
    h = kNoBlock;
    if (b->inOp || (d->opDepth > 0 && !b->readOnly)) {
        // Its changes are written with the rest of the operation. A block
        // only read in it stays too: in network mode what was read stays
        // locked until the operation is written, and a closing change of its
        // own (the index's open flag) would cut the operation in two.
        d->lingering.push_back(std::move(b));
        return;
    }
    const std::string dir = b->dir;
    IoError err = d->closeBlock(*b);
    b.reset();
    if (!err) err = d->settle(dir);
    if (err) d->fail(err);
    else d->ok();
}

void Store::DeleteFileBlock(std::string_view name) {
    d->ok();
    std::string dat;
    bool hasDat = existsIgnoringCase(blockPath(name, "Dat"), &dat);
    if (hasDat && d->inUse(dat)) return d->fail(isam_err::BlockInUse);
    if (hasDat) {
        int fd = openFile(dat, O_RDONLY);
        if (fd >= 0) {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = kInUseByte;
            fl.l_len = 1;
            bool busy = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
            ::close(fd);
            if (busy) return d->fail(isam_err::BlockInUse);
        }
        if (IoError e = d->checkpointDir(dirOf(dat))) return d->fail(e);
    }
    int firstErr = 0;
    // The data file goes first: without it the rest is no block.
    for (const char* ext : {"Dat", "Ix", "Dia", "Jnl"}) {
        std::string p;
        if (existsIgnoringCase(blockPath(name, ext), &p) && ::unlink(p.c_str()) != 0 && !firstErr) firstErr = errno;
    }
    if (!hasDat) return d->fail(isam_err::NoDataFile, ENOENT);
    if (firstErr) return d->fail(isam_err::IoWrite, firstErr);
    if (int e = syncDirOf(dat)) d->fail(isam_err::IoSync, e);
}

void Store::Checkpoint() {
    d->ok();
    for (auto& [dir, j] : d->journals)
        if (IoError e = d->checkpoint(*j)) return d->fail(e);
}

void Store::CheckpointDirectory(std::string_view dir) {
    d->ok();
    if (IoError e = d->checkpointDir(std::string(dir))) d->fail(e);
}

void Store::BeginOperation() {
    d->ok();
    d->beginOp();
}

bool Store::EndOperation() {
    if (d->opDepth == 0) return true;
    const bool outer = d->opDepth == 1;
    if (!d->endOp()) return false;
    if (outer) d->ok();
    return true;
}

void Store::AbortOperation() {
    if (d->opDepth == 0) return;
    if (d->opDepth > 1) {
        d->abortNested();
        return;
    }
    const StoreStatus before = d->st;
    d->abortOp();
    d->st = before;
}

bool Store::InOperation() const { return d->opDepth > 0; }

int32_t Store::RedoneWrites() const { return d->redone; }

void Store::SetRedoneNotice(std::function<void()> notice) { d->redoneNotice = std::move(notice); }

std::vector<std::string> Store::TakeSetAsideJournals() {
    std::vector<std::string> out;
    out.swap(d->setAside);
    return out;
}

void Store::ClearFileBlock(BlockHandle h) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    if (d->opDepth == 0) return d->fail(isam_err::NotInOperation);
    if (!d->enter(*b, true)) return;
    if (d->ensureImage(*b)) {
        DatHeader nh = b->hdr;
        nh.slots = 1;
        nh.live = 0;
        nh.freeHead = 0;
        for (auto it = b->pending.begin(); it != b->pending.end();)
            it = it->first.first == 1 || it->first.second >= b->hdr.recLen ? b->pending.erase(it) : std::next(it);
        for (auto it = b->before.begin(); it != b->before.end();)
            it = it->first.second >= b->hdr.recLen ? b->before.erase(it) : std::next(it);
        if (b->nKeys() > 0) b->tree.init(nh.keys);
        b->image.resize(b->hdr.recLen);
        d->stage(*b, {}, &nh);
    }
    d->leave(*b);
}

int32_t Store::FileLen(BlockHandle h) {
    d->ok();
    Block* b = d->get(h);
    if (!b || !d->enter(*b, false)) return 0;
    int32_t n = static_cast<int32_t>(b->hdr.slots);
    d->leave(*b);
    return n;
}

int32_t Store::UsedRecs(BlockHandle h) {
    d->ok();
    Block* b = d->get(h);
    if (!b || !d->enter(*b, false)) return 0;
    int32_t n = static_cast<int32_t>(b->hdr.live);
    d->leave(*b);
    return n;
}

BlockDamage Store::Damage(BlockHandle h) {
    if (h <= 0 || static_cast<std::size_t>(h) > d->blocks.size() || !d->blocks[h - 1]) return {};
    return d->blocks[h - 1]->damage;
}

int32_t Store::RecordLength(BlockHandle h) {
    d->ok();
    Block* b = d->get(h);
    return b ? static_cast<int32_t>(b->hdr.recLen) : 0;
}

int32_t Store::AddRec(BlockHandle h, const void* record) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return 0;
    if (b->readOnly) {
        d->fail(isam_err::ReadOnly);
        return 0;
    }
    Impl::Auto op(*d);
    if (!d->enter(*b, true)) return 0;
    DatHeader nh = b->hdr;
    const uint32_t len = nh.recLen;
    int32_t n = 0;
    if (nh.freeHead != 0) {
        n = nh.freeHead;
        uint8_t link[4];
        if (int e = readRecordBytes(*b, link, 4, uint64_t(n) * len)) {
            d->leave(*b);
            d->fail(isam_err::IoRead, e);
            return 0;
        }
        auto next = static_cast<int32_t>(getU32(link));
        if (next != kFreeEnd && (next < 1 || uint32_t(next) >= nh.slots || next == n)) {
            d->leave(*b);
            d->fail(isam_err::DataDamaged);
            return 0;
        }
        nh.freeHead = next == kFreeEnd ? 0 : next;
    } else {
        if (nh.slots >= uint32_t(INT32_MAX)) {
            d->leave(*b);
            d->fail(isam_err::BadRecNo);
            return 0;
        }
        n = static_cast<int32_t>(nh.slots);
        nh.slots++;
    }
    nh.live++;
    std::string bytes(static_cast<const char*>(record), len);
    std::memset(bytes.data(), 0, 4);  // the record is live
    bool ok = d->commit(*b, {{0, uint64_t(n) * len, std::move(bytes)}}, &nh);
    d->leave(*b);
    ok = op.end(ok);
    return ok ? n : 0;
}

void Store::BeginBatch(BlockHandle h) {
    d->ok();
    if (!d->get(h)) return;
    d->beginOp();
}

void Store::EndBatch(BlockHandle h) {
    d->ok();
    if (!d->get(h) || d->opDepth == 0) return;
    if (d->endOp()) d->ok();
}

bool Store::InBatch(BlockHandle h) {
    Block* b = d->get(h);
    d->ok();
    return b && d->opDepth > 0;
}

void Store::GetRec(BlockHandle h, int32_t recNo, void* buffer) {
    d->ok();
    Block* b = d->get(h);
    if (!b || !d->enter(*b, false)) return;
    const uint64_t len = b->hdr.recLen, off = uint64_t(recNo) * len;
    if (recNo < 1 || uint32_t(recNo) >= b->hdr.slots) {
        d->fail(isam_err::BadRecNo);
    } else {
        if (!b->imaged && uint64_t(b->hdr.slots) * len <= kMaxImage && !d->ensureImage(*b)) d->ok();
        if (b->imaged && off + len <= b->image.size()) std::memcpy(buffer, b->image.data() + off, len);
        else if (int e = readAt(b->dat, buffer, len, off)) d->fail(isam_err::IoRead, e);
    }
    d->leave(*b);
}

void Store::PutRec(BlockHandle h, int32_t recNo, const void* record) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (recNo == 0) return d->fail(isam_err::PutRecZero);
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    Impl::Auto op(*d);
    if (!d->enter(*b, true)) return;
    const uint32_t len = b->hdr.recLen;
    uint8_t mark[4];
    bool ok = false;
    if (recNo < 1 || uint32_t(recNo) >= b->hdr.slots) {
        d->fail(isam_err::BadRecNo);
    } else if (int e = readRecordBytes(*b, mark, 4, uint64_t(recNo) * len)) {
        d->fail(isam_err::IoRead, e);
    } else if (getU32(mark) != 0) {
        // A deleted record belongs to the free chain; AddRec reuses it.
        d->fail(isam_err::RecordDeleted);
    } else {
        std::string bytes(static_cast<const char*>(record), len);
        std::memset(bytes.data(), 0, 4);
        ok = d->commit(*b, {{0, uint64_t(recNo) * len, std::move(bytes)}}, nullptr);
    }
    d->leave(*b);
    op.end(ok);
}

void Store::DeleteRec(BlockHandle h, int32_t recNo) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    Impl::Auto op(*d);
    if (!d->enter(*b, true)) return;
    const uint32_t len = b->hdr.recLen;
    uint8_t mark[4];
    bool ok = false;
    if (recNo < 1 || uint32_t(recNo) >= b->hdr.slots) {
        d->fail(isam_err::BadRecNo);
    } else if (int e = readRecordBytes(*b, mark, 4, uint64_t(recNo) * len)) {
        d->fail(isam_err::IoRead, e);
    } else if (getU32(mark) != 0) {
        d->fail(isam_err::RecordDeleted);
    } else {
        DatHeader nh = b->hdr;
        std::string link(4, '\0');
        putU32(reinterpret_cast<uint8_t*>(link.data()),
               static_cast<uint32_t>(nh.freeHead != 0 ? nh.freeHead : kFreeEnd));
        nh.freeHead = recNo;
        nh.live--;
        ok = d->commit(*b, {{0, uint64_t(recNo) * len, std::move(link)}}, &nh);
    }
    d->leave(*b);
    op.end(ok);
}

namespace {
bool keyNrOk(Block& b, int keyNr) { return keyNr >= 1 && keyNr <= b.nKeys(); }
}  // namespace

void Store::AddKey(BlockHandle h, int keyNr, int32_t recNo, std::string_view key) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (!keyNrOk(*b, keyNr)) return d->fail(isam_err::BadKeyNr);
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    Impl::Auto op(*d);
    if (!d->enter(*b, true)) return;
    int k = keyNr - 1;
    bool ok = false;
    if (recNo < 1 || uint32_t(recNo) >= b->hdr.slots) d->fail(isam_err::BadRecNo);
    else if (!b->tree.insert(k, b->tree.cut(k, key.substr(0, kMaxKeyLength)), recNo)) d->fail(isam_err::DuplicateKey);
    else ok = d->commit(*b, {}, nullptr);
    d->leave(*b);
    op.end(ok);
}

void Store::DeleteKey(BlockHandle h, int keyNr, int32_t recNo, std::string_view key) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (!keyNrOk(*b, keyNr)) return d->fail(isam_err::BadKeyNr);
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    Impl::Auto op(*d);
    if (!d->enter(*b, true)) return;
    int k = keyNr - 1;
    bool ok = false;
    if (!b->tree.erase(k, b->tree.cut(k, key.substr(0, kMaxKeyLength)), recNo)) d->fail(isam_err::DeleteKeyNotFound);
    else ok = d->commit(*b, {}, nullptr);
    d->leave(*b);
    op.end(ok);
}

int32_t Store::FindKey(BlockHandle h, int keyNr, std::string_view key) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return 0;
    if (!keyNrOk(*b, keyNr)) {
        d->fail(isam_err::BadKeyNr);
        return 0;
    }
    if (!d->enter(*b, false)) return 0;
    int k = keyNr - 1;
    std::string want = b->tree.cut(k, key.substr(0, kMaxKeyLength));
    IxEntry e;
    int32_t rec = 0;
    Cursor& c = b->cursors[static_cast<std::size_t>(k)];
    if (b->tree.lowerBound(k, want, INT64_MIN, e) && e.key == want) {
        c = {e.key, e.rec, false};
        rec = e.rec;
    } else {
        c = {want, INT64_MIN, true};  // NextKey goes on with the next greater key
        d->fail(isam_err::FindNotFound);
    }
    d->leave(*b);
    return rec;
}

int32_t Store::SearchKey(BlockHandle h, int keyNr, std::string& key) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return 0;
    if (!keyNrOk(*b, keyNr)) {
        d->fail(isam_err::BadKeyNr);
        return 0;
    }
    if (!d->enter(*b, false)) return 0;
    int k = keyNr - 1;
    std::string want = b->tree.cut(k, key);
    IxEntry e;
    int32_t rec = 0;
    Cursor& c = b->cursors[static_cast<std::size_t>(k)];
    if (b->tree.lowerBound(k, want, INT64_MIN, e)) {
        c = {e.key, e.rec, false};
        key = e.key;
        rec = e.rec;
    } else {
        c = {want, INT64_MIN, true};
        d->fail(isam_err::SearchNotFound);
    }
    d->leave(*b);
    return rec;
}

int32_t Store::NextKey(BlockHandle h, int keyNr, std::string& key) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return 0;
    if (!keyNrOk(*b, keyNr)) {
        d->fail(isam_err::BadKeyNr);
        return 0;
    }
    if (!d->enter(*b, false)) return 0;
    int k = keyNr - 1;
    Cursor& c = b->cursors[static_cast<std::size_t>(k)];
    IxEntry e;
    int32_t rec = 0;
    // A walk in key order steps on from where the last entry was found.
    const bool found = c.inclusive ? b->tree.lowerBound(k, c.key, c.rec, e, &c.place)
                                   : b->tree.after(k, c.key, c.rec, c.place, e);
    if (found) {
        c.key = e.key;
        c.rec = e.rec;
        c.inclusive = false;
        key = e.key;
        rec = e.rec;
    } else {
        d->fail(isam_err::NextAtEnd);
    }
    d->leave(*b);
    return rec;
}

void Store::ClearKey(BlockHandle h, int keyNr) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (!keyNrOk(*b, keyNr)) return d->fail(isam_err::BadKeyNr);
    b->cursors[static_cast<std::size_t>(keyNr - 1)] = Cursor{};
}

bool Store::ReorganiseFileBlock(std::string_view name, int32_t recordLength, int numberOfKeys, const KeyDescrs& keys,
                                const KeyFunction& keyOf, const std::function<void(int32_t)>& progress) {
    d->ok();
    if (numberOfKeys < 0 || numberOfKeys > 50) {
        d->fail(isam_err::BadKeys);
        return false;
    }
    if (recordLength < static_cast<int32_t>(datHeaderSize(numberOfKeys)) || recordLength > kMaxRecordLength) {
        d->fail(isam_err::BadRecordLength);
        return false;
    }
    std::string datPath;
    if (!existsIgnoringCase(blockPath(name, "Dat"), &datPath)) {
        d->fail(isam_err::NoDataFile, ENOENT);
        return false;
    }
    if (d->inUse(datPath)) {
        d->fail(isam_err::BlockInUse);
        return false;
    }
    if (IoError e = d->checkpointDir(dirOf(datPath))) {
        d->fail(e);
        return false;
    }
    const std::string ixPath = foundOr(blockPath(name, "Ix"));
    const std::string jnlPath = foundOr(blockPath(name, "Jnl"));
    const std::string msgPath = foundOr(blockPath(name, "MSG"));
    const std::string savPath = foundOr(blockPath(name, "SAV"));
    struct Fd {
        int fd = -1;
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    } dat;
    dat.fd = openFile(datPath, O_RDWR);
    if (dat.fd < 0) {
        d->fail(isam_err::NoDataFile, errno);
        return false;
    }
    if (int e = lockInUse(dat.fd, false); heldByOther(e)) {
        d->fail(isam_err::BlockInUse, e);
        return false;
    }
    DiaFile dia;
    if (d->mode == 2) {
        bool alone = false;
        if (IoError e = dia.open(foundOr(blockPath(name, "Dia")), alone)) {
            d->fail(e);
            return false;
        }
        if (!alone) {
            dia.close();
            d->fail(isam_err::BlockInUse);
            return false;
        }
    }
    auto failWith = [&](IoError e) {
        if (dia.isOpen()) {
            dia.removeFile();
            dia.close();
        }
        d->fail(e);
        return false;
    };
    const int onlyData[2] = {dat.fd, -1};
    if (IoError e = Journal::playback(jnlPath, onlyData)) return failWith(e);

    uint8_t buf[kDatHeaderMax];
    uint64_t size = 0;
    if (int e = fileSize(dat.fd, size)) return failWith({isam_err::IoRead, e});
    std::size_t hn = static_cast<std::size_t>(std::min<uint64_t>(size, kDatHeaderMax));
    DatHeader old;
    if (readAt(dat.fd, buf, hn, 0) != 0) return failWith({isam_err::DataDamaged, 0});
    HeaderState hs = decodeDatHeader(buf, hn, old);
    // A header that is torn is written anew from what the caller knows of the
    // block (its record length and keys); the records tell the rest. A whole
    // header of another record length is a foreign file: never touched.
    if (hs == HeaderState::Ok || hs == HeaderState::BadValues) {
        if (old.recLen != static_cast<uint32_t>(recordLength)) return failWith({isam_err::WrongRecordLength, 0});
    } else if (hs == HeaderState::BadMagic && size > 0) {
        return failWith({isam_err::DataDamaged, 0});  // not a data file of ours
    }

    // A last record cut short is kept in NAME.SAV and cut off. A data file
    // without even a whole header record gets one.
    const uint64_t len = static_cast<uint64_t>(recordLength);
    if (size % len != 0 || size == 0) {
        uint64_t whole = size - size % len;
        std::string tail(size - whole, '\0');
        if (int e = readAt(dat.fd, tail.data(), tail.size(), whole)) return failWith({isam_err::IoRead, e});
        if (!tail.empty()) {
            int sav = openFile(savPath, O_WRONLY | O_CREAT | O_TRUNC);
            if (sav < 0) return failWith({isam_err::IoWrite, errno});
            int w = writeAt(sav, tail.data(), tail.size(), 0);
            if (!w && ::fsync(sav) != 0) w = errno;
            ::close(sav);
            if (w) return failWith({isam_err::IoWrite, w});
        }
        const uint64_t filled = whole == 0 ? len : whole;
        if (::ftruncate(dat.fd, static_cast<off_t>(filled)) != 0) return failWith({isam_err::IoWrite, errno});
        size = filled;
    }
    if (size / len > uint64_t(INT32_MAX)) return failWith({isam_err::DataDamaged, 0});
    const auto slots = static_cast<uint32_t>(size / len);

    struct Live {
        int32_t rec;
        std::string key;
    };
    std::vector<Live> live;
    std::vector<int32_t> deleted;
    std::vector<uint32_t> marks;
    std::string rec(len, '\0');
    int32_t count = 0;
    for (uint32_t n = 1; n < slots; ++n) {
        if (int e = readAt(dat.fd, rec.data(), len, uint64_t(n) * len)) return failWith({isam_err::IoRead, e});
        uint32_t mark = getU32(reinterpret_cast<const uint8_t*>(rec.data()));
        if (mark == 0) {
            Live l{static_cast<int32_t>(n), {}};
            if (numberOfKeys > 0 && keyOf) l.key = keyOf(reinterpret_cast<const uint8_t*>(rec.data()));
            live.push_back(std::move(l));
            if (progress) progress(++count);
        } else {
            deleted.push_back(static_cast<int32_t>(n));
            marks.push_back(mark);
        }
    }
    // Chain the deleted records again, lowest number first.
    std::vector<Region> regions;
    for (std::size_t i = 0; i < deleted.size(); ++i) {
        uint32_t want = static_cast<uint32_t>(i + 1 < deleted.size() ? deleted[i + 1] : kFreeEnd);
        if (marks[i] == want) continue;
        std::string link(4, '\0');
        putU32(reinterpret_cast<uint8_t*>(link.data()), want);
        regions.push_back({0, uint64_t(deleted[i]) * len, std::move(link)});
    }
    DatHeader nh;
    nh.recLen = static_cast<uint32_t>(recordLength);
    nh.slots = slots;
    nh.live = static_cast<uint32_t>(live.size());
    nh.freeHead = deleted.empty() ? 0 : deleted.front();
    nh.keys = keyList(numberOfKeys, keys);
    regions.push_back({0, 0, encodeDatHeader(nh)});
    {
        Journal j;
        if (IoError e = j.open(jnlPath)) return failWith(e);
        IoError e = j.apply(onlyData, regions);
        j.close();
        if (e) return failWith(e);
    }

    if (numberOfKeys > 0) {
        IndexTree t;
        t.init(nh.keys);
        std::string msgOld;
        if (existsIgnoringCase(msgPath, &msgOld)) ::unlink(msgOld.c_str());
        int msg = -1;
        uint64_t msgPos = 0;
        for (const Live& l : live) {
            std::string key = t.cut(0, std::string_view(l.key).substr(0, kMaxKeyLength));
            if (t.insert(0, key, l.rec)) continue;
            if (msg < 0) msg = openFile(msgPath, O_WRONLY | O_CREAT | O_TRUNC);
            if (msg < 0) continue;  // the repair goes on without its log
            char head[48];
            std::snprintf(head, sizeof head, "Post %d: nyckeln \"", l.rec);
            std::string line = head + key + "\" finns redan, ej inlagd\r\n";
            if (writeAt(msg, line.data(), line.size(), msgPos) == 0) msgPos += line.size();
        }
        if (msg >= 0) {
            ::fsync(msg);
            ::close(msg);
        }
        t.openFlag = false;
        std::string bytes = t.encodeAll();
        int ix = openFile(ixPath, O_WRONLY | O_CREAT | O_TRUNC);
        if (ix < 0) return failWith({isam_err::IoWrite, errno});
        int w = writeAt(ix, bytes.data(), bytes.size(), 0);
        if (!w && ::fsync(ix) != 0) w = -errno;
        ::close(ix);
        if (w > 0) return failWith({isam_err::IoWrite, w});
        if (w < 0) return failWith({isam_err::IoSync, -w});
    }
    if (::fsync(dat.fd) != 0) return failWith({isam_err::IoSync, errno});
    ::unlink(jnlPath.c_str());
    if (dia.isOpen()) {
        dia.removeFile();
        dia.close();
    }
    if (int e = syncDirOf(datPath)) return failWith({isam_err::IoSync, e});
    d->ok();
    return true;
}

}  // namespace tallux
