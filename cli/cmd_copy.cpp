// tallux-cli copy --data DIR --club N [--year Y] --to DIR2: "Kopiera" without
// windows: the club database and club N's member files, with year slot Y's
// competition and team files when a year is given, into the copy directory
// DIR2, which holds the old copy or the new one whole, never a mix.
#include <cstdio>
#include <string>

#include "app/club_files.h"
#include "app/command_ids.h"
#include "cli_ui.h"
#include "command.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

bool check(CommandRun& r, std::string&) { return !r.option("--to").empty(); }

int run(CommandRun& r) {
    // Kopiera takes the year files that are open: those of --year (the
    // runner opened an existing year only; a copy creates no files), or none.
    if (r.options.year == 0) r.workspace->session.CloseYearFiles();
    ClubFiles files(*r.workspace);
    return files.CopyClubFiles() ? 0 : 1;
}

// The directory chooser of Kopiera answers with --to.
CommandRegistrar reg({cmd::kCopyFiles, "copy", "copy --data KATALOG --club N [--year Å] --to KATALOG2",
                      "kopierar klubbdatabasen och en klubbs filer till ett kopiebibliotek (Kopiera)",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Optional}, &run,
                      &check});

}  // namespace
