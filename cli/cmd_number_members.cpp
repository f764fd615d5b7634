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

bool check(CommandRun& r, std::string&) { return r.positional().empty(); }

int run(CommandRun& r) {
    cli::AllMembers picks;
    const int32_t n = reports::NumberMembers(*r.workspace, picks);
    if (n < 0) return 1;
    std::printf("%d medlemmar numrerade\n", n);
    return 0;
}

CommandRegistrar reg({0, "number-members", "number-members --data KATALOG --club N",
                      "numrerar klubbens aktiva medlemmar i anmälningsblankettens ordning",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required, .yes = CommandNeeds::Yes::Always,
                       .progress = CommandNeeds::Progress::Hidden},
                      &run, &check});

}  // namespace
