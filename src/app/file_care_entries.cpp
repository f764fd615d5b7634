// The file care of Klubb ▸ Filvård and of tallux-cli: check (Kontrollera),
// copy (Kopiera), rebuild (Indexbygg), init (Skapa nya) and repair; and
// add-club, the club Klubb ▸ Ny adds, named on the command line. On the
// desktop they work in the open data directory with its club and year; on
// the command line the runner (or the command itself) opens what --data,
// --club and --year name.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/catalogue_entries.h"
#include "app/club_files.h"
#include "app/command_ids.h"
#include "app/file_check.h"
#include "exchange/import.h"
#include "members/club_register.h"
#include "store/ansi.h"
#include "store/text.h"
#include "workspace/workspace.h"

namespace tallux {

namespace {

// The check of every file of the data directory and of what lies between
// them. The desktop's open files are written back and closed for it and
// opened again; the command line reads the directory as it lies, read-only.
// Exit status 1 when anything is inconsistent.
int runCheck(CommandRun& r) {
    if (r.workspace) {
        ClubFiles files(*r.workspace);
        return files.CheckFiles(r.report()) ? 0 : 1;
    }
    std::string error;
    const CheckResult result =
        CheckDataDirectory(r.options.data, [&r](const std::string& line) { r.ports->reportLine(line); }, error);
    if (result == CheckResult::Unreadable) r.problem(error);
    return result == CheckResult::Whole ? 0 : 1;
}

bool checkCopy(CommandRun& r, std::string&) { return !r.option("--to").empty(); }

// The club database and the club's member files, with the year's competition
// and team files when a year is open, into the copy directory (the
// directory chooser answers; tallux-cli's with --to).
int runCopy(CommandRun& r) {
    // The runner opened an existing year only; a copy creates no files.
    if (r.options.year == 0) r.workspace->session.CloseYearFiles();
    ClubFiles files(*r.workspace);
    return files.CopyClubFiles() ? 0 : 1;
}

// The club's member file and competition files compacted, the members
// renumbered in their old order and every entry row following them.
int runRebuild(CommandRun& r) {
    ClubFiles files(*r.workspace);
    if (!files.RebuildClubFiles()) return 1;
    if (!r.workspace->session.membersOpen()) {
        // Rebuilt, but the files could not be opened again to count them.
        r.problem("klubb " + std::to_string(r.options.club) + " kan inte öppnas efter indexbygget: " +
                  ansiToUtf8(StoreErrorText(r.workspace->store.status())));
        return 1;
    }
    r.done("Klubb " + std::to_string(r.options.club) + ": " + std::to_string(r.workspace->session.memberCount()) +
           " medlemmar");
    r.ports->changed("indexbygg");
    return 0;
}

// A new empty club database; one that holds clubs is replaced only when the
// question is answered yes. The command line makes the directory and opens
// it first.
int runInit(CommandRun& r) {
    Workspace* ws = r.workspace;
    const bool own = ws == nullptr;
    if (own) {
        const std::string& dir = r.options.data;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            r.problem("kan inte skapa \"" + dir + "\": " + ec.message());
            return 1;
        }
        ws = r.host->openWorkspace(r.entry, r);
        if (!ws || !ws->started()) {
            r.problem("registret kunde inte startas");
            return 1;
        }
        ws->session.OpenClubDb();
    }
    ClubFiles files(*ws);
    if (!files.CreateClubDatabase()) {
        if (r.ports->refusedUnasked())
            r.problem("klubbdatabasen i \"" + r.options.data + "\" har klubbar och ersätts inte utan --yes");
        return 1;
    }
    if (!ws->session.clubDbReady()) return 1;
    r.done("Ny klubbdatabas skapad i " + r.options.data);
    r.ports->changed("skapa nya");
    return 0;
}

// The repair of what check finds: a copy of the club's files is put aside
// first; then every index is rebuilt from its data file and the club's
// member counts and year statistics are counted again from the records.
int runRepair(CommandRun& r) {
    // The club's files are opened by the repair itself: they may be damaged.
    Workspace* ws = r.workspace ? r.workspace : r.host->openWorkspace(r.entry, r);
    if (!ws || !ws->started()) return 1;
    ClubFiles files(*ws);
    if (!files.RepairClubFiles(r.options.club)) {
        r.problem("klubb " + std::to_string(r.options.club) + " kunde inte repareras");
        return 1;
    }
    r.done("Klubb " + std::to_string(r.options.club) + ": " + std::to_string(ws->session.memberCount()) +
           " medlemmar");
    return 0;
}

bool checkAddClub(CommandRun& r, std::string& message) {
    const std::string name = r.option("--name");
    if (name.empty()) return false;
    if (utf8ToAnsi(name).size() > 30) {
        message = "klubbnamnet får vara högst 30 tecken";
        return false;
    }
    return true;
}

// A new club record with the defaults of a new club and its empty member
// file (files an earlier club left under the number are set aside): filled
// in the club form where the front end has one, else named by --name.
int runAddClub(CommandRun& r) {
    Session& s = r.workspace->session;
    s.RefreshClubCounts();
    if (ClubRegisterEnv* form = r.ports->clubForm()) {
        const int before = s.clubCount();
        NewClub(*form);
        s.RefreshClubCounts();
        return s.clubCount() > before && s.membersOpen() ? 0 : 1;
    }
    if (r.option("--name").empty()) return 1;  // a front end with neither
    if (s.clubCount() >= blocks::kMaxClubs) {
        r.problem("registret har redan " + std::to_string(blocks::kMaxClubs) + " klubbar");
        return 1;
    }
    // The open club is written back with its member file first.
    s.CloseMemberFile();
    BlankClub(s.club);
    s.setCurrentClub(0);
    s.club.setKlubbnamn(utf8ToAnsi(r.option("--name")));
    const int32_t n = AddNewClub(s);
    if (n <= 0) {
        r.problem("klubbposten kunde inte skrivas");
        return 1;
    }
    if (!s.membersOpen()) {
        r.problem("medlemsfilen kunde inte skapas");
        return 1;
    }
    r.done("Klubb " + std::to_string(n) + ": " + r.option("--name"));
    return 0;
}

}  // namespace

