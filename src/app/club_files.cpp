#include "app/club_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/backup_archive.h"
#include "app/context.h"
#include "app/file_check.h"
#include "exchange/import.h"
#include "ui/messages.h"
#include "workspace/read_by_key.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "workspace/copy_plan.h"
#include "competitions/counters.h"
#include "store/blockfile.h"
#include "store/opjournal.h"
#include "store/feerec.h"
#include "store/record_keys.h"
#include "store/message_numbers.h"
#include "store/text.h"

namespace tallux {

namespace {

constexpr int32_t kCopyBuffer = 32768;
constexpr std::size_t kCopyBlock = 32767;
constexpr std::size_t kCopyDirMax = 64;  // KopiaBibliotek holds 64 characters

std::string withExt(const std::string& path, std::string_view ext) { return store::blockPath(path, ext); }

// Data-directory paths are file-system (UTF-8) paths; the letter case of a
// file's name is ignored.
bool fileThere(const std::string& path) { return store::existsIgnoringCase(path); }

// The extension a block's file gets on disk under a given name: the aside
// name keeps the dialogue file in lower case, as it always has.
std::string extFor(const std::string& blockName, std::string_view ext) {
    if (ext == "Dia" && blockName.size() >= 7 && blockName.compare(blockName.size() - 7, 7, kAsideName) == 0)
        return "dia";
    return std::string(ext);
}

// Sets the fee-category rows' member numbers and sums to 0; the fees stay.
void clearCategoryCounts(InfoRec& c) {
    for (int r = 0; r < info::kCategoryRows; ++r) {
        c.setKategoriAntal(r, 0);
        c.setKategoriSumma(r, Money{});
    }
}

}  // namespace

ClubFiles::ClubFiles(Session& session, MemberStore& members, CompetitionStore& competitions)
    : s_(session), members_(members), competitions_(competitions) {
    for (std::size_t i = 0; i < table_.size(); ++i) table_[i] = static_cast<int16_t>(i);
}

ClubFiles::ClubFiles(Workspace& w) : ClubFiles(w.session, w.members, w.competitions) {}

std::string ClubFiles::DefaultCopyDirectory() const {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/Medl/Reserv";
    std::filesystem::path d(s_.dataDirectory());
    return (d.parent_path() / "Reserv").string();
}

// ------------------------------------------------------------ moving blocks

bool ClubFiles::renameBlock(const std::string& from, const std::string& to, bool stopAtFirstFailure) {
    // Nothing may wait in the journal for files that change their names.
    s_.store().Checkpoint();
    const std::string fromPath = s_.blockPath(from);
    const std::string toPath = s_.blockPath(to);
    std::string dataFile;
    if (!store::existsIgnoringCase(withExt(fromPath, "Dat"), &dataFile)) return false;
    // Never rename over files that are there already: they may be the only
    // copy left by an earlier run that was interrupted.
    for (const char* ext : {"Dat", "Ix", "Dia", "Jnl"})
        if (store::existsIgnoringCase(withExt(toPath, ext))) return false;
    bool ok = true;
    for (const char* ext : {"Dat", "Ix", "Dia", "Jnl"}) {
        std::string src;
        if (!store::existsIgnoringCase(withExt(fromPath, ext), &src)) continue;
        const std::string dst = withExt(toPath, extFor(to, ext));
        if (::rename(src.c_str(), dst.c_str()) != 0) {
            if (std::string_view(ext) == "Dia") continue;  // the dialogue file is remade by the engine
            ok = false;
            if (stopAtFirstFailure) break;
        }
    }
    store::syncDirOf(dataFile);
    return ok;
}

bool ClubFiles::moveAside(const std::string& name, int32_t recordLength, int32_t& handle, int32_t& count) {
    handle = kNoBlock;
    count = 0;
    Ui& ui = s_.ui();
    if (!renameBlock(name, kAsideName, true)) {
        // Undo a half-done rename so the block keeps its own name.
        if (!fileThere(withExt(s_.blockPath(name), "Dat"))) renameBlock(kAsideName, name, false);
        ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
        return false;
    }
    Store& st = s_.store();
    handle = s_.OpenWithRepair(s_.blockPath(kAsideName), recordLength);
    if (!st.StoreOK()) {
        ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
        handle = kNoBlock;
        renameBlock(kAsideName, name, false);
        return false;
    }
    count = st.FileLen(handle) - 1;
    ProgressOf(s_.ui()).line(2, name);
    return true;
}

bool ClubFiles::putBack(const std::string& name) {
    Store& st = s_.store();
    if (fileThere(withExt(s_.blockPath(name), "Dat"))) {
        st.DeleteFileBlock(s_.blockPath(name));
        if (!st.StoreOK()) return false;
    }
    return renameBlock(kAsideName, name, false);
}

// ------------------------------------------------------------ reopening

void ClubFiles::reopen(int club) {
    s_.OpenClubDb();
    if (club > 0 && s_.clubDbReady()) s_.SelectClub(club);
    members_.Blank();
    members_.resetCache();
    competitions_.resetRings();
}

// ------------------------------------------------------------ Radera klubb

bool ClubFiles::DeleteClub(int c) {
    Ui& ui = s_.ui();
    Store& st = s_.store();
    const int remembered = s_.currentClub();
    s_.CloseMemberFile();
    auto keepSelection = [&] {
        if (remembered > 0 && s_.clubDbReady()) s_.SelectClub(remembered);
    };
    if (!s_.clubDbReady() || s_.membersOpen() || c <= 0 || c >= s_.clubFileLen()) {
        keepSelection();
        return false;
    }
    InfoRec rec{};
    BlockHandle h = st.OpenFileBlock(s_.blockPath(blocks::kClubDb));
    if (!st.StoreOK()) {
        keepSelection();
        return false;
    }
    st.GetRec(h, c, rec.data());
    const bool readOk = st.StoreOK();
    st.CloseFileBlock(h);
    if (!readOk || rec.DeletedMark() != 0) {
        keepSelection();
        return false;
    }
    if (!AskBeforeDestroying(ui, Text("MRDataBas: ") + rec.Klubbnamn() + " raderas ")) {
        keepSelection();
        return false;
    }

    std::vector<std::string> names{blocks::MemberName(c)};
    for (int y = 1; y <= blocks::kYears; ++y) {
        names.push_back(blocks::EntryName(y, c));
        names.push_back(blocks::TeamName(y, c));
    }
    // The club record goes first, as one change; then its files. A crash in
    // between leaves files of no club, which a new club in the same place
    // sets aside instead of taking over (CreateMemberFile).
    bool deleted = false;
    h = st.OpenFileBlockOf(s_.blockPath(blocks::kClubDb), blocks::kClubRecLen);
    if (st.StoreOK()) {
        st.DeleteRec(h, c);
        deleted = st.StoreOK();
        if (!deleted) ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
        st.CloseFileBlock(h);
    } else {
        ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
    }
    if (deleted) {
        Text list;
        for (const auto& name : names) {
            const std::string path = s_.blockPath(name);
            if (!fileThere(withExt(path, "Dat"))) continue;
            st.DeleteFileBlock(path);
            if (st.StoreOK())
                list += "\"" + name + "\" ";
            else
                ShowAnsiMessage(ui, style::kStatus, Text("Filerna \"") + name + "\" kunde inta raderas!");
        }
        ShowAnsiMessage(ui, style::kStatus, list);
    }
    s_.RefreshClubCounts();
    s_.setCurrentClub(0);
    s_.clubListPosition = 0;
    if (remembered == 0 || remembered == c) {
        BlankClub(s_.club);
        s_.setCurrentClub(0);
    } else {
        s_.SelectClub(remembered);
    }
    members_.resetCache();
    competitions_.resetRings();
    return deleted;
}

// ------------------------------------------------------------ Radera alla medlemmar

bool ClubFiles::DeleteAllMembers() {
    Ui& ui = s_.ui();
    Store& st = s_.store();
    if (!s_.membersOpen() || s_.memberCount() <= 0) return false;
    if (!AskBeforeDestroyingAnsi(ui, "Alla medlemsdata, inkl. anmälda medlemmar, kommer att raderas Ok!"_ansi))
        return false;
    ProgressStack& pr = ProgressOf(ui);
    pr.open(3, "", false);
    pr.line(2, "Skapar nya medlemsfiler");
    const int cc = s_.currentClub();
    const std::string name = blocks::MemberName(cc);
    s_.CloseMemberFile();

    // The old members stay aside until the new, empty file is open.
    bool ok = renameBlock(name, kAsideName, true);
    if (!ok) {
        if (!fileThere(withExt(s_.blockPath(name), "Dat"))) renameBlock(kAsideName, name, false);
        ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
    } else {
        st.CreateFileBlock(s_.blockPath(name), blocks::kMemberRecLen, 1, blocks::MemberKeys());
        ok = st.StoreOK();
        if (ok) {
            s_.OpenMemberFile();
            ok = s_.membersOpen();
        }
        if (ok) {
            st.DeleteFileBlock(s_.blockPath(kAsideName));
            if (!st.StoreOK())
                ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
        } else {
            ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
            putBack(name);
        }
    }
    if (!s_.membersOpen()) s_.OpenMemberFile();
    if (ok) {
        clearCategoryCounts(s_.club);
        s_.WriteCurrentClubBack();
        s_.RefreshClubCounts();
    }
    members_.Blank();
    members_.resetCache();
    pr.close();
    return ok;
}

// ------------------------------------------------------------ Skapa nya

bool ClubFiles::CreateClubDatabase() {
    Ui& ui = s_.ui();
    Store& st = s_.store();
    if (s_.clubCount() != 0 && !AskBeforeDestroying(ui, msgtext(msg::kFilesWillBeDestroyed))) return false;
    s_.CloseMemberFile();
    s_.CloseClubDb();
    const std::string name = blocks::kClubDb;
    const std::string path = s_.blockPath(name);
    // The new club database is made whole beside the old one and then put in
    // its place with one rename: a crash leaves the old one or the new one.
    st.Checkpoint();
    const std::string fresh = s_.blockPath(std::string(kAsideName) + "-ny");
    if (fileThere(withExt(fresh, "Dat"))) st.DeleteFileBlock(fresh);
    st.CreateFileBlock(fresh, blocks::kClubRecLen, 0, blocks::NoKeys());
    bool ok = st.StoreOK();
    if (ok) {
        std::string target;
        if (!store::existsIgnoringCase(withExt(path, "Dat"), &target)) target = withExt(path, "Dat");
        std::string made;
        store::existsIgnoringCase(withExt(fresh, "Dat"), &made);
        ok = ::rename(made.c_str(), target.c_str()) == 0;
        if (ok) ok = store::syncDirOf(target) == 0;
        if (!ok) {
            ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
            st.DeleteFileBlock(fresh);
        }
    } else {
        ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
    }
    s_.OpenClubDb();
    members_.Blank();
    members_.resetCache();
    competitions_.resetRings();
    return ok;
}

// ------------------------------------------------------------ Kopiera

// One file into toDir as FILE.kopia, synced; copied is false when the source
// is not there (passed over silently).
bool ClubFiles::copyFile(const std::string& fromDir, const std::string& toDir, const std::string& file,
                         int& ioError, bool& copied) {
    copied = false;
    std::string src;
    if (!store::existsIgnoringCase(fromDir + "/" + file, &src)) return true;  // nothing to copy
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        // The file is there but cannot be read: the copy would lack it, so
        // the copy fails rather than being reported as done.
        ioError = errno;
        return false;
    }
    ProgressStack& pr = ProgressOf(s_.ui());
    const Text shown = "/" + file + " bytes:";
    // The copy is written beside the target; it replaces the target only
    // together with the other files of the copy.
    const std::string part = toDir + "/" + file + kCopyPartSuffix;
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ioError = errno;
        ::close(in);
        pr.line(2, shown + IntRight(0, 7) + " ..error");
        return false;
    }
    std::vector<char> buffer(kCopyBuffer);
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), kCopyBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            ioError = errno;
            ok = false;
            break;
        }
        if (n == 0) break;
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = ::pwrite(out, buffer.data() + done, static_cast<std::size_t>(n - done), total + done);
            if (w < 0) {
                if (errno == EINTR) continue;
                ioError = errno;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
        total += n;
        pr.line(2, shown + IntRight(static_cast<int32_t>(total), 7));
    }
    if (ok && ::fsync(out) != 0) {
        ioError = errno;
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        ioError = errno;
        ok = false;
    }
    ::close(in);
    if (!ok) ::unlink(part.c_str());
    copied = ok;
    pr.line(2, shown + IntRight(static_cast<int32_t>(total), 7) + (ok ? " ..done" : " ..error"));
    return ok;
}

