// The file-care commands of the Klubb menu: deleting a club with its files,
// deleting all members of a club, a new empty club database, copying a
// club's files to a copy directory ("Kopiera") and the full rebuild that
// compacts a club's files and renumbers its members ("Indexbygg").
//
// Every command closes the open data files first and ends by reopening the
// club database and the remembered club, so the file states are consistent
// afterwards. Files are never left half-replaced: a block being rebuilt or
// replaced is moved aside under "filetmp" and deleted only when its
// replacement is complete; when anything fails the old files are put back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/ansi.h"

namespace tallux {

class Session;
class MemberStore;
class CompetitionStore;
struct AppContext;
class Workspace;
class LogListSink;

// Temporary name of a block during a rebuild or a replacement.
inline constexpr const char* kAsideName = "filetmp";
// Member number given to entry rows whose member was not live at a rebuild:
// above every record number a member file can reach, so the row keeps
// referring to no member even after new members are added.
inline constexpr int16_t kNoMemberNumber = 1401;

class ClubFiles {
public:
    ClubFiles(Session& session, MemberStore& members, CompetitionStore& competitions);
    explicit ClubFiles(Workspace& workspace);

    // Klubb ▸ Radera, club c (1..8). True when the club was deleted.
    bool DeleteClub(int c);
    // Importera ▸ Radera alla medlemmar. True when the member file was emptied.
    bool DeleteAllMembers();
    // Filvård ▸ Skapa nya. True when a new club database was made.
    bool CreateClubDatabase();
    // The repair of what "check" finds (tallux-cli repair): a copy of the
    // club's files is put aside, a journal that does not belong to the files
    // is set aside, every index is rebuilt from its data file and the club's
    // member counts and year statistics are counted again from the records,
    // as one change. True when all of it was done.
    bool RepairClubFiles(int club);
    // Filvård ▸ Kopiera. True when every file was copied. The copy directory
    // changes whole: it holds the old copy or the new one, never a mix, even
    // when the copy is interrupted (workspace/copy_plan.h).
    bool CopyClubFiles();
    // Filvård ▸ Indexbygg. True when every block of the club was rebuilt.
    bool RebuildClubFiles();
    // Filvård ▸ Kontrollera: the check of tallux-cli check (app/file_check.h)
    // over the data directory, its report into the log list. The files are
    // closed for the check and opened again before the report is shown.
    // True when every file is whole.
    bool CheckFiles(LogListSink& log);

    // Where a copy goes when the club record names no copy directory:
    // $HOME/Medl/Reserv, or "Reserv" beside the data directory without a home.
    std::string DefaultCopyDirectory() const;

    // The renumbering table of the last rebuild: old member number → new.
    const std::array<int16_t, 1401>& renumbering() const { return table_; }

private:
    bool moveAside(const std::string& name, int32_t recordLength, int32_t& handle, int32_t& count);
    bool putBack(const std::string& name);
    bool renameBlock(const std::string& from, const std::string& to, bool stopAtFirstFailure);
    void reopen(int club);
    bool rebuildMembers(int cc, std::string& failedBlock);
    bool rebuildYear(int cc, int y, std::string& failedBlock);
    bool copyInto(const std::string& fromDir, const std::string& toDir, int cc, int yy, int& ioError);
    bool copyFile(const std::string& fromDir, const std::string& toDir, const std::string& file, int& ioError,
                  bool& copied);

    Session& s_;
    MemberStore& members_;
    CompetitionStore& competitions_;
    std::array<int16_t, 1401> table_{};
};

// Gives the commands 141..148 and 162 their operations (Kopiera, Indexbygg
// and Skapa nya are entries of the catalogue of commands).
void InstallClubFileCommands(AppContext& ctx);

}  // namespace tallux
