// tallux-cli import-members --data DIR --club N FILE.csv|FILE.xlsx
// [--dry-run]: members read back from a spreadsheet into a club's register.
// The report (the columns used and left, every change, every new member,
// every cell that does not fit) goes to standard output; with --dry-run
// nothing is written. Exit status 0 only when the sheet had no problems and
// (without --dry-run) everything was written.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "cli_ui.h"
#include "command.h"
#include "exchange/member_import.h"
#include "store/ansi.h"
#include "store/text.h"
#include "ui/messages.h"

namespace {

using namespace tallux;

bool check(CommandRun& r, std::string&) { return r.positional().size() == 1; }

int run(CommandRun& r) {
    Session& session = r.workspace->session;
    MemberImportPlan plan;
    std::string error;
    if (!PlanMemberImport(session, r.positional()[0], plan, error)) {
        std::fprintf(stderr, "tallux-cli import-members: %s\n", error.c_str());
        return 1;
    }
    for (const auto& line : plan.ReportLines()) std::printf("%s\n", line.c_str());
    if (!plan.problems.empty()) {
        std::fprintf(stderr, "tallux-cli import-members: inget importerades, bladet har %zu fel\n",
                     plan.problems.size());
        return 1;
    }
    if (r.flag("--dry-run")) {
        std::printf("Provkörning: inget ändrades.\n");
        return 0;
    }
    if (plan.members.empty()) {
        std::printf("Inget att ändra.\n");
        return 0;
    }
    Text message;
    const bool ok = ApplyMemberImport(session, r.workspace->members, plan, message);
    std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
    return ok ? 0 : 1;
}

CommandRegistrar reg({cmd::kImportMembersSheet, "import-members",
                      "import-members --data KATALOG --club N FIL.csv|FIL.xlsx [--dry-run]",
                      "läser medlemmar från ett kalkylblad (CSV eller .xlsx) in i klubbens register",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required}, &run, &check});

}  // namespace
