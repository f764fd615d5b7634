// tallux-cli write badges|results --format tagged|html --data DIR --club N --year Y
// [--competition YY-MM-DD]... --out FILE: the results exchange of the year's
// competitions as Resultatbörs writes it, as tagged text or as an HTML page,
// or the badges every member won in the year as Märkestagning writes them
// (tagged text only).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_ui.h"
#include "command.h"
#include "competition_pick.h"
#include "exchange/export.h"
#include "members/member_source.h"
#include "reports/member_checks.h"
#include "reports/results_exchange.h"
#include "store/ansi.h"
#include "store/clock.h"

namespace {

using namespace tallux;

constexpr const char* kUsage =
    "write badges|results --format tagged|html --data KATALOG --club N --year Å [--competition ÅÅ-MM-DD]... --out FIL";

// Accepts exactly one positional word and one of the two formats. Malformed arguments return false
// with message untouched; only the well-formed but unsupported pair, badges as html, sets a text
// of its own.
bool check(CommandRun& r, std::string& message) {
    const auto pos = r.positional({"--format", "--out"});
    const std::string format = r.option("--format");
    if (pos.size() != 1 || (pos[0] != "results" && pos[0] != "badges") || r.option("--out").empty() ||
        (format != "tagged" && format != "html"))
        return false;
    if (pos[0] == "badges" && format != "tagged") {
        message = "märkena skrivs bara som märkt text (--format tagged)";
        return false;
    }
    return true;
}

// Both branches pick record numbers first, then hand them to a writer whose returned count decides
// the exit status: above 0 gives 0, while nothing written or a failure gives 1.
int run(CommandRun& r) {
    Workspace& ws = *r.workspace;
    Session& session = ws.session;
    // check has required exactly one positional word, so index 0 exists. The list of valued
    // options must match the one in check, or the value of --out would be counted as a word too.
    const std::string what = r.positional({"--format", "--out"})[0], out = r.option("--out");
    StoreMemberSource members(ws.store, session.memberBlock());
    StoreCompetitionSource competitions(ws.store, session.entryBlock(), session.teamBlock());
    // The writers take a file dialog as well as a path; both are given the name from --out,
    // converted to the store's ANSI text.
    FixedFileDialog dialog(utf8ToAnsi(out));
    Text path = utf8ToAnsi(out);
    if (what == "badges") {
        cli::AllMembers all;  // every member, in the club's output order
        std::vector<int32_t> recNos;
        if (!reports::PickReportMembers(ws.ui, all, members, session.club, recNos)) return 1;
        // The clock is read before DateText, so that the date put in the file comes from this
        // reading.
        theClock().ReadClock();
        return reports::WriteBadgesTagged(ws.ui, dialog, path, competitions, members, recNos,
                                          theClock().DateText(12)) > 0
                   ? 0
                   : 1;
    }
    // Without any --competition the second argument is true and every line of the pick is marked;
    // otherwise just the lines with the given record numbers are.
    cli::MarkedCompetitions picks(r.options.competitionRecNos, r.options.competitions.empty());
    std::vector<int32_t> recNos;
    if (!reports::PickResultCompetitions(ws.ui, picks, competitions, recNos)) {
        std::fprintf(stderr, "tallux-cli write: ingen tävling med anmälningar i tävlingsåret\n");
        return 1;
    }
    const auto results = reports::CollectResults(competitions, members, recNos);
    theClock().ReadClock();
    const Text today = theClock().DateText(12);
    // check lets through two formats, so anything but "tagged" is html here. Only the HTML writer
    // also takes the club.
    const int32_t lines = r.option("--format") == "tagged"
                              ? reports::WriteResultsTagged(ws.ui, dialog, path, results, today)
                              : reports::WriteResultsHtml(ws.ui, dialog, path, session.club, results, today);
    return lines > 0 ? 0 : 1;
}

CommandRegistrar reg({0, "write", kUsage,
                      "skriver resultatbörsen som märkt text eller HTML-sida, eller årets märken som märkt text",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Required,
                       .competitions = Take::Optional, .progress = CommandNeeds::Progress::Hidden,
                       .onlyReads = &AlwaysReads},
                      &run, &check});

}  // namespace
