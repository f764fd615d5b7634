// tallux-cli export club|members|competitions|csv|xlsx --data DIR --club N [--year Y]
// --out FILE: one exchange file of a club, as Klubb ▸ Exportera writes it, or
// (csv, xlsx) the members as a spreadsheet file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "command.h"
#include "store/ansi.h"
#include "store/text.h"
#include "cli_ui.h"
#include "exchange/export.h"
#include "exchange/members_csv.h"
#include "exchange/members_xlsx.h"
#include "store/ansi.h"

namespace {

using namespace tallux;

// Naming --out to positional keeps its value from being counted as a word, so exactly one word
// must remain. run depends on this check: it takes the first word untested and treats whatever is
// not matched earlier as competitions.
bool check(CommandRun& r, std::string&) {
    const auto pos = r.positional({"--out"});
    if (pos.size() != 1 || r.option("--out").empty()) return false;
    const std::string& what = pos[0];
    return what == "club" || what == "members" || what == "competitions" || what == "csv" || what == "xlsx";
}

int run(CommandRun& r) {
    Session& session = r.workspace->session;
    const std::string what = r.positional({"--out"})[0], out = r.option("--out");
    // The year is optional for the command as a whole, and only the competitions need its files,
    // so the test is made here and not by the runner.
    if (what == "competitions" && !session.yearOpen()) {
        std::fprintf(stderr, "tallux-cli export: tävlingsårets filer finns inte\n");
        return 1;
    }
    // The spreadsheet writers take the path in UTF-8 as typed and need neither dialog nor log.
    // Their message is printed in both cases, on standard error when the writing failed.
    if (what == "csv" || what == "xlsx") {
        Text message;
        const bool ok = what == "csv" ? WriteMembersCsvFile(session, out, message)
                                      : WriteMembersXlsxFile(session, out, message);
        std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
        return ok ? 0 : 1;
    }
    // The exchange writers take their path in the ANSI code page, unlike the spreadsheet writers
    // above. The dialog gets the same path as the target, so nobody has to be asked for a file.
    FixedFileDialog dialog(utf8ToAnsi(out));
    Text path = utf8ToAnsi(out);
    cli::StdoutLog log;
    ExportTarget t{session, r.workspace->members, r.workspace->competitions, r.workspace->ui, dialog, path, &log};
    const int32_t lines = what == "club" ? ExportClub(t) : what == "members" ? ExportMembers(t) : ExportCompetitions(t);
    // An export that wrote no lines counts as failed, so 0 gives status 1 just as a negative count
    // does.
    return lines > 0 ? 0 : 1;
}

CommandRegistrar reg({0, "export", "export club|members|competitions|csv|xlsx --data KATALOG --club N [--year Å] --out FIL",
                      "skriver klubbens register, medlemmar eller tävlingar som import/exportfil, eller medlemmarna som "
                      "CSV- eller Excel-fil (.xlsx)",
                      {.data = CommandNeeds::Data::Open, .club = Take::Required, .year = Take::Optional,
                       .onlyReads = &AlwaysReads},
                      &run,
                      &check});

}  // namespace
