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

int usage() {
    std::fprintf(stderr, "Användning: tallux-cli %s\n", kUsage);
    return 2;
}

int run(const std::vector<std::string>& args) {
    const auto pos = cli::positional(args, {"--data", "--club", "--year", "--competition", "--format", "--out"});
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club"),
                      year = cli::option(args, "--year"), format = cli::option(args, "--format"),
                      out = cli::option(args, "--out");
    if (pos.size() != 1 || (pos[0] != "results" && pos[0] != "badges") || data.empty() || club.empty() || year.empty() || out.empty() ||
        (format != "tagged" && format != "html"))
        return usage();
    if (pos[0] == "badges" && format != "tagged") {
        std::fprintf(stderr, "tallux-cli write: märkena skrivs bara som märkt text (--format tagged)\n");
        return 2;
    }
    const int clubNo = std::atoi(club.c_str()), y = std::atoi(year.c_str());
    if (clubNo < 1 || clubNo > blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli write: klubbnumret ska vara 1..8\n");
        return 2;
    }
    if (y < 1 || y > blocks::kYears) {
        std::fprintf(stderr, "tallux-cli write: tävlingsåret ska vara 1..10\n");
        return 2;
    }
    cli::CliSession cs(data, false);
    cs.ui.setShowProgress(false);
    if (!cs.started()) return 1;
    Session& session = cs.session;
    session.OpenClubDb();
    if (session.clubDbReady()) session.SelectClub(clubNo);
    if (!session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli write: %s\n", cs.openProblem(clubNo).c_str());
        return 1;
    }
    const int16_t rememberedYear = static_cast<int16_t>(session.year());
    session.CloseYearFiles();
    session.club.setTävlingsår(static_cast<int16_t>(y));
    // Only an existing year is opened: writing creates no year files.
    session.OpenYearFiles(false);
    int status = 1;
    if (!session.yearOpen()) {
        std::fprintf(stderr, "tallux-cli write: tävlingsårets filer finns inte\n");
    } else {
        StoreMemberSource members(cs.store, session.memberBlock());
        StoreCompetitionSource competitions(cs.store, session.entryBlock(), session.teamBlock());
        const auto dates = cli::CompetitionDates(args);
        if (pos[0] == "badges") {
            cli::AllMembers all;  // every member, in the club's output order
            std::vector<int32_t> recNos;
            if (reports::PickReportMembers(cs.ui, all, members, session.club, recNos)) {
                theClock().ReadClock();
                FixedFileDialog dialog(utf8ToAnsi(out));
                Text path = utf8ToAnsi(out);
                status = reports::WriteBadgesTagged(cs.ui, dialog, path, competitions, members, recNos,
                                                    theClock().DateText(12)) > 0
                             ? 0
                             : 1;
            }
            session.CloseYearFiles();
            session.club.setTävlingsår(rememberedYear);
            return status;
        }
        std::vector<int32_t> wanted;
        if (cli::CompetitionsOf(competitions, dates, wanted, "write")) {
            cli::MarkedCompetitions picks(wanted, dates.empty());
            std::vector<int32_t> recNos;
            if (!reports::PickResultCompetitions(cs.ui, picks, competitions, recNos)) {
                std::fprintf(stderr, "tallux-cli write: ingen tävling med anmälningar i tävlingsåret\n");
            } else {
                const auto results = reports::CollectResults(competitions, members, recNos);
                theClock().ReadClock();
                const Text today = theClock().DateText(12);
                FixedFileDialog dialog(utf8ToAnsi(out));
                Text path = utf8ToAnsi(out);
                const int32_t lines = format == "tagged"
                                          ? reports::WriteResultsTagged(cs.ui, dialog, path, results, today)
                                          : reports::WriteResultsHtml(cs.ui, dialog, path, session.club, results, today);
                status = lines > 0 ? 0 : 1;
            }
        }
    }
    session.CloseYearFiles();
    session.club.setTävlingsår(rememberedYear);
    return status;
}

cli::Registrar reg({"write", kUsage, "skriver resultatbörsen som märkt text eller HTML-sida, eller årets märken som märkt text", &run});

}  // namespace