namespace {

// The name a file has in dir (its letter case there), or the name itself.
std::string nameIn(const std::string& dir, const std::string& file) {
    std::string found;
    if (store::existsIgnoringCase(dir + "/" + file, &found)) return std::filesystem::path(found).filename().string();
    return file;
}

// A journal left in the copy directory belongs to the old copy's files:
// what it holds is written into them first, so that the old copy is whole
// and nothing of it is ever played over the new files. One that does not
// belong to them is set aside with the files the new copy replaces.
// 0, or the errno why it could not be played.
int settleJournal(const std::string& dir, std::vector<std::string>& aside) {
    const std::string path = store::opJournalPath(dir);
    if (!fileThere(path)) return 0;
    auto errnoOf = [](const store::IoError& e) { return e.dosError != 0 ? e.dosError : EIO; };
    int fd = -1;
    if (store::IoError e = store::openOpJournal(path, fd)) return errnoOf(e);
    store::OpScan scan;
    int rc = 0;
    if (store::IoError e = store::scanOpJournal(fd, scan)) rc = errnoOf(e);
    std::string why;
    if (rc == 0 && !scan.records.empty()) {
        if (!store::opRecordsMatchFiles(dir, scan.records, why))
            aside.push_back(store::kOpJournalName);
        else if (store::IoError e = store::replayOpJournal(dir, fd))
            rc = errnoOf(e);
    }
    ::close(fd);
    return rc;
}

}  // namespace

