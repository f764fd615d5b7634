#include "opjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <cstring>
#include <algorithm>
#include <map>
#include <random>

namespace tallux::store {

namespace {

constexpr char kHeadMagic[8] = {'T', 'X', 'O', 'P', 'J', 'N', 'L', '1'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kRecMagic = 0x504F5854;  // "TXOP"
constexpr uint32_t kPieceMagic = 0x43505854;  // "TXPC"
// Magic 4, salt 4, sequence 8, length 4, file count 2 and region count 4 bytes; a checksum of 4
// more ends the record.
constexpr std::size_t kRecHead = 26;

// Salts count up from a random start: a record left over from an emptied
// journal never carries the salt of the header that follows it.
uint32_t newSalt(uint32_t old) {
    // 0 is kept to mean an unreadable header, so counting on from the highest value gives 1, and
    // an old salt of 0 leads to a fresh random one.
    if (old != 0) return old + 1 == 0 ? 1 : old + 1;
    std::random_device rd;
    uint32_t s = rd();
    return s == 0 ? 1 : s;
}

std::string encodeHeader(uint32_t salt, uint64_t identity) {
    std::string h(kOpHeader, '\0');
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    std::memcpy(p, kHeadMagic, 8);
    putU32(p + 8, kVersion);
    putU32(p + 12, salt);
    putU64(p + 16, identity);
    putU32(p + 28, crc32(p, 28));
    return h;
}

bool decodeHeader(const uint8_t* p, uint32_t& salt, uint64_t& identity) {
    if (std::memcmp(p, kHeadMagic, 8) != 0 || getU32(p + 8) != kVersion) return false;
    if (getU32(p + 28) != crc32(p, 28)) return false;
    salt = getU32(p + 12);
    identity = getU64(p + 16);
    return true;
}

// The salt and identity of the header; salt 0 when the header is unreadable.
uint32_t readSalt(int fd, uint64_t* identity = nullptr) {
    uint8_t h[kOpHeader];
    uint32_t salt = 0;
    uint64_t id = 0;
    if (readAt(fd, h, kOpHeader, 0) != 0 || !decodeHeader(h, salt, id)) return 0;
    if (identity) *identity = id;
    return salt;
}

bool recordMagic(uint32_t m) { return m == kRecMagic || m == kPieceMagic; }

std::string encodeRecord(const OpRecord& rec, uint32_t salt, uint64_t seq, uint32_t magic = kRecMagic) {
    std::size_t n = kRecHead + 4;
    for (const OpFile& f : rec.files) n += 2 + f.name.size() + 4 + 16;
    for (const OpRegion& r : rec.regions) n += 2 + 8 + 4 + r.bytes.size();
    std::string out(n, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    putU32(p, magic);
    putU32(p + 4, salt);
    putU64(p + 8, seq);
    putU32(p + 16, static_cast<uint32_t>(n));
    putU16(p + 20, static_cast<uint16_t>(rec.files.size()));
    putU32(p + 22, static_cast<uint32_t>(rec.regions.size()));
    std::size_t at = kRecHead;
    for (const OpFile& f : rec.files) {
        putU16(p + at, static_cast<uint16_t>(f.name.size()));
        std::memcpy(p + at + 2, f.name.data(), f.name.size());
        at += 2 + f.name.size();
        putU32(p + at, f.recLen);
        putU64(p + at + 4, f.before);
        putU64(p + at + 12, f.after);
        at += 20;
    }
    for (const OpRegion& r : rec.regions) {
        putU16(p + at, r.file);
        putU64(p + at + 2, r.off);
        putU32(p + at + 10, static_cast<uint32_t>(r.bytes.size()));
        std::memcpy(p + at + 14, r.bytes.data(), r.bytes.size());
        at += 14 + r.bytes.size();
    }
    putU32(p + at, crc32(p, at));
    return out;
}

// One record or piece at p (avail bytes); false when it is not a whole one
// of this salt.
bool decodeRecord(const uint8_t* p, uint64_t avail, uint32_t salt, OpRecord& rec, uint64_t& length) {
    if (avail < kRecHead + 4) return false;
    if (!recordMagic(getU32(p)) || getU32(p + 4) != salt) return false;
    length = getU32(p + 16);
    if (length < kRecHead + 4 || length > avail) return false;
    if (getU32(p + length - 4) != crc32(p, length - 4)) return false;
    const std::size_t nf = getU16(p + 20);
    const std::size_t nr = getU32(p + 22);
    const uint64_t end = length - 4;
    uint64_t at = kRecHead;
    rec = OpRecord{};
    for (std::size_t i = 0; i < nf; ++i) {
        if (at + 2 > end) return false;
        std::size_t ln = getU16(p + at);
        if (at + 2 + ln + 20 > end) return false;
        OpFile f;
        f.name.assign(reinterpret_cast<const char*>(p + at + 2), ln);
        at += 2 + ln;
        f.recLen = getU32(p + at);
        f.before = getU64(p + at + 4);
        f.after = getU64(p + at + 12);
        at += 20;
        if (f.name.empty() || f.name.find('/') != std::string::npos) return false;
        rec.files.push_back(std::move(f));
    }
    for (std::size_t i = 0; i < nr; ++i) {
        if (at + 14 > end) return false;
        OpRegion r;
        r.file = getU16(p + at);
        r.off = getU64(p + at + 2);
        uint64_t ln = getU32(p + at + 10);
        if (r.file >= rec.files.size() || at + 14 + ln > end) return false;
        r.bytes.assign(reinterpret_cast<const char*>(p + at + 14), ln);
        at += 14 + ln;
        rec.regions.push_back(std::move(r));
    }
    return at == end;
}

// Gives the spelling the file has on disk when only upper and lower case differ, else the name as
// asked for, so the result can also be used to create it.
std::string pathIn(const std::string& dir, const std::string& name) {
    std::string p = dir + "/" + name;
    std::string found;
    return existsIgnoringCase(p, &found) ? found : p;
}

}  // namespace

// "data/x" gives "data", "x" gives "." and "/x" gives "/", so the result can always be opened as a
// directory.
std::string dirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string opJournalPath(const std::string& dir) { return pathIn(dir, kOpJournalName); }

IoError resetOpJournal(int fd, bool keepLength, uint32_t* saltOut, const uint64_t* identity) {
    uint64_t id = 0;
    const uint32_t old = readSalt(fd, &id);
    const uint32_t salt = newSalt(old);
    if (identity) id = *identity;
    // A header torn while it is written is known harmless by the records
    // behind it, all synced into the files: those of the salt it retires. A
    // left-over of an older salt in the first place (nothing was written
    // since the last emptying) is taken out of play first, so that it is
    // never what a torn header is judged by.
    uint8_t first[8];
    if (::pread(fd, first, sizeof first, static_cast<off_t>(kOpHeader)) == static_cast<ssize_t>(sizeof first) &&
        recordMagic(getU32(first)) && getU32(first + 4) != old) {
        const uint8_t zero[4] = {};
        if (int e = writeAt(fd, zero, sizeof zero, kOpHeader)) return {isam_err::IoWrite, e};
        if (int e = syncFile(fd)) return {isam_err::IoSync, e};
    }
    const std::string h = encodeHeader(salt, id);
    if (int e = writeAt(fd, h.data(), h.size(), 0)) return {isam_err::IoWrite, e};
    uint64_t cut = kOpHeader;
    if (keepLength) {
        uint64_t size = 0;
        if (int e = fileSize(fd, size)) return {isam_err::IoRead, e};
        cut = size > kOpKeptLength ? kOpKeptLength : 0;  // a long record's growth given back
    }
    if (cut != 0 && ::ftruncate(fd, static_cast<off_t>(cut)) != 0) return {isam_err::IoWrite, errno};
    if (int e = syncFile(fd)) return {isam_err::IoSync, e};
    if (saltOut) *saltOut = salt;
    return {};
}

// Writes zeros up to the given length, so that later records overwrite space the file already has.
// Zeros hold no record magic, so a scan stops at them. A file of 32 bytes taken to 100000 gets
// pieces of 65536 and 34432 bytes.
IoError prefillOpJournal(int fd, uint64_t length) {
    uint64_t size = 0;
    if (int e = fileSize(fd, size)) return {isam_err::IoRead, e};
    if (size >= length) return {};
    const std::string zeros(64u << 10, '\0');
    for (uint64_t at = size; at < length;) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(zeros.size(), length - at));
        // A partial fill is undone, leaving the journal at the length it had.
        if (int e = writeAt(fd, zeros.data(), n, at)) {
            (void)::ftruncate(fd, static_cast<off_t>(size));
            return {isam_err::IoWrite, e};
        }
        at += n;
    }
    if (int e = syncFile(fd)) return {isam_err::IoSync, e};
    return {};
}

IoError openOpJournal(const std::string& path, int& fd) {
    fd = -1;
    // Asked before the open, because O_CREAT makes the file exist.
    const bool existed = existsIgnoringCase(path);
    int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (f < 0) return {errno == EACCES || errno == EROFS ? isam_err::IoWrite : isam_err::Create, errno};
    uint64_t size = 0;
    if (int e = fileSize(f, size)) {
        ::close(f);
        return {isam_err::IoRead, e};
    }
    if (size < kOpHeader) {
        // A new journal, or one whose creation was cut short: nothing in it.
        if (IoError e = resetOpJournal(f)) {
            ::close(f);
            return e;
        }
        // The name of a new file lives in its directory, which needs a sync of its own or the
        // journal could be gone after a power failure.
        if (!existed)
            if (int e = syncDirOf(path)) {
                ::close(f);
                return {isam_err::IoSync, e};
            }
    }
    fd = f;
    return {};
}

namespace {
// The tail as the journal's records give it.
IoError readTail(int fd, OpTail& tail) {
    OpScan scan;
    if (IoError e = scanOpJournal(fd, scan)) return e;
    // Without a readable header there is no salt to write records under, so appending is refused.
    if (scan.length < kOpHeader || scan.salt == 0) return {isam_err::JournalDamaged, 0};
    tail.known = true;
    tail.salt = scan.salt;
    tail.end = scan.end;
    tail.names.clear();
    for (const OpRecord& r : scan.records)
        for (const OpFile& f : r.files) tail.names.insert(f.name);
    return {};
}
}  // namespace

IoError refreshOpTail(int fd, OpTail& tail) {
    if (tail.known) {
        // Another program emptied the journal (a new salt) or wrote behind
        // our last record: read it again. Else what we know holds.
        uint8_t h[kOpHeader];
        uint32_t salt = 0;
        uint64_t id = 0;
        if (int e = readAt(fd, h, kOpHeader, 0)) return {isam_err::IoRead, e};
        if (decodeHeader(h, salt, id) && salt == tail.salt) {
            uint8_t next[8];
            const ssize_t n = ::pread(fd, next, sizeof next, static_cast<off_t>(tail.end));
            if (n < 0) return {isam_err::IoRead, errno};
            if (n < static_cast<ssize_t>(sizeof next) || !recordMagic(getU32(next)) || getU32(next + 4) != salt)
                return {};
        }
        tail.known = false;
    }
    return readTail(fd, tail);
}

IoError appendOpRecord(int fd, OpTail& tail, const OpRecord& rec, bool* standing) {
    if (standing) *standing = false;
    if (IoError e = refreshOpTail(fd, tail)) return e;
    const uint64_t end = tail.end;
    // The sequence number only orders records for someone reading the
    // journal; the file order is what counts.
    const std::string bytes = encodeRecord(rec, tail.salt, end);
    // What did reach the file must not be taken for a record: cut off when
    // it was written at the end, else its magic cleared.
    auto takeBack = [&] {
        uint64_t length = 0;
        if (fileSize(fd, length) != 0 || end + bytes.size() >= length) {
            if (::ftruncate(fd, static_cast<off_t>(end)) == 0) return true;
        }
        const uint8_t zero[4] = {};
        return writeAt(fd, zero, sizeof zero, end) == 0;
    };
    if (int e = writeAt(fd, bytes.data(), bytes.size(), end)) {
        takeBack();
        return {isam_err::IoWrite, e};
    }
    if (int e = syncFile(fd)) {
        // Written whole but not confirmed: when it cannot be taken back, the
        // record stands in the journal, which is what the next open reads.
        if (!takeBack()) {
            if (standing) *standing = true;
            tail.end = end + bytes.size();
            for (const OpFile& f : rec.files) tail.names.insert(f.name);
        }
        return {isam_err::IoSync, e};
    }
    tail.end = end + bytes.size();
    for (const OpFile& f : rec.files) tail.names.insert(f.name);
    return {};
}

IoError appendOpPiece(int fd, OpTail& tail, const OpRecord& rec) {
    if (IoError e = refreshOpTail(fd, tail)) return e;
    const uint64_t end = tail.end;
    const std::string bytes = encodeRecord(rec, tail.salt, end, kPieceMagic);
    if (int e = writeAt(fd, bytes.data(), bytes.size(), end)) {
        // What reached the file is no piece.
        const uint8_t zero[4] = {};
        (void)writeAt(fd, zero, sizeof zero, end);
        return {isam_err::IoWrite, e};
    }
    tail.end = end + bytes.size();
    for (const OpFile& f : rec.files) tail.names.insert(f.name);
    return {};
}

IoError forEachOpPiece(int fd, uint32_t salt, uint64_t from, uint64_t to,
                       const std::function<IoError(OpRecord&)>& fn) {
    std::string buf;
    for (uint64_t at = from; at < to;) {
        uint8_t rh[kRecHead];
        if (to - at < kRecHead + 4) return {isam_err::JournalDamaged, 0};
        if (int e = readAt(fd, rh, kRecHead, at)) return {isam_err::IoRead, e};
        if (getU32(rh) != kPieceMagic || getU32(rh + 4) != salt) return {isam_err::JournalDamaged, 0};
        const uint64_t len = getU32(rh + 16);
        if (len < kRecHead + 4 || len > to - at) return {isam_err::JournalDamaged, 0};
        buf.resize(len);
        if (int e = readAt(fd, buf.data(), len, at)) return {isam_err::IoRead, e};
        OpRecord rec;
        uint64_t got = 0;
        if (!decodeRecord(reinterpret_cast<const uint8_t*>(buf.data()), len, salt, rec, got))
            return {isam_err::JournalDamaged, 0};
        if (IoError e = fn(rec)) return e;
        at += got;
    }
    return {};
}

IoError applyOpPieces(int fd, uint32_t salt, uint64_t from, uint64_t to, const OpRecord& commit) {
    return forEachOpPiece(fd, salt, from, to, [&](OpRecord& piece) -> IoError {
        // Only the bytes: the sizes are the record's, which follows. A file
        // cut to a piece's size would give back the room taken for the
        // operation before its bytes are all in.
        for (const OpRegion& r : piece.regions) {
            const std::string& name = piece.files[r.file].name;
            for (const OpFile& c : commit.files) {
                if (c.name != name || c.fd < 0) continue;
                if (int e = writeAt(c.fd, r.bytes.data(), r.bytes.size(), r.off)) return {isam_err::IoWrite, e};
                break;
            }
        }
        return {};
    });
}

// Writes a record to files the caller has opened; those with a negative fd are left out. Positions
// and lengths are absolute, so applying a record twice gives the same result, which replay depends
// on.
IoError applyOpRecord(const OpRecord& rec) {
    for (const OpRegion& r : rec.regions) {
        const OpFile& f = rec.files[r.file];
        if (f.fd < 0) continue;
        if (int e = writeAt(f.fd, r.bytes.data(), r.bytes.size(), r.off)) return {isam_err::IoWrite, e};
    }
    // Lengths come after the regions, since a write may have grown a file beyond the length it
    // should end with.
    for (const OpFile& f : rec.files) {
        if (f.fd < 0) continue;
        uint64_t cur = 0;
        if (int e = fileSize(f.fd, cur)) return {isam_err::IoRead, e};
        if (cur != f.after && ::ftruncate(f.fd, static_cast<off_t>(f.after)) != 0) return {isam_err::IoWrite, errno};
    }
    return {};
}

IoError scanOpJournal(int fd, OpScan& scan) {
    scan = OpScan{};
    uint64_t size = 0;
    if (int e = fileSize(fd, size)) return {isam_err::IoRead, e};
    scan.length = size;
    if (size < kOpHeader) return {};
    uint8_t head[kOpHeader];
    if (int e = readAt(fd, head, kOpHeader, 0)) return {isam_err::IoRead, e};
    uint32_t salt = 0;
    bool torn = false;
    if (!decodeHeader(head, salt, scan.identity)) {
        // A torn header with records behind it: the salt is lost, so is the
        // proof which records are current. The records that follow it, of
        // the salt of the first, are gathered: when the files hold every one
        // of them, the header was torn by the checkpoint that emptied the
        // journal after they were synced (opTornHeaderHarmless).
        scan.headerDamaged = size > kOpHeader;
        if (!scan.headerDamaged) return {};
        uint8_t first[8];
        if (size < kOpHeader + 8 || readAt(fd, first, 8, kOpHeader) != 0 || !recordMagic(getU32(first))) return {};
        salt = getU32(first + 4);
        scan.tornSalt = salt;
        torn = true;
    } else {
        scan.salt = salt;
    }
    // Record by record: a journal kept at its length is mostly left-overs
    // and zeros, never read.
    // Pieces count only with the record that follows them: those behind
    // the last record are an operation that never committed, dropped.
    uint64_t at = kOpHeader, end = kOpHeader;
    std::string buf;
    auto& records = torn ? scan.tornRecords : scan.records;
    std::vector<OpRecord> pieces;
    while (at + kRecHead + 4 <= size) {
        uint8_t rh[kRecHead];
        if (int e = readAt(fd, rh, kRecHead, at)) return {isam_err::IoRead, e};
        // The end, or a left-over of an older salt.
        const uint32_t magic = getU32(rh);
        if (!recordMagic(magic) || getU32(rh + 4) != salt) break;
        const uint64_t want = getU32(rh + 16);
        if (want < kRecHead + 4 || want > size - at) break;  // cut short
        buf.resize(want);
        if (int e = readAt(fd, buf.data(), want, at)) return {isam_err::IoRead, e};
        OpRecord rec;
        uint64_t len = 0;
        if (!decodeRecord(reinterpret_cast<const uint8_t*>(buf.data()), want, salt, rec, len)) break;
        at += len;
        if (magic == kPieceMagic) {
            pieces.push_back(std::move(rec));
            continue;
        }
        for (OpRecord& p : pieces) records.push_back(std::move(p));
        pieces.clear();
        records.push_back(std::move(rec));
        end = at;
    }
    if (!torn) scan.end = end;
    return {};
}

bool opTornHeaderHarmless(const std::string& dir, const OpScan& scan) {
    if (!scan.headerDamaged) return false;
    // No whole record follows: nothing committed is lost.
    if (scan.tornRecords.empty()) return true;
    // Every file as the last record leaves it, and every region's bytes in it.
    std::map<std::string, uint64_t> sizes;
    for (const OpRecord& r : scan.tornRecords)
        for (const OpFile& f : r.files) sizes[f.name] = f.after;
    for (const auto& [name, after] : sizes) {
        struct stat st {};
        if (::stat(pathIn(dir, name).c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != after) return false;
    }
    // Laid over the files in their order, the records change no byte.
    for (const auto& [name, after] : sizes) {
        std::string now(after, '\0');
        int fd = ::open(pathIn(dir, name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool read = fd >= 0 && readAt(fd, now.data(), after, 0) == 0;
        if (fd >= 0) ::close(fd);
        if (!read) return false;
        std::string laid = now;
        for (const OpRecord& r : scan.tornRecords)
            for (const OpRegion& g : r.regions) {
                if (r.files[g.file].name != name) continue;
                if (g.off + g.bytes.size() > laid.size()) laid.resize(g.off + g.bytes.size());
                std::memcpy(laid.data() + g.off, g.bytes.data(), g.bytes.size());
            }
        laid.resize(after);
        if (laid != now) return false;
    }
    return true;
}

IoError mendTornOpHeader(const std::string& dir, int fd, OpScan& scan, uint64_t identity) {
    if (!opTornHeaderHarmless(dir, scan)) return {isam_err::JournalDamaged, 0};
    // A salt past the records' own: they are left-overs from now on.
    uint32_t salt = newSalt(scan.tornSalt);
    if (scan.tornSalt == 0) salt = newSalt(0);
    const std::string h = encodeHeader(salt, identity);
    if (int e = writeAt(fd, h.data(), h.size(), 0)) return {isam_err::IoWrite, e};
    if (int e = syncFile(fd)) return {isam_err::IoSync, e};
    return scanOpJournal(fd, scan);
}

// ------------------------------------------------------------ the directory's identity

namespace {
constexpr char kIdMagic[8] = {'T', 'X', 'B', 'I', 'B', 'L', 'I', 'D'};
constexpr std::size_t kIdLength = 20;  // magic, u64 identity, u32 crc32 of the 16 bytes before it

// Where the identity lies in the club database: the last bytes of its header
// record, which the engine's header (at its start) never reaches.
bool identityPlace(int fd, uint64_t& off) {
    uint8_t h[16];
    if (readAt(fd, h, 16, 0) != 0 || std::memcmp(h, kDatMagic, 8) != 0) return false;
    const uint32_t recLen = getU32(h + 12);
    uint64_t size = 0;
    if (fileSize(fd, size) != 0 || recLen < datHeaderSize(50) + kIdLength || size < recLen) return false;
    off = recLen - kIdLength;
    return true;
}
}  // namespace

uint64_t readDirIdentity(const std::string& dir) {
    int fd = ::open(pathIn(dir, kDirIdentityFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    uint64_t off = 0, id = 0;
    uint8_t b[kIdLength];
    if (identityPlace(fd, off) && readAt(fd, b, kIdLength, off) == 0 && std::memcmp(b, kIdMagic, 8) == 0 &&
        getU32(b + 16) == crc32(b, 16))
        id = getU64(b + 8);
    ::close(fd);
    return id;
}

IoError makeDirIdentity(const std::string& dir, uint64_t& id) {
    id = readDirIdentity(dir);
    if (id != 0) return {};
    int fd = ::open(pathIn(dir, kDirIdentityFile).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {};  // no club database yet: no identity
    uint64_t off = 0;
    uint8_t b[kIdLength] = {};
    IoError err;
    // Only into bytes that are unused (zero): never over anything else.
    if (identityPlace(fd, off) && readAt(fd, b, kIdLength, off) == 0 &&
        std::all_of(b, b + kIdLength, [](uint8_t c) { return c == 0; })) {
        std::random_device rd;
        uint64_t v = 0;
        while (v == 0) v = (uint64_t(rd()) << 32) | rd();
        std::memcpy(b, kIdMagic, 8);
        putU64(b + 8, v);
        putU32(b + 16, crc32(b, 16));
        if (int e = writeAt(fd, b, kIdLength, off)) err = {isam_err::IoWrite, e};
        else if (int e2 = syncFile(fd)) err = {isam_err::IoSync, e2};
        else id = v;
    }
    ::close(fd);
    return err;
}

IoError clearDirIdentity(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {isam_err::NoDataFile, errno};
    uint64_t off = 0;
    uint8_t b[kIdLength] = {};
    IoError err;
    if (identityPlace(fd, off) && readAt(fd, b, kIdLength, off) == 0 && std::memcmp(b, kIdMagic, 8) == 0) {
        std::memset(b, 0, sizeof b);
        if (int e = writeAt(fd, b, kIdLength, off)) err = {isam_err::IoWrite, e};
        else if (int e2 = syncFile(fd)) err = {isam_err::IoSync, e2};
    }
    ::close(fd);
    return err;
}

// Tells whether the journal belongs to the files in the directory, and names the first that does
// not fit in why. An interruption may leave a file at any length the records mention, so the
// smallest is the limit: for 1000 to 1200 and then 1200 to 900, a file under 900 is refused.
bool opRecordsMatchFiles(const std::string& dir, const std::vector<OpRecord>& records, std::string& why) {
    struct Range {
        uint64_t lo = UINT64_MAX, hi = 0;
        uint32_t recLen = 0;
    };
    std::map<std::string, Range> files;
    for (const OpRecord& r : records)
        for (const OpFile& f : r.files) {
            Range& g = files[f.name];
            g.lo = std::min({g.lo, f.before, f.after});
            g.hi = std::max({g.hi, f.before, f.after});
            g.recLen = f.recLen;
        }
    for (const auto& [name, g] : files) {
        const std::string path = pathIn(dir, name);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // A missing index is rebuilt from its data file; a missing data
            // file means the journal is not this directory's.
            if (g.recLen == 0) continue;
            why = name;
            return false;
        }
        // Larger is fine: room taken for an operation that never committed.
        const auto size = static_cast<uint64_t>(st.st_size);
        if (size < g.lo) {
            why = name;
            return false;
        }
        // A data file also has to carry its magic and the record length the journal gives for it.
        if (g.recLen > 0 && size >= 16) {
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            uint8_t h[16] = {};
            bool ok = fd >= 0 && readAt(fd, h, 16, 0) == 0;
            if (fd >= 0) ::close(fd);
            if (!ok || std::memcmp(h, kDatMagic, 8) != 0 || getU32(h + 12) != g.recLen) {
                why = name;
                return false;
            }
        }
    }
    return true;
}

namespace {
// Opens each file afresh, as a sync flushes what was written to a file through other descriptors
// too. A file that no longer exists has nothing to flush.
IoError syncNames(const std::string& dir, const std::set<std::string>& names) {
    for (const std::string& name : names) {
        const std::string path = pathIn(dir, name);
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            return {isam_err::IoRead, errno};
        }
        int e = syncFile(fd);
        ::close(fd);
        if (e) return {isam_err::IoSync, e};
    }
    return {};
}

IoError syncNamed(const std::string& dir, const std::vector<OpRecord>& records) {
    // The set makes a file named by many records be synced once.
    std::set<std::string> names;
    for (const OpRecord& r : records)
        for (const OpFile& f : r.files) names.insert(f.name);
    return syncNames(dir, names);
}
}  // namespace

// Call this only when the files named in the journal are synced. If it fails, the header on disk
// may be the old or the new one, so the tail is marked unknown and read again before use.
IoError emptyOpJournal(int fd, OpTail* tail) {
    uint32_t salt = 0;
    if (IoError e = resetOpJournal(fd, tail && tail->keepLength, &salt)) {
        if (tail) tail->known = false;
        return e;
    }
    if (tail) {
        tail->known = true;
        tail->salt = salt;
        tail->end = kOpHeader;
        tail->names.clear();
    }
    return {};
}

IoError replayOpJournal(const std::string& dir, int fd, int* played, OpTail* tail) {
    if (played) *played = 0;
    OpScan scan;
    if (IoError e = scanOpJournal(fd, scan)) return e;
    if (scan.headerDamaged)
        if (IoError e = mendTornOpHeader(dir, fd, scan, readDirIdentity(dir))) return e;
    if (scan.headerDamaged) return {isam_err::JournalDamaged, 0};
    if (scan.records.empty()) {
        if (tail && tail->keepLength && scan.salt != 0) {
            // Nothing to play, and left-overs are never read: nothing to write.
            tail->known = true;
            tail->salt = scan.salt;
            tail->end = kOpHeader;
            tail->names.clear();
            return {};
        }
        if (scan.length > kOpHeader) return emptyOpJournal(fd, tail);  // only a record cut short
        if (tail) tail->known = false;
        return {};
    }
    std::string why;
    if (!opRecordsMatchFiles(dir, scan.records, why)) return {isam_err::JournalForeign, 0};
    for (OpRecord& r : scan.records) {
        IoError err;
        for (OpFile& f : r.files) {
            f.fd = ::open(pathIn(dir, f.name).c_str(), O_RDWR | O_CLOEXEC);
            if (f.fd < 0 && !(errno == ENOENT && f.recLen == 0)) {
                err = {isam_err::IoRead, errno};
                break;
            }
        }
        if (!err) err = applyOpRecord(r);
        for (OpFile& f : r.files)
            if (f.fd >= 0) ::close(f.fd);
        if (err) return err;
        if (played) ++*played;
    }
    if (IoError e = syncNamed(dir, scan.records)) return e;
    return emptyOpJournal(fd, tail);
}

IoError checkpointOpJournal(const std::string& dir, int fd, OpTail* tail) {
    if (tail) {
        // The writer knows the files its journal names: nothing to read.
        if (IoError e = refreshOpTail(fd, *tail)) return e;
        if (tail->end <= kOpHeader) return {};
        if (IoError e = syncNames(dir, tail->names)) return e;
        return emptyOpJournal(fd, tail);
    }
    OpScan scan;
    if (IoError e = scanOpJournal(fd, scan)) return e;
    if (scan.length <= kOpHeader) return {};
    if (scan.headerDamaged)
        if (IoError e = mendTornOpHeader(dir, fd, scan, readDirIdentity(dir))) return e;
    if (scan.headerDamaged) return {isam_err::JournalDamaged, 0};
    if (IoError e = syncNamed(dir, scan.records)) return e;
    return resetOpJournal(fd);
}

}  // namespace tallux::store
