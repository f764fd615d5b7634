// The backup and restore of the data directory, one flow behind both front
// ends: the desktop's Klubb ▸ Filvård ▸ Backup / Restore ("dosver 5") and
// tallux-cli backup / restore. What differs between them is what the front
// end answers through its BackupPort: the desktop starts an outside program
// named backup or restore when one lies on the PATH (as it always did),
// asks for the folder, closes its open files around the work and shows the
// outcome in a box; the command line takes the folder and the archive from
// its arguments and prints the outcome.
#pragma once

#include <string>

#include "app/backup_archive.h"

namespace tallux {

class BackupPort {
public:
    virtual ~BackupPort() = default;
    // The front end's own way of the command, tried first: true when it
    // has done all there is to do (status: its exit status), as the
    // desktop does with an outside program of the name found on the PATH,
    // or when it has said that the program's own backup cannot be made
    // here (its libraries missing). False on the command line.
    virtual bool ranOutside(bool /*restore*/, int& /*status*/) { return false; }
    // Closes the data files and gives the folder the archive is written to
    // or chosen from (UTF-8, no trailing '/'); empty when there is none (the
    // question cancelled, the reason told). reopenFiles follows in any case.
    virtual std::string closeAndChooseFolder(bool restore) = 0;
    virtual void reopenFiles() {}
    // The program's own backup into the folder, and its restore from it
    // (the archive chosen, anything replaced only when the user agrees);
    // the outcome told.
    virtual BackupResult backup(const std::string& folder) = 0;
    virtual BackupResult restore(const std::string& folder) = 0;
    // The automatic backup of the restored files, with the files still
    // closed.
    virtual void automaticBackup(const std::string& reason) = 0;
};

// The flow of the commands: the front end's own way first; else the files
// closed, the folder chosen, the backup or the restore (with the automatic
// backup of what was restored), and the files opened again. The exit status.
int BackupOrRestore(BackupPort& port, bool restore);

}  // namespace tallux