// The files of the copy into toDir, switched in whole (workspace/copy_plan.h);
// toDir's copy lock is held.
bool ClubFiles::copyInto(const std::string& fromDir, const std::string& toDir, int cc, int yy, int& ioError) {
    std::vector<std::string> files{std::string(blocks::kClubDb) + ".Dat"};
    if (cc > 0) {
        files.push_back(blocks::MemberName(cc) + ".Dat");
        files.push_back(blocks::MemberName(cc) + ".Ix");
        if (yy > 0) {
            files.push_back(blocks::EntryName(yy, cc) + ".Dat");
            files.push_back(blocks::EntryName(yy, cc) + ".Ix");
            files.push_back(blocks::TeamName(yy, cc) + ".Dat");
            files.push_back(blocks::TeamName(yy, cc) + ".Ix");
        }
    }
    CopyPlan plan;
    ioError = settleJournal(toDir, plan.aside);
    bool ok = ioError == 0;
    // 1. Every file beside its target, synced; the old copy stays whole.
    for (const auto& f : files) {
        if (!ok) break;
        bool copied = false;
        ok = copyFile(fromDir, toDir, f, ioError, copied);
        if (ok && copied && f == std::string(blocks::kClubDb) + ".Dat") {
            // The copy directory is a directory of its own: it gets an
            // identity of its own, and a journal of the data directory is
            // never played there.
            if (store::IoError e = store::clearDirIdentity(toDir + "/" + f + kCopyPartSuffix)) {
                ok = false;
                ioError = e.dosError != 0 ? e.dosError : EIO;
            }
        }
        if (copied) plan.renames.push_back({f + kCopyPartSuffix, nameIn(toDir, f)});
    }
    if (ok && cc > 0) {
        // The club's files that this copy does not bring (the other
        // years, or every year when none is open) are of another
        // moment: their entries name members by numbers that a
        // rebuild may have changed since, and the club record's year
        // statistics are now those of the data directory. They are
        // set aside, never left beside the new copy and never deleted.
        std::vector<std::string> names{blocks::MemberName(cc)};
        for (int y = 1; y <= blocks::kYears; ++y) {
            names.push_back(blocks::EntryName(y, cc));
            names.push_back(blocks::TeamName(y, cc));
        }
        for (const auto& n : names)
            for (const char* ext : {".Dat", ".Ix"}) {
                const std::string f = n + ext;
                const bool brought = std::any_of(plan.renames.begin(), plan.renames.end(), [&](const auto& r) {
                    return r.from == f + kCopyPartSuffix;
                });
                if (!brought && fileThere(toDir + "/" + f)) plan.aside.push_back(nameIn(toDir, f));
            }
    }
    if (!plan.aside.empty()) plan.asideDirectory = NewSetAsideName(toDir);
    // 2. The plan: from here on the new copy is the copy.
    if (ok && (ioError = CommitCopyPlan(toDir, plan)) != 0) {
        // Not surely committed: taken back, the old copy stays.
        ok = false;
        ::unlink((toDir + "/" + kCopyPlanName).c_str());
    }
    // 3. The switch.
    std::string failed;
    if (ok && (ioError = CarryOutCopyPlan(toDir, plan, failed)) != 0) ok = false;
    if (!ok && !fileThere(toDir + "/" + kCopyPlanName))
        for (const auto& r : plan.renames) ::unlink((toDir + "/" + r.from).c_str());
    return ok;
}

