/*
 * Makes, lists, checks, restores and prunes gzip-compressed tar archives of a data directory, each
 * led by a manifest with the size and SHA-256 of its files. Archives are read through walkArchive
 * alone, so listing, the check after writing and a restore share one set of rules. WriteBackup
 * builds an archive under a temporary name, renames it and reads it back before it reports
 * success. RestoreBackup checks the whole archive in memory, writes the files as parts beside the
 * current ones and then commits a plan; from that point an interrupted switch is finished, not
 * undone. Both start by finishing what an earlier run left, and refuse to go on with a pending
 * journal or a data file in use.
 */
#include "app/backup_archive.h"

#include "libs/loaded.h"
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

#include "store/ansi.h"
#include "store/blockfile.h"
#include "store/opjournal.h"
#include "store/btree.h"
#include "store/feerec.h"
#include "store/record_keys.h"
#include "store/records.h"
#include "workspace/copy_plan.h"

namespace tallux {

namespace fs = std::filesystem;

namespace {

// parseManifest wants exactly this text as the first line, so a changed value makes the archives
// already written unreadable.
constexpr const char* kManifestMagic = "TALLUX-BACKUP 1";
constexpr const char* kPlanName = "PLAN";
constexpr uint64_t kMaxEntrySize = uint64_t(1) << 31;  // no data file comes near 2 GB
constexpr std::size_t kClubRecLen = 7892;
// kindProblem accepts a restored settings file of exactly this size and no other.
constexpr std::size_t kSettingsFileBytes = 42757;  // the settings file RUZU.VOZ

std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string stamp(const LocalTime& t) {  // 20261222-053012
    return std::to_string(t.year) + two(t.month) + two(t.day) + "-" + two(t.hour) + two(t.minute) + two(t.second);
}

// ListArchives compares these texts as strings. That gives time order because the fields run from
// year to second and are padded: "2026-09-30" sorts before "2026-10-01".
std::string readable(const LocalTime& t) {  // 2026-12-22 05:30:12
    return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + " " + two(t.hour) + ":" + two(t.minute) +
           ":" + two(t.second);
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    // The length is tested first; a shorter name would otherwise put the pointer before the start
    // of the text.
    return s.size() >= n && ::strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    return ::strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

// False when s ends before from + n, so callers need no length test of their own. Only the ASCII
// digits count, whatever the locale.
bool allDigits(const std::string& s, std::size_t from, std::size_t n) {
    if (s.size() < from + n) return false;
    for (std::size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The common test for names that are later joined to a directory path: manifest entries, tar
// entries and the names in an old restore plan all pass through it.
bool plainName(const std::string& s) { return store::plainFileName(s, 64); }

// Why a write failed, as the user can act on it.
std::string hexOf(const uint8_t* md, std::size_t len) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < len; ++i) {
        // High half first and in lower case: 0xA7 becomes "a7". The sums are compared as text with
        // those in the manifest, so the form must stay the same.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

// Turns the errors a user can do something about into plain words; a used-up quota is told as a
// full disk. Pass errno on before another call can change it.
std::string describeErrno(int e, const std::string& where) {
    if (e == ENOSPC || e == EDQUOT) return "disken är full";
    if (e == EFBIG) return "filen blir större än systemet tillåter";
    if (e == EROFS || e == EACCES || e == EPERM) return "\"" + where + "\" är skrivskyddat";
    return std::strerror(e);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "kan inte läsa \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The size only saves reallocations. The loop below reads until read() gives 0, so a file that
    // has grown since is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is built before close(), which may overwrite errno.
            error = "kan inte läsa \"" + path + "\": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
}

// A file read a piece at a time, each piece given to take (which may stop
// the reading by returning false); size: what was read.
bool copyFile(const std::string& path, uint64_t& size, std::string& error,
              const std::function<bool(const uint8_t*, std::size_t)>& take) {
    size = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "kan inte läsa \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    std::vector<uint8_t> buf(65536);
    while (ok) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "kan inte läsa \"" + path + "\": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Counted before take sees the piece, so take can compare the running total with a limit.
        // WriteBackup uses this to stop at a file that has grown.
        size += static_cast<uint64_t>(n);
        // Stopping this way returns false with error untouched; the caller has to supply the
        // reason itself.
        if (!take(buf.data(), static_cast<std::size_t>(n))) ok = false;
    }
    ::close(fd);
    return ok;
}

// The size and SHA-256 of a file, read a piece at a time.
bool streamFile(const std::string& path, uint64_t& size, std::string& sha, std::string& error) {
    // The nettle functions are reached through a library loaded at run time, so none of them may
    // be called before this succeeds.
    if (!libs::LoadLibnettle()) {
        error = libs::MissingLibnettle();
        return false;
    }
    sha256_ctx ctx;
    libs::nettle_sha256_init(&ctx);
    // The callback never stops the reading, so a false result here is a read error and error
    // already holds its text.
    if (!copyFile(path, size, error, [&](const uint8_t* p, std::size_t n) {
            libs::nettle_sha256_update(&ctx, n, p);
            return true;
        }))
        return false;
    uint8_t md[SHA256_DIGEST_SIZE];
    libs::nettle_sha256_digest(&ctx, sizeof md, md);
    sha = hexOf(md, sizeof md);
    return true;
}

// Writes a whole file and syncs it.
bool writeWholeFile(const std::string& path, const uint8_t* data, std::size_t size, std::string& error) {
    // The file is truncated in place, so an old file of that name is lost even if the write then
    // fails. Where the old content matters, give a temporary name and rename afterwards.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "kan inte skriva \"" + path + "\": " + describeErrno(errno, path);
        return false;
    }
    if (int e = store::writeAt(fd, data, size, 0)) {
        error = "kan inte skriva \"" + path + "\": " + describeErrno(e, path);
        ::close(fd);
        return false;
    }
    // Data may still be in memory when the write returns; fsync puts it on the disk and reports
    // errors the write could not know of yet.
    if (::fsync(fd) != 0) {
        error = "kan inte spara \"" + path + "\" på disken: " + describeErrno(errno, path);
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

bool syncFileAt(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Syncing a file does not secure its name. A new or renamed entry lasts through a power cut only
// when its directory has been synced as well.
bool syncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool exists(const std::string& p) {
    struct stat st{};
    // lstat looks at the name itself, so a symbolic link whose target is gone still counts and its
    // name is not taken for free.
    return ::lstat(p.c_str(), &st) == 0;
}

// The live clubs of a club database image: "n name".
std::vector<std::string> clubsOf(const std::vector<uint8_t>& db) {
    std::vector<std::string> out;
    // Record 0 is passed over, and a record counts only if it lies whole in the image: 23676 bytes
    // are three records and give clubs 1 and 2. The number stays the slot number, so a deleted
    // club leaves a gap and does not shift the later ones.
    for (std::size_t n = 1; (n + 1) * kClubRecLen <= db.size() && n <= 8; ++n) {
        InfoRec rec{};
        // Copied out because ClubFromOem converts the record in place and the image is const.
        std::memcpy(rec.data(), db.data() + n * kClubRecLen, kClubRecLen);
        if (rec.DeletedMark() != 0) continue;
        ClubFromOem(rec);
        std::string name = ansiToUtf8(rec.Klubbnamn());
        while (!name.empty() && name.back() == ' ') name.pop_back();
        out.push_back(std::to_string(n) + " " + name);
    }
    return out;
}

// Writes one "key value" pair a line, which parseManifest splits again at the first space. A value
// must therefore keep to one line. In a file line the sum and the size come before the name.
std::string manifestText(const ArchiveInfo& info) {
    std::string m = std::string(kManifestMagic) + "\n";
    m += "created " + info.created + "\n";
    m += std::string("kind ") + (info.automatic ? "automatic" : "manual") + "\n";
    if (!info.reason.empty()) m += "reason " + info.reason + "\n";
    m += "datadir " + info.dataDirectory + "\n";
    for (const auto& c : info.clubs) m += "club " + c + "\n";
    for (const auto& f : info.files) m += "file " + f.sha256 + " " + std::to_string(f.size) + " " + f.name + "\n";
    return m;
}

// Appends to the clubs and files of info, so pass a fresh one. Unknown keys are ignored, while one
// malformed file line rejects the whole manifest.
bool parseManifest(const std::string& text, ArchiveInfo& info) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kManifestMagic) return false;
    while (std::getline(in, line)) {
        const auto sp = line.find(' ');
        const std::string key = line.substr(0, sp);
        const std::string rest = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        if (key == "created") info.created = rest;
        else if (key == "kind") info.automatic = rest == "automatic";
        else if (key == "reason") info.reason = rest;
        else if (key == "datadir") info.dataDirectory = rest;
        else if (key == "club") info.clubs.push_back(rest);
        else if (key == "file") {
            std::istringstream f(rest);
            ArchiveFile af;
            std::string size;
            if (!(f >> af.sha256 >> size >> af.name)) return false;
            // The limit of 12 digits, all checked, keeps stoull from throwing: the largest such
            // number, 999999999999, fits in 64 bits.
            if (af.sha256.size() != 64 || size.empty() || size.size() > 12 ||
                !std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            af.size = std::stoull(size);
            if (!plainName(af.name) || af.name == kManifestName || af.size > kMaxEntrySize) return false;
            // Two names that differ only in case are refused, since IsDataFileName and the pairing
            // in RestoreBackup treat them as the same data file.
            for (const auto& other : info.files)
                if (::strcasecmp(other.name.c_str(), af.name.c_str()) == 0) return false;
            info.files.push_back(af);
        }
    }
    return true;
}

// Frees the reader on every early return of walkArchive. The member calls into libarchive as it is
// made, so the library must be loaded before one is declared.
struct ReadArchive {
    archive* a = libs::archive_read_new();
    ~ReadArchive() { libs::archive_read_free(a); }
};

std::string archiveError(archive* a) {
    // libarchive has no text when no error was recorded, and building a std::string from null is
    // undefined.
    const char* s = libs::archive_error_string(a);
    return s ? s : "okänt fel";
}

// Walks an archive: the manifest first, then every file entry, each read
// whole and checked. onFile receives the checked bytes. Empty when all went
// well, else what is wrong.
std::string walkArchive(const std::string& path, ArchiveInfo& info, bool manifestOnly,
                        const std::function<std::string(const ArchiveFile&, const std::vector<uint8_t>&)>& onFile) {
    if (std::string missing = BackupLibrariesMissing(); !missing.empty()) return missing;
    ReadArchive r;
    // Only gzip and tar are switched on, so a file in another format is refused as no backup
    // archive.
    libs::archive_read_support_filter_gzip(r.a);
    libs::archive_read_support_format_tar(r.a);
    if (libs::archive_read_open_filename(r.a, path.c_str(), 65536) != ARCHIVE_OK)
        return "arkivet kan inte öppnas: " + archiveError(r.a);
    archive_entry* e = nullptr;
    auto readData = [&](uint64_t limit, std::vector<uint8_t>& out, std::string& err) {
        out.clear();
        uint8_t buf[65536];
        for (;;) {
            la_ssize_t n = libs::archive_read_data(r.a, buf, sizeof buf);
            if (n < 0) {
                err = "arkivet är skadat: " + archiveError(r.a);
                return false;
            }
            if (n == 0) return true;
            // Tested before the bytes are added, so out never grows beyond the limit, however much
            // data the entry turns out to hold.
            if (out.size() + static_cast<uint64_t>(n) > limit) {
                err = "arkivet är skadat: en fil är större än förteckningen säger";
                return false;
            }
            out.insert(out.end(), buf, buf + n);
        }
    };
    int rc = libs::archive_read_next_header(r.a, &e);
    if (rc != ARCHIVE_OK) return "arkivet är skadat eller är inget säkerhetskopiearkiv: " + archiveError(r.a);
    // The manifest must be the first entry: the later entries are checked against it as they
    // stream past, and the reader cannot go back.
    if (std::string(libs::archive_entry_pathname(e) ? libs::archive_entry_pathname(e) : "") != kManifestName ||
        libs::archive_entry_filetype(e) != AE_IFREG)
        return "arkivet saknar förteckning (MANIFEST) och är inget säkerhetskopiearkiv från TALLUX";
    std::vector<uint8_t> bytes;
    std::string err;
    // The manifest has no declared size to go by, so it gets a fixed limit of 1 << 20 = 1048576
    // bytes.
    if (!readData(1 << 20, bytes, err)) return err;
    if (!parseManifest(std::string(bytes.begin(), bytes.end()), info))
        return "arkivets förteckning (MANIFEST) är skadad";
    info.readable = true;
    // Listing a folder stops here and stays quick, but then nothing is known about the files that
    // follow: their sizes and sums have not been looked at.
    if (manifestOnly) return {};

    std::set<std::string> seen;
    for (;;) {
        rc = libs::archive_read_next_header(r.a, &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK) return "arkivet är skadat: " + archiveError(r.a);
        const std::string name = libs::archive_entry_pathname(e) ? libs::archive_entry_pathname(e) : "";
        // Directories, links and names with a path reject the whole archive; nothing is skipped
        // over.
        if (libs::archive_entry_filetype(e) != AE_IFREG || !plainName(name))
            return "arkivet innehåller \"" + name + "\", som inte är en vanlig fil: arkivet används inte";
        auto it = std::find_if(info.files.begin(), info.files.end(), [&](const ArchiveFile& f) { return f.name == name; });
        // An entry must be listed under exactly this name and may come once. A second one would
        // reach onFile twice for the same file.
        if (it == info.files.end() || seen.count(name))
            return "arkivet innehåller \"" + name + "\", som inte står i förteckningen: arkivet används inte";
        seen.insert(name);
        uint64_t size = 0;
        std::string sha;
        // onFile needs the bytes, and only after their sum has been checked, so here the entry is
        // held whole. Without it the sum is built from pieces of 64 KB.
        if (onFile) {
            if (!readData(it->size, bytes, err)) return err;
            size = bytes.size();
            sha = Sha256Hex(bytes.data(), bytes.size());
        } else {
            // Only checked: a piece at a time, never held whole.
            if (!libs::LoadLibnettle()) return libs::MissingLibnettle();
            sha256_ctx ctx;
            libs::nettle_sha256_init(&ctx);
            uint8_t buf[65536];
            for (;;) {
                la_ssize_t n = libs::archive_read_data(r.a, buf, sizeof buf);
                if (n < 0) return "arkivet är skadat: " + archiveError(r.a);
                if (n == 0) break;
                size += static_cast<uint64_t>(n);
                // Stops as soon as the total passes the declared size, without unpacking the rest
                // of an oversized entry.
                if (size > it->size) return "arkivet är skadat: en fil är större än förteckningen säger";
                libs::nettle_sha256_update(&ctx, static_cast<std::size_t>(n), buf);
            }
            uint8_t md[SHA256_DIGEST_SIZE];
            libs::nettle_sha256_digest(&ctx, sizeof md, md);
            sha = hexOf(md, sizeof md);
        }
        if (size != it->size) return "filen \"" + name + "\" i arkivet har fel storlek: arkivet är skadat";
        if (sha != it->sha256)
            return "filen \"" + name + "\" i arkivet stämmer inte med sin kontrollsumma: arkivet är skadat";
        if (onFile) {
            std::string e2 = onFile(*it, bytes);
            if (!e2.empty()) return e2;
        }
    }
    // An archive that ends between two entries reads without an error, so what is missing shows
    // only by comparing with the manifest.
    for (const auto& f : info.files)
        if (!seen.count(f.name)) return "filen \"" + f.name + "\" saknas i arkivet: arkivet är ofullständigt";
    return {};
}

// Moves a file, also across file systems (copy, sync, rename).
bool moveFile(const std::string& from, const std::string& to, std::string& error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // Only a move to another file system is worth a copy; any other error would meet the copy as
    // well.
    if (errno != EXDEV) {
        error = "kan inte flytta \"" + from + "\" till \"" + to + "\": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!readWholeFile(from, bytes, error)) return false;
    // The copy is made beside the target and then renamed, so the target name never shows half a
    // file. The source is deleted last: an interruption can leave both files, but not neither.
    const std::string tmp = to + ".tallux-ny";
    if (!writeWholeFile(tmp, bytes.data(), bytes.size(), error)) return false;
    if (::rename(tmp.c_str(), to.c_str()) != 0) {
        error = "kan inte flytta \"" + tmp + "\" till \"" + to + "\": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// Another function than the piecewise copyFile above, told apart by its parameters. This one holds
// the whole file in memory and syncs the copy.
bool copyFile(const std::string& from, const std::string& to, std::string& error) {
    std::vector<uint8_t> bytes;
    return readWholeFile(from, bytes, error) && writeWholeFile(to, bytes.data(), bytes.size(), error);
}

// The plan of a restore of an earlier version (in ".tallux-restore"), read
// only to finish one it left:
//   aside <dir name>
//   out <name>        a current file of the data directory to move aside
//   in <name>         a restored file to move in from the work directory
//   settings <path>   where the restored settings file goes
struct Plan {
    std::string aside;
    std::vector<std::string> out, in;
    std::string settings;
};

// Stricter than parseManifest: an unknown key or a line without a space rejects the plan, because
// a plan understood in part would move only some of the files.
bool parsePlan(const std::string& text, Plan& p) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto sp = line.find(' ');
        if (sp == std::string::npos) return false;
        const std::string key = line.substr(0, sp), rest = line.substr(sp + 1);
        if (key == "aside") p.aside = rest;
        else if (key == "out") p.out.push_back(rest);
        else if (key == "in") p.in.push_back(rest);
        else if (key == "settings") p.settings = rest;
        else return false;
    }
    auto safe = [](const std::string& n) { return plainName(n); };
    return plainName(p.aside) && std::all_of(p.out.begin(), p.out.end(), safe) &&
           std::all_of(p.in.begin(), p.in.end(), safe);
}

// Carries out a plan; every step may be done again after an interruption.
bool carryOut(const std::string& dataDir, const Plan& p, std::string& error) {
    const std::string work = dataDir + "/" + kRestoreWorkDir;
    const std::string aside = dataDir + "/" + p.aside;
    std::error_code ec;
    // An existing aside directory counts too: after an interruption the old files may all have
    // been moved there already, and the run must still treat them as replaced. With nothing to
    // replace, no directory is made.
    const bool replacesSomething =
        std::any_of(p.out.begin(), p.out.end(), [&](const std::string& n) { return exists(dataDir + "/" + n); }) ||
        (!p.settings.empty() && exists(p.settings)) || exists(aside);
    if (replacesSomething) fs::create_directories(aside, ec);
    if (ec) {
        error = "kan inte skapa \"" + aside + "\": " + ec.message();
        return false;
    }
    // The old files must be out before the restored ones come in, since rename() overwrites. On a
    // second run a name that is in aside already is left alone; the file now in its place is the
    // restored one.
    for (const auto& n : p.out) {
        const std::string from = dataDir + "/" + n, to = aside + "/" + n;
        // Moved already; a file of the same name there now is a restored one.
        if (!exists(from) || exists(to)) continue;
        if (::rename(from.c_str(), to.c_str()) != 0) {
            error = "kan inte flytta undan \"" + from + "\": " + std::strerror(errno);
            return false;
        }
    }
    if (!p.settings.empty()) {
        const std::string keep = aside + "/" + kSettingsEntryName;
        // The current settings are copied, not moved, so they stay in force until the new file
        // replaces them. The copy is made only while the restored file still waits in the work
        // directory; later the current file is the restored one and would be kept as the old.
        if (replacesSomething && exists(p.settings) && !exists(keep) && exists(work + "/" + kSettingsEntryName) &&
            !copyFile(p.settings, keep, error))
            return false;
    }
    // The old files get their new names on disk before any restored file takes the old ones.
    if (replacesSomething) syncDir(aside);
    for (const auto& n : p.in) {
        const std::string from = work + "/" + n, to = dataDir + "/" + n;
        if (!exists(from)) continue;  // moved in already
        if (::rename(from.c_str(), to.c_str()) != 0) {
            error = "kan inte flytta in \"" + to + "\": " + std::strerror(errno);
            return false;
        }
    }
    if (!p.settings.empty()) {
        const std::string from = work + "/" + kSettingsEntryName;
        if (exists(from)) {
            // The settings file may lie on another file system than the data directory, where a
            // plain rename fails.
            if (!moveFile(from, p.settings, error)) return false;
            syncDir(fs::path(p.settings).parent_path().string());
        }
    }
    syncDir(dataDir);
    // Done: the plan goes first, then the emptied work directory.
    ::unlink((work + "/" + kPlanName).c_str());
    // With the plan gone, a work directory left by an interruption here looks like an unfinished
    // unpacking, and FinishInterruptedRestore just deletes it.
    fs::remove_all(work, ec);
    syncDir(dataDir);
    return true;
}

}  // namespace

// Gives the message for the first library that cannot be loaded, or an empty text when both are
// there. Ask this before any call into libarchive or nettle.
std::string BackupLibrariesMissing() {
    if (!libs::LoadLibarchive()) return libs::MissingLibarchive();
    if (!libs::LoadLibnettle()) return libs::MissingLibnettle();
    return {};
}

std::string Sha256Hex(const uint8_t* data, std::size_t size) {
    // The empty result cannot equal a sum of 64 digits, so a comparison with the manifest fails
    // when the library is missing.
    if (!libs::LoadLibnettle()) return {};
    sha256_ctx ctx;
    libs::nettle_sha256_init(&ctx);
    libs::nettle_sha256_update(&ctx, size, data);
    uint8_t md[SHA256_DIGEST_SIZE];
    libs::nettle_sha256_digest(&ctx, sizeof md, md);
    return hexOf(md, sizeof md);
}

// Decides what a backup takes in and what a restore lets through. The name is split at its last
// dot and compared without regard to case: "Medl03.Dat", "anm0312.ix" and "giroP.Dat" pass, while
// "Medl3.Dat" fails because two digits are required.
bool IsDataFileName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string base = name.substr(0, dot), ext = name.substr(dot + 1);
    if (::strcasecmp(ext.c_str(), "Dat") != 0 && ::strcasecmp(ext.c_str(), "Ix") != 0) return false;
    if (::strcasecmp(base.c_str(), "MedlReda") == 0) return true;
    if (base.size() == 6 && startsWithNoCase(base, "Medl") && allDigits(base, 4, 2)) return true;
    if (base.size() == 7 && (startsWithNoCase(base, "Anm") || startsWithNoCase(base, "Lag")) && allDigits(base, 3, 4))
        return true;
    if (base.size() == 5 && startsWithNoCase(base, "giro") && std::strchr("PBNpbn", base[4])) return true;
    // A club's fee ledger, AvgCC.
    if (base.size() == 5 && startsWithNoCase(base, "Avg") && allDigits(base, 3, 2)) return true;
    return false;
}

// A directory that cannot be opened gives an empty list, not an error, which WriteBackup then
// reports as having no data files. The sorting makes the order in the archive independent of the
// file system.
std::vector<std::string> DataFiles(const std::string& dataDir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataDir, ec)) {
        const std::string n = e.path().filename().string();
        if (IsDataFileName(n) && e.is_regular_file(ec)) out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the first name in sort order of the journals that are still pending, or an empty text. A
// backup or a restore must not go on with one, since the data files alone may not hold the last
// change.
std::string PendingJournal(const std::string& dataDir) {
    std::error_code ec;
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dataDir, ec)) {
        const std::string n = e.path().filename().string();
        if (endsWithNoCase(n, ".Jnl") && store::Journal::pending(e.path().string())) found.push_back(n);
    }
    // The data directory's operation journal is pending while it holds a
    // committed change the files may not have yet, or cannot be read.
    const std::string op = store::opJournalPath(dataDir);
    // A journal no longer than its header holds no records and needs no scan.
    if (fs::exists(op, ec) && fs::file_size(op, ec) > store::kOpHeader) {
        const int fd = ::open(op.c_str(), O_RDONLY | O_CLOEXEC);
        store::OpScan scan;
        // A journal that cannot be opened or scanned counts as pending: it might hold a change
        // nobody can see.
        const bool readable = fd >= 0 && !store::scanOpJournal(fd, scan);
        if (fd >= 0) ::close(fd);
        if (!readable || scan.headerDamaged || !scan.records.empty()) found.push_back(store::kOpJournalName);
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

std::string DataFileInUse(const std::string& dataDir) {
    // The keyed store holds a lock on one byte far beyond the data of every
    // data file it has open.
    constexpr off_t kInUseByte = off_t(1) << 40;
    for (const auto& name : DataFiles(dataDir)) {
        if (!endsWithNoCase(name, ".Dat")) continue;
        int fd = ::open((dataDir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        // The braces matter: the F_OFD commands require l_pid to be 0.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kInUseByte;
        fl.l_len = 1;
        // F_OFD_GETLK places no lock. It tells whether a write lock on the byte would be refused,
        // and sets l_type to F_UNLCK when it would not. Such locks belong to the open file, so one
        // held through another descriptor of this same process is seen as well.
        const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        ::close(fd);
        if (held) return name;
    }
    return {};
}

// 2026-12-22 05:30:12 gives "tallux-20261222-053012-auto.tar.gz" for an automatic backup.
// ListArchives relies on the prefix and on the ending.
std::string ArchiveFileName(const LocalTime& t, bool automatic) {
    return "tallux-" + stamp(t) + (automatic ? "-auto" : "") + ".tar.gz";
}

BackupResult WriteBackup(const std::string& dataDir, const std::string& settingsFile, const std::string& targetDir,
                         const LocalTime& now, bool automatic, const std::string& reason) {
    BackupResult res;
    if (std::string missing = BackupLibrariesMissing(); !missing.empty()) {
        res.message = "Säkerhetskopian görs inte: " + missing;
        return res;
    }
    // A restore or copy that was interrupted is finished first: a backup is
    // of one whole set of files.
    if (std::string m; !FinishInterruptedRestore(dataDir, &m)) {
        res.message = "Säkerhetskopian görs inte: " + m;
        return res;
    }
    if (std::string j = PendingJournal(dataDir); !j.empty()) {
        res.message = "Säkerhetskopian görs inte: filen \"" + j +
                      "\" visar att en ändring inte avslutades. Öppna klubben igen så att den rättas, och försök sedan igen.";
        return res;
    }
    if (std::string u = DataFileInUse(dataDir); !u.empty()) {
        res.message = "Säkerhetskopian görs inte: filen \"" + u + "\" används av ett annat program.";
        return res;
    }
    // Trailing slashes go, so that the paths in the messages have single ones; the root "/" is
    // kept.
    std::string folder = targetDir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    // The archives hold every member's personnummer, address and phone: a
    // folder made for them is the user's alone, whatever the umask.
    const bool made = !fs::exists(folder, ec) && fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        res.message = "Biblioteket \"" + folder + "\" kan inte skapas: " + ec.message();
        return res;
    }
    // Only a folder made just now gets this mode. One that was there before keeps the access its
    // owner gave it.
    if (made) ::chmod(folder.c_str(), 0700);

    ArchiveInfo info;
    info.created = readable(now);
    info.automatic = automatic;
    info.reason = reason;
    info.dataDirectory = dataDir;
    // The files are read twice a piece at a time, never held whole: first
    // for the manifest (sizes and sums), which leads the archive, then into
    // it. A file that changed between the two readings is no backup: one of
    // another size is refused here, one of other bytes by the reading back
    // of the archive against its manifest below.
    struct Source {
        ArchiveFile file;
        std::string path;
    };
    std::vector<Source> files;
    std::string error;
    for (const auto& name : DataFiles(dataDir)) {
        Source f{ArchiveFile{name, 0, {}}, dataDir + "/" + name};
        uint64_t size = 0;
        if (!streamFile(f.path, size, f.file.sha256, error)) {
            res.message = "Säkerhetskopian kunde inte göras: " + error;
            return res;
        }
        f.file.size = static_cast<decltype(f.file.size)>(size);
        // The club database is read once more, whole, to put the club names into the manifest,
        // where a listing can show them without unpacking anything.
        if (::strcasecmp(name.c_str(), "MedlReda.Dat") == 0) {
            std::vector<uint8_t> bytes;
            if (!readWholeFile(f.path, bytes, error)) {
                res.message = "Säkerhetskopian kunde inte göras: " + error;
                return res;
            }
            info.clubs = clubsOf(bytes);
        }
        files.push_back(std::move(f));
    }
    // Tested before the settings file is added: settings without any data file make no backup, and
    // RestoreBackup would refuse such an archive.
    if (files.empty()) {
        res.message = "Biblioteket \"" + dataDir + "\" har inga datafiler att säkerhetskopiera.";
        return res;
    }
    // A settings file that does not exist is left out without an error.
    if (!settingsFile.empty() && exists(settingsFile)) {
        Source f{ArchiveFile{kSettingsEntryName, 0, {}}, settingsFile};
        uint64_t size = 0;
        if (!streamFile(f.path, size, f.file.sha256, error)) {
            res.message = "Säkerhetskopian kunde inte göras: " + error;
            return res;
        }
        f.file.size = static_cast<decltype(f.file.size)>(size);
        files.push_back(std::move(f));
    }
    // The manifest can be built only now, when all sizes and sums are known, and it has to be
    // written before the files.
    for (const auto& f : files) info.files.push_back(f.file);
    const std::string manifest = manifestText(info);

    // A free name: two archives in the same second get "-2", "-3", ...
    std::string name = ArchiveFileName(now, automatic);
    for (int i = 2; exists(folder + "/" + name); ++i) {
        name = "tallux-" + stamp(now) + (automatic ? "-auto" : "") + "-" + std::to_string(i) + ".tar.gz";
    }
    const std::string finalPath = folder + "/" + name;
    // ListArchives passes over names with a leading dot, so an unfinished archive is never listed.
    const std::string partPath = folder + "/." + name + ".part";

    archive* a = libs::archive_write_new();
    libs::archive_write_add_filter_gzip(a);
    libs::archive_write_set_format_pax_restricted(a);
    // The archive is readable by its owner only (0600 whatever the umask),
    // from its first byte on.
    const int partFd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open() counts only when the file is created, and the umask is taken from
    // it. A part file left by an earlier run keeps its old mode, so fchmod sets it either way.
    bool ok = partFd >= 0 && ::fchmod(partFd, 0600) == 0 && libs::archive_write_open_fd(a, partFd) == ARCHIVE_OK;
    if (partFd < 0) error = std::strerror(errno);
    const time_t mtime = ::time(nullptr);
    auto header = [&](const std::string& entryName, uint64_t size) {
        archive_entry* e = libs::archive_entry_new();
        libs::archive_entry_set_pathname(e, entryName.c_str());
        // The size stands in the tar header ahead of the data, so it must be known now, and
        // exactly that many bytes have to follow.
        libs::archive_entry_set_size(e, static_cast<la_int64_t>(size));
        libs::archive_entry_set_filetype(e, AE_IFREG);
        libs::archive_entry_set_perm(e, 0644);
        libs::archive_entry_set_mtime(e, mtime, 0);
        const bool good = libs::archive_write_header(a, e) == ARCHIVE_OK;
        libs::archive_entry_free(e);
        return good;
    };
    auto data = [&](const uint8_t* p, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            la_ssize_t n = libs::archive_write_data(a, p + done, size - done);
            // Zero counts as a failure too; done would not advance and the loop would never end.
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    if (ok) ok = header(kManifestName, manifest.size()) &&
                 data(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size());
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        const Source& f = files[i];
        uint64_t size = 0, want = f.file.size;
        bool grew = false, written = true;
        ok = header(f.file.name, want) &&
             copyFile(f.path, size, error, [&](const uint8_t* p, std::size_t n) {
                 // Never more than the header gave: the archive stays readable.
                 grew = size > want;
                 written = !grew && data(p, n);
                 return written;
             });
        // A grown file is noticed while reading, a shrunk one only when the count is compared.
        // With 1000 bytes declared, a piece that takes the total to 1200 sets grew and is not
        // written at all. copyFile gives no error text in that case, so this test comes before the
        // general one.
        if (grew || (ok && size != want)) {
            ok = false;
            error = "filen \"" + f.file.name + "\" ändrades medan säkerhetskopian gjordes";
        } else if (!ok && error.empty()) {
            error = archiveError(a);
        }
    }
    if (!ok && error.empty()) error = archiveError(a);
    // Closing writes out what gzip still holds and the end of the archive, so a full disk may show
    // only here. An earlier error keeps its message.
    if (libs::archive_write_close(a) != ARCHIVE_OK && ok) {
        ok = false;
        error = archiveError(a);
    }
    libs::archive_write_free(a);
    // libarchive does not close a descriptor it was given, so this is the one close, and its
    // result counts as a write result.
    if (partFd >= 0 && ::close(partFd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    // The bytes must be on disk before the rename; otherwise the final name could stand for an
    // empty or partial file after a power cut.
    if (ok && !syncFileAt(partPath)) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && ::rename(partPath.c_str(), finalPath.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(partPath.c_str());
        res.message = "Säkerhetskopian \"" + finalPath + "\" kunde inte skrivas: " + error;
        return res;
    }
    // Secures the new name. From here the archive has its final name, so a failed check below must
    // delete that file and not the part.
    syncDir(folder);
    // Read it back: a copy that cannot be restored is no backup.
    if (std::string v = VerifyArchive(finalPath); !v.empty()) {
        ::unlink(finalPath.c_str());
        res.message = "Säkerhetskopian \"" + finalPath + "\" blev inte hel (" + v + ") och har tagits bort.";
        return res;
    }
    res.ok = true;
    res.path = finalPath;
    res.message = "Säkerhetskopian är sparad: " + finalPath + " (" + std::to_string(files.size()) + " filer)";
    return res;
}

// Reads the manifest alone, so readable says nothing about the files in the archive; VerifyArchive
// does. After a problem info can hold parts of a manifest, while path, fileName and problem are
// always set.
ArchiveInfo ReadArchiveInfo(const std::string& path) {
    ArchiveInfo info;
    info.path = path;
    info.fileName = fs::path(path).filename().string();
    info.problem = walkArchive(path, info, true, {});
    if (!info.problem.empty()) info.readable = false;
    return info;
}

std::vector<ArchiveInfo> ListArchives(const std::string& folder) {
    std::vector<ArchiveInfo> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        if (!endsWithNoCase(n, ".tar.gz") || n[0] == '.' || !e.is_regular_file(ec)) continue;
        ArchiveInfo info = ReadArchiveInfo(e.path().string());
        // A damaged archive of ours is listed (and refused when chosen);
        // other people's archives are not.
        if (info.readable || n.rfind("tallux-", 0) == 0) out.push_back(std::move(info));
    }
    // Newest first; archives of the same second by their "-2", "-3" ... in the name.
    auto sameSecondNumber = [](const std::string& name) {
        const std::string stem = name.substr(0, name.size() - std::strlen(".tar.gz"));
        const auto dash = stem.rfind('-');
        // The number is the last group after a dash, if it has one to four digits.
        // "tallux-20261222-053012-2.tar.gz" gives 2. Without a number the last group is "053012",
        // six digits long, or "auto", and both give 1. The limit also keeps stoi within range.
        if (dash == std::string::npos || dash + 1 >= stem.size() || !allDigits(stem, dash + 1, stem.size() - dash - 1) ||
            stem.size() - dash - 1 > 4)
            return 1;
        return std::stoi(stem.substr(dash + 1));
    };
    std::sort(out.begin(), out.end(), [&](const ArchiveInfo& a, const ArchiveInfo& b) {
        // An archive without a created text sorts last, since the empty text is the smallest. The
        // file name settles what is still equal, so the order is the same each time.
        if (a.created != b.created) return a.created > b.created;
        const int na = sameSecondNumber(a.fileName), nb = sameSecondNumber(b.fileName);
        return na != nb ? na > nb : a.fileName > b.fileName;
    });
    return out;
}

// Without a callback walkArchive works in pieces, so a check needs little memory whatever the size
// of the files. The result is empty when the archive is whole.
std::string VerifyArchive(const std::string& path) {
    ArchiveInfo info;
    return walkArchive(path, info, false, {});
}

namespace {

// The record length a data file's name stands for (0 for none).
int32_t recordLengthOfName(const std::string& name) {
    const auto dot = name.rfind('.');
    const std::string base = name.substr(0, dot);
    // Must come before the "Medl" test below, which matches this name as well and would give the
    // club database the length 1113.
    if (::strcasecmp(base.c_str(), "MedlReda") == 0) return 7892;
    if (startsWithNoCase(base, "Medl")) return 1113;
    if (startsWithNoCase(base, "Anm")) return 5318;
    if (startsWithNoCase(base, "Lag")) return 741;
    if (startsWithNoCase(base, "giro")) return 1708;
    if (startsWithNoCase(base, "Avg")) return static_cast<int32_t>(fee::kSize);
    return 0;
}

// Empty when a restored file is of the kind its name says: a data file with
// a whole header of the record length and keys of its kind and as many
// records as the header counts, an index over the same keys, the settings
// file of its exact size. Else what it is not.
std::string kindProblem(const std::string& name, const std::vector<uint8_t>& b) {
    // The settings file has no header with record length or keys to test, so its size is all there
    // is to go by.
    if (name == kSettingsEntryName) {
        if (b.size() != kSettingsFileBytes)
            return "filen \"" + name + "\" i arkivet är " + std::to_string(b.size()) +
                   " byte men en inställningsfil är " + std::to_string(kSettingsFileBytes) + " byte";
        return {};
    }
    const int32_t len = recordLengthOfName(name);
    const BlockKind* kind = len > 0 ? BlockKindForLength(len) : nullptr;
    if (!kind) return "filen \"" + name + "\" i arkivet är ingen datafil";
    const std::string wrong = "filen \"" + name + "\" i arkivet är ingen " + ansiToUtf8(kind->name);
    if (endsWithNoCase(name, ".Dat")) {
        store::DatHeader h;
        if (store::decodeDatHeader(b.data(), std::min(b.size(), store::kDatHeaderMax), h) != store::HeaderState::Ok)
            return wrong + " (dess huvud är skadat)";
        if (h.recLen != static_cast<uint32_t>(len))
            return wrong + " (dess poster är " + std::to_string(h.recLen) + " byte, inte " + std::to_string(len) + ")";
        if (h.keys.size() != static_cast<std::size_t>(kind->numberOfKeys) ||
            (kind->numberOfKeys > 0 && h.keys[0].length != kind->key.length))
            return wrong + " (dess nycklar är andra)";
        // The header's count decides how long the file must be: 10 records of 741 bytes need 7410.
        // More bytes are accepted only if they are all zero, and fewer mean that the file was cut
        // off.
        const uint64_t want = uint64_t(h.slots) * h.recLen;
        if (b.size() < want || std::any_of(b.begin() + static_cast<long>(want), b.end(), [](uint8_t c) { return c != 0; }))
            return "filen \"" + name + "\" i arkivet är inte hel (" + std::to_string(b.size()) + " byte, " +
                   std::to_string(h.slots) + " poster à " + std::to_string(h.recLen) + " byte)";
        return {};
    }
    if (kind->numberOfKeys == 0) return {};  // an index the block has no use for
    store::IndexTree t;
    std::string why;
    // Loading reads the whole index, so a damaged one is found here, before any current file is
    // touched.
    if (!t.load(std::string(b.begin(), b.end()), why) || t.keys.size() != static_cast<std::size_t>(kind->numberOfKeys))
        return "filen \"" + name + "\" i arkivet är inget index till en " + ansiToUtf8(kind->name);
    return {};
}

// The key by which RestoreBackup pairs a data file with its index: "Anm0312.Dat" and "anm0312.IX"
// both give "anm0312".
std::string baseOfName(const std::string& name) {
    std::string base = name.substr(0, name.rfind('.'));
    for (auto& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return base;
}

}  // namespace

BackupResult RestoreBackup(const std::string& archivePath, const std::string& dataDir, const std::string& settingsPath,
                           const LocalTime& now, const std::function<void(std::vector<uint8_t>&)>& patchSettings) {
    BackupResult res;
    if (std::string missing = BackupLibrariesMissing(); !missing.empty()) {
        res.message = "Återställningen görs inte: " + missing;
        return res;
    }
    // The plan names the settings file by its whole path.
    std::string settingsFile = settingsPath;
    if (!settingsFile.empty()) {
        std::error_code ec;
        // An interrupted restore may be finished by a later run with another current directory,
        // where a relative path would lead to another file.
        const fs::path whole = fs::absolute(settingsFile, ec);
        if (!ec) settingsFile = whole.lexically_normal().string();
    }
    res.path = archivePath;
    std::string msg;
    // What an earlier restore or copy left is finished (or dropped) first.
    if (!FinishInterruptedRestore(dataDir, &msg)) {
        res.message = msg;
        return res;
    }
    if (std::string j = PendingJournal(dataDir); !j.empty()) {
        res.message = "Återställningen görs inte: filen \"" + j +
                      "\" visar att en ändring inte avslutades. Öppna klubben igen så att den rättas, och försök sedan igen.";
        return res;
    }
    if (std::string u = DataFileInUse(dataDir); !u.empty()) {
        res.message = "Återställningen görs inte: filen \"" + u + "\" används av ett annat program. Inga filer har ändrats.";
        return res;
    }

    // 1. Read and check everything; nothing of the data directory changes.
    ArchiveInfo info;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // name in the archive, bytes
    std::string problem = walkArchive(archivePath, info, false, [&](const ArchiveFile& f, const std::vector<uint8_t>& b) {
        // With no settings path given, the settings in the archive are passed over and only the
        // data files are restored.
        if (f.name == kSettingsEntryName && settingsFile.empty()) return std::string();
        if (f.name != kSettingsEntryName && !IsDataFileName(f.name))
            return "arkivet innehåller \"" + f.name + "\", som inte är en datafil: arkivet används inte";
        if (std::string k = kindProblem(f.name, b); !k.empty()) return k;
        // Copied because walkArchive uses one buffer for all entries. The whole set stays in
        // memory until it is written in step 2.
        files.emplace_back(f.name, b);
        return std::string();
    });
    if (problem.empty()) {
        // Every keyed block comes with its index, and no index without its data.
        std::set<std::string> dats, ixs;
        for (const auto& [n, b] : files) {
            if (n == kSettingsEntryName) continue;
            (endsWithNoCase(n, ".Dat") ? dats : ixs).insert(baseOfName(n));
        }
        for (const auto& [n, b] : files) {
            if (n == kSettingsEntryName) continue;
            // Blocks without keys may come without an index. For the others both directions are
            // checked, so "Anm0312.Dat" needs "Anm0312.Ix" and the other way round.
            const BlockKind* kind = BlockKindForLength(recordLengthOfName(n));
            const std::string base = baseOfName(n);
            if (endsWithNoCase(n, ".Dat") && kind && kind->numberOfKeys > 0 && !ixs.count(base))
                problem = "filen \"" + n + "\" saknar sitt index i arkivet";
            else if (endsWithNoCase(n, ".Ix") && !dats.count(base))
                problem = "indexet \"" + n + "\" saknar sin datafil i arkivet";
            if (!problem.empty()) break;
        }
    }
    const bool anyData = std::any_of(files.begin(), files.end(), [](const auto& f) { return f.first != kSettingsEntryName; });
    if (problem.empty() && !anyData) problem = "arkivet innehåller inga datafiler";
    if (!problem.empty()) {
        res.message = "Arkivet \"" + archivePath + "\" återställs inte: " + problem + ". Inga filer har ändrats.";
        return res;
    }

    // One copy or restore at a time in a directory.
    std::error_code mk;
    // Lets a restore go into a directory that does not exist yet; the lock is taken in it next.
    fs::create_directories(dataDir, mk);
    // Declared at function level so that it covers the parts, the plan and the switch, not just
    // the writing.
    CopyDirectoryLock lock;
    if (int e = lock.take(dataDir)) {
        res.message = "Återställningen kan inte börja: " + describeErrno(e, dataDir) + ". Inga filer har ändrats.";
        return res;
    }

    // 2. The restored files are written beside the files they replace, each
    // synced; until the plan is written the directory holds its old files,
    // whole, and the next open removes these parts.
    CopyPlan plan;
    bool hasSettings = false;
    std::vector<std::string> written;
    auto dropParts = [&] {
        for (const auto& p : written) ::unlink(p.c_str());
        syncDir(dataDir);
    };
    for (auto& [name, bytes] : files) {
        std::string part, err;
        if (name == kSettingsEntryName) {
            hasSettings = true;
            // Runs after the sum and size checks, which must see the bytes as archived, and before
            // the write, so the part already holds the changed settings.
            if (patchSettings) patchSettings(bytes);
            // The part lies beside the settings file itself, which may be far from the data
            // directory, so that the switch can be a rename within one file system.
            part = settingsFile + kCopyPartSuffix;
        } else {
            part = dataDir + "/" + CopyPartName(name);
            plan.renames.push_back({CopyPartName(name), name});
        }
        // Noted before the write, so dropParts also removes a part that was only half written.
        written.push_back(part);
        if (!writeWholeFile(part, bytes.data(), bytes.size(), err)) {
            dropParts();
            res.message = "Återställningen kunde inte göras: " + err + ". Inga filer har ändrats.";
            return res;
        }
    }
    if (hasSettings) plan.settingsFile = settingsFile;
    // The names of the parts must be on disk before the plan is: a plan that outlived its parts
    // could not be carried out.
    if (!syncDir(dataDir) || (hasSettings && !syncDir(fs::path(settingsFile).parent_path().string()))) {
        // Saved first, because dropParts makes calls that may change errno.
        const int e = errno;
        dropParts();
        res.message = "Återställningen kunde inte göras: " + describeErrno(e, dataDir) + ". Inga filer har ändrats.";
        return res;
    }

    // 3. The plan: the old files (and the operation journal, which belongs
    // to them) go into "ersatt-...", the restored ones are renamed in.
    plan.asideDirectory = "ersatt-" + stamp(now);
    // Always a new directory, so the files replaced by two restores in the same second are not
    // mixed.
    for (int i = 2; exists(dataDir + "/" + plan.asideDirectory); ++i)
        plan.asideDirectory = "ersatt-" + stamp(now) + "-" + std::to_string(i);
    // Lists every data file present, also those the archive does not have. Afterwards the
    // directory holds the set from the archive and no leftovers from the old one.
    plan.aside = DataFiles(dataDir);
    if (exists(store::opJournalPath(dataDir))) plan.aside.push_back(store::kOpJournalName);
    if (int e = CommitCopyPlan(dataDir, plan)) {
        // A plan that got its name is taken back; one that stays would be
        // carried out at the next open.
        const std::string planPath = dataDir + "/" + kCopyPlanName;
        // ENOENT means the plan never got its name, which is as good as having removed it. Only
        // then may the parts go, as no later open will look for them.
        if (::unlink(planPath.c_str()) == 0 || errno == ENOENT) {
            dropParts();
            res.message = "Återställningen kunde inte göras: planen kan inte skrivas: " + describeErrno(e, dataDir) +
                          ". Inga filer har ändrats.";
        } else {
            res.message = "Återställningen avbröts (" + describeErrno(e, dataDir) +
                          "). Den är sparad och görs färdig nästa gång biblioteket öppnas.";
        }
        return res;
    }

    // 4. The switch.
    std::string failed;
    // After the commit the parts are not dropped on failure: the plan on disk refers to them, and
    // the next open needs them to finish.
    if (int e = CarryOutCopyPlan(dataDir, plan, failed)) {
        res.message = "Återställningen avbröts (\"" + failed + "\": " + describeErrno(e, dataDir) +
                      "). Den är sparad och görs färdig nästa gång biblioteket öppnas; de ersatta filerna finns i \"" +
                      dataDir + "/" + plan.asideDirectory + "\".";
        return res;
    }
    res.ok = true;
    res.settingsRestored = hasSettings;
    res.message = "Säkerhetskopian från " + info.created + " är återställd.";
    // Asked of the disk, since a restore into an empty directory may have had nothing to put
    // aside.
    if (exists(dataDir + "/" + plan.asideDirectory)) {
        res.asideDirectory = dataDir + "/" + plan.asideDirectory;
        res.message += " De ersatta filerna finns i \"" + res.asideDirectory + "\".";
    }
    return res;
}

// Returns false only when something was left that could not be finished, and the callers then
// stop. True with an empty message means there was nothing to report. message may be null.
bool FinishInterruptedRestore(const std::string& dataDir, std::string* message) {
    if (message) message->clear();
    // A restore of an earlier version worked in ".tallux-restore".
    const std::string work = dataDir + "/" + kRestoreWorkDir;
    if (exists(work)) {
        std::error_code ec;
        std::vector<uint8_t> bytes;
        std::string err;
        if (!exists(work + "/" + kPlanName)) {
            // Unpacking was interrupted: nothing had been replaced.
            fs::remove_all(work, ec);
        } else {
            Plan plan;
            // Everything stays where it is when the plan cannot be read. Some files may have been
            // moved already, so deleting the work directory could lose the only restored copies.
            if (!readWholeFile(work + "/" + kPlanName, bytes, err) ||
                !parsePlan(std::string(bytes.begin(), bytes.end()), plan)) {
                if (message) *message = "En avbruten återställning i \"" + work + "\" kan inte göras färdig: planen är oläslig.";
                return false;
            }
            if (!carryOut(dataDir, plan, err)) {
                if (message) *message = "En avbruten återställning kunde inte göras färdig: " + err;
                return false;
            }
            if (message)
                *message = "En avbruten återställning har gjorts färdig; de ersatta filerna finns i \"" + dataDir + "/" +
                           plan.aside + "\".";
        }
    }
    // Comes after the old kind of restore, so the copy plan meets a directory where that one has
    // been dealt with.
    const CopyRecovery r = FinishInterruptedCopy(dataDir);
    if (!r.ok) {
        if (message) *message = r.problem;
        return false;
    }
    if (r.rolledForward && message) *message = r.done;
    return true;
}

int PruneAutomaticBackups(const std::string& folder, const std::string& dataDir, int keep) {
    // The newest automatic backup is never removed, even for keep 0 or a negative value.
    if (keep < 1) keep = 1;
    int kept = 0, removed = 0;
    for (const auto& a : ListArchives(folder)) {
        // Manual, unreadable and other directories' archives are neither counted nor removed. The
        // directory is compared as text, so it must be spelled the way WriteBackup was given it.
        if (!a.readable || !a.automatic || a.dataDirectory != dataDir) continue;
        // Relies on the newest-first order of ListArchives: with keep 3 and five matching
        // archives, the fourth and fifth are deleted.
        if (++kept <= keep) continue;
        if (::unlink(a.path.c_str()) == 0) ++removed;
    }
    if (removed) syncDir(folder);
    return removed;
}

// Judges by the newest matching archive alone, as the loop returns at the first one it finds. With
// no such archive the answer is false.
bool SameAsNewestAutomatic(const std::string& folder, const std::string& dataDir, const std::string& settingsFile) {
    for (const auto& a : ListArchives(folder)) {
        if (!a.readable || !a.automatic || a.dataDirectory != dataDir) continue;
        std::vector<std::string> names = DataFiles(dataDir);
        const bool withSettings = !settingsFile.empty() && exists(settingsFile);
        // Equal counts, together with each current name being found below, mean that the two sets
        // are the same; a file deleted since the backup shows here.
        if (a.files.size() != names.size() + (withSettings ? 1 : 0)) return false;
        if (withSettings) names.push_back(kSettingsEntryName);
        // The sizes first: a file of another size needs no sum.
        for (const auto& n : names) {
            auto it = std::find_if(a.files.begin(), a.files.end(), [&](const ArchiveFile& f) { return f.name == n; });
            struct stat st {};
            const std::string p = n == kSettingsEntryName ? settingsFile : dataDir + "/" + n;
            if (it == a.files.end() || ::stat(p.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) != it->size)
                return false;
        }
        for (const auto& n : names) {
            auto it = std::find_if(a.files.begin(), a.files.end(), [&](const ArchiveFile& f) { return f.name == n; });
            if (it == a.files.end()) return false;
            uint64_t size = 0;
            std::string sha, err;
            const std::string p = n == kSettingsEntryName ? settingsFile : dataDir + "/" + n;
            // A file that cannot be read counts as different, so in doubt the answer is that the
            // backup is out of date.
            if (!streamFile(p, size, sha, err) || size != it->size || sha != it->sha256) return false;
        }
        return true;
    }
    return false;
}

}  // namespace tallux
