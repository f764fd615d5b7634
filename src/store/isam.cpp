#include "isam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "blockfile.h"
#include "btree.h"
#include "lock.h"

namespace tallux {

using namespace store;

namespace {

constexpr std::size_t kMaxName = 192;
constexpr std::size_t kMaxBlocks = 64;
constexpr int32_t kMaxRecordLength = 1 << 20;
constexpr uint64_t kMaxImage = 64u << 20;  // data files up to this size are read whole

int32_t classFor(int32_t e) {
    using namespace isam_err;
    switch (e) {
    case 0: return ClassNone;
    case FindNotFound: case SearchNotFound: case NextAtEnd: case DuplicateKey: case DeleteKeyNotFound:
        return ClassCondition;
    case IndexOpen: case IndexDamaged: case DataDamaged: case WrongRecordLength:
        return ClassDamaged;
    case NoDataFile: case IoRead: case IoWrite: case IoSync: case LockFailed: case Create: case Handles:
    case PageStack:
        return ClassIo;
    default: return ClassUsage;
    }
}

struct Cursor {
    std::string key;
    int64_t rec = INT64_MIN;
    bool inclusive = true;  // the next entry may equal (key, rec)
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

}  // namespace

struct Block {
    std::string datPath, ixPath, jnlPath, diaPath;
    int dat = -1;
    int ix = -1;
    bool readOnly = false;
    bool network = false;
    DatHeader hdr;
    IndexTree tree;
    Journal jnl;
    DiaFile dia;
    uint64_t seen = 0;
    bool broken = false;  // cached state no longer known to match the files
    std::vector<Cursor> cursors;
    // An image of the data file, read on the first GetRec and kept up to
    // date by every change; dropped whenever the state is read again.
    std::string image;
    bool imaged = false;
    // Inside a batch the changes are kept here, by file and offset, and
    // written as one change when the batch ends.
    bool batch = false;
    std::map<std::pair<int, uint64_t>, std::string> pending;
    // A change failed while the block was open: its index is rebuilt at the
    // next open.
    bool indexSuspect = false;

    ~Block() {
        if (dat >= 0) ::close(dat);
        if (ix >= 0) ::close(ix);
    }
    int nKeys() const { return static_cast<int>(hdr.keys.size()); }
    int fds[2] = {-1, -1};
    const int* files() {
        fds[0] = dat;
        fds[1] = ix;
        return fds;
    }
};

// Bytes of the data file as the block holds them: from the image when there
// is one (inside a batch the image is ahead of the file), else from the file.
int readRecordBytes(Block& b, void* buf, std::size_t n, uint64_t off) {
    if (b.imaged && off + n <= b.image.size()) {
        std::memcpy(buf, b.image.data() + off, n);
        return 0;
    }
    return readAt(b.dat, buf, n, off);
}

struct Store::Impl {
    bool started = false;
    int mode = 0;
    StoreStatus st;
    std::vector<std::unique_ptr<Block>> blocks;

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

    // Reads the header and the index back from the files.
    IoError reload(Block& b) {
        uint8_t buf[kDatHeaderMax];
        uint64_t size = 0;
        if (int e = fileSize(b.dat, size)) return {isam_err::IoRead, e};
        std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, kDatHeaderMax));
        if (int e = readAt(b.dat, buf, n, 0)) return {isam_err::IoRead, e};
        DatHeader h;
        if (decodeDatHeader(buf, n, h) != HeaderState::Ok) return {isam_err::DataDamaged, 0};
        if (uint64_t(h.slots) * h.recLen != size) return {isam_err::DataDamaged, 0};
        if (h.keys.size() != b.hdr.keys.size() && !b.hdr.keys.empty()) return {isam_err::DataDamaged, 0};
        if (!h.keys.empty()) {
            if (b.ix < 0) return {isam_err::IndexDamaged, ENOENT};
            uint64_t isz = 0;
            if (int e = fileSize(b.ix, isz)) return {isam_err::IoRead, e};
            std::string bytes(isz, '\0');
            if (int e = readAt(b.ix, bytes.data(), bytes.size(), 0)) return {isam_err::IndexDamaged, e};
            std::string why;
            IndexTree t;
            if (!t.load(bytes, why) || !sameKeys(h.keys, t.keys)) return {isam_err::IndexDamaged, 0};
            b.tree = std::move(t);
        }
        b.hdr = h;
        b.broken = false;
        b.imaged = false;
        b.image.clear();
        return {};
    }

