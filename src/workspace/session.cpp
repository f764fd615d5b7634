/*
 * Keeps the files of one data directory open and in step: the club database, the selected club's
 * member file and the entry and team files of its year. Control runs downward: OpenClubDb readies
 * the directory, SelectClub reads a club and opens its member file, and OpenMemberFile goes on to
 * the year files; closing the member file closes the year files too. The club database is opened
 * for one access at a time, so clubDbReady_ says only that it could be opened. club is the record
 * being worked on and clubCopy the base against which writeClubRecordBack merges what others
 * counted.
 */
#include "workspace/session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <cstdio>

#include "workspace/copy_plan.h"
#include "workspace/termination.h"
#include "ui/messages.h"
#include "store/blockfile.h"
#include "store/opjournal.h"
#include "store/record_keys.h"
#include "store/message_numbers.h"
#include "store/text.h"

namespace tallux {

namespace blocks {

KeyDescrs MemberKeys() {
    KeyDescrs k{};
    k[0] = {30, true};
    return k;
}

KeyDescrs EntryKeys() {
    KeyDescrs k{};
    k[0] = {18, true};
    return k;
}

KeyDescrs NoKeys() { return KeyDescrs{}; }

// Block names carry no extension, and the year comes before the club: club 7 has Medl07, and in
// its year slot 3 Anm0307 and Lag0307.
std::string MemberName(int club) { return "Medl" + IntZeroPad(club, 2); }
std::string EntryName(int year, int club) { return "Anm" + IntZeroPad(year, 2) + IntZeroPad(club, 2); }
std::string TeamName(int year, int club) { return "Lag" + IntZeroPad(year, 2) + IntZeroPad(club, 2); }

}  // namespace blocks

namespace {
// The guard names tie armGuards to the destructor: a guard is added, looked up and removed by the
// same name.
constexpr const char* kGuardClubDb = "club database";

// Whether the directory's operation journal holds a record (or cannot be
// read, which the open then reports).
bool journalHoldsRecords(const std::string& dir) {
    const std::string path = store::opJournalPath(dir);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A journal that cannot be opened, as when there is none, counts as holding nothing to play.
    if (fd < 0) return false;
    store::OpScan scan;
    const bool bad = static_cast<bool>(store::scanOpJournal(fd, scan));
    ::close(fd);
    // A scan error or a damaged header counts as records, so that OpenClubDb hands such a journal
    // to the store instead of passing over it.
    return bad || scan.headerDamaged || !scan.records.empty();
}
constexpr const char* kGuardMembers = "member file";
constexpr const char* kGuardYear = "year files";
}  // namespace

Session::Session(Store& store, Ui& ui) : store_(store), ui_(ui) { BlankClub(club); clubCopy = club; }

Session::~Session() {
    // A proper end closes the files; what is still open is closed here so no
    // index is left marked open.
    CloseMemberFile();
    // CloseMemberFile closes the year files only when the member file was open, so they are closed
    // here in their own right.
    CloseYearFiles();
    // The guards capture this. The two closes drop their own through armGuards, but the club
    // database guard stays as long as clubDbReady_ is true and would otherwise outlive the
    // session.
    auto& th = TerminationHandlers::instance();
    th.remove(kGuardYear);
    th.remove(kGuardMembers);
    th.remove(kGuardClubDb);
}

// Trailing slashes are cut because blockPath puts in its own: "/data//" becomes "/data". A lone
// "/" stays, since an empty directory means names relative to the working directory.
void Session::setDataDirectory(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    dataDir_ = std::move(dir);
}

std::string Session::blockPath(std::string_view name) const {
    if (dataDir_.empty()) return std::string(name);
    return dataDir_ + "/" + std::string(name);
}

// Brings the guards in line with the three open flags, so it must run after a change to one of
// them. The has tests make repeated calls harmless: a guard is added once and removed when its
// file is closed. The guards call the same Close methods as the program does, and these end here
// again.
void Session::armGuards() {
    auto& th = TerminationHandlers::instance();
    if (clubDbReady_ && !th.has(kGuardClubDb)) th.add(kGuardClubDb, [this] { CloseClubDb(); });
    if (!clubDbReady_) th.remove(kGuardClubDb);
    if (membersOpen_ && !th.has(kGuardMembers)) th.add(kGuardMembers, [this] { CloseMemberFile(); });
    if (!membersOpen_) th.remove(kGuardMembers);
    if (yearOpen_ && !th.has(kGuardYear)) th.add(kGuardYear, [this] { CloseYearFiles(); });
    if (!yearOpen_) th.remove(kGuardYear);
}

// The counts are asked of the open blocks at each call; a closed file counts as 0, as its handle
// must not be used.
int32_t Session::memberCount() { return membersOpen_ ? store_.UsedRecs(memberBlock_) : 0; }
int32_t Session::competitionCount() { return yearOpen_ ? store_.UsedRecs(entryBlock_) : 0; }
int32_t Session::teamCount() { return yearOpen_ ? store_.UsedRecs(teamBlock_) : 0; }

void Session::fill(FileStates& s) {
    s.clubDbReady = clubDbReady_;
    s.membersOpen = membersOpen_;
    s.yearOpen = yearOpen_;
    s.currentClub = currentClub_;
    s.clubFileLen = clubFileLen_;
    s.clubCount = clubCount_;
    s.members = memberCount();
    s.competitions = competitionCount();
    s.teams = teamCount();
    s.clubName = club.Klubbnamn();
    s.year = static_cast<int16_t>(club.Tävlingsår());
}

// ------------------------------------------------------------ club database

void Session::OpenClubDb() {
    // The source is asked at each opening, so the directory may be another one than last time.
    if (dataDirSource_) setDataDirectory(dataDirSource_());
    openFailure_ = {};
    // A copy made into this directory and interrupted is finished (or, if it
    // never got as far as its plan, its parts are removed) before anything of
    // the directory is read: the files are one copy, never a mix.
    bool whole = true;
    if (!dataDir_.empty()) {
        const CopyRecovery r = FinishInterruptedCopy(dataDir_);
        whole = r.ok;
        if (!r.ok)
            ShowAnsiMessage(ui_, style::kInfo, utf8ToAnsi(r.problem));
        else if (r.rolledForward)
            ShowAnsiMessage(ui_, style::kInfo, utf8ToAnsi(r.done));
    }
    // A command that only reads still finds the files as an interrupted
    // operation committed them: where the directory can be written, what
    // waits in its journal is played first (a journal without records is
    // left untouched, so that reading writes nothing).
    if (whole && readOnly() && !dataDir_.empty() && journalHoldsRecords(dataDir_)) store_.CheckpointDirectory(dataDir_);
    // After an unfinished copy nothing is opened, and the tests below ask whole first, because the
    // store's status then says nothing about this directory.
    BlockHandle h =
        whole ? store_.OpenFileBlockOf(blockPath(blocks::kClubDb), blocks::kClubRecLen, readOnly()) : kNoBlock;
    // The notes about journals set aside come between the open and the tests of its result, so the
    // status is kept here and put back after them.
    const StoreStatus opened = store_.status();
    for (const std::string& aside : store_.TakeSetAsideJournals())
        ShowAnsiMessage(ui_, style::kInfo,
                        utf8ToAnsi("Journalen hörde till ett annat databibliotek och spelades inte upp; den ligger "
                                   "undan som \"" + aside + "\"."));
    store_.SetStatus(opened);
    if (whole && !store_.StoreOK()) openFailure_ = store_.status();
    if (whole && store_.StoreOK()) {
        // The damage is asked of the handle, so this comes before the block is closed.
        noteDamage(blocks::kClubDb, h);
        clubFileLen_ = store_.FileLen(h);
        clubCount_ = store_.UsedRecs(h);
        store_.CloseFileBlock(h);
        clubDbReady_ = true;
        ShowMessage(ui_, style::kFilesOpen);
    } else {
        clubFileLen_ = 0;
        clubCount_ = 0;
        clubDbReady_ = false;
        // dosError is compared with errno values here; the three tested mean that writing was
        // refused, which gets its own message instead of the one for missing files.
        const int e = openFailure_.dosError;
        if (whole && (e == EROFS || e == EACCES || e == EPERM))
            // A write-protected directory is no missing one.
            ShowAnsiMessage(ui_, style::kStatus, utf8ToAnsi("Databiblioteket \"" + dataDir_ +
                                                            "\" är skrivskyddat: inget kan ändras där."));
        else
            ShowMessage(ui_, style::kNoDataFiles);
    }
    clubListPosition = 0;
    // Success or not, no club is selected afterwards; SelectClub has to come before a member or
    // year file can be opened.
    BlankClub(club);
    currentClub_ = 0;
    armGuards();
}

// There is no block to close, as the database is closed after each access. Only the flag goes, and
// the message is shown once however often this is called.
void Session::CloseClubDb() {
    if (clubDbReady_) {
        ShowMessage(ui_, style::kFilesClosed);
        clubDbReady_ = false;
    }
    armGuards();
}

// When the database cannot be opened the counts stay as they were last read.
void Session::RefreshClubCounts() {
    BlockHandle h = store_.OpenFileBlockOf(blockPath(blocks::kClubDb), blocks::kClubRecLen, readOnly());
    if (store_.StoreOK()) {
        clubFileLen_ = store_.FileLen(h);
        clubCount_ = store_.UsedRecs(h);
        store_.CloseFileBlock(h);
    }
}

// Reads a club by number, by the step to the next one or by the digits that begin a text. recNo
// comes back as the number found or 0, and the current club is replaced only when a live record
// was read.
bool Session::ReadClub(int mode, std::string_view text, int32_t& recNo, bool* beyondOut) {
    int32_t n = 0;
    switch (mode) {
        case kReadNumber: n = recNo; break;
        case kReadNext: n = currentClub_ + 1; break;
        case kReadFind:
        case kReadSearch: {
            Text t = TrimRight(text);
            n = 0;
            // Leading digits make the number: "12 Nord" gives 12, while "Nord" gives 0, which is
            // never found.
            for (char c : t) {
                if (c < '0' || c > '9') break;
                n = n * 10 + (c - '0');
                // Stopping past a million keeps n from overflowing: the largest value it can reach
                // is 1000000 * 10 + 9.
                if (n > 1000000) break;
            }
            break;
        }
        default: n = 0; break;
    }
    BlockHandle h = store_.OpenFileBlockOf(blockPath(blocks::kClubDb), blocks::kClubRecLen, readOnly());
    bool opened = store_.StoreOK();
    int32_t len = opened ? store_.FileLen(h) : 0;
    // This tells the end of the file from a deleted record: with a length of 5, number 5 is
    // beyond, while a deleted 3 is not found and yet not beyond. When the open failed the length
    // is 0, and 0 and up are all beyond.
    bool beyond = n > len - 1;
    bool found = !beyond && n > 0 && opened;
    if (found) {
        InfoRec rec{};
        store_.GetRec(h, n, rec.data());
        if (!store_.StoreOK()) {
            found = false;
        } else {
            ClubFromOem(rec);
            found = rec.DeletedMark() == 0;
            if (found) {
                // These three change together: clubCopy must be the state that was read for the
                // club numbered currentClub_, or the merge in writeClubRecordBack would add wrong
                // differences.
                club = rec;
                clubCopy = rec;
                currentClub_ = n;
            }
        }
    }
    if (opened) {
        clubFileLen_ = store_.FileLen(h);
        clubCount_ = store_.UsedRecs(h);
        store_.CloseFileBlock(h);
    }
    if (beyondOut) *beyondOut = beyond;
    recNo = found ? n : 0;
    return found;
}

void Session::WriteClub(bool isNew, int32_t& recNo) {
    // A changed current club is written back as every other change of it is:
    // in network mode what others counted into it meanwhile stays.
    if (!isNew && recNo > 0 && recNo == currentClub_) {
        WriteCurrentClubBack();
        return;
    }
    BlockHandle h = store_.OpenFileBlockOf(blockPath(blocks::kClubDb), blocks::kClubRecLen);
    if (!store_.StoreOK()) return;
    // club itself is converted, so the conversion back below runs whether the write succeeded or
    // not; otherwise the session would go on with OEM text.
    ClubToOem(club);
    bool ok = true;
    if (isNew) {
        club.setDeletedMark(0);
        recNo = store_.AddRec(h, club.data());
        ok = store_.StoreOK();
        // The club's number is its record number, known only after AddRec; PutRec then writes the
        // record again with it. Record 7 becomes "07".
        if (ok) club.setKlubbNr(IntZeroPad(recNo, 2));
        clubListPosition = 0;
    }
    if (ok && recNo > 0) store_.PutRec(h, recNo, club.data());
    ok = ok && store_.StoreOK();
    ClubFromOem(club);
    clubFileLen_ = store_.FileLen(h);
    clubCount_ = store_.UsedRecs(h);
    store_.CloseFileBlock(h);
    // A new club becomes the current one only when it was written whole; after a failure
    // currentClub_ and clubCopy still belong to the club before.
    if (ok) {
        currentClub_ = recNo;
        clubCopy = club;
    }
}

bool Session::WriteCurrentClubBack() {
    // With no club selected this is false without any store failure, so the status alone does not
    // explain a false result.
    if (currentClub_ <= 0) return false;
    // Read, changed and written as one operation: in network mode the club
    // record stays locked from the read to the write.
    store_.BeginOperation();
    bool ok = writeClubRecordBack();
    if (!ok) {
        // The reason of the failure is saved across the abort, so that callers such as SaveMember
        // report the first error.
        const StoreStatus failed = store_.status();
        store_.AbortOperation();
        store_.SetStatus(failed);
        return false;
    }
    return store_.EndOperation();
}

bool Session::writeClubRecordBack() {
    // Read-only, an unchanged record is found unchanged; a change is refused.
    BlockHandle h = store_.OpenFileBlockOf(blockPath(blocks::kClubDb), blocks::kClubRecLen, readOnly());
    if (!store_.StoreOK()) return false;
    bool ok = false;
    // A number past the end of the file writes nothing and gives false, though the store has
    // reported no error.
    if (currentClub_ < store_.FileLen(h)) {
        // The work is done on a copy, so club keeps its ANSI text and its own counts unless the
        // write succeeds.
        InfoRec rec = club;
        ClubToOem(rec);
        InfoRec stored{};
        store_.GetRec(h, currentClub_, stored.data());
        // Both sides are in OEM here, so the bytes can be compared as they are.
        if (store_.StoreOK() && std::memcmp(stored.data(), rec.data(), rec.size()) == 0) {
            ok = true;  // nothing changed: nothing is written
        } else {
            if (store_.StoreOK() && store_.networkMode() == 2) {
                // Others count members and entries into the same record:
                // what they counted since we read it stays, what we counted
                // is added to it. So do the member counts and sums and the
                // entry statistics of every year.
                InfoRec mine = clubCopy;
                ClubToOem(mine);
                for (int r = 0; r < info::kCategoryRows; ++r) {
                    // Stored plus our value minus the value we read: read as 10, counted to 11
                    // here and meanwhile written as 12 by another, it becomes 12 + 11 - 10 = 13.
                    // Fields outside these loops are not merged; this session's value replaces the
                    // stored one.
                    rec.setKategoriAntal(r, stored.KategoriAntal(r) + rec.KategoriAntal(r) - mine.KategoriAntal(r));
                    rec.setKategoriSumma(r, stored.KategoriSumma(r) + rec.KategoriSumma(r) - mine.KategoriSumma(r));
                }
                for (int y = 1; y <= info::kYears; ++y)
                    for (int r = 0; r < info::kCategoryRows; ++r) {
                        rec.setStatAntalOrdinarie(y, r, stored.StatAntalOrdinarie(y, r) + rec.StatAntalOrdinarie(y, r) -
                                                            mine.StatAntalOrdinarie(y, r));
                        rec.setStatAntalEfteranm(y, r, stored.StatAntalEfteranm(y, r) + rec.StatAntalEfteranm(y, r) -
                                                           mine.StatAntalEfteranm(y, r));
                        rec.setStatAvgiftOrdinarie(y, r, stored.StatAvgiftOrdinarie(y, r) +
                                                             rec.StatAvgiftOrdinarie(y, r) -
                                                             mine.StatAvgiftOrdinarie(y, r));
                        rec.setStatAvgiftEfteranm(y, r, stored.StatAvgiftEfteranm(y, r) + rec.StatAvgiftEfteranm(y, r) -
                                                            mine.StatAvgiftEfteranm(y, r));
                    }
            }
            store_.PutRec(h, currentClub_, rec.data());
            ok = store_.StoreOK();
            if (ok) {
                ClubFromOem(rec);
                // club takes over what others counted, and clubCopy becomes the new base. Without
                // the latter the next write would add the same differences again.
                club = rec;
                clubCopy = rec;
            }
        }
    }
    clubFileLen_ = store_.FileLen(h);
    clubCount_ = store_.UsedRecs(h);
    store_.CloseFileBlock(h);
    return ok;
}

void Session::CreateMemberFile() {
    if (!clubDbReady_ || currentClub_ <= 0) return;
    // A new club starts with empty files. What an earlier club of the same
    // number left behind is never taken over: empty files are removed, files
    // with records are set aside in a directory of their own.
    std::vector<std::string> names{blocks::MemberName(currentClub_)};
    for (int y = 1; y <= blocks::kYears; ++y) {
        names.push_back(blocks::EntryName(y, currentClub_));
        names.push_back(blocks::TeamName(y, currentClub_));
    }
    std::string aside;
    for (const auto& n : names) {
        const std::string path = blockPath(n);
        if (!FileExists(path + ".Dat")) continue;
        BlockHandle h = store_.OpenFileBlockOf(path, 0, true);
        // A file that cannot be opened does not count as empty, so it is set aside and never
        // deleted.
        const bool empty = store_.StoreOK() && store_.UsedRecs(h) == 0;
        if (h != kNoBlock) store_.CloseFileBlock(h);
        if (empty) {
            store_.DeleteFileBlock(path);
            // When the deletion fails the file falls through to being set aside, as one with
            // records is.
            if (store_.StoreOK()) continue;
        }
        // The directory is made for the first file that needs it and shared by the rest, so a club
        // number without old records leaves no empty directory behind.
        if (aside.empty()) aside = SetAsideDirectory();
        // The new member file is made only after all old files are out of the way; a failure here
        // stops before that, and files moved earlier stay in the set-aside directory.
        if (aside.empty() || !SetBlockAside(n, aside)) {
            ShowAnsiMessage(ui_, 200, Text("Klubbens gamla fil \"") + n + Text("\" kunde inte läggas undan; "
                                                                               "ingen ny medlemsfil skapades."_ansi));
            return;
        }
    }
    if (!aside.empty())
        ShowAnsiMessage(ui_, 200, Text("Filer från en tidigare klubb nr "_ansi) + IntZeroPad(currentClub_, 2) +
                                      Text(" lades undan i \""_ansi) + utf8ToAnsi(aside) + "\".");
    std::string name = blockPath(blocks::MemberName(currentClub_));
    store_.CreateFileBlock(name, blocks::kMemberRecLen, 1, blocks::MemberKeys());
    if (!store_.StoreOK()) return;
    OpenMemberFile();
}

std::string Session::SetAsideDirectory() {
    // "Undanlagt-YYYYMMDD-HHMMSS" in the data directory, numbered when taken.
    for (int k = 0; k < 100; ++k) {
        const std::string dir = blockPath(NewSetAsideName(dataDir_.empty() ? "." : dataDir_));
        std::error_code ec;
        // create_directory gives false without an error when the directory has come into being
        // since the name was chosen, and then another name is tried, up to 100 times. A real error
        // ends the loop, and the empty result tells the caller that there is no directory.
        if (std::filesystem::create_directory(dir, ec)) return dir;
        if (ec) break;
    }
    return {};
}

bool Session::SetBlockAside(const std::string& name, const std::string& toDir) {
    store_.Checkpoint();
    bool ok = true;
    for (const char* ext : {"Dat", "Ix", "Dia", "Jnl", "SAV", "MSG"}) {
        std::string found;
        // The extension may be spelled in another case on disk; found receives the real name, and
        // the file keeps it in the new directory.
        if (!store::existsIgnoringCase(blockPath(name) + "." + ext, &found)) continue;
        const std::string to = toDir + "/" + std::filesystem::path(found).filename().string();
        // One failed rename does not stop the others, so after a false result some of the block's
        // files may already have moved.
        if (::rename(found.c_str(), to.c_str()) != 0) ok = false;
    }
    store::syncDirOf(blockPath(name));
    // syncDirOf takes the path of a file and syncs the directory it lies in, so a made-up name
    // serves for toDir. Both directories are synced because a rename changes both.
    store::syncDirOf(toDir + "/x");
    return ok;
}

// ------------------------------------------------------------ member file

void Session::noteDamage(const std::string& name, BlockHandle h) {
    const BlockDamage d = store_.Damage(h);
    if (!d.damaged || !damageNoted_.insert(name).second) return;  // each damaged file once
    damageMet_ = true;
    const std::string file = std::filesystem::path(name).filename().string();
    std::string text = "Varning: " + file + (d.indexMissing ? ".Ix saknas" : d.cut ? ".Dat är avkortad" : " är skadad");
    if (d.cut || d.readable < d.headerLive) {
        // With 120 live records by the header and 117 readable, 3 are lost. A cut file can still
        // yield as many as the header counts, or more, and max then keeps the loss at 0.
        const int32_t lost = std::max(0, d.headerLive - d.readable);
        unreadRecords_ += lost;
        text += ": " + std::to_string(d.readable) + " av " + std::to_string(d.headerLive) +
                " poster kunde läsas, " + std::to_string(lost) + " kunde inte läsas";
    } else {
        text += ": alla " + std::to_string(d.readable) + " poster lästes från datafilen";
    }
    text += ". Reparera filerna" + (repairHint_.empty() ? std::string() : " (" + repairHint_ +
                                                                              (currentClub_ > 0 ? " --club " + std::to_string(currentClub_) : std::string()) + ")") + ".";
    ShowAnsiMessage(ui_, style::kStatus, utf8ToAnsi(text));
}

void Session::refuseDamaged(const std::string& name, const StoreStatus& failed) {
    damageMet_ = true;
    openFailure_ = failed;
    const std::string file = std::filesystem::path(name).filename().string();
    const int32_t err = failed.error;
    // The order matters: errors of the data file are named first, then a missing index, which
    // shows as ENOENT in dosError; whatever is left is blamed on the index.
    std::string why = err == isam_err::HeaderDamaged || err == isam_err::DataDamaged
                          ? file + ".Dat är skadad (dess huvud stämmer inte med filens längd)"
                      : err == isam_err::WrongRecordLength ? file + ".Dat är en fil av annat slag"
                      : failed.dosError == ENOENT          ? file + ".Ix saknas"
                                                           : file + ".Ix är skadat eller stämmer inte med " + file + ".Dat";
    ShowAnsiMessage(ui_, style::kStatus,
                    utf8ToAnsi(why + "; inget har ändrats. Reparera filerna först" +
                               (repairHint_.empty() ? std::string()
                                                    : " (" + repairHint_ +
                                                          (currentClub_ > 0 ? " --club " + std::to_string(currentClub_)
                                                                            : std::string()) +
                                                          ")") +
                               "."));
    // The status is set last, so that the caller finds the damage as the reason even after the
    // message was shown.
    store_.SetStatus(failed);
}

bool Session::clubFilesSound() {
    // Each of the club's files as a read-only open finds it: the cheap
    // checks of the open (the index there and agreeing, the data file whole,
    // its header sound), without writing anything.
    std::vector<std::pair<std::string, int32_t>> names{{blocks::MemberName(currentClub_), blocks::kMemberRecLen}};
    for (int y = 1; y <= blocks::kYears; ++y) {
        names.push_back({blocks::EntryName(y, currentClub_), blocks::kEntryRecLen});
        names.push_back({blocks::TeamName(y, currentClub_), blocks::kTeamRecLen});
    }
    for (const auto& [n, len] : names) {
        const std::string path = blockPath(n);
        if (!FileExists(path + ".Dat")) continue;
        BlockHandle h = store_.OpenFileBlockOf(path, len, true);
        const StoreStatus st = store_.status();
        const BlockDamage dmg = st.ok ? store_.Damage(h) : BlockDamage{};
        if (h != kNoBlock) store_.CloseFileBlock(h);
        const int32_t e = st.error;
        // Only damage refuses the club here. Another failure to open is passed over and left to
        // the real open that follows in OpenMemberFile.
        if (!st.ok && (e == isam_err::HeaderDamaged || e == isam_err::IndexDamaged || e == isam_err::DataDamaged ||
                       e == isam_err::WrongRecordLength)) {
            refuseDamaged(path, st);
            return false;
        }
        // A read-only open can succeed on a damaged file, so its damage report is turned into a
        // failed status. ENOENT stands for a missing index, which refuseDamaged picks out for its
        // message.
        if (dmg.damaged) {
            refuseDamaged(path, {false, dmg.cut ? isam_err::HeaderDamaged : isam_err::IndexDamaged,
                                 dmg.indexMissing ? ENOENT : 0, isam_err::ClassDamaged});
            return false;
        }
    }
    // A failure passed over above would otherwise remain as the store's status after a good
    // result.
    store_.SetStatus({});
    return true;
}

// Opens a block and, where the policy lets it, rebuilds a damaged one. The result is told by the
// store's status, and openFailure_ keeps the reason for later. Read-only, nothing is rebuilt: the
// damage is reported and the readable records are used.
BlockHandle Session::OpenWithRepair(const std::string& name, int32_t recordLength) {
    if (readOnly()) {
        BlockHandle h = store_.OpenFileBlockOf(name, recordLength, true);
        if (store_.StoreOK()) noteDamage(name, h);
        else openFailure_ = store_.status();
        return h;
    }
    BlockHandle h = store_.OpenFileBlockOf(name, recordLength);
    const int32_t err = store_.IsamError();
    if (!store_.StoreOK()) openFailure_ = store_.status();
    // Other errors are not for a rebuild to cure, so they go back to the caller as they are.
    if (store_.StoreOK() || !(isam_err::needsRebuild(err) || err == isam_err::HeaderDamaged)) return h;
    // An index that was merely left open is rebuilt under either policy; Refuse holds back only
    // real damage.
    if (damagePolicy_ == DamagePolicy::Refuse && err != isam_err::IndexOpen) {
        // Damage is never written on: the repair first.
        refuseDamaged(name, store_.status());
        return kNoBlock;
    }
    const bool headerDamaged = err == isam_err::HeaderDamaged;
    std::string keptIn;
    int32_t counted = -1;  // live records as the damaged header counts them
    if (headerDamaged) {
        // The ordinary open failed on the header, so a read-only one asks what the header counts.
        // When that fails too, counted stays -1 and the closing message leaves the figure out.
        BlockHandle probe = store_.OpenFileBlockOf(name, recordLength, true);
        if (store_.StoreOK()) counted = store_.Damage(probe).headerLive;
        if (probe != kNoBlock) store_.CloseFileBlock(probe);
    }
    if (err == isam_err::HeaderDamaged) {
        // The records are rebuilt into a new header; the files as they were
        // are kept aside first.
        const std::string aside = SetAsideDirectory();
        std::error_code ec;
        for (const char* ext : {".Dat", ".Ix"}) {
            std::string found;
            if (store::existsIgnoringCase(name + ext, &found))
                std::filesystem::copy_file(found, aside + "/" + std::filesystem::path(found).filename().string(), ec);
        }
        if (aside.empty() || ec) {
            store_.SetStatus({false, err, 0, isam_err::ClassDamaged});
            return kNoBlock;
        }
        keptIn = aside;
    }
    // The index was not closed properly: rebuild it from the data file.
    const BlockKind* kindCheck = BlockKindForLength(recordLength);
    // Without a key function for this record length the keys cannot be made from the records, so
    // no rebuild is tried.
    if (!kindCheck || !kindCheck->keyOf) return h;
    Text title = Text("Indexerar \"") + utf8ToAnsi(name) + "\"";
    ProgressStack& progress = ProgressOf(ui_);
    progress.open(3, title, false);
    const BlockKind* kind = kindCheck;
    Store::KeyFunction keyOf = [kind](const uint8_t* rec) { return kind->keyOf(rec); };
    store_.ReorganiseFileBlock(name, recordLength, kind->numberOfKeys, kind->keyDescrs(), keyOf,
                               [&](int32_t n) { progress.line(2, "Indexrecord: " + IntRight(n, 4)); });
    progress.close();
    // This second open decides whether the rebuild worked; the handle returned is the one it
    // gives.
    BlockHandle rebuilt = store_.OpenFileBlockOf(name, recordLength);
    if (headerDamaged && store_.StoreOK()) {
        const std::string file = std::filesystem::path(name).filename().string();
        ShowAnsiMessage(ui_, style::kInfo,
                        utf8ToAnsi(file + ".Dat var skadad och har byggts om: " + std::to_string(store_.UsedRecs(rebuilt)) +
                                   (counted >= 0 ? " av " + std::to_string(counted) : std::string()) +
                                   " poster kunde läsas. Filerna som de var ligger i \"" + keptIn + "\"."));
    }
    // The failure noted at the first open no longer holds once the rebuilt file is open.
    if (store_.StoreOK()) openFailure_ = {};
    return rebuilt;
}

void Session::CloseMemberFile() {
    if (membersOpen_) {
        // Changes that so far are only in club, such as a year chosen by SelectYear, reach the
        // database here. The result is not tested: the files are closed in any case.
        WriteCurrentClubBack();
        store_.CloseFileBlock(memberBlock_);
        memberBlock_ = kNoBlock;
        membersOpen_ = false;
        CloseYearFiles();
    }
    armGuards();
}

void Session::OpenMemberFile() {
    if (clubDbReady_ && currentClub_ > 0) {
        openFailure_ = {};
        // A command that writes takes a club only when none of its files is
        // damaged: a change never goes half into damaged files.
        // (Single-user: in network mode the files are checked as each opens
        // under its lock.)
        if (damagePolicy_ == DamagePolicy::Refuse && store_.networkMode() != 2 && !clubFilesSound()) {
            memberBlock_ = kNoBlock;
            membersOpen_ = false;
            remember(0);
            armGuards();
            // The hook runs on every way out, also when nothing was opened, so its receiver has to
            // ask the session for the state.
            if (hooks_.memberFileOpened) hooks_.memberFileOpened();
            return;
        }
        memberBlock_ = OpenWithRepair(blockPath(blocks::MemberName(currentClub_)), blocks::kMemberRecLen);
        membersOpen_ = store_.StoreOK();
        if (!membersOpen_) memberBlock_ = kNoBlock;
        remember(static_cast<int16_t>(membersOpen_ ? currentClub_ : 0));
        armGuards();
        // Selecting a club opens the year files that exist but makes none; only SelectYear asks
        // for creation.
        if (membersOpen_) OpenYearFiles(false);
    }
    if (hooks_.memberFileOpened) hooks_.memberFileOpened();
}

void Session::SelectClub(int n) {
    // This must come first: it writes the old club back under currentClub_, which changes below.
    CloseMemberFile();
    remember(static_cast<int16_t>(n));
    if (!clubDbReady_) {
        remember(0);
        return;
    }
    if (n == 0) {
        // A length of 9 means that records 1 to 8 exist, and from there on a blank club is
        // refused. The old club then stays in club and currentClub_, though its files are already
        // closed.
        if (clubFileLen_ > 8) {
            ShowMessage(ui_, style::kStatus, msgtext(msg::kTooManyCompetitions));
            return;
        }
        BlankClub(club);
        currentClub_ = 0;
        return;
    }
    int32_t recNo = n;
    // After a failed read OpenMemberFile finds no current club and opens nothing, but it still
    // calls the hook.
    if (!ReadClub(kReadNumber, {}, recNo)) currentClub_ = 0;
    OpenMemberFile();
}

// ------------------------------------------------------------ year files

void Session::OpenYearFiles(bool create) {
    int y = club.Tävlingsår();
    // No year, or one outside the range, ends here without a call of the hook. Only a year above
    // the range is also reset to 0.
    if (y <= 0 || y > blocks::kYears || currentClub_ <= 0) {
        if (y > blocks::kYears) club.setTävlingsår(0);
        return;
    }
    const std::string entry = blockPath(blocks::EntryName(y, currentClub_));
    const std::string team = blockPath(blocks::TeamName(y, currentClub_));
    entryBlock_ = OpenWithRepair(entry, blocks::kEntryRecLen);
    bool entryOpen = store_.StoreOK();
    // A data file that exists but cannot be opened is never replaced: that
    // would destroy the year's competitions. Only a missing file is created.
    if (readOnly()) create = false;  // nothing is created by a command that only reads
    if (!entryOpen && create && !store_.BlockExists(entry)) {
        // A new entry file has no competitions, so what the club record still counts for that year
        // is cleared with it.
        club.clearYearStatistics(y);
        store_.CreateFileBlock(entry, blocks::kEntryRecLen, 1, blocks::EntryKeys());
        if (store_.StoreOK()) {
            entryBlock_ = store_.OpenFileBlockOf(entry, blocks::kEntryRecLen);
            entryOpen = store_.StoreOK();
        }
    }
    bool teamOpen = false;
    if (entryOpen) {
        // Team files have no keys and hence no index to rebuild, so they are opened without
        // OpenWithRepair; their damage is only noted.
        teamBlock_ = store_.OpenFileBlockOf(team, blocks::kTeamRecLen, readOnly());
        teamOpen = store_.StoreOK();
        if (teamOpen) noteDamage(team, teamBlock_);
        else openFailure_ = store_.status();
        if (!teamOpen && create && !store_.BlockExists(team)) {
            store_.CreateFileBlock(team, blocks::kTeamRecLen, 0, blocks::NoKeys());
            if (store_.StoreOK()) {
                teamBlock_ = store_.OpenFileBlockOf(team, blocks::kTeamRecLen);
                teamOpen = store_.StoreOK();
            }
        }
    }
    yearOpen_ = entryOpen && teamOpen;
    // The two year files are open together or not at all: when the team file fails, the entry file
    // that did open is closed again.
    if (!yearOpen_) {
        if (entryOpen) store_.CloseFileBlock(entryBlock_);
        entryBlock_ = kNoBlock;
        teamBlock_ = kNoBlock;
    }
    armGuards();
    if (hooks_.yearFilesOpened) hooks_.yearFilesOpened();
    // This comes after the hook, which thus still sees the year that was tried. The 0 keeps club
    // from naming a year whose files are not open.
    if (!yearOpen_) club.setTävlingsår(0);
}

void Session::CloseYearFiles() {
    if (yearOpen_) {
        store_.CloseFileBlock(entryBlock_);
        store_.CloseFileBlock(teamBlock_);
        entryBlock_ = kNoBlock;
        teamBlock_ = kNoBlock;
        yearOpen_ = false;
    }
    armGuards();
}

// False means that the year was already chosen. True says only that it was changed: when its files
// could not be opened, the club's year is 0 afterwards.
bool Session::SelectYear(int y) {
    if (y == club.Tävlingsår()) return false;
    CloseYearFiles();
    // Only club in memory changes; the year reaches the database with the next write of the club
    // record.
    club.setTävlingsår(static_cast<int16_t>(y));
    OpenYearFiles(true);
    return true;
}

// ------------------------------------------------------------ FileStateOps

void Session::openClubDbInto(FileStates& s) { OpenClubDb(); fill(s); }
// These pairs fill s after the operation whether it succeeded or not, so the caller reads the
// outcome from s.
void Session::closeClubDbInto(FileStates& s) { CloseClubDb(); fill(s); }
void Session::selectClubInto(FileStates& s, int n, bool) { SelectClub(n); fill(s); }
void Session::closeMemberFileInto(FileStates& s) { CloseMemberFile(); fill(s); }
void Session::selectYearInto(FileStates& s, int y) { SelectYear(y); fill(s); }

void Session::resetCaches(FileStates& s) {
    if (hooks_.resetCaches) hooks_.resetCaches();
    clubCopy = club;
    fill(s);
}

ClubItems Session::readClubItems(FileStates& s) {
    ClubItems items{};
    for (auto& it : items) it = {Text("vakant"), false};
    if (!clubDbReady_) {
        fill(s);
        return items;
    }
    // The current club is read afresh from the file below, so changes still in memory have to be
    // written before that.
    if (membersOpen_) WriteCurrentClubBack();
    BlockHandle h = store_.OpenFileBlockOf(blockPath(blocks::kClubDb), blocks::kClubRecLen, readOnly());
    if (store_.StoreOK()) {
        clubFileLen_ = store_.FileLen(h);
        clubCount_ = store_.UsedRecs(h);
        InfoRec rec{};
        for (int i = 1; i <= blocks::kMaxClubs; ++i) {
            // The length is one past the last record: with 4, records 1 to 3 fill items 0 to 2 and
            // the rest stay "vakant".
            if (i > clubFileLen_ - 1) break;
            store_.GetRec(h, i, rec.data());
            // A record that cannot be read also stays "vakant", and the list goes on with the next
            // one.
            if (!store_.StoreOK()) continue;
            if (rec.DeletedMark() != 0) {
                items[i - 1] = {Text("raderad"), false};
            } else {
                ClubFromOem(rec);
                items[i - 1] = {rec.Klubbnamn(), true};
            }
        }
        if (currentClub_ > 0) {
            if (currentClub_ < clubFileLen_) {
                store_.GetRec(h, currentClub_, rec.data());
                // A current club that was deleted meanwhile, or can no longer be read, stops being
                // the current one.
                if (store_.StoreOK() && rec.DeletedMark() == 0) {
                    ClubFromOem(rec);
                    club = rec;
                } else {
                    currentClub_ = 0;
                }
            } else {
                currentClub_ = 0;
            }
        }
        store_.CloseFileBlock(h);
    }
    fill(s);
    return items;
}

}  // namespace tallux