bool ClubFiles::CopyClubFiles() {
    Ui& ui = s_.ui();
    if (!EnoughMemory(2048)) {
        ShowMessage(ui, style::kStatus, msgtext(msg::kOutOfMemory) + msgtext(msg::kWhileCopying));
        return false;
    }
    Text target = TrimRight(s_.club.KopiaBibliotek());
    if (target.empty()) target = utf8ToAnsi(DefaultCopyDirectory());
    Text answer = ui.askDirectory("kopiera till..", target + "/");
    while (answer.size() > 1 && answer.back() == '/') answer.pop_back();
    if (answer.empty()) return false;
    // A directory too long for the club record is used but not remembered.
    if (answer.size() <= kCopyDirMax) s_.club.setKopiaBibliotek(answer);

    ProgressStack& pr = ProgressOf(ui);
    pr.open(3, "kopiering", false);
    const int cc = s_.membersOpen() ? s_.currentClub() : 0;
    const int yy = s_.yearOpen() ? s_.year() : 0;
    s_.CloseMemberFile();
    s_.CloseClubDb();

    const std::string fromDir = s_.dataDirectory();
    const std::string toDir = ansiToUtf8(answer);
    s_.store().Checkpoint();  // the files as the journal leaves them
    bool ok = false;
    if (EnoughMemory(kCopyBuffer)) {
        int ioError = 0;
        std::error_code ec;
        std::filesystem::create_directories(toDir, ec);
        bool sameDir = std::filesystem::equivalent(fromDir, toDir, ec);
        CopyDirectoryLock lock;
        if (sameDir) {
            ShowAnsiMessage(ui, style::kInfo, "Kopian kan inte läggas i databiblioteket!"_ansi);
        } else if ((ioError = lock.take(toDir)) != 0) {
            ShowMessage(ui, style::kInfo, msgtext(msg::kCopyFailed) + IntZeroPad(ioError, 3));
        } else if (CopyRecovery r = FinishInterruptedCopy(toDir, true); !r.ok) {
            ShowAnsiMessage(ui, style::kInfo, utf8ToAnsi(r.problem));
        } else if (std::string used = DataFileInUse(toDir); !used.empty()) {
            ShowAnsiMessage(ui, style::kInfo,
                            utf8ToAnsi("Kopian görs inte: filen \"" + used +
                                       "\" i kopiebiblioteket används av ett annat program. Inga filer har ändrats."));
        } else {
            ok = copyInto(fromDir, toDir, cc, yy, ioError);
            if (ok) {
                ShowMessage(ui, style::kInfo,
                            msgtext(msg::kCopyProgram) + " nr." + IntZeroPad(cc, 2) + msgtext(msg::kCopiedTo) +
                                AnsiToOemText(answer) + msgtext(msg::kCopySucceeded));
            } else {
                ShowMessage(ui, style::kInfo, msgtext(msg::kCopyFailed) + IntZeroPad(ioError, 3));
            }
        }
    } else {
        ShowMessage(ui, style::kStatus, msgtext(msg::kOutOfMemory) + msgtext(msg::kWhileCopying));
    }
    reopen(cc);
    pr.close();
    return ok;
}

