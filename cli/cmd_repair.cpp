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

int run(CommandRun& r) {
    // The club's files are opened by the repair itself: they may be damaged.
    cli::CliSession cs(r.options.data, r.flag("--yes"));
    cs.ui.setShowProgress(r.flag("--verbose"));
    if (!cs.started()) return 1;
    ClubFiles files(cs.workspace);
    if (!files.RepairClubFiles(r.options.club)) {
        std::fprintf(stderr, "tallux-cli repair: klubb %d kunde inte repareras\n", r.options.club);
        return 1;
    }
    std::printf("Klubb %d: %d medlemmar\n", r.options.club, cs.session.memberCount());
    return 0;
}

CommandRegistrar reg({0, "repair", "repair --data KATALOG --club N",
                      "reparerar det check hittar: index och klubbens räknare byggs om, en kopia läggs undan",
                      {.data = CommandNeeds::Data::Name, .club = Take::Required, .repairs = true}, &run});

}  // namespace
