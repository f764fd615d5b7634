/*
 * Reads and writes whole buffers, finds files whatever the case of their names, codes the
 * data-file header and keeps the rollback journal. A change runs through Journal::apply: old bytes
 * go to the journal and are synced, then the new bytes are written and synced, and last the
 * journal's magic is cleared. Journal::playback reads the same layout back and either keeps the
 * change or restores the old bytes. apply calls it itself when a write or sync fails, so the two
 * must agree on every offset.
 */
#include "blockfile.h"

#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <libdeflate.h>

namespace tallux::store {

namespace {
constexpr uint32_t kJnlMagic = 0x4C4E4A54;  // "TJNL"
// 48 bytes: magic at 0, region count at 4, sizes before at 8 and 16, sizes after at 24 and 32,
// total length at 40.
constexpr std::size_t kJnlHead = 4 + 4 + 8 * 5;  // magic, count, length, sizes before and after

// An idle journal keeps its length (so that writing the next change does not
// change the file's size, which would cost a metadata sync) and has its
// magic cleared.
int invalidate(int fd) {
    const uint8_t zero[4] = {};
    return writeAt(fd, zero, 4, 0);
}
// 22 bytes: file number at 0, offset at 1, length of the new bytes at 9, their fingerprint at 13,
// overwrite flag at 21.
constexpr std::size_t kJnlEntryHead = 1 + 8 + 4 + 8 + 1;

// Fingerprint of the new bytes of a region, to tell at playback whether the
// change had finished. Not a CRC: every header and page carries its own CRC,
// and a CRC over bytes that end in their own CRC is the same for all of them.
uint64_t fingerprint(const void* data, std::size_t len) {
    auto* p = static_cast<const uint8_t*>(data);
    // 64-bit FNV-1a; the multiplication is meant to wrap. The result is stored in journals, so
    // another hash would no longer match one left on disk.
    uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}
}  // namespace

// The CRC-32 of zlib (polynomial 0xEDB88320, started and ended inverted),
// computed by libdeflate many bytes a step.
uint32_t crc32(const void* data, std::size_t len, uint32_t crc) { return libdeflate_crc32(crc, data, len); }

// Goes on after a short read until len bytes are in, so the caller gets the whole buffer or an
// error. On an error the buffer may be partly filled.
int readAt(int fd, void* buf, std::size_t len, uint64_t off) {
    auto* p = static_cast<char*>(buf);
    while (len > 0) {
        ssize_t n = ::pread(fd, p, len, static_cast<off_t>(off));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        len -= static_cast<std::size_t>(n);
        off += static_cast<uint64_t>(n);
    }
    return 0;
}

int writeAt(int fd, const void* buf, std::size_t len, uint64_t off) {
    auto* p = static_cast<const char*>(buf);
    while (len > 0) {
        ssize_t n = ::pwrite(fd, p, len, static_cast<off_t>(off));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing would repeat forever, so it is turned into an error.
        if (n == 0) return ENOSPC;
        p += n;
        len -= static_cast<std::size_t>(n);
        off += static_cast<uint64_t>(n);
    }
    return 0;
}

int fileSize(int fd, uint64_t& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    size = static_cast<uint64_t>(st.st_size);
    return 0;
}

namespace {
// The hook lives inside the function, so it is constructed at first use and both the setter and
// syncFile reach the same object.
std::function<int(int)>& syncFault() {
    static std::function<int(int)> f;
    return f;
}
}  // namespace

void SetSyncFaultForTesting(std::function<int(int fd)> fault) { syncFault() = std::move(fault); }

int syncFile(int fd) {
    // The hook is asked before the real sync: when it returns an error the file is not synced at
    // all.
    if (auto& f = syncFault())
        if (int e = f(fd)) return e;
    if (::fdatasync(fd) != 0) return errno;
    return 0;
}

// A newly created file is sure to survive a crash only when its directory entry is on disk too,
// which syncing the file alone does not promise.
int syncDirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    // "a.Jnl" gives ".", "/a.Jnl" gives "/" and "/d/a.Jnl" gives "/d".
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is kept before close, which may change it.
    int rc = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    // Some file systems cannot sync a directory; that is no failure of ours.
    if (rc == EINVAL || rc == EROFS) rc = 0;
    return rc;
}

