// tallux-cli import-members --data DIR --club N FILE.csv|FILE.xlsx
// [--dry-run]: members read back from a spreadsheet into a club's register.
// The report (the columns used and left, every change, every new member,
// every cell that does not fit) goes to standard output; with --dry-run
// nothing is written. Exit status 0 only when the sheet had no problems and
// (without --dry-run) everything was written.
#include <cstdio>
#include <string>
#include <vector>

#include "cli_ui.h"
#include "command.h"
#include "exchange/member_import.h"
#include "store/ansi.h"
#include "store/text.h"
#include "ui/messages.h"

namespace {

using namespace tallux;

constexpr const char* kUsage =
    "Användning: tallux-cli import-members --data KATALOG --club N FIL.csv|FIL.xlsx [--dry-run]\n";

int run(const std::vector<std::string>& args) {
    const auto pos = cli::positional(args, {"--data", "--club"});
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club");
    const bool dryRun = cli::flag(args, "--dry-run");
    if (pos.size() != 1 || data.empty() || club.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const long clubNo = cli::numberIn(club, 1, blocks::kMaxClubs);
    if (clubNo == 0) {
        std::fprintf(stderr, "tallux-cli import-members: klubbnumret ska vara 1..8\n");
        return 2;
    }
    cli::CliSession cs(data, false);
    Session& session = cs.session;
    session.OpenClubDb();
    if (session.clubDbReady()) session.SelectClub(static_cast<int>(clubNo));
    if (!session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli import-members: klubb %ld kan inte öppnas i \"%s\": %s\n", clubNo,
                     data.c_str(),
                     ansiToUtf8(cs.store.StoreOK() ? Text("klubben finns inte") : StoreErrorText(cs.store.status()))
                         .c_str());
        return 1;
    }
    MemberImportPlan plan;
    std::string error;
    if (!PlanMemberImport(session, pos[0], plan, error)) {
        std::fprintf(stderr, "tallux-cli import-members: %s\n", error.c_str());
        return 1;
    }
    for (const auto& line : plan.ReportLines()) std::printf("%s\n", line.c_str());
    if (!plan.problems.empty()) {
        std::fprintf(stderr, "tallux-cli import-members: inget importerades, bladet har %zu fel\n",
                     plan.problems.size());
        return 1;
    }
    if (dryRun) {
        std::printf("Provkörning: inget ändrades.\n");
        return 0;
    }
    if (plan.members.empty()) {
        std::printf("Inget att ändra.\n");
        return 0;
    }
    Text message;
    const bool ok = ApplyMemberImport(session, cs.members, plan, message);
    std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
    return ok ? 0 : 1;
}

cli::Registrar reg({"import-members", "import-members --data KATALOG --club N FIL.csv|FIL.xlsx [--dry-run]",
                    "läser medlemmar från ett kalkylblad (CSV eller .xlsx) in i klubbens register", &run});

}  // namespace
