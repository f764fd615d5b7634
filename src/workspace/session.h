// The open data of one run: the data directory, the club database, the
// selected club's member file and the selected year's entry and team files,
// the current records and their caches. It carries the three nested file
// states (club database ready, member file open, year files open) and the
// operations that open and close them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "ui/file_states.h"
#include "ui/ui.h"
#include "store/isam.h"
#include "store/records.h"
#include "workspace/read_by_key.h"

namespace tallux {

// The blocks of a data directory and their key descriptions.
namespace blocks {
inline constexpr const char* kClubDb = "MedlReda";
inline constexpr int32_t kClubRecLen = 7892;
inline constexpr int32_t kMemberRecLen = 1113;
inline constexpr int32_t kEntryRecLen = 5318;
inline constexpr int32_t kTeamRecLen = 741;
inline constexpr int kMaxClubs = 8;
inline constexpr int kYears = 10;
KeyDescrs MemberKeys();  // key 1: 30 characters, duplicates allowed
KeyDescrs EntryKeys();   // key 1: 18 characters, duplicates allowed
KeyDescrs NoKeys();
std::string MemberName(int club);            // "Medl" + CC
std::string EntryName(int year, int club);   // "Anm" + YY + CC
std::string TeamName(int year, int club);    // "Lag" + YY + CC
}  // namespace blocks

// Hooks for the other registers: what must happen to their current records
// when the files under them open or close.
struct SessionHooks {
    std::function<void()> memberFileOpened;  // reset the member list, blank the current member
    std::function<void()> yearFilesOpened;   // reset the lists, blank the current competition and team record
    std::function<void()> resetCaches;       // empty the three record caches
};

// How a damaged block (its index missing, damaged or counting other records
// than the data file holds, its data file cut short or its header torn) is
// met when it is opened. An index not closed properly is rebuilt in each.
enum class DamagePolicy {
    Repair,    // rebuilt from the data file at once (the desktop)
    Refuse,    // not opened: a command that writes waits for the repair
    ReadOnly,  // every block opened read-only; a damaged one read as far as
               // it can be, with a warning of what could not be read
};

class Session final : public FileStateOps {
public:
    Session(Store& store, Ui& ui);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The data directory (a file-system path). Blocks are named relative to it.
    void setDataDirectory(std::string dir);
    const std::string& dataDirectory() const { return dataDir_; }
    std::string blockPath(std::string_view name) const;

    // Where the selected club is remembered across runs (the settings block).
    void setRememberClub(std::function<void(int16_t)> fn) { rememberClub_ = std::move(fn); }
    // Where the data directory comes from each time the club database is
    // opened (the settings' data directory in the program).
    void setDataDirectorySource(std::function<std::string()> fn) { dataDirSource_ = std::move(fn); }
    SessionHooks& hooks() { return hooks_; }

    // FileStateOps
    void openClubDbInto(FileStates& s) override;
    void closeClubDbInto(FileStates& s) override;
    void selectClubInto(FileStates& s, int n, bool refresh) override;
    void closeMemberFileInto(FileStates& s) override;
    void selectYearInto(FileStates& s, int y) override;
    ClubItems readClubItems(FileStates& s) override;
    void resetCaches(FileStates& s) override;
    void sync(FileStates& s) override { fill(s); }

    // The same without a caller's FileStates.
    void OpenClubDb();
    void CloseClubDb();
    void SelectClub(int n);
    void CloseMemberFile();
    void OpenMemberFile();
    // False when y was already the year (nothing happened).
    bool SelectYear(int y);
    void OpenYearFiles(bool create);
    void CloseYearFiles();

