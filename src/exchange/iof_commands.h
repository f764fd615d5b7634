// The menu commands of the IOF XML and spreadsheet files: Klubb ▸ Exportera ▸
// "Anmälningar som &IOF XML" (174) and "Medlemmar som &CSV-fil" (176), Klubb ▸
// Importera ▸ "Resultat från &IOF XML" (175). Each asks for its competitions
// with the competition pick and for its file with the file dialog, starting
// in the import/export directory, which becomes the chosen file's directory.
#pragma once

#include <string>

#include "exchange/ixport_file.h"

namespace tallux {

class Session;
class CompetitionStore;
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
// 176: the members of the open club as a CSV file. True when it was written.
bool ExportMembersCsvCommand(Session& session, Ui& ui, FileDialog& dialog, Text& path);

}  // namespace tallux
