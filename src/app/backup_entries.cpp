// backup (Klubb ▸ Filvård ▸ Backup), restore (Restore) and backups, the list
// of the archives of a backup folder (tallux-cli only). The front end's
// BackupPort answers what the two differ in; the list needs none.
#include "app/backup_entries.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/catalogue.h"
#include "app/catalogue_entries.h"
#include "app/command_ids.h"
#include "app/outside_programs.h"

namespace tallux {

namespace fs = std::filesystem;

int BackupOrRestore(BackupPort& port, bool restore) {
    if (int status = 0; port.ranOutside(restore, status)) return status;
    const std::string folder = port.closeAndChooseFolder(restore);
    bool ok = false;
    if (!folder.empty()) {
        if (restore) {
            ok = port.restore(folder).ok;
            if (ok) port.automaticBackup("återställning");
        } else {
            ok = port.backup(folder).ok;
        }
    }
    port.reopenFiles();
    return ok ? 0 : 1;
}

namespace {

// A front end without a backup of its own.
int noPort(CommandRun& r) {
    r.problem("säkerhetskopiering finns inte här");
    return 1;
}

int runBackup(CommandRun& r) {
    BackupPort* port = r.ports->backups(r);
    return port ? BackupOrRestore(*port, false) : noPort(r);
}

int runRestore(CommandRun& r) {
    BackupPort* port = r.ports->backups(r);
    return port ? BackupOrRestore(*port, true) : noPort(r);
}

// The archive is the one argument besides the options.
bool checkRestore(CommandRun& r, std::string&) { return r.positional().size() == 1; }

std::string absoluteDirectory(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    std::string out = (ec ? fs::path(dir) : p).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// The archives of the backup folder (--folder, else the default one), newest
// first, one line each; a damaged one with what is wrong with it.
int runList(CommandRun& r) {
    const std::string dir = absoluteDirectory(r.options.data);
    std::string folder = r.option("--folder");
    if (folder.empty()) folder = DefaultBackupFolder();
    const auto list = ListArchives(folder);
    if (list.empty()) {
        r.ports->reportLine("Inga säkerhetskopior i " + folder);
        return 0;
    }
    for (const auto& a : list) {
        std::vector<char> line(a.fileName.size() + a.problem.size() + a.created.size() + a.dataDirectory.size() +
                               256);
        if (!a.readable) {
            std::snprintf(line.data(), line.size(), "%-40s  skadat: %s", a.fileName.c_str(), a.problem.c_str());
            r.ports->reportLine(line.data());
            continue;
        }
        std::string clubs;
        for (const auto& c : a.clubs) clubs += (clubs.empty() ? "" : ", ") + c;
        line.resize(line.size() + clubs.size());
        std::snprintf(line.data(), line.size(), "%s  %-10s  %2zu filer  %s%s  %s", a.created.c_str(),
                      a.automatic ? "automatisk" : "manuell", a.files.size(),
                      a.dataDirectory == dir ? "" : "från annat bibliotek  ", clubs.c_str(), a.fileName.c_str());
        r.ports->reportLine(line.data());
    }
    return 0;
}

}  // namespace

void AddBackupEntries(std::vector<CommandEntry>& list) {
    // The runner reads --data; the front end's port opens and closes what
    // the commands need.
    constexpr CommandNeeds kNamesData{.data = CommandNeeds::Data::Name, .runnerOpens = false};
    list.push_back({cmd::kBackupDos5, "backup", "backup --data KATALOG [--out FIL]",
                    "säkerhetskopierar datafilerna till ett kontrollerat arkiv", kNamesData, &runBackup});
    list.push_back({cmd::kRestoreDos5, "restore", "restore --data KATALOG FIL [--yes]",
                    "återställer datafilerna från ett arkiv", kNamesData, &runRestore, &checkRestore});
    list.push_back({0, "backups", "backups --data KATALOG [--folder MAPP]", "listar säkerhetskopiorna, nyaste först",
                    kNamesData, &runList});
}

}  // namespace tallux