// ------------------------------------------------------------ Indexbygg

// The rebuild works in place, as one operation: every record is read
// first, the block is emptied and the records are added again through the
// registers' add paths. Nothing reaches the files before the operation
// ends, and then all of the club's files change at once.
bool ClubFiles::rebuildMembers(int cc, std::string& failedBlock) {
    Store& st = s_.store();
    Ui& ui = s_.ui();
    const std::string name = blocks::MemberName(cc);
    failedBlock = name;
    if (!s_.membersOpen()) return false;
    const BlockHandle h = s_.memberBlock();
    const int32_t count = st.FileLen(h) - 1;
    if (count > kMaxMembers) return false;  // more records than the renumbering can hold
    std::vector<std::pair<int32_t, MedlRec>> old;
    for (int32_t n = 1; n <= count; ++n) {
        MedlRec rec{};
        st.GetRec(h, n, rec.data());
        if (!st.StoreOK()) return false;  // a member that cannot be read is never dropped silently
        if (rec.DeletedMark() != 0) continue;
        old.emplace_back(n, rec);
    }
    ProgressOf(s_.ui()).line(2, name);
    st.ClearFileBlock(h);
    if (!st.StoreOK()) return false;
    clearCategoryCounts(s_.club);
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + " Recs:" + IntZeroPad(count, 4));
    std::array<bool, 1401> live{};
    for (auto& [n, rec] : old) {
        MemberFromOem(rec);
        members_.current = rec;
        int32_t no = 0;
        if (!members_.SaveMember(true, no)) return false;
        table_[static_cast<std::size_t>(n)] = static_cast<int16_t>(no);
        live[static_cast<std::size_t>(n)] = true;
        ProgressOf(s_.ui()).line(2, "Rec:" + IntRight(no, 4) + " " + members_.current.Lnr());
    }
    for (std::size_t i = 1; i < table_.size(); ++i)
        if (!live[i]) table_[i] = kNoMemberNumber;
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + msgtext(msg::kIndexingDone));
    return true;
}