    // Takes the network locks and brings the cached state up to date.
    bool enter(Block& b, bool write) {
        if (!b.network) {
            if (b.broken) {
                if (IoError e = reload(b)) {
                    fail(e);
                    return false;
                }
            }
            return true;
        }
        IoError e = write ? b.dia.lockExclusive() : b.dia.lockShared();
        if (e) {
            fail(e);
            return false;
        }
        if (Journal::pending(b.jnlPath)) {
            // A program died in the middle of a change: put the block back.
            if (!write) e = b.dia.lockExclusive();
            if (!e && Journal::pending(b.jnlPath)) {
                e = Journal::playback(b.jnlPath, b.files());
                if (!e) e = b.dia.bump();
            }
            if (!e && !write) e = b.dia.lockShared();
            if (e) {
                b.dia.unlock();
                fail(e);
                return false;
            }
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
        return true;
    }
    void leave(Block& b) {
        if (b.network) b.dia.unlock();
    }

    // Writes the regions, the header when given and the index pages the
    // tree marked, as one change.
    bool commit(Block& b, std::vector<Region> regions, const DatHeader* nh) {
        if (nh) regions.push_back({0, 0, encodeDatHeader(*nh)});
        if (b.batch) {
            // Index pages stay marked and are encoded once, when the batch ends.
            for (const Region& r : regions) pending(b, r);
            if (nh) b.hdr = *nh;
            for (const Region& r : regions) {
                if (r.file != 0) continue;
                if (r.off + r.bytes.size() > b.image.size()) b.image.resize(r.off + r.bytes.size());
                std::memcpy(b.image.data() + r.off, r.bytes.data(), r.bytes.size());
            }
            return true;
        }
        for (uint32_t p : b.tree.dirty) regions.push_back({1, uint64_t(p) * kPageSize, b.tree.encodePage(p)});
        b.tree.dirty.clear();
        IoError e = b.jnl.apply(b.files(), regions);
        if (!e && b.network) e = b.dia.bump();
        if (e) {
            // A change that failed may have left a record without its key
            // (the caller had taken the old key out): the index stays
            // flagged open so that the next open rebuilds it from the data.
            b.indexSuspect = true;
            if (reload(b)) b.broken = true;
            fail(e);
            return false;
        }
        if (nh) b.hdr = *nh;
        if (b.imaged) {
            for (const Region& r : regions) {
                if (r.file != 0) continue;
                if (r.off + r.bytes.size() > b.image.size()) b.image.resize(r.off + r.bytes.size());
                std::memcpy(b.image.data() + r.off, r.bytes.data(), r.bytes.size());
            }
        }
        if (b.network) b.seen = b.dia.counter();
        return true;
    }

    // A later change at the same place is laid over the earlier one: a short
    // write (a deleted record's link) keeps the rest of a record the batch
    // appended.
    static void pending(Block& b, const Region& r) {
        std::string& have = b.pending[{r.file, r.off}];
        if (have.size() < r.bytes.size()) have.resize(r.bytes.size());
        std::memcpy(have.data(), r.bytes.data(), r.bytes.size());
    }

    // Writes what a batch collected as one change; on failure the block's
    // state is read again from the files, which still hold the state from
    // before the batch.
    bool flushBatch(Block& b) {
        if (!b.batch) return true;
        b.batch = false;
        std::vector<Region> regions;
        regions.reserve(b.pending.size());
        for (uint32_t p : b.tree.dirty) b.pending[{1, uint64_t(p) * kPageSize}] = b.tree.encodePage(p);
        b.tree.dirty.clear();
        for (auto& [where, bytes] : b.pending) regions.push_back({where.first, where.second, std::move(bytes)});
        b.pending.clear();
        if (regions.empty()) return true;
        IoError e = b.jnl.apply(b.files(), regions);
        if (e) {
            b.indexSuspect = true;
            if (reload(b)) b.broken = true;
            fail(e);
            return false;
        }
        return true;
    }

    bool inUse(const std::string& datPath) const {
        for (auto& b : blocks)
            if (b && b->datPath == datPath) return true;
        return false;
    }
};

Store::Store() : d(std::make_unique<Impl>()) {}

Store::~Store() {
    for (std::size_t i = 0; i < d->blocks.size(); ++i) {
        if (!d->blocks[i]) continue;
        BlockHandle h = static_cast<BlockHandle>(i + 1);
        CloseFileBlock(h);
    }
}

void Store::InitIsam(int networkMode, int pageStack) {
    d->ok();
    if (networkMode != 0 && networkMode != 2) return d->fail(isam_err::BadMode);
    if (pageStack < 8) return d->fail(isam_err::PageStack);
    d->mode = networkMode;
    d->started = true;
}

void Store::ExitIsam() {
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
    // An existing block is never overwritten: its records would be lost.
    if (existsIgnoringCase(datPath)) return d->fail(isam_err::BlockExists, EEXIST);

    DatHeader h;
    h.recLen = static_cast<uint32_t>(recordLength);
    h.keys = keyList(numberOfKeys, keys);
    std::string rec0(static_cast<std::size_t>(recordLength), '\0');
    std::string hb = encodeDatHeader(h);
    std::memcpy(rec0.data(), hb.data(), hb.size());

    auto writeNew = [&](const std::string& path, const std::string& bytes, bool exclusive) -> IoError {
        int fd = openFile(path, O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC));
        if (fd < 0) return {isam_err::Create, errno};
        IoError e;
        if (int w = writeAt(fd, bytes.data(), bytes.size(), 0)) e = {isam_err::IoWrite, w};
        else if (::fsync(fd) != 0) e = {isam_err::IoSync, errno};
        ::close(fd);
        if (e) ::unlink(path.c_str());
        return e;
    };
    if (IoError e = writeNew(datPath, rec0, true)) return d->fail(e);
    if (numberOfKeys > 0) {
        IndexTree t;
        t.init(h.keys);
        std::string found;
        std::string ixTarget = existsIgnoringCase(ixPath, &found) ? found : ixPath;
        if (IoError e = writeNew(ixTarget, t.encodeAll(), false)) {
            ::unlink(datPath.c_str());
            return d->fail(e);
        }
    }
    std::string jnl;
    if (existsIgnoringCase(blockPath(name, "Jnl"), &jnl)) ::unlink(jnl.c_str());
    if (int e = syncDirOf(datPath)) return d->fail(isam_err::IoSync, e);
}

