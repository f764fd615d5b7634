// The program's own backup archives of a data directory.
//
// An archive is a gzip-compressed tar file named
// "tallux-YYYYMMDD-HHMMSS.tar.gz" (automatic ones end "-auto.tar.gz"). Its
// first entry "MANIFEST" is UTF-8 text, one item a line:
//
//   TALLUX-BACKUP 1
//   created 2026-12-22 05:30:12
//   kind manual | automatic
//   reason <why an automatic archive was kept>
//   datadir <the data directory it was taken from>
//   club <n> <club name>                      one line per live club
//   file <sha-256 in hex> <size> <name>        one line per file entry
//
// and every further entry is one file of the data directory, by its name: the
// club database, the member, entry, team and giro files, and the settings
// file under its own name "RUZU.VOZ". Nothing else is ever read from an
// archive: an entry that is not a plain file with a plain name listed in the
// manifest makes the whole archive refused.
//
// A restore never leaves a data directory half-replaced. Every file of the
// archive is checked against the manifest and for its kind (a data file of
// the record length its name stands for with a whole header, an index, a
// settings file of 42757 bytes) before anything is written. The files are
// then written beside the ones they replace as NAME.kopia and synced, and
// the switch is the copy plan of a Kopiera (workspace/copy_plan.h): written
// and synced, it moves the old files into a dated "ersatt-..." directory and
// renames the restored ones in. Every open of the directory (the desktop,
// every tallux-cli command) finishes a plan that is there, or removes the
// parts of a restore killed before its plan, which leaves the old files as
// they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/clock.h"

namespace tallux {

inline constexpr const char* kManifestName = "MANIFEST";
inline constexpr const char* kSettingsEntryName = "RUZU.VOZ";
inline constexpr const char* kRestoreWorkDir = ".tallux-restore";
inline constexpr int kDefaultKeptBackups = 10;

struct ArchiveFile {
    std::string name;
    uint64_t size = 0;
    std::string sha256;  // lower-case hex
};

struct ArchiveInfo {
    std::string path;       // full path of the archive
    std::string fileName;   // its name
    std::string created;    // "2026-12-22 05:30:12"
    bool automatic = false;
    std::string reason;
    std::string dataDirectory;
    std::vector<std::string> clubs;  // "1 OK Kvistra" (UTF-8)
    std::vector<ArchiveFile> files;
    bool readable = false;  // the manifest could be read
    std::string problem;    // why not (Swedish, UTF-8)
};

struct BackupResult {
    bool ok = false;
    std::string path;     // the archive written, or the archive restored
    std::string message;  // Swedish, UTF-8: what went wrong, or what was done
    std::string asideDirectory;  // restore: where the replaced files went
    bool skipped = false;        // automatic backup: nothing had changed
    bool settingsRestored = false;  // restore: the settings file was replaced too
};

// Whether a file name is one of the data directory's own files (the club
// database, member, entry, team and giro files with .Dat or .Ix, in any
// letter case).
bool IsDataFileName(const std::string& name);
// The data directory's own files, sorted by name (names only).
std::vector<std::string> DataFiles(const std::string& dataDir);
// The first rollback journal left in the data directory that still holds a
// change (empty when none): while one is there the files are not whole.
std::string PendingJournal(const std::string& dataDir);

// The first data file that another program has open (its in-use lock is
// held), empty when none.
std::string DataFileInUse(const std::string& dataDir);

// "tallux-20261222-053012.tar.gz" or "...-auto.tar.gz".
std::string ArchiveFileName(const LocalTime& t, bool automatic);

// Writes one archive of the data directory (and the settings file when
// settingsFile names one that exists) into targetDir, which is created
// when missing. The archive appears under its final name only when it is
// complete and synced.
BackupResult WriteBackup(const std::string& dataDir, const std::string& settingsFile, const std::string& targetDir,
                         const LocalTime& now, bool automatic = false, const std::string& reason = {});

// Reads the manifest of an archive.
ArchiveInfo ReadArchiveInfo(const std::string& path);
// The archives in a folder, newest first: every .tar.gz with a readable
// manifest, and those named tallux-* also when they are damaged.
std::vector<ArchiveInfo> ListArchives(const std::string& folder);
// Reads the whole archive and checks every file against the manifest.
// Empty when it is whole, else what is wrong (Swedish, UTF-8).
std::string VerifyArchive(const std::string& path);

// Replaces the data directory's files (and the settings file, when
// settingsFile is given and the archive holds one) by the archive's.
// patchSettings may change the restored settings image before it is put in
// place. The replaced files are kept in dataDir/"ersatt-YYYYMMDD-HHMMSS".
BackupResult RestoreBackup(const std::string& archive, const std::string& dataDir, const std::string& settingsFile,
                           const LocalTime& now,
                           const std::function<void(std::vector<uint8_t>&)>& patchSettings = {});

// Finishes a restore that was interrupted after its plan was written, or
// removes what one interrupted before it left (also what a restore of an
// earlier version left in ".tallux-restore"). True when nothing is left to
// do (also when there was nothing); message says what was done.
bool FinishInterruptedRestore(const std::string& dataDir, std::string* message = nullptr);

// Deletes the oldest automatic archives of dataDir in folder beyond the
// newest `keep`. Manual archives and those of other data directories stay.
int PruneAutomaticBackups(const std::string& folder, const std::string& dataDir, int keep);

// Whether the data directory (and settings file) hold exactly what the
// newest automatic archive of dataDir in folder holds.
bool SameAsNewestAutomatic(const std::string& folder, const std::string& dataDir, const std::string& settingsFile);

// The SHA-256 of a byte string, lower-case hex.
std::string Sha256Hex(const uint8_t* data, std::size_t size);
// Empty when the libraries of the archives (libarchive, nettle) are there
// (they are loaded then), else which one is missing (Swedish, UTF-8).
std::string BackupLibrariesMissing();

}  // namespace tallux
