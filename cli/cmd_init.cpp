// tallux-cli init --data DIR [--yes]: a new empty club database ("Skapa
// nya"). A club database that holds clubs is replaced only with --yes.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/club_files.h"
#include "app/command_ids.h"
#include "cli_ui.h"
#include "command.h"

namespace {

using namespace tallux;

constexpr const char* kUsage = "init --data KATALOG [--yes]";

// Exit status 2 means bad arguments, 1 a failure on the way, 0 a new database that is open.
int run(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kUsage, dir)) return 2;
    std::error_code ec;
    // A directory that already exists sets no error, so the command can be run again on the same
    // place.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tallux-cli init: kan inte skapa \"%s\": %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    cli::CliSession cs(dir, cli::flag(args, "--yes"));
    if (!cs.started()) {
        std::fprintf(stderr, "tallux-cli init: registret kunde inte startas\n");
        return 1;
    }
    // The result is not tested here, since a new directory has no database to open yet;
    // clubDbReady is asked after the creation.
    cs.session.OpenClubDb();
    ClubFiles files(cs.session, cs.members, cs.competitions);
    if (!files.CreateClubDatabase()) {
        // Only a refusal is explained here; other failures just give status 1.
        if (cs.ui.refused())
            std::fprintf(stderr, "tallux-cli init: klubbdatabasen i \"%s\" har klubbar och ersätts inte utan --yes\n",
                         dir.c_str());
        return 1;
    }
    if (!cs.session.clubDbReady()) return 1;
    std::printf("Ny klubbdatabas skapad i %s\n", dir.c_str());
    return 0;
}

// The runner reads --data; init makes the directory and the club database.
CommandRegistrar reg({cmd::kCreateClubDb, "init", kUsage, "skapar en ny tom klubbdatabas (Skapa nya)",
                      {.data = CommandNeeds::Data::Name, .runnerOpens = false},
                      [](CommandRun& r) { return run(r.args); }});

}  // namespace
