// tallux-cli rebuild --data DIR --club N: "Indexbygg" of one club without
// windows: the club's member file and competition files compacted, the
// members renumbered in their old order and every entry row following them.
#include <cerrno>
#include <cstdio>

#include "app/club_files.h"
#include "app/command_ids.h"
#include "cli_ui.h"
#include "command.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

int run(CommandRun& r) {
    ClubFiles files(*r.workspace);
    if (!files.RebuildClubFiles()) return 1;
    if (!r.workspace->session.membersOpen()) {
        // Rebuilt, but the files could not be opened again to count them.
        std::fprintf(stderr, "tallux-cli rebuild: klubb %d kan inte öppnas efter indexbygget: %s\n", r.options.club,
                     ansiToUtf8(StoreErrorText(r.workspace->store.status())).c_str());
        return 1;
    }
    std::printf("Klubb %d: %d medlemmar\n", r.options.club, r.workspace->session.memberCount());
    return 0;
}

CommandRegistrar reg({cmd::kRebuildFiles, "rebuild", "rebuild --data KATALOG --club N",
                      "bygger om en klubbs filer och numrerar om medlemmarna (Indexbygg)",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required, .yes = CommandNeeds::Yes::WithFlag,
                       .progress = CommandNeeds::Progress::WithVerbose},
                      &run});

}  // namespace
