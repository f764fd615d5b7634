// The settings file and the automatic backups of tallux-cli, as the desktop
// keeps them: the settings file in use (the program's directory, or the
// user's configuration directory), the backup folder and the number of
// automatic archives kept from its settings.
#pragma once

#include <memory>
#include <string>

namespace tallux {
class BackupPort;
struct CommandRun;
}  // namespace tallux

namespace tallux::cli {

// The settings file the program uses: RUZU.VOZ of the settings directory
// when it is there, else the one of the data directory; empty when neither
// exists.
std::string SettingsFileFor(const std::string& dataDir);

// The directory as an absolute path without a trailing "/".
std::string AbsoluteDirectory(const std::string& dir);

// An automatic backup of the data directory after a command that changed its
// files (reason "import", "återställning"), unless the newest automatic one
// already holds the same files; the oldest beyond the kept number are
// removed. Says on standard error what it did, or why it could not; true
// when the files are saved (or were already).
bool AutomaticBackup(const std::string& dataDir, const std::string& reason);

// backup and restore as the command line runs them (cmd_backup.cpp): the
// folder and the archive from the run's arguments, the outcome printed.
std::unique_ptr<BackupPort> MakeBackupPort(CommandRun& run);

}  // namespace tallux::cli