BlockHandle Store::OpenFileBlock(std::string_view name, bool readOnly, bool allReadOnly, bool, bool) {
    d->ok();
    readOnly = readOnly || allReadOnly;
    if (!d->started) {
        d->fail(isam_err::NotStarted);
        return kNoBlock;
    }
    if (name.empty() || name.size() > kMaxName) {
        d->fail(isam_err::NoDataFile, ENAMETOOLONG);
        return kNoBlock;
    }
    std::size_t slot = 0;
    while (slot < d->blocks.size() && d->blocks[slot]) ++slot;
    if (slot >= kMaxBlocks) {
        d->fail(isam_err::TooManyBlocks);
        return kNoBlock;
    }
    auto b = std::make_unique<Block>();
    if (!existsIgnoringCase(blockPath(name, "Dat"), &b->datPath)) {
        d->fail(isam_err::NoDataFile, ENOENT);
        return kNoBlock;
    }
    if (d->inUse(b->datPath)) {
        d->fail(isam_err::BlockInUse);
        return kNoBlock;
    }
    b->ixPath = foundOr(blockPath(name, "Ix"));
    b->jnlPath = foundOr(blockPath(name, "Jnl"));
    b->diaPath = foundOr(blockPath(name, "Dia"));
    b->readOnly = readOnly;
    b->network = d->mode == 2;
    const int rw = readOnly ? O_RDONLY : O_RDWR;
    b->dat = openFile(b->datPath, rw);
    if (b->dat < 0) {
        d->fail(isam_err::NoDataFile, errno);
        return kNoBlock;
    }
    if (int e = lockInUse(b->dat, b->network || readOnly); heldByOther(e)) {
        d->fail(isam_err::BlockInUse, e);
        return kNoBlock;
    }
    bool alone = true;
    if (b->network) {
        if (IoError e = b->dia.open(b->diaPath, alone)) {
            d->fail(e);
            return kNoBlock;
        }
    }
    // From here on a failure leaves nothing of ours behind.
    bool createdJournal = false;
    auto failOpen = [&](IoError e) {
        if (createdJournal && alone) ::unlink(b->jnlPath.c_str());
        b->jnl.close();
        if (b->network && alone) b->dia.removeFile();
        b->dia.close();
        d->fail(e);
        return kNoBlock;
    };

    if (existsIgnoringCase(b->ixPath)) b->ix = openFile(b->ixPath, rw);
    if (Journal::pending(b->jnlPath)) {
        // The last change before a crash did not finish: put it right first,
        // before the header it may have been writing is read.
        if (readOnly) return failOpen({isam_err::DataDamaged, EROFS});
        if (IoError e = Journal::playback(b->jnlPath, b->files())) return failOpen(e);
        if (b->network) b->dia.bump();
    }
    if (IoError e = d->reload(*b)) return failOpen(e);
    if (b->nKeys() == 0 && b->ix >= 0) {
        ::close(b->ix);  // a block without keys has no use for it
        b->ix = -1;
    }
    if (b->nKeys() > 0 && b->tree.openFlag && alone) return failOpen({isam_err::IndexOpen, 0});

    if (!readOnly) {
        createdJournal = !existsIgnoringCase(b->jnlPath);
        if (IoError e = b->jnl.open(b->jnlPath)) return failOpen(e);
        if (b->nKeys() > 0 && !b->tree.openFlag) {
            b->tree.openFlag = true;
            b->tree.dirty.insert(0);
            if (!d->commit(*b, {}, nullptr)) return failOpen({d->st.error, d->st.dosError});
        }
    }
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
    Block& b = *d->blocks[h - 1];
    IoError err;
    if (!d->flushBatch(b)) err = {d->st.error, d->st.dosError};
    bool last = true, crashed = false;
    if (b.network) {
        err = b.dia.beginLeave(last, crashed);
        if (!err && b.dia.counter() != b.seen) err = d->reload(b);
    }
    if (!b.readOnly && !err) {
        // After another program died with the block open, its records may
        // lack their keys: the flag stays so that the next open rebuilds.
        if (b.nKeys() > 0 && last && !crashed && !b.indexSuspect && b.tree.openFlag) {
            b.tree.openFlag = false;
            b.tree.dirty.insert(0);
            if (!d->commit(b, {}, nullptr)) err = {d->st.error, d->st.dosError};
        }
        if (!err && ::fsync(b.dat) != 0) err = {isam_err::IoSync, errno};
        if (!err && b.ix >= 0 && ::fsync(b.ix) != 0) err = {isam_err::IoSync, errno};
    }
    if (!b.readOnly) {
        b.jnl.close();
        // The journal goes with the closed block, unless a change is left in
        // it that the next open must play back.
        if (last && !Journal::pending(b.jnlPath)) {
            ::unlink(b.jnlPath.c_str());
            if (int e = syncDirOf(b.datPath); e && !err) err = {isam_err::IoSync, e};
        }
    }
    if (b.network) {
        if (last) b.dia.removeFile();
        b.dia.close();
    }
    d->blocks[h - 1].reset();
    h = kNoBlock;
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
    }
    int firstErr = 0;
    for (const char* ext : {"Dat", "Ix", "Dia", "Jnl"}) {
        std::string p;
        if (existsIgnoringCase(blockPath(name, ext), &p) && ::unlink(p.c_str()) != 0 && !firstErr) firstErr = errno;
    }
    if (!hasDat) return d->fail(isam_err::NoDataFile, ENOENT);
    if (firstErr) return d->fail(isam_err::IoWrite, firstErr);
    if (int e = syncDirOf(dat)) d->fail(isam_err::IoSync, e);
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
    return ok ? n : 0;
}

