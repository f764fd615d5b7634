// The menu commands of the IOF XML and spreadsheet files: Klubb ▸ Exportera ▸
// "Anmälningar som &IOF XML" (174), "Medlemmar som &CSV-fil" (176) and
// "Medlemmar som I&OF XML" (1741), Klubb ▸ Importera ▸ "Resultat från &IOF
// XML" (175), "&Starttider från IOF XML" (1751), "&Brickor från IOF XML"
// (1752) and "&Tävlingar från IOF XML" (1753). Each asks for its competitions
// with the competition pick and for its file with the file dialog, starting
// in the import/export directory, which becomes the chosen file's directory.
#pragma once

#include <string>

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
};

// 174: one entry list file per picked competition. Returns the files written.
int ExportEntryListsCommand(IofCommandTarget& t);
// 175: one result list file per picked competition, each with its log list.
// Returns the competitions that took results.
int ImportResultListsCommand(IofCommandTarget& t, LogListSink& log);
// A result list (or, with starts, a start list) into competition record
// recNo of the open year, the file asked for; where the file has several
// races and none on the competition's day, the race is asked for. True when
// it was read.
bool ImportRaceListCommand(IofCommandTarget& t, int32_t recNo, bool starts, LogListSink& log);
// 1751: one start list file per picked competition, each with its log list.
int ImportStartListsCommand(IofCommandTarget& t, LogListSink& log);
// 1753: an event list into the open year. True when it was read.
bool ImportEventListCommand(IofCommandTarget& t, LogListSink& log);
// 1741: the members of the open club as a CompetitorList file.
bool ExportMembersIofCommand(IofCommandTarget& t);
// 1752: the members' control cards from a CompetitorList.
bool ImportMembersIofCommand(IofCommandTarget& t, MemberStore& members, LogListSink& log);
// 176: the members of the open club as a CSV file. True when it was written.
bool ExportMembersCsvCommand(Session& session, Ui& ui, FileDialog& dialog, Text& path);

}  // namespace tallux
