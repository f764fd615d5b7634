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
#include "app/command_ids.h"
#include "cli_ui.h"
#include "exchange/import.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

bool check(CommandRun& r, std::string&) { return !r.positional().empty(); }

int run(CommandRun& r) {
    cli::StdoutLog log;
    std::vector<Text> paths;
    for (const auto& f : r.positional()) paths.push_back(utf8ToAnsi(f));
    bool ok;
    {
        Importer importer(r.workspace->session, r.workspace->members, r.workspace->competitions, r.workspace->ui, log);
        ok = importer.ImportPaths(paths);
    }
    // As the desktop after Importera: an automatic backup of what the files
    // hold now, once they are closed.
    r.workspace->close();
    cli::AutomaticBackup(cli::AbsoluteDirectory(r.options.data), "import");
    return ok ? 0 : 1;
}

CommandRegistrar reg({cmd::kImport, "import", "import --data KATALOG [--club N] FIL...",
                      "läser import/exportfiler in i datakatalogen (logglistan på standard ut)",
                      {.data = CommandNeeds::Data::Open, .club = Take::Optional}, &run, &check});

}  // namespace