std::string blockPath(std::string_view name, std::string_view ext) {
    std::string p(name);
    p += '.';
    p += ext;
    return p;
}

bool plainFileName(std::string_view s, std::size_t maxLen) {
    if (s.empty() || s.size() > maxLen || s[0] == '.') return false;
    for (char c : s) {
        // Compared with plain ASCII ranges, not isalnum, so the locale has no say and bytes above
        // 0x7F are refused.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The exact spelling is tried first, and the directory is read only when that fails. If several
// names differ only in case, the first one readdir returns wins. A directory that cannot be opened
// counts as not found, and found is then left as it was.
bool existsIgnoringCase(const std::string& path, std::string* found) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (found) *found = path;
        return true;
    }
    auto slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, base.c_str()) == 0) {
            if (found) *found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

// found must have at least as many elements as paths, since both are indexed together.
void existIgnoringCase(std::span<std::string> paths, std::span<bool> found) {
    std::string dir;
    bool missing = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        struct stat st {};
        found[i] = ::stat(paths[i].c_str(), &st) == 0;
        missing = missing || !found[i];
        const auto slash = paths[i].find_last_of('/');
        const std::string d = slash == std::string::npos ? "." : (slash == 0 ? "/" : paths[i].substr(0, slash));
        // The first path sets the directory that the others must share for the single reading.
        if (i == 0) dir = d;
        if (d != dir) {
            // Not one directory: each on its own.
            for (std::size_t k = 0; k < paths.size(); ++k)
                if (!found[k]) found[k] = existsIgnoringCase(std::string(paths[k]), &paths[k]);
            return;
        }
    }
    if (!missing) return;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (found[i]) continue;
            const auto slash = paths[i].find_last_of('/');
            const char* base = paths[i].c_str() + (slash == std::string::npos ? 0 : slash + 1);
            if (::strcasecmp(e->d_name, base) == 0) {
                paths[i] = (slash == std::string::npos ? std::string() : paths[i].substr(0, slash + 1)) + e->d_name;
                found[i] = true;
            }
        }
    }
    ::closedir(d);
}

