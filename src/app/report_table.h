// The reports of Utskrifter, with the label sheets and giro forms of the
// Medlemmar and Tävlingar menus: one table that both the desktop's menu
// commands and tallux-cli print run. Each report has its tallux-cli name,
// the menu commands it serves, its one-line summary, what it needs and one
// run function over a report job. A front end fills the job (its printer
// and print setting, its picks, the club's sources, the label setting and
// the file chooser) and runs the entry; the desktop answers the picks with
// its dialogs, the command line from its options.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "print/print_picture.h"
#include "store/text.h"

namespace tallux {

class CompetitionSource;
class EtikettInst;
class FileDialog;
class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;
struct GiroRec;
struct InfoRec;

// What a report needs besides the club's member file.
struct ReportNeeds {
    bool year = false;        // the open year's competition files
    bool yearNamed = false;   // the year named on the command line (--year), its competitions picked
    bool sheets = false;      // printed on label sheets: the label setting
    bool giroForms = false;   // giro forms: the giro-form setting and the payee
    bool fixedPitch = false;  // without a print setting, the fixed-pitch preset (columns line up)
};

// One run of a report.
struct ReportJob {
    Ui& ui;
    PickPort& memberPicks;       // the member picks
    PickPort& competitionPicks;  // the competition picks (the desktop: the same port)
    PrintEngine& engine;         // on the print setting's printer, its foot text set
    const UtskrInst& print;      // the print setting
    InfoRec& club;
    MemberSource& members;
    CompetitionSource& competitions;  // the open year's (empty when none is open)
    PictureSource pictures = {};      // the program's pictures, for the sheets
    int id = 0;                       // the menu command run; 0: the printed form (the command line)
    bool membersOpen = true;
    bool yearOpen = false;
    Text today;                       // the clock's DateText(12) when the job began
    EtikettInst* sheetSetup = nullptr;  // the label (or giro-form) setting of the sheets
    GiroRec* giro = nullptr;            // the giro forms' record, the payee filled in
    FileDialog* files = nullptr;        // where tagged text and HTML are written
    Text* ixportPath = nullptr;         // the directory the file chooser starts in (and leaves)
    // No one to ask: a question that would let the user stop the job stops it.
    bool unattended = false;
    // The member lists: the active members only, without the filter dialog.
    bool activeMembers = false;

    // What the job did, for the command line's summary (UTF-8), e.g.
    // "medlemsrapport: 70 medlemmar"; where the pages went follows it,
    // after a comma (after a space when it ends in a colon).
    std::string done;
    bool filePerLine = false;  // a file for each letter: listed on lines of their own
    // Why nothing was printed when no message box said so (UTF-8).
    std::string problem;
};

struct ReportEntry {
    std::string_view name;     // tallux-cli print NAME
    std::array<int, 3> ids;    // the menu commands it serves (0 ends); the first is the printed form
    std::string_view summary;  // one line, Swedish (UTF-8)
    ReportNeeds needs;
    int mode = 0;              // the report's variant (reports::kMemberListAll …)
    // False when nothing (or not everything) was printed or written.
    bool (*run)(const ReportEntry& e, ReportJob& job) = nullptr;

    bool serves(int id) const;
};

std::span<const ReportEntry> ReportTable();
const ReportEntry* FindReport(std::string_view name);
const ReportEntry* FindReport(int id);

// "memberlist-all, memberlist-main, …": the names in table order.
std::string ReportNames();
// The report list of the command line's help: a line for each report with
// its summary.
std::string ReportHelp();

}  // namespace tallux
