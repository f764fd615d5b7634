// tallux-cli iof: the IOF XML 3.0 lists. export-entries writes a
// competition's entries as an entry list; import-results and import-starts
// read a result or start list into a competition (named by its date
// YY-MM-DD in a year slot of a club); export-members and import-members write
// the club's members as a competitor list and take their control cards from
// one; import-events makes a year's competitions from an event list. Every
// import's log list is the report. The runner opens the club; the year and
// the competition the command opens, since an event list makes the year's
// files when there are none.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/catalogue_entries.h"
#include "exchange/import.h"
#include "exchange/iof_lists.h"
#include "exchange/iof_xml.h"
#include "store/ansi.h"
#include "store/text.h"
#include "store/version.h"
#include "workspace/workspace.h"

namespace tallux {

namespace {

constexpr const char* kIofUsage =
    "Användning: tallux-cli iof export-entries --data KATALOG --club N --year Å --competition ÅÅ-MM-DD --out FIL.xml\n"
    "       tallux-cli iof import-results --data KATALOG --club N --year Å --competition ÅÅ-MM-DD [--race N] FIL.xml\n"
    "       tallux-cli iof import-starts --data KATALOG --club N --year Å --competition ÅÅ-MM-DD [--race N] FIL.xml\n"
    "       tallux-cli iof export-members --data KATALOG --club N --out FIL.xml\n"
    "       tallux-cli iof import-members --data KATALOG --club N [--dry-run] FIL.xml\n"
    "       tallux-cli iof import-events --data KATALOG --club N --year Å FIL.xml";

const std::vector<std::string> kValued = {"--out", "--race"};

bool isCompetitionCommand(const std::string& what) {
    return what == "export-entries" || what == "import-results" || what == "import-starts";
}

// The stage number of --race, 1..999; 0 when it is not one.
int32_t raceNumber(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && v >= 1 && v <= 999 ? static_cast<int32_t>(v) : 0;
}

// What each sub-command needs: a year, a competition, an output file or an
// input file.
bool checkIof(CommandRun& r, std::string& message) {
    message = kIofUsage;
    const auto pos = r.positional(kValued);
    if (pos.empty()) return false;
    const std::string& what = pos[0];
    const bool competitionCommand = isCompetitionCommand(what);
    const bool needsYear = competitionCommand || what == "import-events";
    const bool writes = what == "export-entries" || what == "export-members";
    const std::string out = r.option("--out"), raceText = r.option("--race");
    if (!competitionCommand && what != "export-members" && what != "import-members" && what != "import-events")
        return false;
    if (needsYear != (r.options.year != 0) || competitionCommand != !r.options.competitions.empty())
        return false;
    if (writes ? (pos.size() != 1 || out.empty()) : (pos.size() != 2 || !out.empty())) return false;
    if (!raceText.empty() && what != "import-results" && what != "import-starts") return false;
    if (r.flag("--dry-run") && what != "import-members") return false;
    if (!raceText.empty() && raceNumber(raceText) == 0) {
        message = "--race ska vara etappens nummer, 1..999";
        return false;
    }
    message.clear();
    return true;
}

// The year slot's files opened (made when create is set and it has none
// yet); false with the reason.
bool openYear(CommandRun& r, bool create) {
    Session& s = r.workspace->session;
    const int year = r.options.year;
    if (year != s.year() || !s.yearOpen()) {
        s.CloseYearFiles();
        s.club.setTävlingsår(static_cast<int16_t>(year));
        s.OpenYearFiles(create);
    }
    if (!s.yearOpen()) {
        r.problem("tävlingsår " + std::to_string(year) + " har inga filer");
        return false;
    }
    return true;
}

// A message of a list written out: on standard output when it was written,
// else on standard error as it stands.
int written(CommandRun& r, bool ok, const Text& message) {
    if (ok)
        r.done(ansiToUtf8(message));
    else
        r.host->error(ansiToUtf8(message));
    return ok ? 0 : 1;
}

int runIof(CommandRun& r) {
    Workspace& ws = *r.workspace;
    Session& s = ws.session;
    const auto pos = r.positional(kValued);
    const std::string& what = pos[0];
    const std::string out = r.option("--out"), raceText = r.option("--race");
    const int32_t race = raceText.empty() ? 0 : raceNumber(raceText);
    if (isCompetitionCommand(what)) {
        if (!openYear(r, false)) return 1;
        const std::string& date = r.options.competitions[0];
        int32_t recNo = 0;
        if (!ws.competitions.ReadCompetition(kReadFind, utf8ToAnsi(date), recNo).found) {
            r.problem("ingen tävling \"" + date + "\" i tävlingsår " + std::to_string(r.options.year));
            return 1;
        }
        if (what == "export-entries") {
            Text message;
            const bool ok = WriteEntryListFile(s, ws.competitions, out, PlainProgramName(), message);
            return written(r, ok, message);
        }
        LogList log(r.report());
        return (what == "import-results" ? ImportResultListFile(s, ws.competitions, recNo, pos[1], log, nullptr, race)
                                         : ImportStartListFile(s, ws.competitions, recNo, pos[1], log, nullptr, race))
                   ? 0
                   : 1;
    }
    if (what == "import-events" && !openYear(r, true)) return 1;
    if (what == "export-members") {
        Text message;
        const bool ok = WriteCompetitorListFile(s, out, PlainProgramName(), message);
        return written(r, ok, message);
    }
    LogList log(r.report());
    if (what == "import-members") return ImportCompetitorListFile(s, ws.members, pos[1], log, r.flag("--dry-run")) ? 0 : 1;
    return ImportEventListFile(s, ws.competitions, pos[1], log) ? 0 : 1;
}

// The lists written out only read the files.
bool iofOnlyReads(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "export-entries" || args[0] == "export-members");
}

}  // namespace

void AddIofEntries(std::vector<CommandEntry>& list) {
    // The runner reads --data, --club, --year and --competition strictly and
    // opens the club; which of them a sub-command needs, its check says.
    list.push_back({0, "iof",
                    "iof export-entries|import-results|import-starts|export-members|import-members|import-events "
                    "--data KATALOG --club N ...",
                    "IOF XML 3.0: anmälningar ut, resultat och starttider in i en tävling, medlemmar ut och brickor "
                    "in, tävlingar in",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Optional,
                     .competitions = Take::Optional, .onlyReads = &iofOnlyReads, .commandOpensYear = true},
                    &runIof, &checkIof});
}

}  // namespace tallux
