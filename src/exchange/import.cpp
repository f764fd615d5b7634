/*
 * Reads exchange files line by line, gathers the lines into records and stores them as clubs,
 * members, competitions and entries through the session and its stores. ImportPaths takes the
 * files in order; ImportFile makes one store operation of each, lets the "*" headers choose the
 * section and passes complete records to handleRecord, which calls the method for that section.
 * Those methods share compNo_, the slot counters and the fee table, so a competition must come
 * before its team and entry lines. Changes from those lines stay in memory until finishCompetition
 * writes the competition back. The file picker supplies the paths, and LogList carries the report
 * from the first file to the last.
 */
#include "exchange/import.h"

#include <fnmatch.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "workspace/termination.h"
#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "competitions/counters.h"
#include "workspace/member_store.h"
#include "rules/badges.h"
#include "store/text.h"

namespace tallux {

namespace {

// The key under which an open log list registers its closing with the termination handlers. Adding
// and removing must use the same key, or a handler would outlive its list.
constexpr const char* kGuardLog = "logglista";

// The fields each record line carries as the export writes it, by section
// and line of the record.
const std::vector<std::vector<int>> kRecordFields = {
    {18, 5, 5, 5, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {18}, {2, 5, 6, 7, 5}, {7}, {14}, {1}};

// Whether a last line that the file stops in, without its line end, was
// cut short: a record line with fewer fields than the export writes. A
// header or a comment is no record line, and a line with all its fields is
// taken as a whole one an editor saved without the final line end.
bool CutShort(const Text& line, int section, int lineOfRecord) {
    if (line.empty() || line[0] == '*' || line[0] == ';') return false;
    // A section or line number outside the table has no expected count, so the line passes as
    // whole. The test also keeps a negative number from becoming a huge index in the casts below.
    if (section < 0 || section >= static_cast<int>(kRecordFields.size())) return false;
    const auto& fields = kRecordFields[static_cast<std::size_t>(section)];
    if (lineOfRecord < 0 || lineOfRecord >= static_cast<int>(fields.size())) return false;
    // For the one-line record of the second row, 17 fields count as cut short and 18 as whole.
    // More fields than expected are not judged here; handleRecord warns of them.
    return IxportFieldCount(line) < fields[static_cast<std::size_t>(lineOfRecord)];
}
// Fourteen lines, the longest record in the table above, of 256 bytes each: 3584 bytes. It is used
// for the memory test in ImportFile; the buffer itself is a vector of texts.
constexpr int32_t kLineBufferBytes = 14 * 256;

// Upper-cased, then capitalised word by word, then cut.
Text Caps(std::string_view t, std::size_t width) { return CapitalizeWords(UpperText(t)).substr(0, width); }

// The case of the letters does not matter, so "bg" gives 1. Other texts, "PG" and an empty field
// among them, give 0.
int GiroKindOf(std::string_view field) {
    const Text u = UpperText(field);
    if (u == "BG") return 1;
    if (u == "BN") return 2;
    return 0;
}

}  // namespace

// ------------------------------------------------------------ log list

void CollectingLogList::begin(std::string_view name) {
    // A collecting list holds one document at a time: beginning a new one drops the lines of the
    // one before.
    documentName = Text(name);
    lines.clear();
}

// The termination handler holds a pointer to this object, so the list must be closed, and the
// handler removed with it, before the object is gone.
LogList::~LogList() { CloseLogList(); }

void LogList::OpenLogList(std::string_view name) {
    // Opening a list that is already open changes nothing: it keeps its first name and the lines
    // go on in it.
    if (open_) return;
    sink_.begin(name.substr(0, 31));
    open_ = true;
    // If the program is ended while the list is open, the handler closes it so that the sink still
    // gets its end call. CloseLogList takes the handler away again.
    TerminationHandlers::instance().add(kGuardLog, [this] { CloseLogList(); });
}

void LogList::LogLine(std::string_view text) {
    // A line logged before the list was opened, or after it was closed, opens one under a general
    // name rather than being lost.
    if (!open_) OpenLogList("logglista");
    sink_.line(text);
}

void LogList::CloseLogList() {
    if (!open_) return;
    // The mark is cleared before the sink is called, so a second call that arrives meanwhile
    // returns at once and the sink is ended once.
    open_ = false;
    sink_.end();
    TerminationHandlers::instance().remove(kGuardLog);
}

// ------------------------------------------------------------ the import

struct Importer::FileState {
    // Starts at the first section before a header has been seen. Lines gathered then are not
    // imported, because sectionStarted is still false.
    int section = 0;
    // The section in which the record being gathered began. When section differs from it, a header
    // has come and the record is over.
    int recordSection = 0;
    bool firstHeader = true;
    // Set by startSection at the first header met with the club database ready, and not cleared
    // again for this file. Without it no record reaches handleRecord.
    bool sectionStarted = false;
    bool stop = false;      // a refused record ends the file
    bool finished = false;  // an unknown or refused section ends the file
    int32_t lineNo = 0;     // lines read so far
    int32_t eofMarkLine = 0;  // the line where the closing end-of-file marks begin, 0 = none
    // A file of the club could not be made or opened: nothing of the file
    // is written (it would leave a club without its files).
    bool writeFailed = false;
    // The store's status at the moment writeFailed was set. ImportFile puts it back after the
    // abort, so that the log names the real cause.
    StoreStatus failure;
};

Importer::Importer(Session& session, MemberStore& members, CompetitionStore& competitions, Ui& ui, LogListSink& log)
    : s_(session), members_(members), comps_(competitions), ui_(ui), log_(log), file_(ui) {}

// A competition still waiting to be written goes first, since a failed write is logged and would
// open the closed list again.
Importer::~Importer() {
    finishCompetition();
    log_.CloseLogList();
}

// Skips one record and lets the file go on, where stopWith ends it. A record is handled directly
// after its last line is read, so the number shown is that of its last line. The problem count
// makes ImportPaths return false.
void Importer::refuse(FileState& f, std::string_view msg, bool box) {
    ++problems_;
    const Text text = Text(msg) + " Rad:" + IntRight(f.lineNo, 5);
    log_.LogLine(text);
    ShowAnsiMessage(ui_, box ? style::kInfo + style::kAsFilled : style::kStatus, text);
}

// Ends the reading of the file but does not undo it: records taken before this one are still
// committed by ImportFile, unless writeFailed is set as well. statusOnly wins over box.
void Importer::stopWith(FileState& f, std::string_view msg, bool box, bool statusOnly) {
    ++problems_;
    f.stop = true;
    log_.LogLine(msg);
    ShowAnsiMessage(ui_, box && !statusOnly ? style::kInfo + style::kAsFilled : style::kStatus, msg);
}

void Importer::finishCompetitionAtFileEnd() {
    // Must be read before finishCompetition, which clears both compExisting_ and resumeExisting_.
    // compNo_ is kept, so the next file may go on with entry lines of the same competition;
    // recordMedlanm then calls resumeCompetition.
    const bool existing = compNo_ > 0 && compExisting_;
    finishCompetition();
    resumeExisting_ = existing;
}

// The stored entries beyond those read so far count again since the end of
// the last file; the entry lines that go on overwrite them, so they are taken
// out once more, as when the competition was read.
void Importer::resumeCompetition() {
    resumeExisting_ = false;
    if (compNo_ <= 0 || !s_.yearOpen()) return;
    Counters counters(s_, comps_, members_);
    // With 3 entries read so far, slots 4 to kSlots are taken out. Slots 1 to 3 were counted as
    // they were read and stay in.
    for (int i = entrySlots_ + 1; i <= anm::kSlots; ++i) counters.AddEntry(comps_.current.Entry(i), fees_, -1);
    // Marks the remaining slots as taken out, so that the next finishCompetition counts back those
    // that were not overwritten.
    compExisting_ = true;
    compChanged_ = true;
}

// May be called again without harm: compExisting_ and compChanged_ are cleared on the way, so a
// second call neither counts nor writes. It must run before the year's files are closed or another
// competition becomes the current one.
void Importer::finishCompetition() {
    resumeExisting_ = false;
    // The stored entries that this run did not overwrite were taken out of
    // the counters when the competition was read; they count again now.
    if (compNo_ > 0 && compExisting_ && s_.yearOpen()) {
        Counters counters(s_, comps_, members_);
        // If 4 entries were read, slots 5 to kSlots are added back. fees_ was built from the
        // imported record, so these older entries count with the new fees.
        for (int i = entrySlots_ + 1; i <= anm::kSlots; ++i) counters.AddEntry(comps_.current.Entry(i), fees_, +1);
        compChanged_ = true;
    }
    writeCompetition();
    compExisting_ = false;
}

// Returns true also when there was nothing to write. False means that a write was tried and
// failed, and that it has been logged.
bool Importer::writeCompetition() {
    if (!compChanged_) return true;
    // Cleared before the write, so a failed write is reported once and not tried again at the next
    // finishCompetition.
    compChanged_ = false;
    if (compNo_ <= 0 || !s_.yearOpen()) return true;
    if (comps_.RewriteCompetition(compNo_)) return true;
    ++problems_;
    const Text msg{"Tävlingen kunde inte skrivas om."_ansi};
    log_.LogLine(msg);
    ShowAnsiMessage(ui_, style::kInfo + style::kAsFilled, msg);
    return false;
}

bool Importer::ImportPaths(const std::vector<Text>& paths) {
    const int n = static_cast<int>(paths.size());
    // Counted from 1 because ImportFile opens the log at k equal to 1 and closes it when k reaches
    // n. A cancelled run leaves the files after it untouched.
    for (int k = 1; k <= n && !aborted_; ++k) {
        const Text& p = paths[static_cast<std::size_t>(k - 1)];
        const std::size_t slash = p.rfind('/');
        // ImportFile joins the parts again with "/". So "a.txt" becomes "." and "a.txt", "/a.txt"
        // becomes an empty directory and "a.txt", and "/x/a.txt" becomes "/x" and "a.txt".
        const Text dir = slash == Text::npos ? Text(".") : (slash == 0 ? Text("") : p.substr(0, slash));
        const Text name = slash == Text::npos ? p : p.substr(slash + 1);
        ImportFile(dir, name, k, n);
    }
    // The last file has normally done this already, and then no competition is left to write. With
    // an empty list ImportFile was not called at all.
    finishCompetition();
    if (s_.membersOpen()) s_.WriteCurrentClubBack();
    return problems_ == 0 && !aborted_;
}

// Takes one file through a scan, the reading loop and the commit or abort. Problems with single
// records do not undo the file; a cancelled run, a club or year file that cannot be made or
// opened, and a failed commit do.
void Importer::ImportFile(std::string_view dir, std::string_view name, int k, int n) {
    if (k == 1) {
        log_.OpenLogList("importlogg");
        log_.LogLine("LOGGLISTA IMPORT");
        log_.LogLine("");
    }
    const Text path = Text(dir) + "/" + Text(name);
    // Ends the run's log after the last file or a cancelled run. Each return from this method has
    // to call it first, or the log would stay open.
    auto lastFile = [&] {
        if (k >= n || aborted_) {
            finishCompetition();
            if (s_.membersOpen()) s_.WriteCurrentClubBack();
            log_.LogLine("IMPORT KLAR!");
            log_.CloseLogList();
        }
    };
    // Tested before the file is opened and the operation begun, so there is nothing to undo on
    // this way out.
    if (!EnoughMemory(kLineBufferBytes)) {
        ++problems_;
        ShowAnsiMessage(ui_, style::kStatus, "Minnet på heapen räcker inte för variabeldeklaration."_ansi);
        log_.LogLine("Minnet på heapen räcker inte för variabeldeklaration."_ansi);
        lastFile();
        return;
    }
    std::vector<Text> buffer(14);
    // A file that cannot be opened is logged and counted as a problem, and the files after it are
    // still imported.
    if (!file_.OpenImportFile(path, 4)) {
        ++problems_;
        log_.LogLine(Text("Kan ej öppna IxportFile: \""_ansi) + path + "\" " + IoResultText(file_.ioResult()));
        file_.Abandon();
        lastFile();
        return;
    }
    log_.LogLine(Text(28, '='));
    log_.LogLine(Text("importerar \"") + path + "\"");
    log_.LogLine("");
    // The whole file is one change of the data files: all of it or nothing.
    Store& st = s_.store();
    // Every path from here reaches AbortOperation or EndOperation below. A return put in between
    // would leave the operation open.
    st.BeginOperation();

    FileState f;
    const auto& sections = IxportSections();
    bool anyLine = false;
    // A file saved in UTF-8 by another program would garble every letter
    // beyond ASCII: it is refused whole, before any of it is taken. A code
    // page 850 file whose bytes happen to form UTF-8 on some line is not.
    // The file is read in pieces, never held whole.
    int utf8Line = 0;
    // The scan also finds where the closing end-of-file marks begin. checkLine needs that to tell
    // them from stray control characters, so the scan must come before the first line is read.
    ScanIxportFile(path, f.eofMarkLine, utf8Line);
    if (const int u = utf8Line) {
        ++problems_;
        Text msg = utf8ToAnsi("Filen är sparad i UTF-8, inte i teckentabell 850. Rad:");
        msg += IntRight(u, 5);
        log_.LogLine(msg);
        ShowAnsiMessage(ui_, style::kInfo + style::kAsFilled, msg);
        f.finished = true;
        // A refused file is not read at all; this keeps it from being reported as empty as well.
        anyLine = true;
    }
    // One turn for each record: the inner loop gathers its lines, then the record is handled or
    // reported as incomplete.
    while (!file_.IxportEof() && !aborted_ && !f.stop && !f.finished) {
        int i = 0;
        f.recordSection = f.section;
        int32_t recordStart = 0;
        while (!file_.IxportEof()) {
            if (f.stop || f.finished) break;
            // A header of another section ends the record, whether or not it has all its lines.
            if (f.section != f.recordSection) break;
            // Tested before the next line is read, so a full record is handled while lineNo still
            // stands at its last line.
            if (f.section >= 0 && i >= sections[static_cast<std::size_t>(f.section)].lines) break;
            Text line;
            file_.ReadIxportLine(line);
            ++f.lineNo;
            anyLine = true;
            if (file_.lastLineCut()) {
                ++problems_;
                log_.LogLine(Text("Rad ") + IntRight(f.lineNo, 5) +
                             Text(" är längre än 255 tecken, resten av raden hoppades över."_ansi));
            }
            // A file that ends inside its last line was cut short (a copy
            // broken off, a full disk): that half line is not taken. A last
            // line that is only the DOS end-of-file mark is no such line.
            if (!file_.lastLineEnded() && file_.lastRawLine().find(kDosEofMark) == Text::npos &&
                CutShort(line, f.section, i)) {
                ++problems_;
                log_.LogLine(Text("Rad ") + IntRight(f.lineNo, 5) +
                             Text(" är ofullständig: filen slutar mitt i raden, raden togs inte med."_ansi));
                // The half line does not enter the buffer. If earlier lines of the same record
                // did, the record is short of lines and is reported as incomplete below.
                continue;
            }
            if (line.empty()) continue;
            if (!checkLine(f, line)) break;
            // checkLine may have shortened the line to nothing, so it is tested again before its
            // first character is read.
            if (line.empty()) continue;  // the end-of-file mark alone
            if (line[0] == '*') {
                f.section = FindIxportSection(line);
                if (f.section >= 0) {
                    log_.LogLine(Text("importerar \"") + Text(sections[static_cast<std::size_t>(f.section)].name) +
                                 "\"");
                    startSection(f);
                }
                // Tested after startSection, which may itself have refused the section. A refusal
                // has been logged there, so the message here is for an unknown header alone.
                if (f.section < 0) {
                    if (f.section == kSectionUnknown) {
                        MessageText() = AnsiToOemText(Text("Okänd identifierare! Rad:"_ansi) + IntRight(f.lineNo, 5));
                        log_.LogLine(OemToAnsiText(MessageText()));
                        ShowMessage(ui_, style::kInfo + style::kAsFilled);
                        ++problems_;
                    }
                    // Ends the reading, not the import: records taken before this header are still
                    // committed.
                    f.finished = true;
                    break;
                }
                // Lines ahead of the first header belong to no section. They are counted, reported
                // and dropped, and the record begins anew with the section just named.
                if (f.firstHeader) {
                    if (i > 0) {
                        log_.LogLine(Text("Rader före första rubriken hoppades över: "_ansi) + IntRight(i, 3));
                        ++problems_;
                    }
                    i = 0;
                    // Without this the inner loop could take the first header for a change of
                    // section and end an empty record.
                    f.recordSection = f.section;
                    f.firstHeader = false;
                }
            } else if (line[0] == ';') {
                // The message takes kMessageTextMax characters at most, while the log gets the
                // whole comment. A comment takes no place in the record, so it may stand between a
                // record's lines.
                MessageText() = AnsiToOemText(line.substr(0, kMessageTextMax));
                log_.LogLine(line);
                ShowAnsiMessage(ui_, style::kStatus, line.substr(0, kMessageTextMax));
            } else {
                // Kept for the report of an incomplete record, which names the line where the
                // record began.
                if (i == 0) recordStart = f.lineNo;
                buffer[static_cast<std::size_t>(i)] = line;
                ++i;
            }
        }
        const int need = f.recordSection >= 0 ? sections[static_cast<std::size_t>(f.recordSection)].lines : 0;
        // A record is handled when it has exactly the lines its section asks for. A header after 3
        // lines of a 5-line record comes to the next branch instead and is logged as 3 of 5. A
        // header with nothing gathered before it enters no branch.
        if (!f.finished && !f.stop && f.section == f.recordSection && i == need && f.sectionStarted) {
            handleRecord(f, f.recordSection, std::vector<Text>(buffer.begin(), buffer.begin() + i));
        } else if (i > 0 && f.sectionStarted) {
            ++problems_;
            log_.LogLine(Text("Ofullständig post från rad "_ansi) + IntRight(recordStart, 5) + ": " + IntRight(i, 2) +
                         " av " + IntRight(need, 2) + " rader, togs inte med");
        } else if (i > 0) {
            // Reached when the file ends before a header, or when so many lines came first that
            // they filled a record of the starting section.
            ++problems_;
            log_.LogLine(Text("Rader utan rubrik hoppades över från rad "_ansi) + IntRight(recordStart, 5));
        }
        if (f.finished || f.stop) break;
        // Cancelling is asked about between records, so a record is not left half handled.
        if (!aborted_ && ProgressOf(ui_).cancelled()) aborted_ = true;
    }
    if (!anyLine) {
        ++problems_;
        log_.LogLine("Filen är tom."_ansi);
    }
    if (aborted_) {
        log_.LogLine("");
        log_.LogLine("<< avbrutet >>");
        log_.LogLine("");
    }
    int32_t added = 0, modified = 0, lines = 0;
    file_.CloseIxportFile(added, modified, lines);
    if (file_.ioResult() != 0) {
        ++problems_;
        log_.LogLine(Text("Läsfel: "_ansi) + IoResultText(file_.ioResult()));
    }
    // Must come before the operation ends: the entries and totals of the last competition are
    // written here and have to be part of the same operation.
    finishCompetitionAtFileEnd();
    bool written = false;
    if (aborted_) {
        st.AbortOperation();
    } else if (f.writeFailed) {
        st.AbortOperation();
        // Set after the abort, so that the log line below names what made the file fail. If the
        // kept status is an ok one, a general write error is used in its place.
        st.SetStatus(f.failure.ok ? StoreStatus{false, isam_err::IoWrite, 0, isam_err::ClassIo} : f.failure);
    } else {
        // With no club open there is no club record to write back, and the operation can end at
        // once.
        written = !s_.membersOpen() || s_.WriteCurrentClubBack();
        if (written) written = st.EndOperation();
        else st.AbortOperation();
    }
    // Tested before the general failure below, because these changes are not lost: the records in
    // memory must not be set back to what they were before the file.
    if (!written && !aborted_ && st.IsamError() == isam_err::CommittedPending) {
        // Saved whole in the journal; the next open writes it into the files.
        ++problems_;
        log_.LogLine(Text("Filen är sparad i journalen men kunde inte skrivas klart i datafilerna; "
                          "den skrivs in nästa gång filerna öppnas."_ansi));
        log_.LogLine(Text("Adderade: ") + IntRight(added, 3) + " Modifierade: " + IntRight(modified, 3) +
                     " Rader: " + IntRight(lines, 3));
        log_.LogLine("");
        // Also makes lastFile end the log although files may remain.
        aborted_ = true;  // nothing more can be written to the directory now
        lastFile();
        return;
    }
    if (!written) {
        ++problems_;
        if (!aborted_)
            log_.LogLine(Text("Filen kunde inte skrivas till datafilerna, inget av den importerades: "_ansi) +
                         StoreErrorText(st.status()));
        else
            log_.LogLine("Inget av filen importerades."_ansi);
        // The files hold what they held before the file: so do the records here.
        int32_t club = s_.currentClub();
        // A club that the undone file itself had added can no longer be read, and then no club is
        // current.
        if (club > 0 && !s_.ReadClub(5, {}, club)) s_.setCurrentClub(0);
        // The open member file, the current records and what the two stores remember may still
        // show the undone changes. They are dropped before the club is selected again.
        s_.CloseMemberFile();
        members_.Blank();
        members_.resetCache();
        comps_.resetRings();
        compNo_ = 0;
        compExisting_ = false;
        if (club > 0) s_.SelectClub(club);
        // Nothing of the file was kept, so the log must not show added or changed records.
        added = modified = 0;
    }
    log_.LogLine(Text("Adderade: ") + IntRight(added, 3) + " Modifierade: " + IntRight(modified, 3) +
                 " Rader: " + IntRight(lines, 3));
    log_.LogLine("");
    lastFile();
}

// The file's changes are one operation (ImportFile); nothing is written
// between its records.
void Importer::beginBatches() {}

bool Importer::endBatches() { return true; }

// A line with control characters is no text line: the file is binary or
// damaged. The DOS end-of-file mark is the one control character taken, where
// old editors put it: at the very end of the file; it and what follows it on
// its line are dropped.
bool Importer::checkLine(FileState& f, Text& line) {
    // The bytes are tested as they stand in the file; the converted line is shortened to match.
    const Text& oem = file_.lastRawLine();
    for (std::size_t i = 0; i < oem.size(); ++i) {
        const auto c = static_cast<unsigned char>(oem[i]);
        if (c == static_cast<unsigned char>(kDosEofMark) && f.eofMarkLine > 0 && f.lineNo >= f.eofMarkLine) {
            // If the mark is the first byte, i is 0 and the line becomes empty, which the caller
            // skips. The smaller length is taken because resizing must not make the line longer.
            line.resize(std::min(line.size(), i));
            return true;
        }
        // Tab is allowed, and bytes from 0x80 up pass because they carry the letters beyond ASCII.
        // The first other control character ends the reading of the file.
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            ++problems_;
            Text msg = utf8ToAnsi("Filen innehåller otillåtna tecken (ingen textfil?) Rad:");
            msg += IntRight(f.lineNo, 5);
            log_.LogLine(msg);
            ShowAnsiMessage(ui_, style::kInfo + style::kAsFilled, msg);
            f.finished = true;
            return false;
        }
    }
    return true;
}

// Prepares for the section a header named. It refuses one by changing f.section, so the caller has
// to look at f.section again afterwards.
void Importer::startSection(FileState& f) {
    if (!s_.clubDbReady()) {
        ShowMessage(ui_, style::kNoDatabase);
        log_.LogLine(OemToAnsiText(MessageText()));
        ++problems_;
        f.section = kSectionRefused;
        return;
    }
    f.sectionStarted = true;
    switch (f.section) {
        case kSectionBas:
            // A competition in work belongs to the club before, so it is written while that club's
            // files are still open. With compNo_ at 0, entry lines are then refused until a new
            // competition is read.
            finishCompetition();
            compNo_ = 0;
            // What the previous club's files took in is written before they close.
            if (!endBatches()) ++problems_;
            if (s_.membersOpen()) s_.CloseMemberFile();
            break;
        // Members and competitions need an open club. Team and entry lines are tested by compNo_
        // in their own methods, and the year line tests for a club itself.
        case kSectionPersoner:
        case kSectionTavling:
            if (!s_.membersOpen()) {
                log_.LogLine("Ingen klubb vald: resten av filen importeras inte."_ansi);
                ++problems_;
                f.section = kSectionRefused;
            }
            break;
        default: break;
    }
}

void Importer::handleRecord(FileState& f, int section, const std::vector<Text>& lines) {
    // A line with more fields than the export writes has a comma inside a
    // text: its fields have moved.
    const auto& most = kRecordFields[static_cast<std::size_t>(section)];
    for (std::size_t i = 0; i < lines.size() && i < most.size(); ++i) {
        if (IxportFieldCount(lines[i]) > most[i]) {
            ++problems_;
            const int32_t lineNo = f.lineNo - static_cast<int32_t>(lines.size() - 1 - i);
            log_.LogLine(Text("Varning: rad ") + IntRight(lineNo, 5) +
                         Text(" har fler fält än väntat (kommatecken i en text?), fälten har flyttats."_ansi));
        }
    }
    beginBatches();
    switch (section) {
        case kSectionBas: recordBas(f, lines); break;
        case kSectionPersoner: recordPersoner(f, lines); break;
        case kSectionTavling: recordTavling(f, lines); break;
        case kSectionLaganm: recordLaganm(f, lines); break;
        case kSectionMedlanm: recordMedlanm(f, lines); break;
        case kSectionAnmVal: recordAnmVal(f, lines); break;
        default: break;
    }
}

namespace {

// The whole numbers of one record line, checked against their field's range
// before anything is stored.
class Numbers {
public:
    // Keeps a reference, so the line must outlive this object.
    explicit Numbers(const Text& line) : line_(line) {}
    // A field that holds no number gives 0 and is no error. One outside lo to hi also gives 0 but
    // sets the message, so the caller must test ok() before it stores anything: "300" in a field
    // of 0..255 refuses the whole record.
    int64_t get(int field, int64_t lo, int64_t hi) {
        const Text t = IxportField(line_, field);
        const IxportNumber n = ParseIxportInteger(t);
        if (!n.valid) return 0;
        if (n.overflow || n.value < lo || n.value > hi) {
            // The first bad field is the one named; later ones do not replace its message.
            if (bad_.empty())
                bad_ = Text("Talet ") + TrimRight(t).substr(0, 20) + Text(" i fält "_ansi) + std::to_string(field) +
                       Text(" ryms inte i fältet ("_ansi) + std::to_string(lo) + ".." + std::to_string(hi) +
                       "), posten togs inte med.";
            return 0;
        }
        return n.value;
    }
    bool ok() const { return bad_.empty(); }
    const Text& message() const { return bad_; }

private:
    const Text& line_;
    Text bad_;
};

// The ranges for values kept in 16 and in 32 bits. Checking against them first keeps the later
// casts from changing a value.
constexpr int64_t kI16Lo = INT16_MIN, kI16Hi = INT16_MAX, kI32Lo = INT32_MIN, kI32Hi = INT32_MAX;

// The amounts of one record: a fee that cannot be read, or is larger than an
// amount field takes (below a thousand million kronor, as typed in the
// program), is 0.00 and named in the log with its line.
class Amounts {
public:
    // Holds references to the record's lines, the log and the problem count, so it is meant to
    // live within one record method.
    Amounts(const std::vector<Text>& lines, int32_t lastLineNo, LogList& log, int& problems)
        : lines_(lines), last_(lastLineNo), log_(log), problems_(problems) {}
    Money get(std::size_t line, int field) { return of(IxportField(lines_[line], field), line); }
    // Takes a field that the caller has already read; the line index serves the warning. Unlike a
    // bad whole number, a bad amount does not refuse the record.
    Money of(const Text& t, std::size_t line) {
        bool valid = false;
        const Money m = ParseIxportAmount(t, &valid);
        // An empty field is returned without a warning. The limit itself is outside: 999999999.99
        // is 99,999,999,999 öre and passes, one öre more does not.
        if (t.empty() || (valid && m.inOre() < kLimit && m.inOre() > -kLimit)) return m;
        ++problems_;
        const int32_t lineNo = last_ - static_cast<int32_t>(lines_.size() - 1 - line);
        log_.LogLine(Text("Varning: rad ") + IntRight(lineNo, 5) + Text(": beloppet \"") + TrimRight(t).substr(0, 20) +
                     Text("\" kan inte läsas eller är för stort (högst 999999999.99), 0.00 används."_ansi));
        return Money{};
    }

private:
    static constexpr int64_t kLimit = 100'000'000'000;  // öre
    const std::vector<Text>& lines_;
    int32_t last_;
    LogList& log_;
    int& problems_;
};

}  // namespace

// The tests come before BlankClub, so a refused record leaves the club in memory as it was. The
// section header closed that club's member file, so both early returns open it again.
void Importer::recordBas(FileState& f, const std::vector<Text>& L) {
    if (s_.clubFileLen() > 8) {
        stopWith(f, "Max antal klubbregister uppnått kan ej addera!"_ansi, true);
        s_.OpenMemberFile();
        return;
    }
    Numbers num(L[0]);
    const int64_t licensed = num.get(18, kI32Lo, kI32Hi);
    if (!num.ok()) {
        refuse(f, num.message(), false);
        s_.OpenMemberFile();
        return;
    }
    InfoRec& c = s_.club;
    BlankClub(c);
    const Text& l1 = L[0];
    Amounts amounts(L, f.lineNo, log_, problems_);
    c.setKlubbnamn(IxportField(l1, 1));
    c.setBankgiro(IxportField(l1, 2));
    c.setPostgiro(IxportField(l1, 3));
    c.setGiroTyp(GiroKindOf(IxportField(l1, 4)));
    for (int row = 1; row <= 5; ++row) {
        // Code and fee stand in pairs: row 1 uses fields 5 and 6, row 5 uses fields 13 and 14. An
        // empty field keeps the value BlankClub gave.
        const Text code = IxportField(l1, 3 + 2 * row);
        const Text fee = IxportField(l1, 4 + 2 * row);
        if (!code.empty()) c.setKategoriKod(row, UpperText(code).substr(0, 2));
        if (!fee.empty()) SetCategoryFee(c, row, amounts.of(fee, 0));
    }
    if (Text t = IxportField(l1, 15); !t.empty()) c.setAnmAvgiftElit(amounts.of(t, 0));
    if (Text t = IxportField(l1, 16); !t.empty()) c.setAnmAvgiftUngdom(amounts.of(t, 0));
    if (Text t = IxportField(l1, 17); !t.empty()) c.setAnmAvgiftÖvriga(amounts.of(t, 0));
    // The field is stored as yes or no: any number but 1 becomes 0.
    c.setLicenserade(licensed == 1 ? 1 : 0);
    for (int line = 1; line <= 4; ++line) {
        c.setKlubbadress(line, IxportField(L[1], line));
        c.setStartlistemottagare(line, IxportField(L[2], line));
        c.setResultatlistemottagare(line, IxportField(L[3], line));
        c.setKlubbkassör(line, IxportField(L[4], line));
    }
    // The giro texts follow the first five lines, one to a line: text 1 is in L[5] and text 9 in
    // L[13].
    for (int g = 1; g <= 9; ++g) c.setGirotext(g, IxportField(L[static_cast<std::size_t>(4 + g)], 1));
    int32_t recNo = 0;
    s_.WriteClub(true, recNo);
    // The result is judged by the record number given back and by whether that club is now the
    // current one.
    if (recNo <= 0 || s_.currentClub() != recNo) {
        stopWith(f, "Klubben kunde inte sparas i klubbdatabasen."_ansi, true);
        return;
    }
    file_.LogImported(c.Klubbnamn(), 1, 0);
    log_.LogLine(Text("  klubb ") + IntRight(recNo, 2) + " " + c.Klubbnamn());
    // The member records that follow need this file. If it cannot be made, writeFailed has the
    // whole operation undone, the club record included.
    s_.CreateMemberFile();
    if (!s_.membersOpen()) {
        f.writeFailed = true;
        f.failure = s_.store().status();
        stopWith(f, "Klubbens medlemsfil kunde inte skapas."_ansi, true);
    }
}

void Importer::recordPersoner(FileState& f, const std::vector<Text>& L) {
    // Stops the file rather than refusing one line, since the member lines after it would meet the
    // same limit.
    if (s_.memberCount() > kMaxMembers - 2) {
        stopWith(f, Text("Max antal [") + IntRight(kMaxMembers, 4) + Text("] namn uppnått kan ej addera!"_ansi), false);
        return;
    }
    const Text& l = L[0];
    Numbers num(l);
    const int64_t si = num.get(12, kI32Lo, kI32Hi), em = num.get(13, kI32Lo, kI32Hi),
                  ranking = num.get(15, kI32Lo, kI32Hi), x1 = num.get(16, kI16Lo, kI16Hi),
                  x2 = num.get(17, kI16Lo, kI16Hi);
    // Tested before the current member is blanked, so a refused line leaves that record untouched.
    if (!num.ok()) {
        refuse(f, num.message(), false);
        return;
    }
    MedlRec& m = members_.current;
    BlankMember(m);
    if (Text lnr = IxportField(l, 1); !lnr.empty()) m.setLnr(lnr.substr(0, 4));
    // findMember compares names in this same form and these same widths, so a change here must be
    // made there too.
    m.setEfternamn(Caps(IxportField(l, 2), 18));
    m.setFörnamn(Caps(IxportField(l, 3), 14));
    m.setAdress(Caps(IxportField(l, 4), 22));
    m.setPostnr(IxportField(l, 5));
    m.setAdrort(Caps(IxportField(l, 6), 12));
    m.setPersnr(IxportField(l, 7));
    m.setUt(IxportField(l, 8));
    m.setAv(IxportField(l, 9));
    m.setTelefon(IxportField(l, 10));
    m.setFunkt(IxportField(l, 11));
    m.setBrickSI(static_cast<int32_t>(si));
    m.setBrickEM(static_cast<int32_t>(em));
    m.setKlass(IxportField(l, 14));
    m.setRanking(static_cast<int32_t>(ranking));
    m.setExtra1(static_cast<int32_t>(x1));
    m.setExtra2(static_cast<int32_t>(x2));
    int32_t recNo = 0;
    if (!members_.SaveMember(true, recNo)) {
        stopWith(f, Text("Medlemmen kunde inte sparas: ") + m.Efternamn() + " " + m.Förnamn(), false);
        return;
    }
    file_.LogImported(m.SortKey(), 1, 0);
}

void Importer::recordTavling(FileState& f, const std::vector<Text>& L) {
    // Must come first: it writes the previous competition from comps_.current, which is about to
    // be replaced.
    finishCompetition();
    compNo_ = 0;
    // The year's files are opened when first needed. A year outside 1..kYears is not tried and
    // ends in the message below.
    if (!s_.yearOpen() && s_.year() >= 1 && s_.year() <= blocks::kYears) s_.OpenYearFiles(true);
    if (!s_.yearOpen()) {
        stopWith(f, "Inget tävlingsår valt, tävlingen kan ej addera!"_ansi, true);
        return;
    }
    if (s_.competitionCount() > kMaxCompetitions) {
        stopWith(f, "Max antal tävlingsinbjudningar uppnått kan ej addera!"_ansi, true);
        return;
    }
    Numbers n3(L[2]);
    const int64_t licence = n3.get(5, kI32Lo, kI32Hi), watchdog = n3.get(6, kI32Lo, kI32Hi);
    // compNo_ is already 0 here, so the team and entry lines of a refused competition are refused
    // too and do not land in the one before.
    if (!n3.ok()) {
        refuse(f, n3.message(), false);
        return;
    }
    comps_.NewCompetition();
    teamSlots_ = 0;
    entrySlots_ = 0;
    // The key is the date as it is stored (10 characters), so the same
    // competition is found again whatever follows the date in the field.
    const Text key = UpperText(IxportField(L[1], 2)).substr(0, anm::CompDate.width);
    int32_t recNo = 0;
    const bool existing = !key.empty() && comps_.ReadCompetition(kReadFind, key, recNo).found;
    // The stored entries are taken out while the current record still holds its old fees, that is
    // before the fees below replace them.
    if (existing) Counters(s_, comps_, members_).RecountFees(-1);
    AnmRec& a = comps_.current;
    a.setCompDate(key);
    a.setCompName(IxportField(L[0], 1));
    a.setOrganiser(IxportField(L[0], 2));
    a.setCompWeekday(IxportField(L[1], 1));
    a.setEntryDeadline(IxportField(L[1], 3));
    a.setLocalEntryDeadline(IxportField(L[1], 4));
    a.setLateEntryDeadline(IxportField(L[1], 5));
    Amounts amounts(L, f.lineNo, log_, problems_);
    a.setFeeElite(amounts.get(2, 1));
    a.setFeeYouth(amounts.get(2, 2));
    a.setFeeOther(amounts.get(2, 3));
    a.setLateFactor(IxportField(L[2], 4));
    // Another number in the field leaves the value that the record already has.
    if (licence == 0 || licence == 1) a.setLicenceRequired(static_cast<int32_t>(licence));
    if (watchdog == 0 || watchdog == 1) a.setWatchdog(static_cast<int32_t>(watchdog));
    a.setOrgPostgiro(IxportField(L[3], 1));
    a.setOrgBankgiro(IxportField(L[3], 2));
    a.setOrgGiroKind(GiroKindOf(IxportField(L[3], 3)));
    a.setStartListFee(amounts.get(3, 4));
    a.setExtraFee1(amounts.get(3, 5));
    a.setExtraFee2(amounts.get(3, 6));
    a.setExtraFee3(amounts.get(3, 7));
    for (int line = 1; line <= 4; ++line) a.setEntryAddress(line, IxportField(L[4], line));
    bool stored;
    if (existing) {
        // The key stays as it is: the date is the key and has not changed.
        stored = comps_.RewriteCompetition(recNo);
    } else {
        stored = comps_.StoreCompetition(true, recNo);
    }
    if (!stored || recNo <= 0) {
        if (existing) Counters(s_, comps_, members_).RecountFees(+1);
        stopWith(f, existing ? "Tävlingen kunde inte skrivas om."_ansi
                             : "Max antal tävlingsinbjudningar uppnått kan ej addera!"_ansi,
                 true);
        return;
    }
    // Set once the record is stored. Until then compNo_ is 0, and the lines that belong to a
    // failed competition are not taken.
    compNo_ = recNo;
    // Tells finishCompetition that stored entries beyond those read must be counted back.
    compExisting_ = existing;
    // Built after the imported fees are in place; each entry line that follows is counted with
    // this table.
    fees_ = BuildFeeTable(a);
    file_.LogImported(a.Organiser() + " " + a.CompWeekday() + " " + a.CompDate(), existing ? 0 : 1, existing ? 1 : 0);
}

void Importer::recordLaganm(FileState& f, const std::vector<Text>& L) {
    if (compNo_ <= 0) {
        refuse(f, "Laganmälan utan tävling togs inte med."_ansi, false);
        return;
    }
    if (teamSlots_ >= lag::kSlots) {
        refuse(f, Text("Max antal laganmälningar ["_ansi) + IntRight(lag::kSlots, 3) + Text("] uppnått kan ej addera!"_ansi),
               false);
        return;
    }
    const Text& l = L[0];
    // The numbers are tested before teamSlots_ is raised, so a refused line takes no slot.
    Numbers num(l);
    const int64_t teams = num.get(1, kI16Lo, kI16Hi), placing = num.get(4, kI16Lo, kI16Hi),
                  starters = num.get(5, kI16Lo, kI16Hi), winner = num.get(6, kI32Lo, kI32Hi),
                  run = num.get(7, kI32Lo, kI32Hi);
    if (!num.ok()) {
        refuse(f, num.message(), false);
        return;
    }
    ++teamSlots_;
    TeamSlot t{};
    t.setTeams(static_cast<int32_t>(teams));
    t.setTeamClass(IxportField(l, 2));
    t.setFee(Amounts(L, f.lineNo, log_, problems_).get(0, 3));
    t.setPlacing(static_cast<int32_t>(placing));
    t.setStarters(static_cast<int32_t>(starters));
    t.setWinnerTime(static_cast<int32_t>(winner));
    t.setRunTime(static_cast<int32_t>(run));
    LagRec& team = comps_.team;
    // Slots are filled from 1 in the order of the file. In a competition already stored, the lines
    // replace its teams from the first slot on.
    team.setSlot(teamSlots_, t);
    // The totals are worked out over the whole team record and then copied to the competition, so
    // both agree when finishCompetition writes them.
    TeamTotals(team);
    AnmRec& a = comps_.current;
    a.setSumOrd(team.FeeTotal());
    a.setCntOrd(team.TeamTotal());
    a.setSumTotal(a.SumOrd());
    compChanged_ = true;
}

// Finds a member by name and returns its record number, or 0. On a match, members_.current holds
// that member. Otherwise it may hold the last one read, so the caller must not use it. Without
// sameNames the walk ends at the first match.
int32_t Importer::findMember(const Text& surname, const Text& firstName, int* sameNames) {
    MedlRec probe{};
    BlankMember(probe);
    probe.setEfternamn(surname);
    probe.setFörnamn(firstName);
    // The key is built from the OEM form of the names and then converted for the search.
    MemberToOem(probe);
    const Text key = OemToAnsiText(BuildSortKey(probe));
    const std::size_t prefix = 18 + 5;  // surname and the first five letters of the first name
    const Text wantSurname = Caps(surname, 18), wantFirst = Caps(firstName, 14);
    int32_t recNo = 0;
    KeyRead r = members_.ReadMember(kReadSearch, key, recNo);
    // Members of the same key prefix follow each other; the first whose names
    // are equal is the person. The others of the same names are counted: an
    // entry line carries names only, and cannot tell them apart.
    int32_t first = 0;
    MedlRec firstRec{};
    if (sameNames) *sameNames = 0;
    // The walk ends at the first key with another prefix; the guard bounds it should the keys not
    // come to an end.
    for (int guard = 0; guard <= kMaxMembers && !r.atEnd; ++guard) {
        if (r.found) {
            const Text found = members_.current.SortKey();
            if (found.substr(0, prefix) != key.substr(0, prefix)) break;
            // The prefix alone is not enough: "Annika" and "Annikki" share their first five
            // letters, so the names are compared in full.
            if (members_.current.Efternamn() == wantSurname && members_.current.Förnamn() == wantFirst) {
                if (first == 0) {
                    first = recNo;
                    firstRec = members_.current;
                }
                if (sameNames) ++*sameNames;
                if (!sameNames) break;
            }
        }
        r = members_.ReadMember(kReadNext, {}, recNo);
    }
    // The walk may have read past the match, so the first match is made current again for the
    // caller.
    if (first != 0) members_.current = firstRec;
    return first;
}

void Importer::recordMedlanm(FileState& f, const std::vector<Text>& L) {
    if (compNo_ <= 0) {
        refuse(f, "Anmälan utan tävling togs inte med."_ansi, false);
        return;
    }
    // True when an earlier file ended inside a competition that was already stored, and this line
    // goes on with its entries.
    if (resumeExisting_) resumeCompetition();
    if (entrySlots_ >= anm::kSlots) {
        refuse(f, Text("Max antal anmälningar ["_ansi) + IntRight(anm::kSlots, 3) + Text("] uppnått kan ej addera!"_ansi), false);
        return;
    }
    const Text& l = L[0];
    Numbers num(l);
    // The fee category, the late mark and the three extras are limited to 0..255; the other
    // numbers may use 16 or 32 bits. All are tested before a member is looked up or added.
    const int64_t feeCat = num.get(4, 0, 255), late = num.get(5, 0, 255), x1 = num.get(6, 0, 255),
                  x2 = num.get(7, 0, 255), x3 = num.get(8, 0, 255), placing = num.get(9, kI16Lo, kI16Hi),
                  starters = num.get(10, kI16Lo, kI16Hi), winner = num.get(11, kI32Lo, kI32Hi),
                  run = num.get(12, kI32Lo, kI32Hi), start = num.get(13, kI32Lo, kI32Hi);
    if (!num.ok()) {
        refuse(f, num.message(), false);
        return;
    }
    const Text first = IxportField(l, 1).substr(0, 14), surname = IxportField(l, 2).substr(0, 18);
    const Text entryClass = IxportField(l, 3).substr(0, 8);
    int sameNames = 0;
    int32_t memberNo = findMember(surname, first, &sameNames);
    if (sameNames > 1) {
        // A warning to check, not a failure: the entry is taken, as the
        // file's names allow.
        Text who = members_.current.Förnamn() + " " + members_.current.Efternamn();
        Text lnr = TrimRight(members_.current.Lnr());
        if (lnr == "9999") lnr.clear();  // no entry number given
        log_.LogLine(Text("Varning: rad ") + IntRight(f.lineNo, 5) + Text(": ") + std::to_string(sameNames) +
                     Text(" medlemmar heter \"") + who +
                     Text("\", anmälan knöts till den första i registret"_ansi) +
                     (lnr.empty() ? Text() : Text(" (nr ") + lnr + ")") + Text(", kontrollera den."));
    }
    // A person not in the register is added with name and class alone, so that the entry has a
    // member record to point to.
    if (memberNo == 0) {
        MedlRec& m = members_.current;
        BlankMember(m);
        m.setFörnamn(first);
        m.setEfternamn(surname);
        m.setKlass(entryClass);
        if (!members_.SaveMember(true, memberNo)) {
            stopWith(f, Text("Medlemmen kunde inte addera: ") + surname + " " + first, false);
            return;
        }
        log_.LogLine(Text("  ny medlem ") + members_.current.SortKey());
    }
    // Raised after the member is found or saved, so a failure above leaves no empty slot.
    ++entrySlots_;
    EntrySlot e{};
    e.setMemberRecNo(memberNo);
    e.setEntryClass(entryClass);
    e.setFeeCat(static_cast<int32_t>(feeCat));
    e.setLate(static_cast<int32_t>(late));
    e.setExtra1(static_cast<int32_t>(x1));
    e.setExtra2(static_cast<int32_t>(x2));
    e.setExtra3(static_cast<int32_t>(x3));
    e.setPlacing(static_cast<int32_t>(placing));
    e.setStarters(static_cast<int32_t>(starters));
    e.setWinnerTime(static_cast<int32_t>(winner));
    e.setRunTime(static_cast<int32_t>(run));
    e.setStartTime(static_cast<int32_t>(start));
    Text badge = IxportField(l, 14);
    // An empty field is compared as two blanks.
    if (badge.empty()) badge = "  ";
    const Text upper = UpperText(badge);
    int code = 0;
    // The number is found by comparing with the text of each badge from 0 to 9. The first equal
    // text wins, and a text that matches none leaves 0.
    for (int b = 0; b <= 9; ++b) {
        if (UpperText(BadgeText(b)) == upper) {
            code = b;
            break;
        }
    }
    e.setBadge(code);
    AnmRec& a = comps_.current;
    // May replace a stored entry. That one was taken out of the counters when the competition was
    // read or resumed, so adding the new one is enough.
    a.setEntry(entrySlots_, e);
    if (memberNo > 0) Counters(s_, comps_, members_).AddEntry(e, fees_, +1);
    compChanged_ = true;
}

void Importer::recordAnmVal(FileState& f, const std::vector<Text>& L) {
    const IxportNumber n = ParseIxportInteger(IxportField(L[0], 1));
    // A year outside the range is logged and the line skipped; the current year stays open and the
    // file goes on.
    if (!n.valid || n.overflow || n.value < 1 || n.value > blocks::kYears) {
        log_.LogLine(Text("Tävlingsåret "_ansi) + IxportField(L[0], 1).substr(0, 20) + Text(" finns inte (1..10), raden hoppades över."_ansi));
        return;
    }
    // The competition in work belongs to the year being left and has to be written before that
    // year's files are closed.
    finishCompetition();
    compNo_ = 0;
    if (!s_.membersOpen()) {
        refuse(f, "Ingen klubb vald, tävlingsåret kan ej väljas."_ansi, false);
        return;
    }
    if (!endBatches()) ++problems_;
    s_.CloseYearFiles();
    // Set between closing and opening, so that the old year's files close under the old number and
    // the new ones open under the new.
    s_.club.setTävlingsår(static_cast<int16_t>(n.value));
    s_.OpenYearFiles(true);
    // The status is kept at once for the error line in ImportFile, and writeFailed has the whole
    // file undone.
    if (!s_.yearOpen()) f.writeFailed = true, f.failure = s_.store().status();
    if (!s_.yearOpen()) stopWith(f, Text("Tävlingsår "_ansi) + IntRight(static_cast<int32_t>(n.value), 2) +
                                        Text(": filerna kunde inte öppnas."_ansi),
                                 true);
}

// ------------------------------------------------------------ DLG_FILEPICK

namespace fs = std::filesystem;

FilePickPresenter::FilePickPresenter(std::string_view title, std::string_view start) : title_(title) {
    Text dir(start);
    if (dir.empty()) dir = ".";
    // If the start directory cannot be read, the list begins in the program's current directory.
    if (!list(dir, "*.*")) {
        std::error_code ec;
        list(utf8ToAnsi(fs::current_path(ec).string()), "*.*");
    }
}

bool FilePickPresenter::isPattern(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Builds the new lists aside and takes them over at the end, so a directory that cannot be read
// returns false and leaves the lists, directory and name as they were.
bool FilePickPresenter::list(const Text& directory, const Text& pattern) {
    std::error_code ec;
    fs::path p = fs::path(ansiToUtf8(directory));
    // Resolves "..", so a double click on "[..]" ends in the parent directory and directory_ does
    // not grow with each step.
    fs::path canon = fs::weakly_canonical(p, ec);
    if (ec) canon = p;
    fs::directory_iterator it(canon, ec);
    if (ec) return false;
    std::vector<Text> files, dirs;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const Text name = utf8ToAnsi(it->path().filename().string());
        std::error_code e2;
        if (it->is_directory(e2)) {
            // Directories are shown whatever the pattern is; the brackets set them apart from
            // files.
            dirs.push_back("[" + name + "]");
        } else {
            // "*.*" matches every name, also one without a dot.
            const std::string pat = ansiToUtf8(pattern == "*.*" ? Text("*") : pattern);
            if (fnmatch(pat.c_str(), it->path().filename().c_str(), 0) == 0) files.push_back(name);
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    // Put in after the sorting so that it stands first. The root has no parent and gets no such
    // line.
    if (canon.has_parent_path() && canon != canon.root_path()) dirs.insert(dirs.begin(), "[..]");
    files_ = std::move(files);
    dirs_ = std::move(dirs);
    directory_ = utf8ToAnsi(canon.string());
    pattern_ = pattern;
    // The name field is overwritten with the pattern, so a caller that needs the typed name must
    // save it first, as add does.
    name_ = pattern;
    return true;
}

void FilePickPresenter::clickFile(int index) {
    if (index < 0 || index >= static_cast<int>(files_.size())) return;
    name_ = files_[static_cast<std::size_t>(index)];
}

void FilePickPresenter::doubleClickFile(int index) {
    clickFile(index);
    // The range is tested again because clickFile ignores a bad index silently, and add would then
    // take the name left from before.
    if (index >= 0 && index < static_cast<int>(files_.size())) add();
}

namespace {
// "[Data]" becomes "Data"; a text without both brackets is returned as it is.
Text stripBrackets(const Text& d) {
    if (d.size() >= 2 && d.front() == '[' && d.back() == ']') return d.substr(1, d.size() - 2);
    return d;
}
}  // namespace

void FilePickPresenter::clickDirectory(int index) {
    if (index < 0 || index >= static_cast<int>(dirs_.size())) return;
    name_ = stripBrackets(dirs_[static_cast<std::size_t>(index)]) + "/" + pattern_;
}

void FilePickPresenter::doubleClickDirectory(int index) {
    if (index < 0 || index >= static_cast<int>(dirs_.size())) return;
    const Text d = stripBrackets(dirs_[static_cast<std::size_t>(index)]);
    list(directory_ + "/" + d, pattern_);
}

// Puts the entry after the selected one, or first when none is selected, and selects it. Entries
// added in a row so keep their order: x and y added with a selected in a, b give a, x, y, b.
void FilePickPresenter::insertChosen(const Text& entry) {
    int at;
    if (chosenSel_ < 0 || chosenSel_ >= static_cast<int>(chosen_.size()))
        at = 0;
    else
        at = chosenSel_ + 1;
    chosen_.insert(chosen_.begin() + at, entry);
    chosenSel_ = at;
}

FilePickPresenter::Named FilePickPresenter::named() const {
    Named n;
    const std::size_t slash = name_.rfind('/');
    n.last = slash == Text::npos ? name_ : name_.substr(slash + 1);
    Text head = slash == Text::npos ? Text() : name_.substr(0, slash);
    // For "/a.txt" the part before the slash is empty and would otherwise be taken as the
    // directory shown.
    if (slash == 0) head = "/";
    n.dir = head.empty() ? directory_ : head.front() == '/' ? head : directory_ + "/" + head;
    n.pattern = isPattern(n.last);
    return n;
}

namespace {
Text joined(const Text& dir, const Text& name) {
    if (name.empty()) return dir;
    // The root already ends in "/", so no second one is added.
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}
}  // namespace

// "&Addera" takes what the name field names, typed or put there by a click:
// a file is added, a pattern adds every file it matches in its directory
// (which is then listed), a directory is listed.
void FilePickPresenter::add() {
    if (name_.empty()) return;
    status_.clear();
    const Named n = named();
    std::error_code ec;
    if (n.pattern) {
        if (!list(n.dir, n.last)) {
            status_ = Text("Biblioteket \"") + n.dir + Text("\" kan inte läsas."_ansi);
            return;
        }
        if (files_.empty()) status_ = Text("Inga filer passar \"") + n.last + "\".";
        // list has set directory_ to the resolved directory, so the chosen paths carry that form
        // and not the typed one.
        for (const Text& f : files_) insertChosen(joined(directory_, f));
        return;
    }
    const fs::path full = fs::path(ansiToUtf8(n.dir)) / ansiToUtf8(n.last);
    if (fs::is_directory(full, ec)) {
        list(utf8ToAnsi(full.string()), pattern_);
        return;
    }
    if (!fs::is_regular_file(full, ec)) {
        status_ = Text("Filen \"") + utf8ToAnsi(full.lexically_normal().string()) + "\" finns inte.";
        return;
    }
    // A file of another directory: the lists go there, so OK remembers it.
    Text dir = utf8ToAnsi(full.parent_path().lexically_normal().string());
    if (dir != directory_) {
        // list puts the pattern in the name field; the typed name is saved and set back.
        const Text typed = name_;
        list(dir, pattern_);
        name_ = typed;
    }
    insertChosen(joined(directory_, n.last));
}

void FilePickPresenter::remove() {
    if (name_.empty()) return;
    if (chosenSel_ >= 0 && chosenSel_ < static_cast<int>(chosen_.size()))
        chosen_.erase(chosen_.begin() + chosenSel_);
    // Selects the last entry left. An emptied list gives -1, which insertChosen takes as no
    // selection.
    chosenSel_ = static_cast<int>(chosen_.size()) - 1;
}

// True means that the dialog may close. A pattern or a directory in the name field is listed
// instead, and the dialog stays open even if files are already chosen.
bool FilePickPresenter::ok() {
    if (name_.empty()) return false;
    status_.clear();
    const Named n = named();
    std::error_code ec;
    if (n.pattern) {
        list(n.dir, n.last);
        return false;
    }
    const fs::path full = fs::path(ansiToUtf8(n.dir)) / ansiToUtf8(n.last);
    if (fs::is_directory(full, ec)) {
        list(utf8ToAnsi(full.string()), pattern_);
        return false;
    }
    // Nothing chosen yet: the file of the name field is the one to import.
    if (chosen_.empty()) {
        if (!fs::is_regular_file(full, ec)) {
            status_ = Text("Filen \"") + utf8ToAnsi(full.lexically_normal().string()) + "\" finns inte.";
            return false;
        }
        // Puts the named file in the chosen list, from which the caller takes its paths.
        add();
    }
    return true;
}

// ------------------------------------------------------------ the command

bool PickImportFiles(Text& path, const std::string& dataDirectory, FilePickView& view, std::vector<Text>& chosen) {
    // The first import starts in the data directory, not wherever the
    // program was started; then in the folder the last one took its files
    // from, while that is there.
    std::error_code ec;
    // An error while testing the folder counts as not there, so the data directory is used.
    const bool usable = !path.empty() && fs::is_directory(fs::path(ansiToUtf8(path)), ec);
    const Text start = usable ? path : utf8ToAnsi(dataDirectory);
    FilePickPresenter pick("Import", start);
    // A cancelled dialog leaves both the remembered path and the chosen list unchanged.
    if (!view.run(pick)) return false;
    path = pick.directory().substr(0, kIxportPathMax);
    chosen = pick.chosen();
    return true;
}

void ImportFiles(ImportTarget& t, FilePickView& view, LogListSink& sink) {
    std::vector<Text> chosen;
    // Cancelling returns before an Importer exists, so no log is opened.
    if (!PickImportFiles(t.path, t.session.dataDirectory(), view, chosen)) return;
    Importer importer(t.session, t.members, t.competitions, t.ui, sink);
    importer.ImportPaths(chosen);
}

}  // namespace tallux
