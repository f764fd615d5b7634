/*
 * Reads and writes the comma-separated line files of the import and export, kept on disk in the
 * OEM code page and handled in memory as ANSI text. One of the two open methods comes first, then
 * lines are read or written and logged, and a close ends the run. Written lines gather in out_ and
 * go to disk in large pieces, and exported entries stay in pending_ until their piece is written,
 * when they join added_. Timer, progress window and termination handler start with the open and
 * are undone by CloseIxportFile or Abandon. Beside this stand the field and number parsers, the
 * file dialog helpers and a scan that tells UTF-8 from code page 850.
 */
#include "exchange/ixport_file.h"

#include <algorithm>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "workspace/termination.h"
#include "ui/messages.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {

// The termination handler is added and removed under this one key, so both places must use it.
constexpr const char* kGuardIxport = "ixportfile";

// FindIxportSection returns an index into this table, so a changed order changes the numbers its
// callers get.
std::vector<IxportSection> makeSections() {
    std::vector<IxportSection> v;
    v.push_back({"*Bas", 14});
    v.push_back({"*Personer", 1});
    // The ä has to be the ANSI byte, since headers are compared as ANSI text.
    std::string_view tavling = "*Tävling"_ansi;
    v.push_back({tavling, 5});
    v.push_back({"*Laganm", 1});
    v.push_back({"*Medlanm", 1});
    v.push_back({"*AnmVal", 1});
    return v;
}
std::vector<IxportSection> kSections = makeSections();

}  // namespace

const std::vector<IxportSection>& IxportSections() { return kSections; }

// A header matches when it contains a section's name anywhere, whatever the case, so text around
// the name does no harm. The first match in table order wins.
int FindIxportSection(std::string_view ansiHeader) {
    const Text header = UpperText(ansiHeader);
    for (std::size_t i = 0; i < kSections.size(); ++i)
        if (header.find(UpperText(kSections[i].name)) != Text::npos) return static_cast<int>(i);
    return kSectionUnknown;
}

// Counts commas plus one, without any quoting: an empty line has one field, "a,,b" has three.
int IxportFieldCount(std::string_view line) {
    int n = 1;
    for (char c : line)
        if (c == ',') ++n;
    return n;
}

