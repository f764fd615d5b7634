// The exchange file and the file operations shared by every text output of
// the program (the exchange export, the results exchange, the badge report)
// and by the import.
//
// Format: lines ended by CR LF, code page 850 on disk (ANSI in memory), read
// up to 255 characters (the rest of a longer line is skipped). An empty line
// is ignored, ";" begins a comment, "*" a section header, anything else is a
// record line of the current section. Fields are separated by commas with no
// quoting; a field's trailing blanks are removed, its leading blanks kept.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/messages.h"
#include "ui/ui.h"
#include "store/ansi.h"
#include "store/money.h"

namespace tallux {

inline constexpr std::size_t kIxportLineMax = 255;
inline constexpr std::size_t kIxportPathMax = 64;

// ------------------------------------------------------------ sections

struct IxportSection {
    std::string_view name;  // ANSI, with its "*"
    int lines;              // record lines per record
};
inline constexpr int kSectionBas = 0, kSectionPersoner = 1, kSectionTavling = 2, kSectionLaganm = 3,
                     kSectionMedlanm = 4, kSectionAnmVal = 5;
inline constexpr int kSectionUnknown = -1, kSectionRefused = -2;
// The six sections in table order.
const std::vector<IxportSection>& IxportSections();
// The index of the first section whose name is contained in the header line
// (both upper-cased), -1 when none is.
int FindIxportSection(std::string_view ansiHeader);

// Field n (1-based) of a line: the text between the (n-1)th and nth comma,
// trailing blanks removed; empty when the line has fewer than n-1 commas.
Text IxportField(std::string_view line, int n);
// The number of fields a line holds (commas + 1).
int IxportFieldCount(std::string_view line);

// Numbers of the exchange file. A field that is empty or no valid number
// reads as 0; `valid` tells whether the text was a valid number at all.
struct IxportNumber {
    int64_t value = 0;
    bool valid = false;   // a number (an empty field is not one)
    bool overflow = false;  // digits beyond the 64-bit range
};
IxportNumber ParseIxportInteger(std::string_view field);
// An amount with "." as the decimal point, rounded to the nearest öre.
Money ParseIxportAmount(std::string_view field, bool* valid = nullptr);

// The DOS end-of-file mark that old editors put after the last line.
inline constexpr char kDosEofMark = '\x1A';

// The line (1-based) on which the closing DOS end-of-file marks of a file
// begin: from the first mark on, the file holds only marks and line ends.
// 0 when the file does not end so.
int DosEofMarkLine(std::string_view bytes);

// Whether a whole file (its bytes as on disk) was saved in UTF-8 rather than
// in code page 850: it decodes as UTF-8 throughout, holds at least one
// multi-byte sequence, and no line with letters beyond ASCII reads sensibly as
// code page 850 (a line whose high bytes are all letters or signs, no box
// drawing). Returns the number of the first line with a multi-byte sequence
// when the file is UTF-8, else 0.
int Utf8FileLine(std::string_view bytes);

// The two answers above for a file read in pieces of any size, so that a
// file need never be held whole: feed its bytes in order, then finish().
class IxportFileScan {
public:
    void feed(std::string_view bytes);
    void finish();
    // After finish(): as DosEofMarkLine and Utf8FileLine of all bytes fed.
    int eofMarkLine() const { return markLine_; }
    int utf8Line() const { return notUtf8_ ? 0 : firstUtf8_; }

private:
    void endLine();
    // Lines begun so far; the line of the first mark after the last byte
    // that is no mark and no line end (0: none yet).
    int lineNo_ = 1;
    int markLine_ = 0;
    // The line being read: a byte beyond ASCII, a box-drawing one, a
    // multi-byte sequence; the sequence begun and not yet complete.
    bool high_ = false, graphic_ = false, multi_ = false;
    unsigned char seq_[4] = {};
    std::size_t seqLen_ = 0, seqNeed_ = 0;
    bool notUtf8_ = false;
    int firstUtf8_ = 0;
};

// Scans a file (ANSI path) in pieces of 64 KiB; what cannot be read counts
// as no bytes.
void ScanIxportFile(std::string_view ansiPath, int& eofMarkLine, int& utf8Line);

// ------------------------------------------------------------ file dialog

enum class FileDialogKind { Open, Save };

// What the common open and save dialogs are given (all texts ANSI).
struct FileDialogSpec {
    FileDialogKind kind = FileDialogKind::Open;
    bool mustExist = false;  // the chosen file must exist (open)
    Text title;
    Text caption;  // "Öppna"
    Text directory;
    Text fileName;          // at most 80 characters
    Text defaultExtension;  // without the dot
    struct Filter {
        Text name;
        Text patterns;  // "*.*;*.txt"
    };
    std::vector<Filter> filters;  // the first is preselected
    // The labels of the program's dialog templates.
    Text fileNameLabel, directoriesLabel, formatLabel, drivesLabel, helpButton, readOnlyBox;
};

// Builds the dialog description from a path and a filter text such as
// "import/export|*.*|": a path with an extension adds ";*." + extension to
// the last pattern.
FileDialogSpec BuildFileDialogSpec(FileDialogKind kind, bool mustExist, std::string_view ansiPath,
                                   std::string_view filter, std::string_view title);

// The platform's file dialog; returns the chosen full path (ANSI), nullopt
// when cancelled.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual std::optional<Text> choose(const FileDialogSpec& spec) = 0;
};

