// tallux-cli iof export-entries|import-results: a competition's entries as an
// IOF XML 3.0 entry list, and a result list read into a competition. The
// competition is named by its date (YY-MM-DD) in a year slot of a club; the
// import's log list goes to standard output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/version.h"
#include "cli_ui.h"
#include "command.h"
#include "exchange/import.h"
#include "exchange/iof_xml.h"
#include "store/ansi.h"
#include "store/text.h"

namespace {

using namespace tallux;

constexpr const char* kUsage =
    "iof export-entries --data KATALOG --club N --year Å --competition ÅÅ-MM-DD --out FIL.xml\n"
    "       tallux-cli iof import-results --data KATALOG --club N --year Å --competition ÅÅ-MM-DD FIL.xml";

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

int run(const std::vector<std::string>& args) {
    const std::vector<std::string> valued = {"--data", "--club", "--year", "--competition", "--out"};
    const auto pos = cli::positional(args, valued);
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club"),
                      year = cli::option(args, "--year"), date = cli::option(args, "--competition"),
                      out = cli::option(args, "--out");
    if (pos.empty() || data.empty() || club.empty() || year.empty() || date.empty()) return usage();
    const bool exporting = pos[0] == "export-entries";
    if (exporting ? (pos.size() != 1 || out.empty()) : (pos[0] != "import-results" || pos.size() != 2)) return usage();
    const int clubNo = std::atoi(club.c_str()), yearNo = std::atoi(year.c_str());
    if (clubNo < 1 || clubNo > blocks::kMaxClubs || yearNo < 1 || yearNo > blocks::kYears) {
        std::fprintf(stderr, "tallux-cli iof: klubbnumret ska vara 1..8 och tävlingsåret 1..10\n");
        return 2;
    }
    int status = 1;
    {
        cli::CliSession cs(data, false);
        int16_t keepYear = 0;
        const int32_t recNo = openCompetition(cs, clubNo, yearNo, date, keepYear);
        if (recNo > 0) {
            if (exporting) {
                Text message;
                const bool ok = WriteEntryListFile(cs.session, cs.competitions, out, ProgramTitle(), message);
                std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
                status = ok ? 0 : 1;
            } else {
                StdoutLog sink;
                LogList log(sink);
                status = ImportResultListFile(cs.session, cs.competitions, recNo, pos[1], log) ? 0 : 1;
            }
        }
        // The command does not change the club's remembered year.
        if (cs.session.membersOpen() && keepYear > 0) {
            cs.session.CloseYearFiles();
            cs.session.club.setTävlingsår(keepYear);
        }
    }
    return status;
}

cli::Registrar reg({"iof", "iof export-entries|import-results --data KATALOG --club N --year Å --competition ÅÅ-MM-DD",
                    "anmälningar som IOF XML 3.0 (--out FIL.xml), resultatlista i IOF XML 3.0 in i tävlingen (FIL.xml)",
                    &run});

}  // namespace