// Layout: 30 fixed bytes, 3 per key (length, then duplicates flag) and a CRC over all before it.
// Two keys give 30 + 6 = 36, so the CRC stands at 36 and the header is 40 bytes long.
std::string encodeDatHeader(const DatHeader& h) {
    std::string out(datHeaderSize(h.keys.size()), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(p, kDatMagic, 8);
    putU32(p + 8, kDatVersion);
    putU32(p + 12, h.recLen);
    putU32(p + 16, h.slots);
    putU32(p + 20, h.live);
    putU32(p + 24, static_cast<uint32_t>(h.freeHead));
    putU16(p + 28, static_cast<uint16_t>(h.keys.size()));
    for (std::size_t i = 0; i < h.keys.size(); ++i) {
        putU16(p + 30 + 3 * i, static_cast<uint16_t>(h.keys[i].length));
        p[32 + 3 * i] = h.keys[i].duplicates ? 1 : 0;
    }
    std::size_t n = 30 + 3 * h.keys.size();
    putU32(p + n, crc32(p, n));
    return out;
}

// The checks are ordered so that no field is used before the length allows reading it: the key
// count is bounded first, then it tells where the CRC stands.
HeaderState decodeDatHeader(const uint8_t* p, std::size_t len, DatHeader& h) {
    // 34 bytes is the header with no keys: 30 fixed and 4 of CRC.
    if (len < 34) return HeaderState::Short;
    if (std::memcmp(p, kDatMagic, 8) != 0) return HeaderState::BadMagic;
    std::size_t nKeys = getU16(p + 28);
    if (nKeys > 50) return HeaderState::BadValues;
    std::size_t n = 30 + 3 * nKeys;
    if (len < n + 4) return HeaderState::Short;
    if (getU32(p + n) != crc32(p, n)) return HeaderState::BadChecksum;
    if (getU32(p + 8) != kDatVersion) return HeaderState::BadValues;
    h.recLen = getU32(p + 12);
    h.slots = getU32(p + 16);
    h.live = getU32(p + 20);
    h.freeHead = static_cast<int32_t>(getU32(p + 24));
    h.keys.resize(nKeys);
    for (std::size_t i = 0; i < nKeys; ++i) {
        h.keys[i].length = static_cast<int16_t>(getU16(p + 30 + 3 * i));
        h.keys[i].duplicates = p[32 + 3 * i] != 0;
    }
    // By now h is already filled, so its values count only when the result is Ok. Record 0 takes a
    // slot, so live must stay below slots: with slots = 1 only live = 0 passes.
    if (h.recLen < datHeaderSize(nKeys) || h.slots < 1 || h.live >= h.slots ||
        h.freeHead < 0 || static_cast<uint32_t>(h.freeHead) >= h.slots)
        return HeaderState::BadValues;
    return HeaderState::Ok;
}

// Closes the descriptor only; the journal file stays on disk.
Journal::~Journal() { close(); }

IoError Journal::open(const std::string& path) {
    close();
    path_ = path;
    // Asked before the open, because O_CREAT would make the answer always true. Only a new file
    // needs its directory synced.
    bool existed = existsIgnoringCase(path);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return {isam_err::IoWrite, errno};
    if (!existed) {
        if (int e = syncDirOf(path)) {
            close();
            return {isam_err::IoSync, e};
        }
    }
    return {};
}

// Setting fd_ to -1 makes a second call harmless, so open and the destructor may both call it.
// path_ is kept.
void Journal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Makes a set of writes to both files take effect as one. A region may name only a file whose
// descriptor is given. All old bytes are collected before the first write, so on failure the files
// can be put back as they were. The order of journal sync, file writes, file sync and clearing is
// what the guarantee rests on.
IoError Journal::apply(const int fds[2], const std::vector<Region>& regions) {
    if (fd_ < 0) return {isam_err::IoWrite, EBADF};
    uint64_t orig[2] = {0, 0}, grown[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
        if (fds[f] < 0) continue;
        if (int e = fileSize(fds[f], orig[f])) return {isam_err::IoRead, e};
        grown[f] = orig[f];
    }
    // The journal: header, then per region its place, length, checksum of
    // the new bytes and (when it overwrites) the old bytes.
    std::string j(kJnlHead, '\0');
    std::vector<std::string> old(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        uint64_t end = r.off + r.bytes.size();
        // A region that starts before the old end counts as an overwrite even if it runs past it.
        // With a file of 8192 bytes, 8192 new bytes at 4096 save the 4096 old ones and set grown
        // to 12288; playback writes those back and cuts the file to 8192.
        bool overwrites = r.off < orig[r.file];
        if (overwrites) {
            uint64_t n = std::min<uint64_t>(end, orig[r.file]) - r.off;
            old[i].resize(n);
            if (int e = readAt(fds[r.file], old[i].data(), n, r.off)) return {isam_err::IoRead, e};
        }
        if (end > grown[r.file]) grown[r.file] = end;
        uint8_t eh[kJnlEntryHead];
        eh[0] = static_cast<uint8_t>(r.file);
        putU64(eh + 1, r.off);
        putU32(eh + 9, static_cast<uint32_t>(r.bytes.size()));
        putU64(eh + 13, fingerprint(r.bytes.data(), r.bytes.size()));
        eh[21] = overwrites ? 1 : 0;
        j.append(reinterpret_cast<char*>(eh), kJnlEntryHead);
        if (overwrites) {
            uint8_t ol[4];
            putU32(ol, static_cast<uint32_t>(old[i].size()));
            j.append(reinterpret_cast<char*>(ol), 4);
            j += old[i];
        }
    }
    // Filled in last, when the sizes after the change are known, and after the appends above,
    // which may move the buffer.
    auto* h = reinterpret_cast<uint8_t*>(j.data());
    putU32(h, kJnlMagic);
    putU32(h + 4, static_cast<uint32_t>(regions.size()));
    putU64(h + 8, orig[0]);
    putU64(h + 16, orig[1]);
    putU64(h + 24, grown[0]);
    putU64(h + 32, grown[1]);
    // The 4 is for the CRC appended below. The length is needed because the file may be longer,
    // with the tail of an earlier, larger change behind this one.
    putU64(h + 40, j.size() + 4);
    uint8_t tail[4];
    putU32(tail, crc32(j.data(), j.size()));
    j.append(reinterpret_cast<char*>(tail), 4);

    if (int e = writeAt(fd_, j.data(), j.size(), 0)) {
        (void)invalidate(fd_);
        return {isam_err::IoWrite, e};
    }
    if (int e = syncFile(fd_)) {
        // The old images are not known to be on disk: nothing is overwritten.
        (void)invalidate(fd_);
        return {isam_err::IoSync, e};
    }

    // Appends first, overwrites after: a crash in between leaves only
    // appended bytes, which the playback cuts off again.
    IoError err;
    bool wrote[2] = {false, false};
    for (int pass = 0; pass < 2 && !err; ++pass) {
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const Region& r = regions[i];
            bool overwrites = r.off < orig[r.file];
            // Pass 0 takes the regions at or past the old end, pass 1 those that overwrite.
            if (overwrites != (pass == 1)) continue;
            if (int e = writeAt(fds[r.file], r.bytes.data(), r.bytes.size(), r.off)) {
                err = {isam_err::IoWrite, e};
                break;
            }
            wrote[r.file] = true;
        }
    }
    if (!err) {
        for (int f = 0; f < 2 && !err; ++f)
            if (wrote[f])
                if (int e = syncFile(fds[f])) err = {isam_err::IoSync, e};
    }
    if (err) {
        // Put the old images back now, even where the new bytes reached the
        // file: the change was reported as failed and must not stay. If that
        // fails too the journal stays and the next open plays it back.
        IoError back = playback(path_, fds, nullptr, true);
        (void)back;
        // The first error is reported, whatever came of putting the old images back.
        return err;
    }
    (void)invalidate(fd_);
    // The clearing is not synced. If a crash loses it, playback finds the new bytes in place and
    // keeps the change.
    return {};
}