// The whole dialog step: true when the user pressed OK; path := the chosen path.
bool RunFileDialog(FileDialog& dialog, FileDialogKind kind, bool mustExist, Text& ansiPath, std::string_view filter,
                   std::string_view title);

// The dialog of an import or export file of its own (an IOF list, a
// spreadsheet): it starts in the import/export directory path with the name
// proposed; on OK chosen is the file and path becomes its directory.
bool ChooseIxportFile(FileDialog& dialog, FileDialogKind kind, Text& path, const Text& name, std::string_view filter,
                      std::string_view title, Text& chosen);

// ------------------------------------------------------------ the open file

// One exchange or output file at a time, with its progress window, its
// counters and its elapsed-time measurement.
class IxportFile {
public:
    explicit IxportFile(Ui& ui, FileDialog* dialog = nullptr);
    ~IxportFile();
    IxportFile(const IxportFile&) = delete;
    IxportFile& operator=(const IxportFile&) = delete;

    void setDialog(FileDialog* d) { dialog_ = d; }

    // mode 'O' read or 'C' create; path in: where the dialog starts, out: the
    // chosen file's directory (cut to 64). The path passed to the file system
    // is the chosen path converted from ANSI to UTF-8.
    bool OpenIxportFile(char mode, int progressLines, Text& ansiPath);
    // Opens that file for reading without a dialog.
    bool OpenImportFile(std::string_view ansiPath, int progressLines);
    bool IxportEof();
    // The next line (OEM → ANSI, at most 255 characters); false at the end.
    bool ReadIxportLine(Text& ansiLine);
    // ANSI → OEM, written with CR LF; false when a write of the file failed.
    // Lines are gathered and handed to the file in pieces of some 64 KiB.
    bool WriteIxportLine(std::string_view ansiLine);
    // A line already in code page 850 (made from a record as stored),
    // written as it stands with CR LF.
    bool WriteIxportOemLine(std::string_view oemLine);
    void LogImported(std::string_view ansiText, int added, int modified);
    // An item counts as written once its lines have reached the file. While
    // the progress lines are shown, its lines are handed to the file at once,
    // so the count shown is true and a full disk is seen at the item it hits;
    // otherwise they go with the next piece or at the close. The text is
    // only shown, so it may be empty when showsProgress() is false.
    void LogExported(std::string_view ansiText, int written, int total);
    void CloseIxportFile(int32_t& added, int32_t& modified, int32_t& lines);
    void CloseIxportFile();
    // After a failed open: ends the time measurement and the handler without
    // a report, so the reason of the failure stays on the status line.
    void Abandon();

    bool isOpen() const { return file_ != nullptr; }
    // Whether the last line read was longer than 255 characters.
    bool lastLineCut() const { return cut_; }
    // Whether the last line read ended with its line end (false for a last
    // line the file stops in).
    bool lastLineEnded() const { return ended_; }
    // The last line read as it stood in the file (code page 850).
    const Text& lastRawLine() const { return raw_; }
    bool hasProgress() const { return progress_; }
    // Whether the progress window's lines reach anyone: a loop makes its
    // progress texts only then.
    bool showsProgress() { return progress_ && progress().showsLines(); }
    // The progress window of the file's Ui.
    ProgressStack& progress() { return ProgressOf(ui_); }
    int32_t lines() const { return lines_; }
    int32_t added() const { return added_; }
    int32_t modified() const { return modified_; }
    // Whether a line, a flush or the close failed since the file was opened:
    // the file on disk is not what was written to it.
    bool writeFailed() const { return writeFailed_; }
    // The last input/output result (0 = fine, else an errno).
    int ioResult() const { return ioResult_; }
    // The path of the open file (ANSI), as chosen.
    const Text& chosenPath() const { return chosen_; }

private:
    bool openPath(char mode, const Text& ansiPath);
    // Writes the lines gathered so far to the file; false when that failed
    // now or before.
    bool writeOut();
    void startTimerAndProgress(int progressLines, std::string_view ansiTitle);

    Ui& ui_;
    FileDialog* dialog_;
    std::FILE* file_ = nullptr;
    bool progress_ = false;
    bool timing_ = false;
    bool eof_ = false;
    bool cut_ = false;
    bool ended_ = true;
    Text raw_;
    int32_t lines_ = 0, added_ = 0, modified_ = 0;
    // The lines written and not yet handed to the file (code page 850, CR LF),
    // and the items logged as exported whose lines are among them.
    std::string out_;
    int32_t pending_ = 0;
    int ioResult_ = 0;
    bool writeFailed_ = false;
    bool writing_ = false;  // opened to be written ('C'), not read
    Text chosen_;
    std::string savedDirectory_;
};

// The failure text of an operating-system result code, Swedish (ANSI).
Text IoResultText(int err);

}  // namespace tallux
