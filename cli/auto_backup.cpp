/*
 * Saves a data directory after a command has changed it: the backup folder and the number of
 * archives to keep are read from the settings file, and an archive is written unless the newest
 * automatic one still matches. The backup command uses the same settings lookup, so both work from
 * one file. Pruning comes last, after a successful write, so a failed backup removes no old
 * archive.
 */
#include "auto_backup.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/backup_archive.h"
#include "app/outside_programs.h"
#include "app/settings.h"
#include "store/blockfile.h"
#include "store/clock.h"

namespace tallux::cli {

namespace fs = std::filesystem;

namespace {

std::string settingsIn(const std::string& dir) {
    std::string found;
    return !dir.empty() && store::existsIgnoringCase(dir + "/" + kSettingsEntryName, &found) ? found : std::string();
}

// The settings block of the file, when it is a whole settings file.
bool readBlock(const std::string& path, SettingsBlock& b) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // A failed tellg gives -1, which as std::size_t is the largest value and so fails this test
    // too.
    if (static_cast<std::size_t>(in.tellg()) != kSettingsFileSize) return false;
    in.seekg(0);
    in.read(reinterpret_cast<char*>(b.bytes().data()), SettingsBlock::kSize);
    return static_cast<bool>(in);
}

}  // namespace

std::string AbsoluteDirectory(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    // Normalising works on the text alone and follows no symbolic links: in /home/a, "b/../c/"
    // becomes "/home/a/c/", and the loop then drops the last slash. "/" itself stays.
    std::string out = (ec ? fs::path(dir) : p).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string SettingsFileFor(const std::string& dataDir) {
    if (std::string inUse = settingsIn(SettingsDirectory(ProgramDirectory())); !inUse.empty()) return inUse;
    return settingsIn(dataDir);
}

bool AutomaticBackup(const std::string& dataDir, const std::string& reason) {
    if (DataFiles(dataDir).empty()) return true;
    const std::string settings = SettingsFileFor(dataDir);
    std::string folder;
    int kept = 0;
    // Without a readable settings file, folder stays empty and kept stays 0, so both get their
    // defaults below.
    if (SettingsBlock b; !settings.empty() && readBlock(settings, b)) {
        folder = b.backupFolder();
        kept = b.keptBackups();
    }
    // A folder setting that names no absolute path is none.
    if (folder.empty() || folder[0] != '/') folder = DefaultBackupFolder();
    if (kept <= 0) kept = kDefaultKeptBackups;
    if (SameAsNewestAutomatic(folder, dataDir, settings)) return true;
    const BackupResult r = WriteBackup(dataDir, settings, folder, SystemClockSource().now(), true, reason);
    if (!r.ok) {
        std::fprintf(stderr, "Den automatiska säkerhetskopian kunde inte göras. %s\n", r.message.c_str());
        return false;
    }
    PruneAutomaticBackups(folder, dataDir, kept);
    std::fprintf(stderr, "Automatisk säkerhetskopia: %s\n", fs::path(r.path).filename().string().c_str());
    return true;
}

}  // namespace tallux::cli