bool ClubFiles::rebuildYear(int cc, int y, std::string& failedBlock) {
    Store& st = s_.store();
    Ui& ui = s_.ui();
    const std::string name = blocks::EntryName(y, cc);
    failedBlock = name;
    s_.CloseYearFiles();
    s_.club.setTävlingsår(static_cast<int16_t>(y));
    s_.OpenYearFiles(false);
    if (!s_.yearOpen()) return false;
    const BlockHandle h = s_.entryBlock();
    const int32_t count = st.FileLen(h) - 1;
    std::vector<AnmRec> old;
    for (int32_t n = 1; n <= count; ++n) {
        AnmRec rec{};
        st.GetRec(h, n, rec.data());
        if (!st.StoreOK()) return false;
        if (rec.DeletedMark() != 0) continue;
        old.push_back(rec);
    }
    ProgressOf(s_.ui()).line(2, name);
    st.ClearFileBlock(h);
    if (!st.StoreOK()) return false;
    // The year's statistics stay as they are: the same competitions with the
    // same entries are carried over.
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + " Recs:" + IntZeroPad(count, 4));
    for (AnmRec& rec : old) {
        CompetitionFromOem(rec);
        competitions_.current = rec;
        competitions_.team = LagRec{};
        int32_t t = rec.TeamRecNo();
        if (t > 0) {
            KeyRead tr = competitions_.ReadTeamRecord(kReadNumber, t);
            if (!tr.found) {
                competitions_.team = LagRec{};
                competitions_.current.setTeamRecNo(0);
            } else if (competitions_.team.TeamTotal() == 0) {
                competitions_.DropTeamRecord(true, t);
                competitions_.current.setTeamRecNo(0);
            }
        }
        // Every used row is renumbered, wherever it stands in the table.
        for (int k = 1; k <= anm::kSlots; ++k) {
            EntrySlot e = competitions_.current.Entry(k);
            const int32_t m = e.MemberRecNo();
            if (m <= 0) continue;
            const int16_t to = m < static_cast<int32_t>(table_.size()) ? table_[static_cast<std::size_t>(m)]
                                                                        : kNoMemberNumber;
            e.setMemberRecNo(to);
            competitions_.current.setEntry(k, e);
        }
        int32_t no = 0;
        if (!competitions_.StoreCompetition(true, no)) return false;
        const AnmRec& c = competitions_.current;
        ProgressOf(s_.ui()).line(2, "Rec:" + IntRight(no, 4) + " " + AnsiToOemText(c.CompWeekday()) + " " +
                               AnsiToOemText(c.CompDate()));
    }
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + msgtext(msg::kIndexingDone));
    s_.CloseYearFiles();
    return true;
}

bool ClubFiles::RebuildClubFiles() {
    Ui& ui = s_.ui();
    Store& st = s_.store();
    if (!s_.clubDbReady()) {
        ShowMessage(ui, style::kStatus, msgtext(msg::kNoDatabase));
        return false;
    }
    if (!EnoughMemory(2802)) return false;
    for (std::size_t i = 0; i < table_.size(); ++i) table_[i] = static_cast<int16_t>(i);
    ProgressStack& pr = ProgressOf(ui);
    pr.open(3, "indexbygger", false);
    const int cc = s_.membersOpen() ? s_.currentClub() : 0;
    s_.CloseMemberFile();
    s_.CloseClubDb();
    if (cc == 0) {
        ShowMessage(ui, style::kStatus, msgtext(msg::kNoFurtherIndex));
        reopen(0);
        pr.close();
        return false;
    }
    bool ok = false;
    std::string failedBlock;
    s_.OpenClubDb();
    int32_t n = cc;
    if (s_.clubDbReady() && s_.ReadClub(kReadNumber, {}, n)) {
        const InfoRec original = s_.club;
        const int16_t year = s_.club.Tävlingsår();
        s_.club.setTävlingsår(0);  // the member file opens without its year files
        s_.OpenMemberFile();
        st.BeginOperation();
        ok = rebuildMembers(cc, failedBlock);
        for (int y = 1; ok && y <= blocks::kYears; ++y) {
            if (!st.BlockExists(s_.blockPath(blocks::EntryName(y, cc)))) continue;
            ok = rebuildYear(cc, y, failedBlock);
        }
        if (ok) {
            s_.CloseYearFiles();
            s_.club.setTävlingsår(year);
            ok = s_.WriteCurrentClubBack();
        }
        bool pending = false;
        if (ok) {
            ok = st.EndOperation();
            pending = !ok && st.IsamError() == isam_err::CommittedPending;
            if (!ok) failedBlock = blocks::MemberName(cc);
        } else {
            st.AbortOperation();
        }
        if (pending) {
            // Saved whole in the journal: the next open writes it into the files.
            ShowMessage(ui, style::kInfo, msgtext(static_cast<int16_t>(isam_err::CommittedPending)));
            s_.setCurrentClub(0);
            s_.CloseYearFiles();
            s_.CloseMemberFile();
        } else if (!ok) {
            s_.club = original;
            s_.setCurrentClub(0);  // nothing of the rebuild is written back on close
            s_.CloseYearFiles();
            s_.CloseMemberFile();
            if (!failedBlock.empty())
                ShowAnsiMessage(ui, style::kInfo,
                                Text("Indexbygget av ") + failedBlock +
                                    Text(" kunde inte slutföras. Klubbens filer är oförändrade."_ansi));
        }
    }
    s_.CloseMemberFile();
    s_.CloseClubDb();
    reopen(cc);
    pr.close();
    return ok;
}

