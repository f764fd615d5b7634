// Low-level pieces of a file block: whole-buffer reads and writes, the
// checksum, the data-file header (record 0) and the rollback journal that
// keeps every change whole against a torn write or a crash.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isam.h"

namespace tallux::store {

uint32_t crc32(const void* data, std::size_t len, uint32_t crc = 0);

// 0 on success, else an errno value (EIO for a short read at end of file).
int readAt(int fd, void* buf, std::size_t len, uint64_t off);
int writeAt(int fd, const void* buf, std::size_t len, uint64_t off);
int fileSize(int fd, uint64_t& size);
int syncFile(int fd);  // fdatasync
// Tests make a sync fail: fault(fd) returns the errno to fail with, 0 to go on.
void SetSyncFaultForTesting(std::function<int(int fd)> fault);
int syncDirOf(const std::string& path);

// A path with one of the block extensions. The extension is written in its
// exact case on creation; an existing file is found whatever its case.
std::string blockPath(std::string_view name, std::string_view ext);
bool existsIgnoringCase(const std::string& path, std::string* found = nullptr);
// The same for files of one directory at once: each path there as written is
// kept, the others are looked for in a single reading of the directory; a
// path found is replaced by its name on disk and its found[i] set.
void existIgnoringCase(std::span<std::string> paths, std::span<bool> found);
// A plain file name of at most maxLen characters: letters, digits, '.', '_'
// and '-', not starting with '.', so never a hidden file, a path or
// anything outside its directory.
bool plainFileName(std::string_view name, std::size_t maxLen);

inline void putU16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void putU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void putU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint16_t getU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t getU64(const uint8_t* p) { return uint64_t(getU32(p)) | (uint64_t(getU32(p + 4)) << 32); }

// Record 0 of NAME.Dat, the header. Record n lies at byte n × record length;
// the header takes the first datHeaderSize(K) bytes of record 0 and the
// rest of it is zero. Little-endian:
//   offset     size  meaning
//     0          8   "TALLUXDB"
//     8          4   u32 version (1)
//    12          4   u32 record length (the header's record 0 included)
//    16          4   u32 slots: records 0..slots-1 (FileLen)
//    20          4   u32 live records (UsedRecs)
//    24          4   u32 head of the free chain: the first deleted record to
//                    use again, 0 when there is none
//    28          2   u16 number of keys K (at most 50)
//    30        3×K   per key: u16 key length, u8 1 when duplicates are
//                    allowed, else 0
//    30+3K       4   u32 crc32 of bytes 0 .. 29+3K
// A deleted record carries the link to the next free record in its first 4
// bytes (u32; kFreeEnd, -1, ends the chain), which is why those bytes are
// never all zero; its other bytes are kept.
inline constexpr char kDatMagic[8] = {'T', 'A', 'L', 'L', 'U', 'X', 'D', 'B'};
inline constexpr uint32_t kDatVersion = 1;
inline constexpr int32_t kFreeEnd = -1;  // link of the last record in the free chain

struct DatHeader {
    uint32_t recLen = 0;
    uint32_t slots = 1;  // FileLen: record 0 included
    uint32_t live = 0;
    int32_t freeHead = 0;  // 0 = no free record
    std::vector<KeyDescr> keys;
};

inline std::size_t datHeaderSize(std::size_t nKeys) { return 30 + 3 * nKeys + 4; }
inline constexpr std::size_t kDatHeaderMax = 30 + 3 * 50 + 4;
std::string encodeDatHeader(const DatHeader& h);  // datHeaderSize bytes
enum class HeaderState { Ok, Short, BadMagic, BadChecksum, BadValues };
HeaderState decodeDatHeader(const uint8_t* p, std::size_t len, DatHeader& h);

// One write of a change: bytes for file 0 (data) or 1 (index).
struct Region {
    int file = 0;
    uint64_t off = 0;
    std::string bytes;
};

struct IoError {
    int32_t error = 0;  // engine error number, 0 = none
    int dosError = 0;
    explicit operator bool() const { return error != 0; }
};

// The rollback journal NAME.Jnl. It exists while a block is open for writing
// and is idle (its magic cleared) between changes. A change first writes the
// old images of everything it will overwrite, syncs them, then writes the new
// bytes, syncs the files and clears the journal's magic. A journal found non-empty is played
// back: if every region already holds its new bytes the change is kept,
// otherwise the old images are restored.
class Journal {
public:
    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    IoError open(const std::string& path);  // creates the file when missing
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Applies the regions to the files (fds[1] may be -1 when unused).
    IoError apply(const int fds[2], const std::vector<Region>& regions);

    // Plays back a journal left behind. fds[1] = -1 ignores index regions.
    // played is set when old images were restored.
    // rollBack restores the old images even where the new bytes are in place
    // (a change whose write or sync failed must not stay).
    static IoError playback(const std::string& path, const int fds[2], bool* played = nullptr, bool rollBack = false);
    static bool pending(const std::string& path);

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace tallux::store
