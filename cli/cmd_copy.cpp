// tallux-cli copy --data DIR --club N [--year Y] --to DIR2: "Kopiera" without
// windows: the club database and club N's member files, with year slot Y's
// competition and team files when a year is given, into the copy directory
// DIR2, which holds the old copy or the new one whole, never a mix.
#include <cstdio>
#include <string>

#include "app/club_files.h"
#include "cli_ui.h"
#include "command.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

constexpr const char* kUsage = "copy --data KATALOG --club N [--year Å] --to KATALOG2";

int run(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kUsage, dir)) return 2;
    const std::string to = cli::option(args, "--to"), yearText = cli::option(args, "--year");
    const long club = cli::numberIn(cli::option(args, "--club"), 1, blocks::kMaxClubs);
    const long year = cli::numberIn(yearText, 1, blocks::kYears);
    if (to.empty() || club == 0 || (!yearText.empty() && year == 0)) {
        std::fprintf(stderr, "Användning: tallux-cli %s\n  (--club 1..8, --year 1..10)\n", kUsage);
        return 2;
    }
    // The directory chooser of Kopiera answers with --to.
    cli::CliSession cs(dir, false, to);
    if (!cs.started()) return 1;
    Session& s = cs.session;
    s.OpenClubDb();
    if (!s.clubDbReady()) {
        std::fprintf(stderr, "tallux-cli copy: ingen klubbdatabas i \"%s\"\n", dir.c_str());
        return 1;
    }
    s.SelectClub(static_cast<int>(club));
    if (!s.membersOpen()) {
        std::fprintf(stderr, "tallux-cli copy: klubb %ld kan inte öppnas: %s\n", club,
                     ansiToUtf8(cs.store.StoreOK() ? Text("klubben finns inte") : StoreErrorText(cs.store.status()))
                         .c_str());
        return 1;
    }
    // Kopiera takes the year files that are open: those of --year (only an
    // existing year; a copy creates no files), or none.
    s.CloseYearFiles();
    if (year > 0) {
        const int16_t remembered = static_cast<int16_t>(s.year());
        s.club.setTävlingsår(static_cast<int16_t>(year));
        s.OpenYearFiles(false);
        if (!s.yearOpen()) {
            s.club.setTävlingsår(remembered);
            std::fprintf(stderr, "tallux-cli copy: klubb %ld har inga tävlingsfiler för år %ld\n", club, year);
            return 1;
        }
    }
    ClubFiles files(cs.workspace);
    return files.CopyClubFiles() ? 0 : 1;
}

cli::Registrar reg({"copy", kUsage, "kopierar klubbdatabasen och en klubbs filer till ett kopiebibliotek (Kopiera)", &run});

}  // namespace
