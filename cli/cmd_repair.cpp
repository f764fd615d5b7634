// tallux-cli repair --data DIR --club N: the repair of what "check" finds. A
// copy of the club's files is put aside first; then every index is rebuilt
// from its data file and the club's member counts and year statistics are
// counted again from the records.
#include <cstdio>

#include "app/club_files.h"
#include "cli_ui.h"
#include "command.h"

namespace {

using namespace tallux;

constexpr const char* kUsage = "repair --data KATALOG --club N";

int run(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kUsage, dir)) return 2;
    const long club = cli::numberIn(cli::option(args, "--club"), 1, blocks::kMaxClubs);
    if (club == 0) {
        std::fprintf(stderr, "tallux-cli repair: --club ska vara ett klubbnummer 1..8\n");
        return 2;
    }
    cli::CliSession cs(dir, cli::flag(args, "--yes"));
    cs.ui.setShowProgress(cli::flag(args, "--verbose"));
    if (!cs.started()) return 1;
    ClubFiles files(cs.workspace);
    if (!files.RepairClubFiles(static_cast<int>(club))) {
        std::fprintf(stderr, "tallux-cli repair: klubb %ld kunde inte repareras\n", club);
        return 1;
    }
    std::printf("Klubb %ld: %d medlemmar\n", club, cs.session.memberCount());
    return 0;
}

cli::Registrar reg({"repair", kUsage, "reparerar det check hittar: index och klubbens räknare byggs om, en kopia läggs undan", &run});

}  // namespace
