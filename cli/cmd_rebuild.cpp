// tallux-cli rebuild --data DIR --club N: "Indexbygg" of one club without
// windows: the club's member file and competition files compacted, the
// members renumbered in their old order and every entry row following them.
#include <cerrno>
#include <cstdio>

#include "app/club_files.h"
#include "cli_ui.h"
#include "command.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

constexpr const char* kUsage = "rebuild --data KATALOG --club N";

int run(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kUsage, dir)) return 2;
    const long club = cli::numberIn(cli::option(args, "--club"), 1, blocks::kMaxClubs);
    if (club == 0) {
        std::fprintf(stderr, "tallux-cli rebuild: --club ska vara ett klubbnummer 1..8\n");
        return 2;
    }
    cli::CliSession cs(dir, cli::flag(args, "--yes"));
    cs.ui.setShowProgress(cli::flag(args, "--verbose"));
    if (!cs.started()) return 1;
    cs.session.OpenClubDb();
    if (!cs.session.clubDbReady()) {
        std::fprintf(stderr, "tallux-cli rebuild: ingen klubbdatabas i \"%s\"\n", dir.c_str());
        return 1;
    }
    cs.session.SelectClub(static_cast<int>(club));
    if (!cs.session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli rebuild: klubb %ld kan inte öppnas: %s\n", club,
                     ansiToUtf8(cs.store.StoreOK() ? Text("klubben finns inte") : StoreErrorText(cs.store.status()))
                         .c_str());
        return 1;
    }
    ClubFiles files(cs.workspace);
    if (!files.RebuildClubFiles()) return 1;
    std::printf("Klubb %ld: %d medlemmar\n", club, cs.session.memberCount());
    return 0;
}

cli::Registrar reg({"rebuild", kUsage, "bygger om en klubbs filer och numrerar om medlemmarna (Indexbygg)", &run});

}  // namespace
