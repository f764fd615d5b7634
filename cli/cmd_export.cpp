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

int usage() {
    std::fprintf(stderr,
                 "Användning: tallux-cli export club|members|competitions|csv|xlsx --data KATALOG --club N [--year Å] "
                 "--out FIL\n");
    return 2;
}

int run(const std::vector<std::string>& args) {
    const auto pos = cli::positional(args, {"--data", "--club", "--year", "--out"});
    const std::string data = cli::option(args, "--data"), club = cli::option(args, "--club"),
                      year = cli::option(args, "--year"), out = cli::option(args, "--out");
    if (pos.size() != 1 || data.empty() || club.empty() || out.empty()) return usage();
    const std::string what = pos[0];
    if (what != "club" && what != "members" && what != "competitions" && what != "csv" && what != "xlsx")
        return usage();
    const int clubNo = std::atoi(club.c_str());
    if (clubNo < 1 || clubNo > blocks::kMaxClubs) {
        std::fprintf(stderr, "tallux-cli export: klubbnumret ska vara 1..8\n");
        return 2;
    }
    cli::CliSession cs(data, false);
    Session& session = cs.session;
    int status = 1;
    {
        session.OpenClubDb();
        if (session.clubDbReady()) session.SelectClub(clubNo);
        if (!session.membersOpen()) {
            std::fprintf(stderr, "tallux-cli export: %s\n", cs.openProblem(clubNo).c_str());
        } else {
            bool ready = true;
            const int16_t rememberedYear = static_cast<int16_t>(session.year());
            if (!year.empty()) {
                const int y = std::atoi(year.c_str());
                if (y < 1 || y > blocks::kYears) {
                    std::fprintf(stderr, "tallux-cli export: tävlingsåret ska vara 1..10\n");
                    ready = false;
                } else if (y != session.year()) {
                    // Only an existing year is opened: an export creates no files.
                    session.CloseYearFiles();
                    session.club.setTävlingsår(static_cast<int16_t>(y));
                    session.OpenYearFiles(false);
                }
            }
            if (ready && what == "competitions" && !session.yearOpen()) {
                std::fprintf(stderr, "tallux-cli export: tävlingsårets filer finns inte\n");
                ready = false;
            }
            if (ready && what == "csv") {
                Text message;
                const bool ok = WriteMembersCsvFile(session, out, message);
                std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
                status = ok ? 0 : 1;
            } else if (ready && what == "xlsx") {
                Text message;
                const bool ok = WriteMembersXlsxFile(session, out, message);
                std::fprintf(ok ? stdout : stderr, "%s\n", ansiToUtf8(message).c_str());
                status = ok ? 0 : 1;
            } else if (ready) {
                FixedFileDialog dialog(utf8ToAnsi(out));
                Text path = utf8ToAnsi(out);
                cli::StdoutLog log;
                ExportTarget t{session, cs.members, cs.competitions, cs.ui, dialog, path, &log};
                int32_t lines = what == "club" ? ExportClub(t) : what == "members" ? ExportMembers(t)
                                                                                   : ExportCompetitions(t);
                status = lines > 0 ? 0 : 1;
            }
            // The export does not change the club's remembered year.
            session.CloseYearFiles();
            session.club.setTävlingsår(rememberedYear);
        }
    }
    return status;
}

cli::Registrar reg({"export", "export club|members|competitions|csv|xlsx --data KATALOG --club N [--year Å] --out FIL",
                    "skriver klubbens register, medlemmar eller tävlingar som import/exportfil, eller medlemmarna som CSV- eller Excel-fil (.xlsx)", &run});

}  // namespace
