// tallux-cli import --data DIR FILE...: the import of exchange files into a
// data directory. The log list goes to standard output, progress and
// messages to standard error. Exit status 0 only when every file was read
// to its end without a refused record.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "command.h"
#include "auto_backup.h"
#include "cli_ui.h"
#include "exchange/import.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

int run(const std::vector<std::string>& args) {
    const std::string data = cli::option(args, "--data");
    const auto files = cli::positional(args, {"--data", "--club"});
    if (data.empty() || files.empty()) {
        std::fprintf(stderr, "Användning: tallux-cli import --data KATALOG [--club N] FIL...\n");
        return 2;
    }
    cli::CliSession cs(data, false);
    Session& session = cs.session;
    int status = 1;
    {
        session.OpenClubDb();
        if (!session.clubDbReady()) {
            // Only a missing club database is made with init: init replaces one.
            if (cs.store.IsamError() == isam_err::NoDataFile && cs.store.IsamDosError() == ENOENT)
                std::fprintf(stderr, "tallux-cli import: ingen klubbdatabas i \"%s\" (kör tallux-cli init först)\n",
                             data.c_str());
            else
                std::fprintf(stderr, "tallux-cli import: klubbdatabasen i \"%s\" kan inte öppnas: %s\n", data.c_str(),
                             ansiToUtf8(StoreErrorText(cs.store.status())).c_str());
            return 1;
        }
        const std::string club = cli::option(args, "--club");
        if (!club.empty()) {
            session.SelectClub(std::atoi(club.c_str()));
            if (!session.membersOpen()) {
                std::fprintf(stderr, "tallux-cli import: klubb %s kan inte öppnas: %s\n", club.c_str(),
                             ansiToUtf8(cs.store.StoreOK() ? Text("klubben finns inte")
                                                           : StoreErrorText(cs.store.status()))
                                 .c_str());
                return 1;
            }
        }
        cli::StdoutLog log;
        std::vector<Text> paths;
        for (const auto& f : files) paths.push_back(utf8ToAnsi(f));
        bool ok;
        {
            Importer importer(session, cs.members, cs.competitions, cs.ui, log);
            ok = importer.ImportPaths(paths);
        }
        status = ok ? 0 : 1;
    }
    // As the desktop after Importera: an automatic backup of what the files
    // hold now, once they are closed.
    cs.workspace.close();
    cli::AutomaticBackup(cli::AbsoluteDirectory(data), "import");
    return status;
}

cli::Registrar reg({"import", "import --data KATALOG [--club N] FIL...",
                    "läser import/exportfiler in i datakatalogen (logglistan på standard ut)", &run});

}  // namespace