// Fields count from 1. A field past the end of the line comes back empty, just as a blank one
// does, so compare with IxportFieldCount where the difference matters. Trailing blanks go and
// leading ones stay: field 2 of "12, Bo ,7" is " Bo".
Text IxportField(std::string_view line, int n) {
    if (n < 1) return {};
    std::size_t start = 0;
    for (int k = 1; k < n; ++k) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
    std::size_t end = line.find(',', start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view f = line.substr(start, end - start);
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    return Text(f);
}

// Takes leading blanks, one sign and then digits to the end of the text. A foreign character, even
// a trailing blank, gives an untouched IxportNumber, so the text should come trimmed as
// IxportField leaves it.
IxportNumber ParseIxportInteger(std::string_view f) {
    IxportNumber r;
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    bool neg = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) neg = f[i++] == '-';
    // Blank text or a lone sign holds no number.
    if (i >= f.size()) return r;
    uint64_t v = 0;
    for (; i < f.size(); ++i) {
        const char c = f[i];
        if (c < '0' || c > '9') return IxportNumber{};
        // Tested before the multiplication, so that v * 10 + 9 still fits an int64_t and the
        // negation below cannot overflow. The limit is 922337203685477579, which makes
        // 9223372036854775800 and above count as overflow. Such a number is reported as valid with
        // overflow set and value 0, and the characters after it are not examined.
        if (v > (static_cast<uint64_t>(INT64_MAX) - 9) / 10) {
            r.overflow = true;
            r.valid = true;
            r.value = 0;
            return r;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    r.valid = true;
    r.value = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return r;
}

// Parses an amount with a decimal point into whole öre. "-12.345" gives 12 kronor, 34 öre and
// roundUp, thus -1235 öre. Bad text returns an empty Money, which looks like a zero amount, so
// validOut is what tells the two apart.
Money ParseIxportAmount(std::string_view f, bool* validOut) {
    if (validOut) *validOut = false;
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    bool neg = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) neg = f[i++] == '-';
    // Kronor and öre as integers, the decimals after the second rounding
    // the amount to the nearest öre (no locale, no exponent).
    int64_t kronor = 0, ore = 0;
    int decimals = 0;
    bool digits = false, point = false, roundUp = false;
    for (; i < f.size(); ++i) {
        const char c = f[i];
        // A second point falls through to the digit test and makes the amount invalid.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return Money{};
        digits = true;
        if (point) {
            if (decimals < 2) ore = ore * 10 + (c - '0');
            else if (decimals == 2) roundUp = c >= '5';
            // Stops at 3, so the third decimal alone decides the rounding; later ones must be
            // digits but change nothing.
            if (decimals < 3) ++decimals;
        } else {
            kronor = kronor * 10 + (c - '0');
            // Checked after each digit, which keeps both the next multiplication by ten and the
            // later one by 100 inside an int64_t.
            if (kronor > 1'000'000'000'000'000) return Money{};  // beyond what an amount field holds
        }
    }
    // At least one digit is needed on either side of the point: ".5" and "5." pass, "." does not.
    if (!digits) return Money{};
    if (validOut) *validOut = true;
    // A single decimal means tenths: "7.5" has ore 5 here, which becomes 50 and gives 750 öre.
    if (decimals == 1) ore *= 10;
    // Rounding is done before the sign is set, so negative amounts round away from zero.
    const int64_t total = kronor * 100 + ore + (roundUp ? 1 : 0);
    return Money::Ore(neg ? -total : total);
}

// ------------------------------------------------------------ file dialog

FileDialogSpec BuildFileDialogSpec(FileDialogKind kind, bool mustExist, std::string_view path, std::string_view filter,
                                   std::string_view title) {
    FileDialogSpec s;
    s.kind = kind;
    s.mustExist = mustExist;
    s.title = Text(title);
    s.caption = Text("Öppna"_ansi);
    s.fileNameLabel = Text("Fil&namn:");
    s.directoriesLabel = Text("&Kataloger:");
    s.formatLabel = Text("&Filformat:");
    s.drivesLabel = Text("&Enheter:");
    s.helpButton = Text("&Hjälp"_ansi);
    s.readOnlyBox = Text("&Skrivskydd");
    // Directory, name and extension of the path.
    const std::size_t slash = path.rfind('/');
    // The directory keeps its slash: "/data/ut.txt" splits into "/data/", "ut.txt" and "txt".
    std::string_view dir = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string_view ext;
    const std::size_t dot = name.rfind('.');
    // A name that ends in a dot has no extension.
    if (dot != std::string_view::npos && dot + 1 < name.size()) ext = name.substr(dot + 1);
    s.directory = Text(dir);
    s.fileName = Text(name.substr(0, 80));
    s.defaultExtension = Text(ext);
    Text f(filter);
    if (!ext.empty() && !f.empty()) {
        // The filter is expected to end in "|". That bar is taken off so the path's own extension
        // can join the last pattern: "import/export|*.*|" with "txt" becomes
        // "import/export|*.*;*.txt|".
        f.pop_back();
        f += ";*." + Text(ext) + "|";
    }
    std::vector<Text> parts;
    std::size_t start = 0;
    while (start < f.size()) {
        std::size_t bar = f.find('|', start);
        if (bar == Text::npos) bar = f.size();
        parts.push_back(f.substr(start, bar - start));
        start = bar + 1;
    }
    // The parts alternate between description and pattern; a last part without a partner is
    // dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) s.filters.push_back({parts[i], parts[i + 1]});
    return s;
}

// path goes in as the dialog's starting point and comes out as the choice. It is left as it was
// when the user cancels.
bool RunFileDialog(FileDialog& dialog, FileDialogKind kind, bool mustExist, Text& path, std::string_view filter,
                   std::string_view title) {
    const FileDialogSpec spec = BuildFileDialogSpec(kind, mustExist, path, filter, title);
    std::optional<Text> chosen = dialog.choose(spec);
    if (!chosen) return false;
    path = *chosen;
    return true;
}

// path is a directory both in and out, while chosen gets the full file name. chosen is filled
// before the dialog runs, so after a cancel it holds the proposed name and must not be taken as a
// choice; path is then unchanged.
bool ChooseIxportFile(FileDialog& dialog, FileDialogKind kind, Text& path, const Text& name, std::string_view filter,
                      std::string_view title, Text& chosen) {
    Text start = path;
    if (!start.empty() && start.back() != '/') start += "/";
    chosen = start + name;
    if (!RunFileDialog(dialog, kind, kind == FileDialogKind::Open, chosen, filter, title)) return false;
    const std::size_t slash = chosen.rfind('/');
    Text dir = slash == Text::npos ? Text() : chosen.substr(0, slash);
    // For a file directly under the root the cut leaves an empty string, which would no longer
    // mean the root.
    if (slash == 0) dir = "/";
    path = dir.substr(0, kIxportPathMax);
    return true;
}

// ------------------------------------------------------------ UTF-8 or 850

namespace {

// Code page 850's block and box-drawing characters: no name, address or
// competition text holds them, while a UTF-8 lead byte (0xC2..0xF4) read as
// code page 850 is mostly one of them.
bool isCp850Graphic(unsigned char c) {
    // The codes missing from the list are letters or signs in code page 850, such as 0xB5 to 0xB7
    // (Á, Â, À) and 0xC6, 0xC7 (ã, Ã). Adding one would weaken the test in endLine.
    switch (c) {
        case 0xB0: case 0xB1: case 0xB2: case 0xB3: case 0xB4: case 0xB9: case 0xBA: case 0xBB: case 0xBC:
        case 0xBF: case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5: case 0xC8: case 0xC9:
        case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xD9: case 0xDA: case 0xDB: case 0xDC:
        case 0xDF: return true;
        default: return false;
    }
}

// The length of the UTF-8 sequence at s[i], 0 when none is valid there.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    uint32_t min = 0;
    // 0xC0 and 0xC1 are no lead bytes, since they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) n = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
    // C3 A5 this gives 3, and the loop makes it 3 * 64 + 37 = 229, the letter å.
    uint32_t cp = c & (0x3F >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, values beyond Unicode and the surrogate range, all of which can have
    // well-formed bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

int DosEofMarkLine(std::string_view bytes) {
    IxportFileScan scan;
    scan.feed(bytes);
    scan.finish();
    return scan.eofMarkLine();
}

int Utf8FileLine(std::string_view bytes) {
    IxportFileScan scan;
    scan.feed(bytes);
    scan.finish();
    return scan.utf8Line();
}

// Judges the line just scanned by its three flags and clears them for the next. The bytes C7 A5
// are valid UTF-8 but also two letters in code page 850, so a line with no other high bytes
// settles the file as code page 850. C3 A5 contains a box character and leaves UTF-8 possible.
void IxportFileScan::endLine() {
    // A line whose high bytes are letters or signs of code page 850 is good
    // code page 850: the file is no UTF-8 file.
    if (high_ && !graphic_) notUtf8_ = true;
    if (multi_ && firstUtf8_ == 0) firstUtf8_ = lineNo_;
    high_ = graphic_ = multi_ = false;
}

// The file may be fed in pieces cut anywhere, even inside a character, because line number, flags
// and the unfinished sequence live in members.
void IxportFileScan::feed(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == static_cast<unsigned char>(kDosEofMark)) {
            // Keeps the line of the first mark in a run. Any later byte other than a mark, CR or
            // LF clears it again, so what remains is a mark at the end of the data.
            if (markLine_ == 0) markLine_ = lineNo_;
        } else if (c != '\r' && c != '\n') {
            markLine_ = 0;
        }
        // The verdict is final once set, but lines are still counted because the end mark needs
        // its line number.
        if (notUtf8_) {
            if (c == '\n') ++lineNo_;
            continue;
        }
        if (seqLen_ > 0) {
            // Inside a multi-byte sequence: a line end or any byte other
            // than a continuation byte breaks it.
            seq_[seqLen_++] = c;
            if ((c & 0xC0) != 0x80) {
                notUtf8_ = true;
            } else if (seqLen_ == seqNeed_) {
                // The lead and continuation bits alone do not make a character: E0 80 80 has the
                // right shape and is still overlong, so the full sequence is decoded.
                if (utf8Sequence(std::string_view(reinterpret_cast<const char*>(seq_), seqLen_), 0) == 0) {
                    notUtf8_ = true;
                } else {
                    multi_ = high_ = true;
                    for (std::size_t k = 0; k < seqLen_; ++k)
                        if (isCp850Graphic(seq_[k])) graphic_ = true;
                }
                seqLen_ = 0;
            }
            // A line feed that broke the sequence still ends a line.
            if (notUtf8_ && c == '\n') ++lineNo_;
            continue;
        }
        if (c == '\n') {
            endLine();
            ++lineNo_;
        } else if (c >= 0x80) {
            if (c >= 0xC2 && c <= 0xDF) seqNeed_ = 2;
            else if (c >= 0xE0 && c <= 0xEF) seqNeed_ = 3;
            else if (c >= 0xF0 && c <= 0xF4) seqNeed_ = 4;
            else {
                notUtf8_ = true;  // no lead byte
                continue;
            }
            seq_[0] = c;
            seqLen_ = 1;
        }
    }
}

// Call once after the last feed: it judges a last line that has no line feed and catches a
// sequence cut off by the end of the file.
void IxportFileScan::finish() {
    if (seqLen_ > 0) notUtf8_ = true;  // the file ends inside a sequence
    seqLen_ = 0;
    if (!notUtf8_) endLine();
}

// Reads in pieces, so the file's size does not matter. A file that cannot be opened gives the same
// result as an empty one.
void ScanIxportFile(std::string_view ansiPath, int& eofMarkLine, int& utf8Line) {
    IxportFileScan scan;
    if (std::FILE* f = std::fopen(ansiToUtf8(ansiPath).c_str(), "rb")) {
        char piece[64 * 1024];
        std::size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) scan.feed(std::string_view(piece, n));
        std::fclose(f);
    }
    scan.finish();
    eofMarkLine = scan.eofMarkLine();
    utf8Line = scan.utf8Line();
}

// ------------------------------------------------------------ the open file

Text IoResultText(int err) {
    // Turns errno into the number of a message in the program's own table; an errno without a case
    // shares message 100. The table's text is OEM and is returned as ANSI.
    int code = 0;
    switch (err) {
        case 0: code = 0; break;
        case ENOENT: code = 2; break;
        case ENOTDIR: code = 3; break;
        case EMFILE:
        case ENFILE: code = 4; break;
        case EACCES:
        case EPERM:
        case EISDIR: code = 5; break;
        case ENOMEM: code = 8; break;
        case EROFS: code = 150; break;
        case ENOSPC: code = 101; break;
        default: code = 100; break;
    }
    return OemToAnsiText(msgtext(static_cast<int16_t>(code)));
}

IxportFile::IxportFile(Ui& ui, FileDialog* dialog) : ui_(ui), dialog_(dialog) {}

// Both ways of closing clear all three of these, so a file already closed or abandoned is not
// closed twice.
IxportFile::~IxportFile() {
    if (file_ || progress_ || timing_) CloseIxportFile();
}

bool IxportFile::openPath(char mode, const Text& ansiPath) {
    const std::string fsPath = ansiToUtf8(ansiPath);
    errno = 0;
    if (mode == 'O') {
        // A directory opens "successfully" with fopen on Linux; refuse it here.
        std::error_code ec;
        if (std::filesystem::is_directory(fsPath, ec)) {
            ioResult_ = EISDIR;
            return false;
        }
    }
    // Opening for writing empties an existing file at once, before any line is written.
    file_ = std::fopen(fsPath.c_str(), mode == 'O' ? "rb" : "wb");
    writing_ = mode != 'O';
    writeFailed_ = false;
    out_.clear();
    pending_ = 0;
    ioResult_ = file_ ? 0 : errno;
    eof_ = false;
    // Kept for the message CloseIxportFile shows when writing fails.
    chosen_ = ansiPath;
    return file_ != nullptr;
}

// Also runs after a failed open, so the timer and the handler exist until a close even without a
// file; the progress window needs an open file.
void IxportFile::startTimerAndProgress(int progressLines, std::string_view ansiTitle) {
    TimerStart();
    timing_ = true;
    if (progressLines > 0 && file_) {
        ProgressOf(ui_).open(progressLines, ansiTitle.substr(0, 80), true);
        progress_ = true;
    }
    // The handler holds a bare this, so it must be removed before the object goes away. The
    // destructor sees to that through timing_.
    TerminationHandlers::instance().add(kGuardIxport, [this] { CloseIxportFile(); });
}

// path comes in as a directory or file and goes out as the directory of the choice, cut to
// kIxportPathMax. Without a dialog, or after a cancel, no file is opened and the result is false.
bool IxportFile::OpenIxportFile(char mode, int progressLines, Text& path) {
    std::error_code ec;
    // CloseIxportFile returns to this directory.
    savedDirectory_ = std::filesystem::current_path(ec).string();
    lines_ = added_ = modified_ = 0;
    Text start = path;
    // A path without a dot is taken for a directory: "/data/ut" becomes "/data/ut/", while
    // "ut.txt" stays a file name.
    if (start.find('.') == Text::npos && (start.empty() || start.back() != '/')) start += "/";
    bool chosen = false;
    Text file = start;
    if (dialog_) {
        if (mode == 'O')
            chosen = RunFileDialog(*dialog_, FileDialogKind::Open, true, file, "import/export|*.*|", "Välj filnamn"_ansi);
        else
            chosen = RunFileDialog(*dialog_, FileDialogKind::Save, false, file, "import/export|*.*|",
                                   "Spara fil som..."_ansi);
    }
    if (chosen) {
        Text dir = file;
        const std::size_t slash = dir.rfind('/');
        dir = slash == Text::npos ? Text() : dir.substr(0, slash + 1);
        dir = dir.substr(0, kIxportPathMax);
        // "/data/" is handed back as "/data", but the root keeps its slash.
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        path = dir;
        if (!openPath(mode, file))
            ShowAnsiMessage(ui_, style::kStatus,
                            Text("Kan ej öppna/skapa ixportfilen \""_ansi) + file.substr(0, 80) + "\"");
    }
    startTimerAndProgress(progressLines, file);
    return file_ != nullptr;
}

bool IxportFile::OpenImportFile(std::string_view path, int progressLines) {
    std::error_code ec;
    savedDirectory_ = std::filesystem::current_path(ec).string();
    lines_ = added_ = modified_ = 0;
    // Returns before the timer and handler start, so an empty path leaves nothing to close.
    if (path.empty()) return false;
    if (openPath('O', Text(path)))
        ShowAnsiMessage(ui_, style::kStatus, Text("IxportFile ") + Text(path) + Text(" öppen.."_ansi));
    else
        ShowAnsiMessage(ui_, style::kStatus,
                        Text("Kan ej öppna IxportFile: \""_ansi) + Text(path) + "\" " + IoResultText(ioResult_));
    startTimerAndProgress(progressLines, path);
    return file_ != nullptr;
}

// Looks one byte ahead and puts it back, so the end is known right after the last line instead of
// after a failed read. A read error also counts as the end, with EIO in ioResult_, and so does
// having no open file.
bool IxportFile::IxportEof() {
    if (!file_ || eof_) return true;
    const int c = getc_unlocked(file_);
    if (c == EOF) {
        if (std::ferror(file_)) ioResult_ = EIO;
        eof_ = true;
        return true;
    }
    std::ungetc(c, file_);
    return false;
}

bool IxportFile::ReadIxportLine(Text& line) {
    line.clear();
    if (IxportEof()) return false;
    // Keep one character more than a line holds, so a CR that ends a line of
    // exactly 255 characters is recognised as the line end.
    Text& raw = raw_;  // its room is kept from line to line
    raw.clear();
    bool cut = false;
    int c;
    while ((c = getc_unlocked(file_)) != EOF && c != '\n') {
        // Lets in one byte above the limit. With 255 characters and a CR, raw reaches 256 and the
        // CR is removed below, leaving the line uncut; 256 characters of text are shortened and
        // marked as cut.
        if (raw.size() <= kIxportLineMax)
            raw.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    // A line whose CR is there has its end, also when the LF after it was
    // cut off.
    ended_ = c != EOF || (!cut && !raw.empty() && raw.back() == '\r');
    // Text before the end of the file is still returned as a line, even without a line feed; the
    // next call reports the end.
    if (c == EOF) {
        eof_ = true;
        ioResult_ = std::ferror(file_) ? EIO : 0;
    } else {
        ioResult_ = 0;
    }
    // In a cut line the last byte kept is not the line's end, so a CR there is left alone.
    if (!cut && !raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.size() > kIxportLineMax) {
        raw.resize(kIxportLineMax);
        cut = true;
    }
    cut_ = cut;
    ++lines_;
    line = OemToAnsiText(raw);
    return true;
}

namespace {
constexpr std::size_t kWritePiece = 64 * 1024;
}  // namespace

// True means the line was accepted, not that it is on disk: an error may first show when a later
// piece is written or at the close.
bool IxportFile::WriteIxportLine(std::string_view line) {
    ++lines_;
    if (!file_) {
        ioResult_ = EBADF;
        return false;
    }
    const std::size_t at = out_.size();
    out_.append(line);
    // Converts the copy in out_ in place, byte for byte, leaving the caller's text alone.
    AnsiToOemBytes(out_.data() + at, line.size());
    out_.append("\r\n", 2);
    if (out_.size() >= kWritePiece) return writeOut();
    // After a failed write the first error stays in ioResult_ and later lines keep returning
    // false.
    if (!writeFailed_) ioResult_ = 0;
    return !writeFailed_;
}

// For text already in the file's code page; converting it again would garble its letters.
bool IxportFile::WriteIxportOemLine(std::string_view line) {
    ++lines_;
    if (!file_) {
        ioResult_ = EBADF;
        return false;
    }
    out_.append(line);
    out_.append("\r\n", 2);
    if (out_.size() >= kWritePiece) return writeOut();
    if (!writeFailed_) ioResult_ = 0;
    return !writeFailed_;
}

// Writes straight to the descriptor, past the stdio buffer. That keeps the order right as long as
// no other output goes through file_ itself. A failure is final: later calls drop what has
// gathered and return false.
bool IxportFile::writeOut() {
    if (writeFailed_ || !file_) {
        out_.clear();
        pending_ = 0;
        return false;
    }
    const int fd = fileno(file_);
    const char* p = out_.data();
    std::size_t n = out_.size();
    int e = 0;
    while (n > 0) {
        // A write may take just part of the data, so the loop moves on by what was taken and
        // repeats an interrupted call.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            e = errno ? errno : EIO;
            break;
        }
        // Without progress the loop would never end, so this counts as an error.
        if (w == 0) {
            e = EIO;
            break;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    // Dropped after a failure too: part of it may be in the file, and another try would write that
    // part twice.
    out_.clear();
    if (e != 0) {
        ioResult_ = e;
        writeFailed_ = true;
        pending_ = 0;
        return false;
    }
    ioResult_ = 0;
    // Entries count as exported from here on, once the system has taken their lines.
    added_ += pending_;
    pending_ = 0;
    return true;
}

// The totals grow even when no progress window is open.
void IxportFile::LogImported(std::string_view text, int a, int m) {
    added_ += a;
    modified_ += m;
    if (!progress_) return;
    ProgressOf(ui_).line(2, Text("Add: ") + IntZeroPad(added_, 4) + " Mod: " + IntZeroPad(modified_, 4));
    Text t = AnsiToOemText(text);
    if (a != 1 && m != 1) t += "..felaktig!!";
    ProgressOf(ui_).line(3, t);
}

// Call after the entry's lines are written, since the next successful writeOut counts everything
// pending.
void IxportFile::LogExported(std::string_view text, int w, int total) {
    if (w > 0 && file_ && !writeFailed_) pending_ += w;
    if (!showsProgress()) return;
    // Brings added_ up to date for the figure shown below. Without a progress display the lines
    // wait for a full piece.
    writeOut();
    ProgressOf(ui_).line(2, Text("Export: ") + IntRight(added_, 4) + " [" + IntRight(total, 4) + "]");
    ProgressOf(ui_).line(3, AnsiToOemText(text));
}

// Writes the rest, flushes, syncs and closes, in that order. The first error is kept and skips the
// steps between, but the file is closed in any case.
void IxportFile::CloseIxportFile(int32_t& added, int32_t& modified, int32_t& lines) {
    if (file_) {
        int e = 0;
        // A file that was read has nothing to write or sync.
        if (!writing_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (file_ && !writeOut()) e = ioResult_ ? ioResult_ : EIO;
        if (file_ && e == 0 && std::fflush(file_) != 0) e = errno ? errno : EIO;
        // Some targets, such as pipes, cannot be synced and answer with EINVAL or EROFS; that is
        // no failed write.
        if (file_ && e == 0 && ::fsync(fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) e = errno;
        if (file_ && std::fclose(file_) != 0 && e == 0) e = errno ? errno : EIO;
        if (e != 0) {
            ioResult_ = e;
            writeFailed_ = true;
        }
        file_ = nullptr;
        // A file that could not be written whole is reported, never passed
        // over in silence.
        if (e != 0)
            ShowAnsiMessage(
                ui_, style::kInfo + style::kAsFilled,
                Text("Filen \"") + chosen_.substr(0, 80) + "\" kunde inte skrivas klart: " + IoResultText(ioResult_));
    }
    if (progress_) {
        ProgressOf(ui_).close();
        progress_ = false;
    }
    const Text elapsed = timing_ ? TimerStop(4) : Text("000");
    timing_ = false;
    ShowAnsiMessage(ui_, style::kStatus, Text("Import/export av ") + IntRight(lines_, 4) + " rader " + elapsed);
    // Read after the last writeOut, which may still have moved pending entries into added_.
    added = added_;
    modified = modified_;
    lines = lines_;
    TerminationHandlers::instance().remove(kGuardIxport);
    if (!savedDirectory_.empty()) {
        std::error_code ec;
        std::filesystem::current_path(savedDirectory_, ec);
    }
}

// Ends the run without messages, sync or return to the saved directory. Gathered lines are still
// written, but an error there is not shown.
void IxportFile::Abandon() {
    if (file_) {
        writeOut();
        std::fclose(file_);
        file_ = nullptr;
    }
    if (progress_) {
        ProgressOf(ui_).close();
        progress_ = false;
    }
    if (timing_) TimerStop(4);
    timing_ = false;
    TerminationHandlers::instance().remove(kGuardIxport);
}

// For the destructor and the termination handler, which have no use for the counts.
void IxportFile::CloseIxportFile() {
    int32_t a, m, l;
    CloseIxportFile(a, m, l);
}

}  // namespace tallux
