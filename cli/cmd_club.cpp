// tallux-cli add-club --data DIR --name NAME: a new club record with the
// defaults of a new club and its empty member file (for fixtures and
// scripts). The name is UTF-8 on the command line.
#include <cstdio>

#include "cli_ui.h"
#include "command.h"
#include "store/ansi.h"
#include "store/blockfile.h"
#include "store/text.h"

namespace {

using namespace tallux;

constexpr const char* kUsage = "add-club --data KATALOG --name NAMN";

int run(const std::vector<std::string>& args) {
    std::string dir;
    if (!cli::dataOption(args, kUsage, dir)) return 2;
    const std::string name = cli::option(args, "--name");
    if (name.empty()) {
        std::fprintf(stderr, "Användning: tallux-cli %s\n", kUsage);
        return 2;
    }
    const Text ansiName = utf8ToAnsi(name);
    if (ansiName.size() > 30) {
        std::fprintf(stderr, "tallux-cli add-club: klubbnamnet får vara högst 30 tecken\n");
        return 2;
    }
    cli::CliSession cs(dir, false);
    if (!cs.started()) return 1;
    Session& s = cs.session;
    s.OpenClubDb();
    if (!s.clubDbReady()) {
        std::fprintf(stderr, "tallux-cli add-club: ingen klubbdatabas i \"%s\" (skapa den med init)\n", dir.c_str());
        return 1;
    }
    if (s.clubCount() >= blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli add-club: registret har redan %d klubbar\n", blocks::kMaxClubs);
        return 1;
    }
    BlankClub(s.club);
    s.club.setKlubbnamn(ansiName);
    int32_t n = 0;
    s.WriteClub(true, n);
    if (n <= 0 || n > blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli add-club: klubbposten kunde inte skrivas\n");
        return 1;
    }
    // Files left by an earlier club in this place are never taken over.
    if (store::existsIgnoringCase(store::blockPath(s.blockPath(blocks::MemberName(n)), "Dat"))) {
        std::fprintf(stderr, "tallux-cli add-club: medlemsfilen %s finns redan; klubben läggs inte till\n",
                     blocks::MemberName(n).c_str());
        Store& st = cs.store;
        BlockHandle h = st.OpenFileBlock(s.blockPath(blocks::kClubDb));
        if (st.StoreOK()) {
            st.DeleteRec(h, n);
            st.CloseFileBlock(h);
        }
        s.setCurrentClub(0);
        return 1;
    }
    s.CreateMemberFile();
    if (!s.membersOpen()) {
        std::fprintf(stderr, "tallux-cli add-club: medlemsfilen kunde inte skapas\n");
        return 1;
    }
    std::printf("Klubb %d: %s\n", n, name.c_str());
    return 0;
}

cli::Registrar reg({"add-club", kUsage, "lägger till en klubb med tom medlemsfil", &run});

}  // namespace
