// Backup and restore through outside programs, the program's own backup and
// restore, the "Editor" button and the start of an outside program.
//
// An outside program is started with an argument vector, never through a
// shell, and not awaited. The start results are those the program has
// always reported: 32 and above is a start, below 32 a failure number:
//
//    0  no memory or process slots left (ENOMEM, EAGAIN)
//    2  the program file does not exist (ENOENT)
//    3  a directory on the way does not exist or is no directory
//       (ENOTDIR, ELOOP, ENAMETOOLONG)
//   11  the file is not executable (EACCES, EPERM, EISDIR)
//   14  the file is executable but of no format the system runs (ENOEXEC,
//       ELIBBAD)
//   31  any other failure
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backup_archive.h"
#include "app/backup_entries.h"
#include "store/ansi.h"

namespace tallux {

class App;
class Settings;
class Ui;

inline constexpr int kStarted = 33;
inline constexpr int kStartOtherFailure = 31;

// Starts outside programs. The desktop starts them with QProcess; tests
// record what would have been started.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // program: a full path, or a name looked up on PATH.
    virtual int start(const std::string& program, const std::vector<std::string>& args) = 0;
};

// The start result for an errno value of a failed start.
int StartResultForErrno(int e);

// Looks for name + each suffix in turn ("" is the bare name) in every
// directory of pathList (a PATH value); the first regular file found, as
// a full path. Empty when there is none.
std::string FindOnPath(std::string_view name, const std::vector<std::string>& suffixes, std::string_view pathList);

// The failure texts of the two starts (ANSI; the command line is inserted
// as it is). RunProgram's goes into an info box, RunCommand's to the
// status line after "Fel vid körning av program. ".
Text RunProgramFailureText(int result, std::string_view commandLine);
Text RunCommandReason(int result, std::string_view commandLine);

// The editor's command line: "lumeditw" and the non-empty documents 1..7,
// cut to 159 characters; and the documents themselves, uncut.
Text EditorCommandLine(const std::vector<Text>& documents);

// Chooses one archive of a folder for a restore; -1 when cancelled.
class ArchiveChooser {
public:
    virtual ~ArchiveChooser() = default;
    virtual int chooseArchive(const std::string& folder, const std::vector<ArchiveInfo>& archives) = 0;
};

// The default folder of the backups: $XDG_DATA_HOME/tallux/backups, or
// ~/.local/share/tallux/backups.
std::string DefaultBackupFolder();

class OutsidePrograms final : public BackupPort {
public:
    OutsidePrograms(App& app, Settings& settings, Ui& ui, ProgramRunner& runner, ArchiveChooser& chooser);

    // The environment's PATH, $VISUAL and the time (tests set them).
    void setPath(std::string path) { path_ = std::move(path); }
    void setVisual(std::string visual) { visual_ = std::move(visual); }
    void setClock(std::function<LocalTime()> now) { now_ = std::move(now); }
    void setProgramDirectory(std::string dir) { programDir_ = std::move(dir); }

    // Backup ▸ "dosver 5" (restore false) and Restore ▸ "dosver 5": the
    // flow of backup and restore (BackupOrRestore) over this port.
    void DosBackupRestore(bool restore);

    // The desktop's side of backup and restore: an outside program named
    // backup or restore on the PATH runs first; without one the program's
    // own, told at once when its libraries are missing; the open files
    // closed around it and the folder asked (the answer remembered).
    bool ranOutside(bool restore, int& status) override;
    std::string closeAndChooseFolder(bool restore) override;
    void reopenFiles() override;
    BackupResult backup(const std::string& folder) override { return OwnBackup(folder); }
    BackupResult restore(const std::string& folder) override { return OwnRestore(folder); }
    void automaticBackup(const std::string& reason) override { AutomaticBackup(reason, false); }
    // Backup / Restore ▸ "dosver 6".
    void WindowsBackup();
    // Button "Editor".
    void StartEditor();

    // WM_RUNPROGRAM: starts the program; a failure goes into an info box.
    bool RunProgram(std::string_view commandLine, const std::string& program, const std::vector<std::string>& args);
    // Starts the program; a failure goes to the status line.
    bool RunCommand(std::string_view commandLine, const std::string& program, const std::vector<std::string>& args);

    // The program's own backup into a folder, and its restore from one,
    // while the data files are closed. The restore lets the user choose the
    // archive and asks before replacing anything.
    BackupResult OwnBackup(const std::string& folder);
    BackupResult OwnRestore(const std::string& folder);

    // The folder of the backups (the setting, else the default) and the
    // number of automatic backups kept.
    std::string backupFolder() const;
    int keptBackups() const;

    // An automatic backup (with the data files closed around it) when the
    // data differ from the newest automatic one. reason: "import",
    // "indexbygg", "skapa nya", "radera", "återställning", "avslut".
    BackupResult AutomaticBackup(const std::string& reason, bool filesAreOpen = true);

private:
    std::string askTarget(std::string_view programName, bool restore);
    std::string settingsFile() const;
    std::string dataDirectory() const;
    void infoBox(const std::string& utf8);

    App& app_;
    Settings& settings_;
    Ui& ui_;
    ProgramRunner& runner_;
    ArchiveChooser& chooser_;
    std::string path_;
    std::string visual_;
    std::string programDir_;
    std::function<LocalTime()> now_;
    std::string keptDirectory_;  // the current directory before the program's own backup or restore
};

struct AppContext;
// Gives 1542, 1552 and the button 2504 their operations (1541 and 1551 are
// the catalogue's backup and restore, run over this port), and
// keeps an automatic backup after the commands that replace or rebuild files
// (141..148, 152, 153, 161).
void InstallBackupCommands(AppContext& ctx, OutsidePrograms& programs);

}  // namespace tallux