// ------------------------------------------------------------ repair

bool ClubFiles::RepairClubFiles(int cc) {
    Ui& ui = s_.ui();
    Store& st = s_.store();
    s_.CloseMemberFile();
    s_.CloseClubDb();
    st.Checkpoint();
    std::vector<std::string> names{blocks::kClubDb, blocks::MemberName(cc)};
    for (int y = 1; y <= blocks::kYears; ++y) {
        names.push_back(blocks::EntryName(y, cc));
        names.push_back(blocks::TeamName(y, cc));
    }
    names.push_back(FeeLedgerName(cc));
    // The files as they are, first.
    const std::string aside = s_.SetAsideDirectory();
    if (aside.empty()) {
        ShowAnsiMessage(ui, style::kInfo, "Ingen kopia av filerna kunde läggas undan; inget reparerades."_ansi);
        return false;
    }
    std::error_code ec;
    const std::string jnl = store::opJournalPath(s_.dataDirectory());
    for (const auto& n : names)
        for (const char* ext : {"Dat", "Ix"}) {
            std::string found;
            if (store::existsIgnoringCase(s_.blockPath(n) + "." + ext, &found))
                std::filesystem::copy_file(found, aside + "/" + std::filesystem::path(found).filename().string(), ec);
            if (ec) break;
        }
    if (!ec && std::filesystem::exists(jnl, ec))
        std::filesystem::copy_file(jnl, aside + "/" + std::filesystem::path(jnl).filename().string(), ec);
    if (ec) {
        ShowAnsiMessage(ui, style::kInfo,
                        Text("Filerna kunde inte kopieras till \""_ansi) + utf8ToAnsi(aside) + "\"; inget reparerades.");
        return false;
    }
    ShowAnsiMessage(ui, style::kStatus, Text("En kopia av filerna ligger i \"") + utf8ToAnsi(aside) + "\".");
    // A journal that cannot be played is not the directory's: it goes (its
    // copy stays aside) and the files are taken as they are.
    BlockHandle probe = st.OpenFileBlockOf(s_.blockPath(blocks::kClubDb), blocks::kClubRecLen, true);
    const int32_t e = st.IsamError();
    if (probe != kNoBlock) st.CloseFileBlock(probe);
    if (e == isam_err::JournalForeign || e == isam_err::JournalDamaged) {
        std::filesystem::remove(jnl, ec);
        ShowAnsiMessage(ui, style::kStatus, "Journalen hörde inte till filerna och lades undan."_ansi);
    }
    // Every index from its data file.
    bool ok = true;
    for (const auto& n : names) {
        const std::string path = s_.blockPath(n);
        if (!st.BlockExists(path)) continue;
        const int32_t len = n.rfind("Medl", 0) == 0 && n != blocks::kClubDb ? blocks::kMemberRecLen
                            : n.rfind("Anm", 0) == 0                       ? blocks::kEntryRecLen
                            : n.rfind("Avg", 0) == 0                       ? static_cast<int32_t>(fee::kSize)
                                                                           : 0;
        if (len == 0) continue;
        const BlockKind* kind = BlockKindForLength(len);
        Store::KeyFunction keyOf = [kind](const uint8_t* rec) { return kind->keyOf(rec); };
        if (!st.ReorganiseFileBlock(path, len, kind->numberOfKeys, kind->keyDescrs(), keyOf)) {
            ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
            ok = false;
        }
    }
    // The counts from the records, as one change.
    s_.OpenClubDb();
    s_.SelectClub(cc);
    if (!ok || !s_.membersOpen()) {
        reopen(cc);
        return false;
    }
    const int16_t year = s_.club.Tävlingsår();
    st.BeginOperation();
    clearCategoryCounts(s_.club);
    const BlockHandle mh = s_.memberBlock();
    const int32_t memberLen = st.FileLen(mh);
    std::vector<Text> av(static_cast<std::size_t>(std::max(memberLen, 1)));
    std::vector<bool> live(av.size(), false);
    for (int32_t n = 1; n < memberLen; ++n) {
        MedlRec m{};
        st.GetRec(mh, n, m.data());
        if (!st.StoreOK() || m.DeletedMark() != 0) continue;
        MemberFromOem(m);
        CountMemberIn(s_.club, m.Av());
        av[static_cast<std::size_t>(n)] = m.Av();
        live[static_cast<std::size_t>(n)] = true;
    }
    for (int y = 1; y <= blocks::kYears; ++y) {
        if (!st.BlockExists(s_.blockPath(blocks::EntryName(y, cc)))) continue;
        s_.CloseYearFiles();
        s_.club.setTävlingsår(static_cast<int16_t>(y));
        s_.OpenYearFiles(true);  // a team file that is missing or empty is made anew
        if (!s_.yearOpen()) continue;
        s_.club.clearYearStatistics(y);
        const BlockHandle ah = s_.entryBlock();
        for (int32_t n = 1; n < st.FileLen(ah); ++n) {
            AnmRec a{};
            st.GetRec(ah, n, a.data());
            if (!st.StoreOK() || a.DeletedMark() != 0) continue;
            CompetitionFromOem(a);
            if (const int32_t tr = a.TeamRecNo(); tr > 0) {
                // A team reference to no team record is taken away.
                LagRec team{};
                bool there = tr < st.FileLen(s_.teamBlock());
                if (there) {
                    st.GetRec(s_.teamBlock(), tr, team.data());
                    there = st.StoreOK() && team.DeletedMark() == 0;
                }
                if (!there) {
                    a.setTeamRecNo(0);
                    competitions_.current = a;
                    competitions_.team = LagRec{};
                    if (!competitions_.RewriteCompetition(n)) ok = false;
                }
            }
            const FeeTable t = BuildFeeTable(a);
            for (int k = 1; k <= anm::kSlots; ++k) {
                const EntrySlot slot = a.Entry(k);
                const int32_t m = slot.MemberRecNo();
                if (m <= 0 || m >= memberLen || !live[static_cast<std::size_t>(m)]) continue;
                AddEntryToStatistics(s_.club, y, StatisticsRow(s_.club, av[static_cast<std::size_t>(m)]), slot, t, +1);
            }
        }
    }
    s_.CloseYearFiles();
    s_.club.setTävlingsår(year);
    ok = ok && s_.WriteCurrentClubBack() && st.EndOperation();
    if (!ok) {
        st.AbortOperation();
        ShowAnsiMessage(ui, style::kInfo, StoreErrorText(st.status()));
    }
    s_.CloseMemberFile();
    reopen(cc);
    return ok;
}

