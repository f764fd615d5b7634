// The command line's side of backup and restore: the folder and the archive
// come from the arguments, nothing is open around the work, and the outcome
// is printed.
// tallux-cli backup --data DIR [--out FILE]: one archive of the data
// directory's files (and the settings file RUZU.VOZ in use, in the program's
// or the user's configuration directory, else the data directory's),
// checked after writing; by default into the user's backup folder.
// tallux-cli restore --data DIR FILE [--yes]: puts an archive's files in
// place; a directory that holds data files is replaced only with --yes,
// and its files are kept in a dated "ersatt-..." directory; then an
// automatic backup, as the desktop makes one.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/backup_archive.h"
#include "app/backup_entries.h"
#include "app/catalogue.h"
#include "app/outside_programs.h"
#include "auto_backup.h"
#include "cli_ui.h"
#include "store/blockfile.h"

namespace tallux::cli {

namespace {

namespace fs = std::filesystem;

class CliBackupPort final : public BackupPort {
public:
    explicit CliBackupPort(CommandRun& run) : r_(run), dir_(AbsoluteDirectory(run.options.data)) {}

    std::string closeAndChooseFolder(bool restore) override {
        std::error_code ec;
        if (restore) fs::create_directories(dir_, ec);
        if (!fs::is_directory(dir_, ec)) {
            r_.problem("\"" + dir_ + "\" är inget bibliotek");
            return {};
        }
        // A restore reads the archive named on the command line; its folder
        // stands for the folder asked on the desktop.
        if (restore) {
            const std::string parent = fs::path(archive()).parent_path().string();
            return parent.empty() ? std::string(".") : parent;
        }
        const std::string out = r_.option("--out");
        if (out.empty()) return DefaultBackupFolder();
        const std::string parent = fs::path(out).parent_path().string();
        return AbsoluteDirectory(parent.empty() ? "." : parent);
    }

    BackupResult backup(const std::string& folder) override {
        // The settings file in use, wherever it lies, as the desktop's backup takes it.
        BackupResult r = WriteBackup(dir_, SettingsFileFor(dir_), folder, SystemClockSource().now());
        if (!r.ok) {
            r_.problem(r.message);
            return r;
        }
        if (const std::string out = r_.option("--out"); !out.empty()) {
            const std::string target = (fs::path(folder) / fs::path(out).filename()).string();
            if (target != r.path && std::rename(r.path.c_str(), target.c_str()) != 0) {
                r_.problem("kan inte döpa om \"" + r.path + "\" till \"" + target + "\"");
                r.ok = false;
                return r;
            }
            r.path = target;
            store::syncDirOf(target);
        }
        r_.done("Säkerhetskopian är sparad: " + r.path);
        return r;
    }

    BackupResult restore(const std::string&) override {
        BackupResult r;
        const std::string file = archive();
        if (std::string problem = VerifyArchive(file); !problem.empty()) {
            r_.problem("arkivet \"" + file + "\" återställs inte: " + problem + ". Inga filer har ändrats.");
            return r;
        }
        if (!DataFiles(dir_).empty() && !r_.flag("--yes")) {
            r_.problem("\"" + dir_ +
                       "\" har redan datafiler och ersätts inte utan --yes "
                       "(de ersatta filerna sparas i ett ersatt-bibliotek)");
            return r;
        }
        r = RestoreBackup(file, dir_, dir_ + "/" + kSettingsEntryName, SystemClockSource().now());
        if (!r.ok) {
            r_.problem(r.message);
            return r;
        }
        r_.done(r.message);
        return r;
    }

    // As the desktop after a restore: an automatic backup of the restored files.
    void automaticBackup(const std::string& reason) override { AutomaticBackup(dir_, reason); }

private:
    std::string archive() const { return r_.positional().front(); }

    CommandRun& r_;
    std::string dir_;
};

}  // namespace

std::unique_ptr<BackupPort> MakeBackupPort(CommandRun& run) { return std::make_unique<CliBackupPort>(run); }

}  // namespace tallux::cli
