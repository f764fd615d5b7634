// A copy of a club's files switched into a copy directory as one whole.
//
// Kopiera first writes every file it copies beside its target as
// NAME.kopia and syncs it; the directory still holds the old copy, whole.
// Then it writes the plan ".tallux-kopiering" into the directory (written
// as ".tallux-kopiering.tmp", synced, renamed, the directory synced): from
// then on the new copy is committed. The plan names every rename of a
// .kopia file over its target and every old file that the new copy does
// not bring and that is moved into a set-aside directory. Then the renames
// are done, the directory synced and the plan removed.
//
// Whoever next meets the directory (the next Kopiera to it, opening it as
// the data directory) carries a plan that is there out to its end, and
// removes the .kopia files that no plan names: those of a copy that was
// interrupted before its plan, which leaves the old copy as it was.
//
// Plan (UTF-8 text, one item a line):
//   TALLUX-KOPIERING 1
//   undan <directory>          where the files set aside go (only with flytta)
//   flytta <name>              an old file moved into that directory
//   byt <name>.kopia <name>    a new file renamed over its target
//   inst <path>                a settings file RUZU.VOZ (an absolute path,
//                              perhaps outside the directory) replaced by
//                              <path>.kopia; the old one is kept in the
//                              set-aside directory
//   slut
//
// A restore of a backup archive switches its files in the same way: the
// archive's files are the parts (giro registers and the settings file among
// them), every file of the directory goes into the set-aside directory
// "ersatt-..." and the parts are renamed in.
//
// No block name begins with a dot, so neither the plan nor the lock file
// ".tallux-kopiering.lock" (held while a copy or a roll forward works in
// the directory) can ever be taken for a block's file.
#pragma once

#include <string>
#include <vector>

namespace tallux {

inline constexpr const char* kCopyPlanName = ".tallux-kopiering";
inline constexpr const char* kCopyLockName = ".tallux-kopiering.lock";
inline constexpr const char* kCopyPartSuffix = ".kopia";
inline constexpr const char* kPlanSettingsName = "RUZU.VOZ";

struct CopyPlan {
    struct Rename {
        std::string from, to;  // file names in the directory
    };
    std::vector<Rename> renames;
    std::string asideDirectory;       // a directory name in the directory
    std::vector<std::string> aside;   // file names moved into it
    std::string settingsFile;         // a settings file replaced (absolute path), or empty
};

std::string CopyPlanText(const CopyPlan& plan);
// False when the text is not a whole plan of plain file names.
bool ParseCopyPlan(const std::string& text, CopyPlan& plan);

// The copy lock of a directory, held while the object lives. Only one copy
// or roll forward works in a directory at a time; the next one waits.
class CopyDirectoryLock {
public:
    CopyDirectoryLock() = default;
    ~CopyDirectoryLock();
    CopyDirectoryLock(const CopyDirectoryLock&) = delete;
    CopyDirectoryLock& operator=(const CopyDirectoryLock&) = delete;
    // 0, or the errno why the lock file could not be made or locked.
    int take(const std::string& dir);
    void release();

private:
    int fd_ = -1;
};

// Writes the plan into dir, synced: the copy is committed. 0 or an errno.
int CommitCopyPlan(const std::string& dir, const CopyPlan& plan);
// Carries out a committed plan and removes it; every step may be done again
// after an interruption. 0 or an errno, with the file at fault in failed.
int CarryOutCopyPlan(const std::string& dir, const CopyPlan& plan, std::string& failed);

struct CopyRecovery {
    bool ok = true;              // the directory holds one whole copy
    bool rolledForward = false;  // a committed plan was carried out
    int partsRemoved = 0;        // .kopia files of an interrupted copy removed
    bool restore = false;        // the plan was a restore's
    std::string done;            // what was done (Swedish, UTF-8), when rolled forward
    std::string problem;         // why not ok (Swedish, UTF-8)
};
// Finishes what an interrupted copy left in dir (see above). lockHeld: the
// caller holds the directory's copy lock already.
CopyRecovery FinishInterruptedCopy(const std::string& dir, bool lockHeld = false);

// The name of the part that stands for a file of the directory
// ("MEDL01.DAT" → "Medl01.Dat.kopia"); empty for a name no plan switches.
std::string CopyPartName(const std::string& fileName);
// Whether a committed plan waits in dir.
bool CopyPlanWaiting(const std::string& dir);

// "Undanlagt-YYYYMMDD-HHMMSS" (numbered when taken) that does not exist in dir yet.
std::string NewSetAsideName(const std::string& dir);

}  // namespace tallux
