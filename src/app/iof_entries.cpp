// tallux-cli iof: the IOF XML 3.0 lists. export-entries writes a
// competition's entries as an entry list; import-results and import-starts
// read a result or start list into a competition (named by its date
// YY-MM-DD in a year slot of a club); export-members and import-members write
// the club's members as a competitor list and take their control cards from
// one; import-events makes a year's competitions from an event list. Every
// import's log list is the report. The runner opens the club; the year and
// the competition the command opens, since an event list makes the year's
// files when there are none. The desktop's IOF menu items run the same
// sub-commands: their files from its file dialog, their competitions from
// its pick dialog.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/catalogue_entries.h"
#include "app/command_ids.h"
#include "exchange/import.h"
#include "exchange/iof_commands.h"
#include "exchange/iof_lists.h"
#include "exchange/iof_xml.h"
#include "store/ansi.h"
#include "store/text.h"
#include "store/version.h"
#include "ui/picks.h"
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

// The competition named by --competition (the first one named) on the
// command line; false with the reason.
bool namedCompetition(CommandRun& r, int32_t& recNo) {
    const std::string& date = r.options.competitions[0];
    if (!r.workspace->competitions.ReadCompetition(kReadFind, utf8ToAnsi(date), recNo).found) {
        r.problem("ingen tävling \"" + date + "\" i tävlingsår " + std::to_string(r.options.year));
        return false;
    }
    return true;
}

// One list in or out. A list of competitions works on the one named on the
// command line, or on those picked in the desktop's pick dialog.
int runList(CommandRun& r, const std::string& what, IofCommandTarget& t, int32_t race) {
    Workspace& ws = *r.workspace;
    if (isCompetitionCommand(what)) {
        const bool starts = what == "import-starts";
        if (r.options.competitions.empty()) {
            if (what == "export-entries") return ExportEntryListsCommand(t) > 0 ? 0 : 1;
            return (starts ? ImportStartListsCommand(t, r.report()) : ImportResultListsCommand(t, r.report())) > 0
                       ? 0
                       : 1;
        }
        int32_t recNo = 0;
        if (!namedCompetition(r, recNo)) return 1;
        if (what == "export-entries") return ExportEntryLists(t, {recNo}) == 1 ? 0 : 1;
        return ImportRaceLists(t, {recNo}, starts, r.report(), race) == 1 ? 0 : 1;
    }
    if (what == "export-members") return ExportMembersIofCommand(t) ? 0 : 1;
    if (what == "import-members") return ImportMembersIofCommand(t, ws.members, r.report(), r.flag("--dry-run")) ? 0 : 1;
    return ImportEventListCommand(t, r.report()) ? 0 : 1;
}

// The list's file is the one named on the command line (--out, FIL), or
// the one chosen in the desktop's file dialog; the message of a list
// written is the closing line, or the desktop's status line (its error box
// when it could not be written).
int runIof(CommandRun& r) {
    Workspace& ws = *r.workspace;
    const auto pos = r.positional(kValued);
    const std::string what = pos[0];
    const bool writes = what == "export-entries" || what == "export-members";
    const std::string raceText = r.option("--race");
    const std::string given = writes ? r.option("--out") : pos.size() > 1 ? pos[1] : std::string();
    const int32_t race = raceText.empty() ? 0 : raceNumber(raceText);
    if (isCompetitionCommand(what) || what == "import-events") {
        // The desktop runs them in the open year; without one there is none.
        if (r.options.year == 0) return 1;
        if (!openYear(r, what == "import-events")) return 1;
    }
    MarkAllPicks none;  // the command line names its competition
    PickPort* picks = r.ports->picks();
    int status = 1;
    r.ports->withFiles(given, [&](FileDialog& dialog, Text& folder) {
        IofCommandTarget t{ws.session, ws.competitions, ws.ui, picks ? *picks : none, dialog, folder,
                           PlainProgramName(), given,
                           [&r](bool ok, const Text& message) { r.outcome(ok, ok ? 0 : 201, ansiToUtf8(message)); }};
        status = runList(r, what, t, race);
    });
    return status;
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
                    &runIof, &checkIof, nullptr,
                    {{cmd::kExportEntriesIof, "export-entries"}, {cmd::kImportResultsIof, "import-results"},
                     {cmd::kImportStartsIof, "import-starts"}, {cmd::kExportMembersIof, "export-members"},
                     {cmd::kImportCardsIof, "import-members"}, {cmd::kImportEventsIof, "import-events"}}});
}

}  // namespace tallux