// ------------------------------------------------------------ Kontrollera

bool ClubFiles::CheckFiles(LogListSink& log) {
    const int cc = s_.membersOpen() ? s_.currentClub() : 0;
    // Written back and closed: the check reads the files as they lie on disk.
    s_.CloseMemberFile();
    s_.CloseClubDb();
    const std::string dir = s_.dataDirectory().empty() ? std::string(".") : s_.dataDirectory();
    ProgressStack& pr = ProgressOf(s_.ui());
    pr.open(1, "kontrollerar", false);
    std::vector<Text> lines;
    std::string error;
    const CheckResult result = CheckDataDirectory(
        dir,
        [&](const std::string& line) {
            if (!line.empty() && line[0] != ' ') pr.line(1, line.substr(0, line.find(':')));
            lines.push_back(utf8ToAnsi(line));
        },
        error);
    if (result == CheckResult::Unreadable) lines.push_back(utf8ToAnsi(error));
    pr.close();
    reopen(cc);
    log.begin("Kontrollera");
    for (const Text& l : lines) log.line(l);
    log.end();
    return result == CheckResult::Whole;
}

// ------------------------------------------------------------ commands

void InstallClubFileCommands(AppContext& ctx) {
    auto files = std::make_shared<ClubFiles>(ctx.workspace);
    CommandRegistry& reg = ctx.app.commands();
    for (int c = 1; c <= blocks::kMaxClubs; ++c)
        reg.add(cmd::kDeleteClub1 + c - 1, [files, c] { files->DeleteClub(c); });
    reg.add(cmd::kDeleteAllMembers, [files] { files->DeleteAllMembers(); });
}

}  // namespace tallux
