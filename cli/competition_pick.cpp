/*
 * Turns competition dates from the command line into record numbers by searching the source once
 * per date, so the result follows the order of the dates asked for.
 */
#include "competition_pick.h"

#include <algorithm>
#include <cstdio>

#include "store/text.h"

namespace tallux::cli {

bool CompetitionsOf(CompetitionSource& source, const std::vector<std::string>& dates, std::vector<int32_t>& out,
                    const char* command) {
    // The first date without a match ends the search; out then still holds the numbers found for
    // earlier dates, so use it only after true.
    for (const std::string& d : dates) {
        bool found = false;
        source.VisitCompetitions([&](int32_t recNo, const AnmRec& a) {
            if (TrimRight(a.CompDate()) == d) {
                out.push_back(recNo);
                found = true;
            }
            return true;
        });
        if (!found) {
            std::fprintf(stderr, "tallux-cli %s: ingen tävling %s i tävlingsåret\n", command, d.c_str());
            return false;
        }
    }
    return true;
}

std::vector<std::string> CompetitionDates(const std::vector<std::string>& args) {
    std::vector<std::string> dates;
    // Stopping one short of the end keeps i + 1 valid: a last "--competition" with no value adds
    // nothing.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--competition") dates.push_back(args[i + 1]);
    return dates;
}

}  // namespace tallux::cli