void Store::BeginBatch(BlockHandle h) {
    d->ok();
    Block* b = d->get(h);
    if (!b || b->readOnly || b->network || b->batch) return;
    // A batch needs every record in memory, so reads see its changes.
    const uint64_t size = uint64_t(b->hdr.slots) * b->hdr.recLen;
    if (!b->imaged) {
        if (size > kMaxImage) return;
        b->image.resize(size);
        b->imaged = readAt(b->dat, b->image.data(), b->image.size(), 0) == 0;
        if (!b->imaged) {
            b->image.clear();
            return;
        }
    }
    b->batch = true;
}

void Store::EndBatch(BlockHandle h) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (d->flushBatch(*b)) d->ok();
}

bool Store::InBatch(BlockHandle h) {
    Block* b = d->get(h);
    d->ok();
    return b && b->batch;
}

void Store::GetRec(BlockHandle h, int32_t recNo, void* buffer) {
    d->ok();
    Block* b = d->get(h);
    if (!b || !d->enter(*b, false)) return;
    const uint64_t len = b->hdr.recLen, off = uint64_t(recNo) * len;
    if (recNo < 1 || uint32_t(recNo) >= b->hdr.slots) {
        d->fail(isam_err::BadRecNo);
    } else {
        if (!b->imaged && uint64_t(b->hdr.slots) * len <= kMaxImage) {
            b->image.resize(uint64_t(b->hdr.slots) * len);
            b->imaged = readAt(b->dat, b->image.data(), b->image.size(), 0) == 0;
            if (!b->imaged) b->image.clear();
        }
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
    if (!d->enter(*b, true)) return;
    const uint32_t len = b->hdr.recLen;
    uint8_t mark[4];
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
        d->commit(*b, {{0, uint64_t(recNo) * len, std::move(bytes)}}, nullptr);
    }
    d->leave(*b);
}