// Looks at the magic alone and leaves the journal unchanged; whether its contents are whole is
// checked in playback. A journal that cannot be opened or read gives false, the same as an idle
// one.
bool Journal::pending(const std::string& path) {
    std::string found;
    if (!existsIgnoringCase(path, &found)) return false;
    int fd = ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t m[4] = {};
    bool active = readAt(fd, m, 4, 0) == 0 && getU32(m) == kJnlMagic;
    ::close(fd);
    return active;
}

// Opens the journal by its path with a descriptor of its own, so it works without a Journal object
// and also while apply holds the file open. A missing or idle journal is success with nothing
// done.
IoError Journal::playback(const std::string& path, const int fds[2], bool* played, bool rollBack) {
    if (played) *played = false;
    std::string found;
    if (!existsIgnoringCase(path, &found)) return {};
    int fd = ::open(found.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {isam_err::IoRead, errno};
    uint64_t size = 0;
    if (int e = fileSize(fd, size)) {
        ::close(fd);
        return {isam_err::IoRead, e};
    }
    if (size < kJnlHead + 4) {
        ::close(fd);
        return {};
    }
    std::string j(size, '\0');
    if (int e = readAt(fd, j.data(), size, 0)) {
        ::close(fd);
        return {isam_err::IoRead, e};
    }
    auto* p = reinterpret_cast<const uint8_t*>(j.data());
    if (getU32(p) != kJnlMagic) {  // idle
        ::close(fd);
        return {};
    }
    uint64_t total = getU64(p + 40);
    // The length is tested first, as the CRC is read at the place it gives.
    if (total < kJnlHead + 4 || total > size || getU32(p + total - 4) != crc32(p, total - 4)) {
        // The journal itself was cut short, so nothing had been overwritten
        // yet: there is nothing to put back.
        IoError err;
        if (int e = invalidate(fd)) err = {isam_err::IoWrite, e};
        else if (int s = syncFile(fd)) err = {isam_err::IoSync, s};
        ::close(fd);
        return err;
    }
    // From here size means this journal alone; bytes behind it are left over from earlier changes.
    size = total;
    struct Entry {
        int file;
        uint64_t off;
        uint32_t len;
        uint64_t print;
        bool overwrites;
        std::string old;
    };
    std::vector<Entry> entries;
    uint32_t count = getU32(p + 4);
    uint64_t orig[2] = {getU64(p + 8), getU64(p + 16)};
    uint64_t grown[2] = {getU64(p + 24), getU64(p + 32)};
    std::size_t pos = kJnlHead;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries must end before the 4 CRC bytes. On damage the magic is not cleared, so the
        // journal stays pending and the files are untouched.
        if (pos + kJnlEntryHead > size - 4) {
            ::close(fd);
            return {isam_err::DataDamaged, 0};
        }
        Entry e;
        // The mask keeps the number within the two-element arrays it indexes.
        e.file = p[pos] & 1;
        e.off = getU64(p + pos + 1);
        e.len = getU32(p + pos + 9);
        e.print = getU64(p + pos + 13);
        e.overwrites = p[pos + 21] != 0;
        pos += kJnlEntryHead;
        if (e.overwrites) {
            if (pos + 4 > size - 4) {
                ::close(fd);
                return {isam_err::DataDamaged, 0};
            }
            uint32_t ol = getU32(p + pos);
            pos += 4;
            if (pos + ol > size - 4) {
                ::close(fd);
                return {isam_err::DataDamaged, 0};
            }
            e.old.assign(j, pos, ol);
            pos += ol;
        }
        entries.push_back(std::move(e));
    }
    // Did the change finish? Then keep it, unless it failed and must go.
    bool done = !rollBack;
    // Lengths are compared first, being cheap; the fingerprints are read only if both match. A
    // file without a descriptor is passed over and has no say.
    for (int f = 0; f < 2 && done; ++f) {
        if (fds[f] < 0) continue;
        uint64_t cur = 0;
        if (fileSize(fds[f], cur) != 0 || cur != grown[f]) done = false;
    }
    for (const Entry& e : entries) {
        if (!done) break;
        if (fds[e.file] < 0) continue;
        std::string cur(e.len, '\0');
        if (readAt(fds[e.file], cur.data(), e.len, e.off) != 0 || fingerprint(cur.data(), cur.size()) != e.print)
            done = false;
    }
    IoError err;
    if (!done) {
        for (const Entry& e : entries) {
            // Appended regions have no old image; cutting the file back below removes them.
            if (!e.overwrites || fds[e.file] < 0) continue;
            if (int w = writeAt(fds[e.file], e.old.data(), e.old.size(), e.off)) {
                err = {isam_err::IoWrite, w};
                break;
            }
        }
        for (int f = 0; f < 2 && !err; ++f) {
            if (fds[f] < 0) continue;
            uint64_t cur = 0;
            // Cuts only a file that has grown, so one that never received its appended bytes is
            // left at its length.
            if (fileSize(fds[f], cur) == 0 && cur > orig[f] && ::ftruncate(fds[f], static_cast<off_t>(orig[f])) != 0)
                err = {isam_err::IoWrite, errno};
        }
        for (int f = 0; f < 2 && !err; ++f)
            if (fds[f] >= 0)
                if (int s = syncFile(fds[f])) err = {isam_err::IoSync, s};
        // Set before the journal is cleared, so it can be true even when the call returns an error
        // from the clearing.
        if (!err && played) *played = true;
    }
    // The magic may go only once the restored bytes are synced. After an error the journal keeps
    // it, and playback can be run again.
    if (!err) {
        if (int e = invalidate(fd)) err = {isam_err::IoWrite, e};
        else if (int s = syncFile(fd)) err = {isam_err::IoSync, s};
    }
    ::close(fd);
    return err;
}

}  // namespace tallux::store
