// The menu commands of the IOF XML files: Klubb ▸ Exportera ▸ "Anmälningar
// som &IOF XML" (174) and "Medlemmar som I&OF XML" (1741), Klubb ▸ Importera
// ▸ "Resultat från &IOF XML" (175), "&Starttider från IOF XML" (1751),
// "&Brickor från IOF XML" (1752) and "&Tävlingar från IOF XML" (1753), which
// tallux-cli iof's entry runs. Each asks for its competitions with the
// competition pick and for its file with the file dialog, starting in the
// import/export directory, which becomes the chosen file's directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/ixport_file.h"

namespace tallux {

class Session;
class CompetitionStore;
class MemberStore;
class PickPort;
class LogListSink;
class Ui;

struct IofCommandTarget {
    Session& session;
    CompetitionStore& competitions;
    Ui& ui;
    PickPort& picks;
    FileDialog& dialog;
    Text& path;            // the import/export directory (ANSI)
    std::string creator;   // the program's name and version
    // The file named on the command line (UTF-8), taken as it stands when
    // the dialog answers with it.
    std::string given;
    // The message of a list written (ok, ANSI); null: the Ui's status line,
    // or its error box when the list could not be written.
    std::function<void(bool ok, const Text& message)> tell = {};
};

// 174: one entry list file per picked competition. Returns the files written.
int ExportEntryListsCommand(IofCommandTarget& t);
// An entry list file for each of the competitions (records of the open
// year), the file asked for each; a cancelled dialog or a file that could
// not be written ends the round. Returns the files written.
int ExportEntryLists(IofCommandTarget& t, const std::vector<int32_t>& recNos);
// A result (or start) list file into each of the competitions, with its log
// list; race as ImportRaceListCommand. A cancelled dialog ends the round.
// Returns the competitions that took the list.
int ImportRaceLists(IofCommandTarget& t, const std::vector<int32_t>& recNos, bool starts, LogListSink& log,
                    int32_t race = 0);
// 175: one result list file per picked competition, each with its log list.
// Returns the competitions that took results.
int ImportResultListsCommand(IofCommandTarget& t, LogListSink& log);
// A result list (or, with starts, a start list) into competition record
// recNo of the open year, the file asked for; where the file has several
// races and none on the competition's day, the race is asked for, unless
// race names the one to read. True when it was read.
bool ImportRaceListCommand(IofCommandTarget& t, int32_t recNo, bool starts, LogListSink& log, int32_t race = 0);
// 1751: one start list file per picked competition, each with its log list.
int ImportStartListsCommand(IofCommandTarget& t, LogListSink& log);
// 1753: an event list into the open year. True when it was read.
bool ImportEventListCommand(IofCommandTarget& t, LogListSink& log);
// 1741: the members of the open club as a CompetitorList file.
bool ExportMembersIofCommand(IofCommandTarget& t);
// 1752: the members' control cards from a CompetitorList.
// With dryRun the log tells what would change and nothing is written.
bool ImportMembersIofCommand(IofCommandTarget& t, MemberStore& members, LogListSink& log, bool dryRun = false);

}  // namespace tallux