void Store::DeleteRec(BlockHandle h, int32_t recNo) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    if (!d->enter(*b, true)) return;
    const uint32_t len = b->hdr.recLen;
    uint8_t mark[4];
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
        d->commit(*b, {{0, uint64_t(recNo) * len, std::move(link)}}, &nh);
    }
    d->leave(*b);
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
    if (!d->enter(*b, true)) return;
    int k = keyNr - 1;
    if (recNo < 1 || uint32_t(recNo) >= b->hdr.slots) d->fail(isam_err::BadRecNo);
    else if (!b->tree.insert(k, b->tree.cut(k, key.substr(0, kMaxKeyLength)), recNo)) d->fail(isam_err::DuplicateKey);
    else d->commit(*b, {}, nullptr);
    d->leave(*b);
}

void Store::DeleteKey(BlockHandle h, int keyNr, int32_t recNo, std::string_view key) {
    d->ok();
    Block* b = d->get(h);
    if (!b) return;
    if (!keyNrOk(*b, keyNr)) return d->fail(isam_err::BadKeyNr);
    if (b->readOnly) return d->fail(isam_err::ReadOnly);
    if (!d->enter(*b, true)) return;
    int k = keyNr - 1;
    if (!b->tree.erase(k, b->tree.cut(k, key.substr(0, kMaxKeyLength)), recNo)) d->fail(isam_err::DeleteKeyNotFound);
    else d->commit(*b, {}, nullptr);
    d->leave(*b);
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
    if (b->tree.lowerBound(k, c.key, c.inclusive ? c.rec : c.rec + 1, e)) {
        c = {e.key, e.rec, false};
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
    if (hs != HeaderState::Ok && hs != HeaderState::BadValues) return failWith({isam_err::DataDamaged, 0});
    if (old.recLen != static_cast<uint32_t>(recordLength)) return failWith({isam_err::WrongRecordLength, 0});

    // A torn last record is kept aside in NAME.SAV, then cut off.
    const uint64_t len = static_cast<uint64_t>(recordLength);
    if (size % len != 0) {
        uint64_t whole = size - size % len;
        std::string tail(size - whole, '\0');
        if (int e = readAt(dat.fd, tail.data(), tail.size(), whole)) return failWith({isam_err::IoRead, e});
        int sav = openFile(savPath, O_WRONLY | O_CREAT | O_TRUNC);
        if (sav < 0) return failWith({isam_err::IoWrite, errno});
        int w = writeAt(sav, tail.data(), tail.size(), 0);
        if (!w && ::fsync(sav) != 0) w = errno;
        ::close(sav);
        if (w) return failWith({isam_err::IoWrite, w});
        if (::ftruncate(dat.fd, static_cast<off_t>(whole)) != 0) return failWith({isam_err::IoWrite, errno});
        size = whole;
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
