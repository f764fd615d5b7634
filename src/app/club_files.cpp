#include "app/club_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/context.h"
#include "ui/messages.h"
#include "workspace/read_by_key.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "store/blockfile.h"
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

// What a rebuild has moved aside, so that a failure can put it all back.
struct ClubFiles::RebuildState {
    InfoRec original{};
    std::vector<std::string> held;  // blocks whose old files wait under a holding name
    std::string current;            // the block now at "filetmp", if any
    bool currentCreated = false;    // whether a new block of that name was made
    BlockHandle aside = kNoBlock;
};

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
        ShowMessage(ui, style::kInfo, msgtext(static_cast<int16_t>(st.IsamError())));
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
    if (!ShowMessage(ui, style::kYesNo, Text("MRDataBas: ") + rec.Klubbnamn() + " raderas ")) {
        keepSelection();
        return false;
    }

    std::vector<std::string> names{blocks::MemberName(c)};
    for (int y = 1; y <= blocks::kYears; ++y) {
        names.push_back(blocks::EntryName(y, c));
        names.push_back(blocks::TeamName(y, c));
    }
    Text list;
    bool allGone = true;
    for (const auto& name : names) {
        const std::string path = s_.blockPath(name);
        if (!fileThere(withExt(path, "Dat"))) continue;
        st.DeleteFileBlock(path);
        if (st.StoreOK()) {
            list += "\"" + name + "\" ";
        } else {
            allGone = false;
            ShowAnsiMessage(ui, style::kStatus, Text("Filerna \"") + name + "\" kunde inta raderas!");
        }
    }
    ShowAnsiMessage(ui, style::kStatus, list);

    // A club whose files are still on disk keeps its record: a new club in
    // the same place would otherwise open the old club's members.
    bool deleted = false;
    if (allGone) {
        h = st.OpenFileBlock(s_.blockPath(blocks::kClubDb));
        if (st.StoreOK()) {
            st.DeleteRec(h, c);
            deleted = st.StoreOK();
            if (!deleted) ShowMessage(ui, style::kInfo, msgtext(static_cast<int16_t>(st.IsamError())));
            st.CloseFileBlock(h);
        }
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
    if (!ShowAnsiMessage(ui, style::kYesNo, "Alla medlemsdata, inkl. anmälda medlemmar, kommer att raderas Ok!"_ansi))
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
            ShowMessage(ui, style::kInfo, msgtext(static_cast<int16_t>(st.IsamError())));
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
    if (s_.clubCount() != 0 && !ShowMessage(ui, style::kYesNo, msgtext(msg::kFilesWillBeDestroyed))) return false;
    s_.CloseMemberFile();
    s_.CloseClubDb();
    const std::string name = blocks::kClubDb;
    const std::string path = s_.blockPath(name);
    // The old club database stays aside until the new one exists.
    bool aside = false;
    bool ok = true;
    if (fileThere(withExt(path, "Dat"))) {
        aside = renameBlock(name, kAsideName, true);
        if (!aside) {
            if (!fileThere(withExt(path, "Dat"))) renameBlock(kAsideName, name, false);
            ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
            ok = false;
        }
    }
    if (ok) {
        st.CreateFileBlock(path, blocks::kClubRecLen, 0, blocks::NoKeys());
        ok = st.StoreOK();
        if (!ok) {
            ShowMessage(ui, style::kInfo, msgtext(static_cast<int16_t>(st.IsamError())));
            if (aside) putBack(name);
        } else if (aside) {
            st.DeleteFileBlock(s_.blockPath(kAsideName));
        }
    }
    s_.OpenClubDb();
    members_.Blank();
    members_.resetCache();
    competitions_.resetRings();
    return ok;
}

// ------------------------------------------------------------ Kopiera

