// tallux-cli add-club --data DIR --name NAME: a new club record with the
// defaults of a new club and its empty member file, as Klubb ▸ Ny adds one
// (files an earlier club left under the number are set aside). The name is
// UTF-8 on the command line.
#include <cstdio>

#include "app/command_ids.h"
#include "cli_ui.h"
#include "command.h"
#include "members/club_register.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

bool check(CommandRun& r, std::string& message) {
    const std::string name = r.option("--name");
    if (name.empty()) return false;
    if (utf8ToAnsi(name).size() > 30) {
        message = "klubbnamnet får vara högst 30 tecken";
        return false;
    }
    return true;
}

int run(CommandRun& r) {
    Session& s = r.workspace->session;
    s.RefreshClubCounts();
    if (s.clubCount() >= blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli add-club: registret har redan %d klubbar\n", blocks::kMaxClubs);
        return 1;
    }
    // The open club is written back with its member file first.
    s.CloseMemberFile();
    BlankClub(s.club);
    s.setCurrentClub(0);
    s.club.setKlubbnamn(utf8ToAnsi(r.option("--name")));
    const int32_t n = AddNewClub(s);
    if (n <= 0) {
        std::fprintf(stderr, "tallux-cli add-club: klubbposten kunde inte skrivas\n");
        return 1;
    }
    if (!s.membersOpen()) {
        std::fprintf(stderr, "tallux-cli add-club: medlemsfilen kunde inte skapas\n");
        return 1;
    }
    std::printf("Klubb %d: %s\n", n, r.option("--name").c_str());
    return 0;
}

CommandRegistrar reg({cmd::kNewClub, "add-club", "add-club --data KATALOG --name NAMN",
                      "lägger till en klubb med tom medlemsfil", {.data = CommandNeeds::Data::Open},
                      &run, &check});

}  // namespace