void AddFileCareEntries(std::vector<CommandEntry>& list) {
    list.push_back({cmd::kCheckFiles, "check", "check --data KATALOG",
                    "kontrollerar alla datafiler och deras index (endast läsning)",
                    {.data = CommandNeeds::Data::Name}, &runCheck});
    // The directory chooser of Kopiera answers with --to.
    list.push_back({cmd::kCopyFiles, "copy", "copy --data KATALOG --club N [--year Å] --to KATALOG2",
                    "kopierar klubbdatabasen och en klubbs filer till ett kopiebibliotek (Kopiera)",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Optional}, &runCopy,
                    &checkCopy});
    list.push_back({cmd::kRebuildFiles, "rebuild", "rebuild --data KATALOG --club N",
                    "bygger om en klubbs filer och numrerar om medlemmarna (Indexbygg)",
                    {.data = CommandNeeds::Data::Open, .club = Take::Required, .yes = CommandNeeds::Yes::WithFlag,
                     .progress = CommandNeeds::Progress::WithVerbose},
                    &runRebuild});
    // The runner reads --data; init makes the directory and the club database.
    list.push_back({cmd::kCreateClubDb, "init", "init --data KATALOG [--yes]",
                    "skapar en ny tom klubbdatabas (Skapa nya)",
                    {.data = CommandNeeds::Data::Name, .runnerOpens = false, .yes = CommandNeeds::Yes::WithFlag},
                    &runInit});
    list.push_back({0, "repair", "repair --data KATALOG --club N",
                    "reparerar det check hittar: index och klubbens räknare byggs om, en kopia läggs undan",
                    {.data = CommandNeeds::Data::Name, .club = Take::Required, .yes = CommandNeeds::Yes::WithFlag,
                     .progress = CommandNeeds::Progress::WithVerbose, .repairs = true},
                    &runRepair});
    // Klubb ▸ Ny fills the new record in the club form; the command line
    // names the club with --name.
    list.push_back({cmd::kNewClub, "add-club", "add-club --data KATALOG --name NAMN",
                    "lägger till en klubb med tom medlemsfil", {.data = CommandNeeds::Data::Open}, &runAddClub,
                    &checkAddClub});
}

}  // namespace tallux
