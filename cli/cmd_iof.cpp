// tallux-cli iof: the IOF XML 3.0 lists. export-entries writes a
// competition's entries as an entry list; import-results and import-starts
// read a result or start list into a competition (named by its date
// YY-MM-DD in a year slot of a club); export-members and import-members write
// the club's members as a competitor list and take their control cards from
// one; import-events makes a year's competitions from an event list. Every
// import's log list goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/version.h"
#include "cli_ui.h"
#include "command.h"
#include "exchange/import.h"
#include "exchange/iof_lists.h"
#include "exchange/iof_xml.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

constexpr const char* kUsage =
    "iof export-entries --data KATALOG --club N --year Å --competition ÅÅ-MM-DD --out FIL.xml\n"
    "       tallux-cli iof import-results --data KATALOG --club N --year Å --competition ÅÅ-MM-DD [--race N] FIL.xml\n"
    "       tallux-cli iof import-starts --data KATALOG --club N --year Å --competition ÅÅ-MM-DD [--race N] FIL.xml\n"
    "       tallux-cli iof export-members --data KATALOG --club N --out FIL.xml\n"
    "       tallux-cli iof import-members --data KATALOG --club N [--dry-run] FIL.xml\n"
    "       tallux-cli iof import-events --data KATALOG --club N --year Å FIL.xml";

int usage() {
    std::fprintf(stderr, "Användning: tallux-cli %s\n", kUsage);
    return 2;
}

class StdoutLog : public LogListSink {
public:
    void begin(std::string_view) override {}
    void line(std::string_view ansi) override { std::printf("%s\n", ansiToUtf8(ansi).c_str()); }
    void end() override { std::fflush(stdout); }
};

// Opens the club and the year slot and reads the competition of that date;
// its record number, 0 (with the reason on standard error) when any is missing.
int32_t openCompetition(cli::CliSession& cs, int club, int year, const std::string& date, int16_t& remembered) {
    Session& s = cs.session;
    s.OpenClubDb();
    if (s.clubDbReady()) s.SelectClub(club);
    if (!s.membersOpen()) {
        std::fprintf(stderr, "tallux-cli iof: %s\n", cs.openProblem(club).c_str());
        return 0;
    }
    remembered = static_cast<int16_t>(s.year());
    if (year != s.year() || !s.yearOpen()) {
        s.CloseYearFiles();
        s.club.setTävlingsår(static_cast<int16_t>(year));
        s.OpenYearFiles(false);
    }
    if (!s.yearOpen()) {
        std::fprintf(stderr, "tallux-cli iof: tävlingsår %d har inga filer\n", year);
        return 0;
    }
    int32_t recNo = 0;
    if (!cs.competitions.ReadCompetition(kReadFind, utf8ToAnsi(date), recNo).found) {
        std::fprintf(stderr, "tallux-cli iof: ingen tävling \"%s\" i tävlingsår %d\n", date.c_str(), year);
        return 0;
    }
    return recNo;
}

// Opens the club (and, with year above 0, its year slot, made when create is
// set and it has no files yet); false with the reason on standard error.
bool openClub(cli::CliSession& cs, int club, int year, int16_t& remembered, bool create) {
    Session& s = cs.session;
    s.OpenClubDb();
    if (s.clubDbReady()) s.SelectClub(club);
    if (!s.membersOpen()) {
        std::fprintf(stderr, "tallux-cli iof: klubb %d finns inte\n", club);
        return false;
    }
    remembered = static_cast<int16_t>(s.year());
    if (year <= 0) return true;
    if (year != s.year() || !s.yearOpen()) {
        s.CloseYearFiles();
        s.club.setTävlingsår(static_cast<int16_t>(year));
        s.OpenYearFiles(create);
    }
    if (!s.yearOpen()) {
        std::fprintf(stderr, "tallux-cli iof: tävlingsår %d har inga filer\n", year);
        return false;
    }
    return true;
}