    // Reading and writing club records (the club database is opened for the
    // moment of the call). Modes (ReadMode): kReadNumber the number as given,
    // kReadNext the current club + 1, kReadFind and kReadSearch the number in
    // text, kReadRewind none.
    bool ReadClub(int mode, std::string_view text, int32_t& recNo, bool* beyond = nullptr);
    void WriteClub(bool isNew, int32_t& recNo);
    // The current club's member file, created and opened.
    void CreateMemberFile();
    // Writes the current club record back as record CurrentClub (nothing is
    // written when it is unchanged).
    bool WriteCurrentClubBack();
    // A new directory in the data directory for files set aside
    // ("Undanlagt-" + date and time); empty when none could be made.
    std::string SetAsideDirectory();
    // Moves a block's files into such a directory.
    bool SetBlockAside(const std::string& name, const std::string& toDir);
    // Re-reads ClubFileLen and ClubCount.
    void RefreshClubCounts();

    // Opens a member or entry file; an index that was not closed properly is
    // rebuilt from the data file in a progress window first.
    BlockHandle OpenWithRepair(const std::string& name, int32_t recordLength);

    Store& store() { return store_; }
    Ui& ui() { return ui_; }

    void setDamagePolicy(DamagePolicy p) { damagePolicy_ = p; }
    DamagePolicy damagePolicy() const { return damagePolicy_; }
    bool readOnly() const { return damagePolicy_ == DamagePolicy::ReadOnly; }
    // Where the user repairs the files, for the message that refuses a
    // damaged block ("tallux-cli repair --data DIR"; " --club N" is added).
    void setRepairHint(std::string hint) { repairHint_ = std::move(hint); }
    // Live records that damaged blocks read read-only could not give, and
    // whether any damage was met since the session began.
    int32_t unreadRecords() const { return unreadRecords_; }
    bool damageMet() const { return damageMet_; }
    // The store status of the last open of the club database, member file or
    // year files that failed (ok when none did).
    const StoreStatus& openFailure() const { return openFailure_; }

    // File states.
    bool clubDbReady() const { return clubDbReady_; }
    bool membersOpen() const { return membersOpen_; }
    bool yearOpen() const { return yearOpen_; }
    int32_t currentClub() const { return currentClub_; }
    void setCurrentClub(int32_t n) { currentClub_ = n; }
    int32_t clubFileLen() const { return clubFileLen_; }
    int32_t clubCount() const { return clubCount_; }
    int year() const { return club.Tävlingsår(); }

    BlockHandle memberBlock() const { return memberBlock_; }
    BlockHandle entryBlock() const { return entryBlock_; }
    BlockHandle teamBlock() const { return teamBlock_; }
    // Used records of the open files (0 when closed).
    int32_t memberCount();
    int32_t competitionCount();
    int32_t teamCount();

    // Copies the file states into the main window's snapshot.
    void fill(FileStates& s);

    // The current club record and the copy last read or written.
    InfoRec club{};
    InfoRec clubCopy{};
    // Position in the club list of the club register.
    int32_t clubListPosition = 0;

private:
    bool writeClubRecordBack();
    void remember(int16_t n) { if (rememberClub_) rememberClub_(n); }
    void armGuards();

    Store& store_;
    Ui& ui_;
    std::string dataDir_;
    std::function<void(int16_t)> rememberClub_;
    std::function<std::string()> dataDirSource_;
    SessionHooks hooks_;
    DamagePolicy damagePolicy_ = DamagePolicy::Repair;
    std::string repairHint_;
    int32_t unreadRecords_ = 0;
    bool damageMet_ = false;
    std::set<std::string> damageNoted_;
    StoreStatus openFailure_;
    void noteDamage(const std::string& name, BlockHandle h);
    void refuseDamaged(const std::string& name, const StoreStatus& failed);
    bool clubFilesSound();

    bool clubDbReady_ = false;
    bool membersOpen_ = false;
    bool yearOpen_ = false;
    int32_t currentClub_ = 0;
    int32_t clubFileLen_ = 0;
    int32_t clubCount_ = 0;
    BlockHandle memberBlock_ = kNoBlock;
    BlockHandle entryBlock_ = kNoBlock;
    BlockHandle teamBlock_ = kNoBlock;
};

}  // namespace tallux
