#include "opjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

namespace tallux::store {

namespace {

constexpr char kHeadMagic[8] = {'T', 'X', 'O', 'P', 'J', 'N', 'L', '1'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kRecMagic = 0x504F5854;  // "TXOP"
constexpr std::size_t kRecHead = 26;

uint32_t newSalt(uint32_t old) {
    std::random_device rd;
    uint32_t s = rd();
    if (s == old || s == 0) s = old + 0x9E3779B9u;
    return s == 0 ? 1 : s;
}

std::string encodeHeader(uint32_t salt) {
    std::string h(kOpHeader, '\0');
    auto* p = reinterpret_cast<uint8_t*>(h.data());
    std::memcpy(p, kHeadMagic, 8);
    putU32(p + 8, kVersion);
    putU32(p + 12, salt);
    putU32(p + 28, crc32(p, 28));
    return h;
}

bool decodeHeader(const uint8_t* p, uint32_t& salt) {
    if (std::memcmp(p, kHeadMagic, 8) != 0 || getU32(p + 8) != kVersion) return false;
    if (getU32(p + 28) != crc32(p, 28)) return false;
    salt = getU32(p + 12);
    return true;
}

// The salt of the header; 0 when the header is unreadable.
uint32_t readSalt(int fd) {
    uint8_t h[kOpHeader];
    uint32_t salt = 0;
    if (readAt(fd, h, kOpHeader, 0) != 0 || !decodeHeader(h, salt)) return 0;
    return salt;
}

std::string encodeRecord(const OpRecord& rec, uint32_t salt, uint64_t seq) {
    std::size_t n = kRecHead + 4;
    for (const OpFile& f : rec.files) n += 2 + f.name.size() + 4 + 16;
    for (const OpRegion& r : rec.regions) n += 2 + 8 + 4 + r.bytes.size();
    std::string out(n, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    putU32(p, kRecMagic);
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

// One record at p (avail bytes); false when it is not a whole record of this salt.
bool decodeRecord(const uint8_t* p, uint64_t avail, uint32_t salt, OpRecord& rec, uint64_t& length) {
    if (avail < kRecHead + 4) return false;
    if (getU32(p) != kRecMagic || getU32(p + 4) != salt) return false;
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

std::string pathIn(const std::string& dir, const std::string& name) {
    std::string p = dir + "/" + name;
    std::string found;
    return existsIgnoringCase(p, &found) ? found : p;
}

}  // namespace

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

IoError resetOpJournal(int fd) {
    const std::string h = encodeHeader(newSalt(readSalt(fd)));
    if (int e = writeAt(fd, h.data(), h.size(), 0)) return {isam_err::IoWrite, e};
    if (::ftruncate(fd, static_cast<off_t>(kOpHeader)) != 0) return {isam_err::IoWrite, errno};
    if (int e = syncFile(fd)) return {isam_err::IoSync, e};
    return {};
}

IoError openOpJournal(const std::string& path, int& fd) {
    fd = -1;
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
        if (!existed)
            if (int e = syncDirOf(path)) {
                ::close(f);
                return {isam_err::IoSync, e};
            }
    }
    fd = f;
    return {};
}

IoError appendOpRecord(int fd, const OpRecord& rec) {
    uint8_t h[kOpHeader];
    if (int e = readAt(fd, h, kOpHeader, 0)) return {isam_err::IoRead, e};
    uint32_t salt = 0;
    if (!decodeHeader(h, salt)) return {isam_err::JournalDamaged, 0};
    uint64_t end = 0;
    if (int e = fileSize(fd, end)) return {isam_err::IoRead, e};
    if (end < kOpHeader) end = kOpHeader;
    // The sequence number only orders records for someone reading the
    // journal; the file order is what counts.
    const std::string bytes = encodeRecord(rec, salt, end);
    if (int e = writeAt(fd, bytes.data(), bytes.size(), end)) {
        // Whatever reached the file fails its checksum; cut it off again.
        (void)::ftruncate(fd, static_cast<off_t>(end));
        return {isam_err::IoWrite, e};
    }
    if (int e = syncFile(fd)) {
        (void)::ftruncate(fd, static_cast<off_t>(end));
        return {isam_err::IoSync, e};
    }
    return {};
}

IoError applyOpRecord(const OpRecord& rec) {
    for (const OpRegion& r : rec.regions) {
        const OpFile& f = rec.files[r.file];
        if (f.fd < 0) continue;
        if (int e = writeAt(f.fd, r.bytes.data(), r.bytes.size(), r.off)) return {isam_err::IoWrite, e};
    }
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
    std::string all(size, '\0');
    if (int e = readAt(fd, all.data(), size, 0)) return {isam_err::IoRead, e};
    auto* p = reinterpret_cast<const uint8_t*>(all.data());
    uint32_t salt = 0;
    if (!decodeHeader(p, salt)) {
        // A torn header with records behind it: the salt is lost, so is the
        // proof which records are current. Reported, never guessed.
        scan.headerDamaged = size > kOpHeader;
        return {};
    }
    uint64_t at = kOpHeader;
    while (at < size) {
        OpRecord rec;
        uint64_t len = 0;
        if (!decodeRecord(p + at, size - at, salt, rec, len)) break;  // the end, or a record cut short
        scan.records.push_back(std::move(rec));
        at += len;
    }
    return {};
}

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
IoError syncNamed(const std::string& dir, const std::vector<OpRecord>& records) {
    std::map<std::string, bool> seen;
    for (const OpRecord& r : records)
        for (const OpFile& f : r.files) {
            if (seen[f.name]) continue;
            seen[f.name] = true;
            const std::string path = pathIn(dir, f.name);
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
}  // namespace

IoError replayOpJournal(const std::string& dir, int fd, int* played) {
    if (played) *played = 0;
    OpScan scan;
    if (IoError e = scanOpJournal(fd, scan)) return e;
    if (scan.headerDamaged) return {isam_err::JournalDamaged, 0};
    if (scan.records.empty()) {
        if (scan.length > kOpHeader) return resetOpJournal(fd);  // only a record cut short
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
    return resetOpJournal(fd);
}

IoError checkpointOpJournal(const std::string& dir, int fd) {
    OpScan scan;
    if (IoError e = scanOpJournal(fd, scan)) return e;
    if (scan.length <= kOpHeader) return {};
    if (scan.headerDamaged) return {isam_err::JournalDamaged, 0};
    if (IoError e = syncNamed(dir, scan.records)) return e;
    return resetOpJournal(fd);
}

}  // namespace tallux::store