int run(const std::vector<std::string>& args) {
    const std::vector<std::string> valued = {"--data", "--club", "--year", "--competition", "--out", "--race"};
    const auto pos = cli::positional(args, valued);
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club"),
                      year = cli::option(args, "--year"), date = cli::option(args, "--competition"),
                      out = cli::option(args, "--out"), raceText = cli::option(args, "--race");
    if (pos.empty() || data.empty() || club.empty()) return usage();
    const std::string& what = pos[0];
    // What each sub-command needs: a year, a competition, an output file or an input file.
    const bool competitionCommand = what == "export-entries" || what == "import-results" || what == "import-starts";
    const bool needsYear = competitionCommand || what == "import-events";
    const bool writes = what == "export-entries" || what == "export-members";
    if (!competitionCommand && what != "export-members" && what != "import-members" && what != "import-events")
        return usage();
    if (needsYear != !year.empty() || competitionCommand != !date.empty()) return usage();
    if (writes ? (pos.size() != 1 || out.empty()) : (pos.size() != 2 || !out.empty())) return usage();
    if (!raceText.empty() && what != "import-results" && what != "import-starts") return usage();
    if (cli::flag(args, "--dry-run") && what != "import-members") return usage();
    const int clubNo = std::atoi(club.c_str()), yearNo = needsYear ? std::atoi(year.c_str()) : 0;
    if (clubNo < 1 || clubNo > blocks::kMaxClubs || (needsYear && (yearNo < 1 || yearNo > blocks::kYears))) {
        std::fprintf(stderr, "tallux-cli iof: klubbnumret ska vara 1..8 och tävlingsåret 1..10\n");
        return 2;
    }
    int32_t race = 0;
    if (!raceText.empty()) {
        race = static_cast<int32_t>(cli::numberIn(raceText, 1, 999));
        if (race <= 0) {
            std::fprintf(stderr, "tallux-cli iof: --race ska vara etappens nummer, 1..999\n");
            return 2;
        }
    }
    int status = 1;
    {
        cli::CliSession cs(data, false);
        int16_t keepYear = 0;
        StdoutLog sink;
        if (competitionCommand) {
            const int32_t recNo = openCompetition(cs, clubNo, yearNo, date, keepYear);
            if (recNo > 0) {
                if (what == "export-entries") {
                    Text message;
                    const bool ok = WriteEntryListFile(cs.session, cs.competitions, out, PlainProgramName(), message);
                    std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
                    status = ok ? 0 : 1;
                } else if (what == "import-results") {
                    LogList log(sink);
                    status = ImportResultListFile(cs.session, cs.competitions, recNo, pos[1], log, nullptr, race) ? 0 : 1;
                } else {
                    LogList log(sink);
                    status = ImportStartListFile(cs.session, cs.competitions, recNo, pos[1], log, nullptr, race) ? 0 : 1;
                }
            }
        } else if (openClub(cs, clubNo, yearNo, keepYear, what == "import-events")) {
            if (what == "export-members") {
                Text message;
                const bool ok = WriteCompetitorListFile(cs.session, out, PlainProgramName(), message);
                std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
                status = ok ? 0 : 1;
            } else if (what == "import-members") {
                LogList log(sink);
                status = ImportCompetitorListFile(cs.session, cs.members, pos[1], log, cli::flag(args, "--dry-run")) ? 0 : 1;
            } else {
                LogList log(sink);
                status = ImportEventListFile(cs.session, cs.competitions, pos[1], log) ? 0 : 1;
            }
        }
        // The command does not change the club's remembered year.
        if (cs.session.membersOpen() && keepYear > 0 && needsYear) {
            cs.session.CloseYearFiles();
            cs.session.club.setTävlingsår(keepYear);
        }
    }
    return status;
}

// The lists written out only read the files.
bool onlyReads(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "export-entries" || args[0] == "export-members");
}

// The runner reads --data, --club, --year and --competition strictly; which
// of them a sub-command needs, its run says.
CommandRegistrar reg({0, "iof",
                      "iof export-entries|import-results|import-starts|export-members|import-members|import-events "
                      "--data KATALOG --club N ...",
                      "IOF XML 3.0: anmälningar ut, resultat och starttider in i en tävling, medlemmar ut och brickor "
                      "in, tävlingar in",
                      {.data = CommandNeeds::Data::Name, .club = Take::Required, .year = Take::Optional,
                       .competitions = Take::Optional, .runnerOpens = false, .onlyReads = &onlyReads},
                      [](CommandRun& r) { return run(r.args); }});

}  // namespace