bool ClubFiles::copyFile(const std::string& fromDir, const std::string& toDir, const std::string& file,
                         int& ioError) {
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
    // The copy is written beside the target and renamed over it only when it
    // is whole, so a failed copy never destroys the copy made last time.
    const std::string target = toDir + "/" + file;
    const std::string part = target + ".kopia";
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
            ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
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
    if (ok && ::rename(part.c_str(), target.c_str()) != 0) {
        ioError = errno;
        ok = false;
    }
    if (ok) {
        if (int e = store::syncDirOf(target)) {
            ioError = e;
            ok = false;
        }
    } else {
        ::unlink(part.c_str());
    }
    pr.line(2, shown + IntRight(static_cast<int32_t>(total), 7) + (ok ? " ..done" : " ..error"));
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
    bool ok = false;
    if (EnoughMemory(kCopyBuffer)) {
        int ioError = 0;
        std::error_code ec;
        std::filesystem::create_directories(toDir, ec);
        bool sameDir = std::filesystem::equivalent(fromDir, toDir, ec);
        if (sameDir) {
            ShowAnsiMessage(ui, style::kInfo, "Kopian kan inte läggas i databiblioteket!"_ansi);
        } else {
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
            ok = true;
            for (const auto& f : files) {
                if (!copyFile(fromDir, toDir, f, ioError)) {
                    ok = false;
                    break;
                }
            }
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

namespace {
std::string holdingName(std::size_t i) { return std::string(kAsideName) + IntZeroPad(static_cast<int32_t>(i), 2); }
}  // namespace

bool ClubFiles::rebuildMembers(int cc, std::string& failedBlock) {
    RebuildState& rs = *rebuild_;
    Store& st = s_.store();
    Ui& ui = s_.ui();
    const std::string name = blocks::MemberName(cc);
    failedBlock = name;
    int32_t count = 0;
    if (!fileThere(withExt(s_.blockPath(name), "Dat"))) return true;
    if (!moveAside(name, blocks::kMemberRecLen, rs.aside, count)) return false;
    rs.current = name;
    rs.currentCreated = false;
    if (count > kMaxMembers) return false;  // more records than the renumbering can hold
    st.CreateFileBlock(s_.blockPath(name), blocks::kMemberRecLen, 1, blocks::MemberKeys());
    if (!st.StoreOK()) return false;
    rs.currentCreated = true;
    s_.OpenMemberFile();
    if (!s_.membersOpen()) return false;
    // The new file is written as one change when every member is in.
    st.BeginBatch(s_.memberBlock());
    clearCategoryCounts(s_.club);
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + " Recs:" + IntZeroPad(count, 4));

    std::array<bool, 1401> live{};
    for (int32_t n = 1; n <= count; ++n) {
        MedlRec rec{};
        st.GetRec(rs.aside, n, rec.data());
        if (!st.StoreOK()) return false;  // a member that cannot be read is never dropped silently
        if (rec.DeletedMark() != 0) continue;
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
    st.EndBatch(s_.memberBlock());
    if (!st.StoreOK()) return false;
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + msgtext(msg::kIndexingDone));

    st.CloseFileBlock(rs.aside);
    const std::string hold = holdingName(0);
    if (!renameBlock(kAsideName, hold, true)) {
        ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
        return false;
    }
    rs.held.push_back(name);
    rs.current.clear();
    return true;
}

bool ClubFiles::rebuildYear(int cc, int y, std::string& failedBlock) {
    RebuildState& rs = *rebuild_;
    Store& st = s_.store();
    Ui& ui = s_.ui();
    const std::string name = blocks::EntryName(y, cc);
    failedBlock = name;
    s_.club.setTävlingsår(static_cast<int16_t>(y));
    int32_t count = 0;
    if (!moveAside(name, blocks::kEntryRecLen, rs.aside, count)) return false;
    rs.current = name;
    rs.currentCreated = false;
    st.CreateFileBlock(s_.blockPath(name), blocks::kEntryRecLen, 1, blocks::EntryKeys());
    if (!st.StoreOK()) return false;
    rs.currentCreated = true;
    // Opens the new entry file and the year's existing team file (made
    // empty when it is missing). The year's statistics stay as they are:
    // the same competitions with the same entries are carried over.
    s_.OpenYearFiles(true);
    if (!s_.yearOpen()) return false;
    st.BeginBatch(s_.entryBlock());
    st.BeginBatch(s_.teamBlock());
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + " Recs:" + IntZeroPad(count, 4));

    for (int32_t n = 1; n <= count; ++n) {
        AnmRec rec{};
        st.GetRec(rs.aside, n, rec.data());
        if (!st.StoreOK()) return false;
        if (rec.DeletedMark() != 0) continue;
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
    st.EndBatch(s_.entryBlock());
    if (!st.StoreOK()) return false;
    st.EndBatch(s_.teamBlock());
    if (!st.StoreOK()) return false;
    ShowMessage(ui, style::kStatus, msgtext(msg::kIndexingFile) + name + ".Dat" + msgtext(msg::kIndexingDone));
    s_.CloseYearFiles();
    st.CloseFileBlock(rs.aside);
    const std::string hold = holdingName(static_cast<std::size_t>(y));
    if (!renameBlock(kAsideName, hold, true)) {
        ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
        return false;
    }
    rs.held.push_back(name);
    rs.current.clear();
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
    // A rebuild interrupted earlier left its old files aside: they may be the
    // only copy, so nothing is rebuilt until they have been looked after.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(blocks::kYears); ++i) {
        if (fileThere(withExt(s_.blockPath(holdingName(i)), "Dat"))) {
            ShowMessage(ui, style::kInfo,
                        msgtext(msg::kCannotRename) + holdingName(i) + msgtext(msg::kIndexBuildFailed));
            reopen(cc);
            pr.close();
            return false;
        }
    }

    RebuildState rs;
    rebuild_ = &rs;
    bool ok = false;
    std::string failedBlock;
    s_.OpenClubDb();
    int32_t n = cc;
    if (s_.clubDbReady() && s_.ReadClub(kReadNumber, {}, n)) {
        rs.original = s_.club;
        const int16_t year = s_.club.Tävlingsår();
        s_.club.setTävlingsår(0);  // the member file opens without its year files
        ok = rebuildMembers(cc, failedBlock);
        for (int y = 1; ok && y <= blocks::kYears; ++y) {
            if (!fileThere(withExt(s_.blockPath(blocks::EntryName(y, cc)), "Dat"))) continue;
            ok = rebuildYear(cc, y, failedBlock);
        }
        if (ok) {
            s_.CloseYearFiles();
            s_.club.setTävlingsår(year);
            ok = s_.WriteCurrentClubBack();
        }
    }

    if (!ok) {
        // Put every block back as it was before the rebuild began.
        s_.club = rs.original;
        s_.CloseYearFiles();
        s_.CloseMemberFile();
        st.CloseFileBlock(rs.aside);
        if (!rs.current.empty()) {
            if (rs.currentCreated) st.DeleteFileBlock(s_.blockPath(rs.current));
            renameBlock(kAsideName, rs.current, false);
        }
        for (std::size_t i = rs.held.size(); i-- > 0;) {
            const std::string& name = rs.held[i];
            const std::size_t slot = name.rfind("Medl", 0) == 0 ? 0 : std::stoul(name.substr(3, 2));
            st.DeleteFileBlock(s_.blockPath(name));
            renameBlock(holdingName(slot), name, false);
        }
        if (!failedBlock.empty())
            ShowAnsiMessage(ui, style::kInfo,
                            Text("Indexbygget av ") + failedBlock +
                                Text(" kunde inte slutföras. Klubbens filer är oförändrade."_ansi));
    } else {
        s_.CloseMemberFile();
        // Every block is complete: the old files can go.
        for (const auto& name : rs.held) {
            const std::size_t slot = name.rfind("Medl", 0) == 0 ? 0 : std::stoul(name.substr(3, 2));
            st.DeleteFileBlock(s_.blockPath(holdingName(slot)));
            if (!st.StoreOK())
                ShowMessage(ui, style::kInfo, msgtext(msg::kCannotRename) + name + msgtext(msg::kIndexBuildFailed));
        }
    }
    rebuild_ = nullptr;
    s_.CloseClubDb();
    reopen(cc);
    pr.close();
    return ok;
}

// ------------------------------------------------------------ commands

void InstallClubFileCommands(AppContext& ctx) {
    auto files = std::make_shared<ClubFiles>(ctx.workspace);
    CommandRegistry& reg = ctx.app.commands();
    for (int c = 1; c <= blocks::kMaxClubs; ++c)
        reg.add(cmd::kDeleteClub1 + c - 1, [files, c] { files->DeleteClub(c); });
    reg.add(cmd::kCopyFiles, [files] { files->CopyClubFiles(); });
    reg.add(cmd::kRebuildFiles, [files] { files->RebuildClubFiles(); });
    reg.add(cmd::kCreateClubDb, [files] { files->CreateClubDatabase(); });
    reg.add(cmd::kDeleteAllMembers, [files] { files->DeleteAllMembers(); });
}

}  // namespace tallux
