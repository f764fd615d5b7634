// tallux-cli number-members --data DIR --club N: gives the club's active
// members the entry numbers 0001, 0002 ... in the entry form's order, as
// Skapa anmälningsblankett does (the question is answered yes).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_ui.h"
#include "command.h"
#include "competition_pick.h"
#include "reports/entry_form.h"

namespace {

using namespace tallux;

constexpr const char* kUsage = "number-members --data KATALOG --club N";

// Returns 2 for bad arguments, 1 when the club cannot be opened or the numbering fails, and 0
// otherwise.
int run(const std::vector<std::string>& args) {
    // Both options are named as taking a value, so their values do not count as positional;
    // whatever is left over is a usage error.
    const auto pos = cli::positional(args, {"--data", "--club"});
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club");
    if (!pos.empty() || data.empty() || club.empty()) {
        std::fprintf(stderr, "Användning: tallux-cli %s\n", kUsage);
        return 2;
    }
    // Text that is not a number becomes 0 here ("--club abc") and is turned away by the lower
    // bound.
    const int clubNo = std::atoi(club.c_str());
    if (clubNo < 1 || clubNo > blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli number-members: klubbnumret ska vara 1..8\n");
        return 2;
    }
    cli::CliSession cs(data, true);
    cs.ui.setShowProgress(false);
    if (!cs.started()) return 1;
    cs.session.OpenClubDb();
    // A club database that did not open skips the selection, so both failures end in the one
    // membersOpen test below.
    if (cs.session.clubDbReady()) cs.session.SelectClub(clubNo);
    if (!cs.session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli number-members: %s\n", cs.openProblem(clubNo).c_str());
        return 1;
    }
    cli::AllMembers picks;
    const int32_t n = reports::NumberMembers(cs.workspace, picks);
    // A negative count means failure; 0 is a normal result and is printed as such.
    if (n < 0) return 1;
    std::printf("%d medlemmar numrerade\n", n);
    return 0;
}

cli::Registrar reg({"number-members", kUsage, "numrerar klubbens aktiva medlemmar i anmälningsblankettens ordning",
                    &run});

}  // namespace
