// tallux-cli import --data DIR FILE...: the import of exchange files into a
// data directory. The log list goes to standard output, progress and
// messages to standard error. Exit status 0 only when every file was read
// to its end without a refused record.
#include <cstdio>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/session.h"
#include "command.h"
#include "competitions/competition_store.h"
#include "cli_ui.h"
#include "exchange/import.h"
#include "members/member_store.h"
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
    cli::CliUi ui;
    ui.setShowProgress(!cli::flag(args, "--quiet"));
    SetCurrentUi(&ui);
    Store store;
    store.InitIsam(0, 200);
    int status = 1;
    {
        Session session(store, ui);
        session.setDataDirectory(data);
        MemberStore members(session);
        CompetitionStore comps(session);
        session.OpenClubDb();
        if (!session.clubDbReady()) {
            std::fprintf(stderr, "tallux-cli import: ingen klubbdatabas i \"%s\" (kör tallux-cli init först)\n",
                         data.c_str());
            SetCurrentUi(nullptr);
            return 1;
        }
        const std::string club = cli::option(args, "--club");
        if (!club.empty()) {
            session.SelectClub(std::atoi(club.c_str()));
            if (!session.membersOpen()) {
                std::fprintf(stderr, "tallux-cli import: klubb %s finns inte\n", club.c_str());
                SetCurrentUi(nullptr);
                return 1;
            }
        }
        cli::StdoutLog log;
        std::vector<Text> paths;
        for (const auto& f : files) paths.push_back(utf8ToAnsi(f));
        bool ok;
        {
            Importer importer(session, members, comps, ui, log);
            ok = importer.ImportPaths(paths);
        }
        session.CloseMemberFile();
        session.CloseClubDb();
        status = ok ? 0 : 1;
    }
    store.ExitIsam();
    SetCurrentUi(nullptr);
    return status;
}

cli::Registrar reg({"import", "import --data KATALOG [--club N] FIL...",
                    "läser import/exportfiler in i datakatalogen (logglistan på standard ut)", &run});

}  // namespace
