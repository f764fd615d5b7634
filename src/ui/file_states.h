// The three nested file states of the main window and the operations that
// open and close them. The application object holds one FileStates; the
// file-state operations (opening the club database, choosing a club or a
// competition year, reading the club list) are provided by the club-database
// layer through FileStateOps and keep FileStates up to date.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/ansi.h"

namespace tallux {

struct FileStates {
    bool clubDbReady = false;   // MRDataBas could be opened at the last check
    bool membersOpen = false;   // the selected club's member file is open
    bool yearOpen = false;      // the entry and team files of the year slot are open
    int32_t currentClub = 0;    // record 1..8 of the selected club, 0 = none
    int32_t clubFileLen = 0;    // records in MRDataBas including the header record 0
    int32_t clubCount = 0;      // live records in MRDataBas
    int32_t members = 0;        // used records of the member file
    int32_t competitions = 0;   // used records of the entry file (0 while no year is open)
    int32_t teams = 0;          // used records of the team file (0 while no year is open)
    Text clubName;              // Klubbnamn of the current club (ANSI)
    int16_t year = 0;           // Tävlingsår of the current club record, 1..10, 0 = none
};

// One item of Klubb ▸ Välj and Klubb ▸ Radera.
struct ClubItem {
    Text text;          // the club name, "raderad" or "vakant" (ANSI)
    bool live = false;  // a live club record: the item is enabled
};
using ClubItems = std::array<ClubItem, 8>;

// The operations on the file states. Each keeps the FileStates it was given
// current and reports through ShowMessage as the user expects (for example
// "Filerna öppna...." when the club database opens).
class FileStateOps {
public:
    virtual ~FileStateOps() = default;
    virtual void openClubDbInto(FileStates& s) = 0;
    virtual void closeClubDbInto(FileStates& s) = 0;
    // n = 1..8, or 0 for none; refresh is false while starting.
    virtual void selectClubInto(FileStates& s, int n, bool refresh) = 0;
    virtual void closeMemberFileInto(FileStates& s) = 0;
    // y = 1..10; nothing happens when y is the year already chosen.
    virtual void selectYearInto(FileStates& s, int y) = 0;
    // Step 1 of refreshing the main window: re-read the club list (writing the
    // current club back first) and the current club record. Called only while
    // the club database is ready.
    virtual ClubItems readClubItems(FileStates& s) = 0;
    // Empties the three record caches and copies the current club record into
    // its copy buffer (the last step of starting).
    virtual void resetCaches(FileStates& s) = 0;
    // Brings FileStates up to date with the files as they are now. A command
    // may open or close files on its own (Skapa nya opens the new club
    // database); the main window asks for this before it is refreshed.
    virtual void sync(FileStates&) {}
};

}  // namespace tallux
