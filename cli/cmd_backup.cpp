// tallux-cli backup --data DIR [--out FILE]: one archive of the data
// directory's files (and the settings file RUZU.VOZ in use, in the program's
// or the user's configuration directory, else the data directory's),
// checked after writing; by default into the user's backup folder.
// tallux-cli restore --data DIR FILE [--yes]: puts an archive's files in
// place; a directory that holds data files is replaced only with --yes,
// and its files are kept in a dated "ersatt-..." directory; then an
// automatic backup, as the desktop makes one.
// tallux-cli backups --data DIR [--folder F]: the archives of the backup
// folder, newest first.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/backup_archive.h"
#include "app/outside_programs.h"
#include "auto_backup.h"
#include "cli_ui.h"
#include "command.h"
#include "store/blockfile.h"

namespace {

using namespace tallux;
namespace fs = std::filesystem;

constexpr const char* kBackupUsage = "backup --data KATALOG [--out FIL]";
constexpr const char* kRestoreUsage = "restore --data KATALOG FIL [--yes]";
constexpr const char* kListUsage = "backups --data KATALOG [--folder MAPP]";

std::string absoluteDir(const std::string& dir) { return cli::AbsoluteDirectory(dir); }

int runBackup(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kBackupUsage, dir)) return 2;
    dir = absoluteDir(dir);
    const std::string out = cli::option(args, "--out");
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "tallux-cli backup: \"%s\" är inget bibliotek\n", dir.c_str());
        return 1;
    }
    const std::string folder = out.empty() ? DefaultBackupFolder() : absoluteDir(fs::path(out).parent_path().string().empty() ? "." : fs::path(out).parent_path().string());
    // The settings file in use, wherever it lies, as the desktop's backup takes it.
    BackupResult r = WriteBackup(dir, cli::SettingsFileFor(dir), folder, SystemClockSource().now());
    if (!r.ok) {
        std::fprintf(stderr, "tallux-cli backup: %s\n", r.message.c_str());
        return 1;
    }
    if (!out.empty()) {
        const std::string target = (fs::path(folder) / fs::path(out).filename()).string();
        if (target != r.path && std::rename(r.path.c_str(), target.c_str()) != 0) {
            std::fprintf(stderr, "tallux-cli backup: kan inte döpa om \"%s\" till \"%s\"\n", r.path.c_str(), target.c_str());
            return 1;
        }
        r.path = target;
        store::syncDirOf(target);
    }
    std::printf("Säkerhetskopian är sparad: %s\n", r.path.c_str());
    return 0;
}

int runRestore(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kRestoreUsage, dir)) return 2;
    dir = absoluteDir(dir);
    const auto files = cli::positional(args, {"--data"});
    if (files.size() != 1) {
        std::fprintf(stderr, "Användning: tallux-cli %s\n", kRestoreUsage);
        return 2;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "tallux-cli restore: \"%s\" är inget bibliotek\n", dir.c_str());
        return 1;
    }
    if (std::string problem = VerifyArchive(files[0]); !problem.empty()) {
        std::fprintf(stderr, "tallux-cli restore: arkivet \"%s\" återställs inte: %s. Inga filer har ändrats.\n",
                     files[0].c_str(), problem.c_str());
        return 1;
    }
    if (!DataFiles(dir).empty() && !cli::flag(args, "--yes")) {
        std::fprintf(stderr,
                     "tallux-cli restore: \"%s\" har redan datafiler och ersätts inte utan --yes "
                     "(de ersatta filerna sparas i ett ersatt-bibliotek)\n",
                     dir.c_str());
        return 1;
    }
    BackupResult r = RestoreBackup(files[0], dir, dir + "/" + kSettingsEntryName, SystemClockSource().now());
    if (!r.ok) {
        std::fprintf(stderr, "tallux-cli restore: %s\n", r.message.c_str());
        return 1;
    }
    std::printf("%s\n", r.message.c_str());
    // As the desktop after a restore: an automatic backup of the restored files.
    cli::AutomaticBackup(dir, "återställning");
    return 0;
}

int runList(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kListUsage, dir)) return 2;
    dir = absoluteDir(dir);
    std::string folder = cli::option(args, "--folder");
    if (folder.empty()) folder = DefaultBackupFolder();
    const auto list = ListArchives(folder);
    if (list.empty()) {
        std::printf("Inga säkerhetskopior i %s\n", folder.c_str());
        return 0;
    }
    for (const auto& a : list) {
        if (!a.readable) {
            std::printf("%-40s  skadat: %s\n", a.fileName.c_str(), a.problem.c_str());
            continue;
        }
        std::string clubs;
        for (const auto& c : a.clubs) clubs += (clubs.empty() ? "" : ", ") + c;
        std::printf("%s  %-10s  %2zu filer  %s%s  %s\n", a.created.c_str(), a.automatic ? "automatisk" : "manuell",
                    a.files.size(), a.dataDirectory == dir ? "" : "från annat bibliotek  ", clubs.c_str(),
                    a.fileName.c_str());
    }
    return 0;
}

// The runner reads --data; each opens what it needs itself.
constexpr CommandNeeds kNamesData{.data = CommandNeeds::Data::Name, .runnerOpens = false};
CommandRegistrar backupReg({0, "backup", kBackupUsage, "säkerhetskopierar datafilerna till ett kontrollerat arkiv",
                            kNamesData, [](CommandRun& r) { return runBackup(r.args); }});
CommandRegistrar restoreReg({0, "restore", kRestoreUsage, "återställer datafilerna från ett arkiv", kNamesData,
                             [](CommandRun& r) { return runRestore(r.args); }});
CommandRegistrar listReg({0, "backups", kListUsage, "listar säkerhetskopiorna, nyaste först", kNamesData,
                          [](CommandRun& r) { return runList(r.args); }});

}  // namespace
