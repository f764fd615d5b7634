// exchange/: the import and export files that carry a club's register,
// members and competitions between installations.
//
// Klubb ▸ Importera ▸ Importera (command 161): reads exchange files and adds
// their clubs, members, competitions, team lines and entries to the data
// files through the registers' own add paths, writing a log list of what
// it did.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "competitions/counters.h"
#include "exchange/ixport_file.h"
#include "store/ansi.h"

namespace tallux {

class Session;
class MemberStore;
class CompetitionStore;
class Ui;

// ------------------------------------------------------------ log list

// Where the log list goes: a print job on the default printer in the
// program, a window where no printer is installed, standard output in the
// command-line tool. Texts are ANSI.
class LogListSink {
public:
    virtual ~LogListSink() = default;
    virtual void begin(std::string_view documentName) = 0;
    virtual void line(std::string_view ansi) = 0;
    // The job is complete: print it (or show it).
    virtual void end() = 0;
};

// Keeps the lines (tests, and the window that shows them).
class CollectingLogList : public LogListSink {
public:
    void begin(std::string_view name) override;
    void line(std::string_view ansi) override { lines.emplace_back(ansi); }
    void end() override { ++ended; }
    std::string documentName;
    std::vector<Text> lines;
    int ended = 0;
};

// OpenLogList / LogLine / CloseLogList over a sink; the log font is
// "Courier New", height 36, bold.
class LogList {
public:
    explicit LogList(LogListSink& sink) : sink_(sink) {}
    ~LogList();
    void OpenLogList(std::string_view name);
    void LogLine(std::string_view ansi);
    void CloseLogList();
    bool isOpen() const { return open_; }

private:
    LogListSink& sink_;
    bool open_ = false;
};

// ------------------------------------------------------------ the import

class Importer {
public:
    Importer(Session& session, MemberStore& members, CompetitionStore& competitions, Ui& ui, LogListSink& log);
    ~Importer();

    // File k of n (1-based) in directory (ANSI path, no trailing "/").
    void ImportFile(std::string_view directory, std::string_view name, int k, int n);
    // Imports the full paths in order; ends early on Cancel. True when every
    // file was read to its end without a refused record.
    bool ImportPaths(const std::vector<Text>& ansiPaths);

    bool aborted() const { return aborted_; }
    // Files not read to their end, records refused or dropped.
    int problems() const { return problems_; }
    LogList& log() { return log_; }

private:
    struct FileState;
    void finishFile(FileState& f);
    void startSection(FileState& f);
    void handleRecord(FileState& f, int section, const std::vector<Text>& lines);
    bool checkLine(FileState& f, Text& line);
    void refuse(FileState& f, std::string_view ansiMessage, bool box);
    void stopWith(FileState& f, std::string_view ansiMessage, bool box, bool statusOnly = false);
    void finishCompetition();
    // The end of a file ends its operation: the competition is finished and
    // written, and taken up again when the next file goes on with its entries.
    void finishCompetitionAtFileEnd();
    void resumeCompetition();
    // The competition that takes the entry and team lines is kept in memory
    // and written once, when its lines end (the next section that changes
    // the competition, the end of a file); false when the write failed.
    bool writeCompetition();
    // The open files take the import's changes as one batch each, written
    // when the file has been read; false (and the log told) when writing failed.
    void beginBatches();
    bool endBatches();

    void recordBas(FileState& f, const std::vector<Text>& lines);
    void recordPersoner(FileState& f, const std::vector<Text>& lines);
    void recordTavling(FileState& f, const std::vector<Text>& lines);
    void recordLaganm(FileState& f, const std::vector<Text>& lines);
    void recordMedlanm(FileState& f, const std::vector<Text>& lines);
    void recordAnmVal(FileState& f, const std::vector<Text>& lines);
    // The record number of the member of these names (ANSI, capitalised
    // form), 0 when the register has none; the first of them in key order
    // when there are several (sameNames: how many, when asked), and that
    // member is then the current one.
    int32_t findMember(const Text& surname, const Text& firstName, int* sameNames = nullptr);

    Session& s_;
    MemberStore& members_;
    CompetitionStore& comps_;
    Ui& ui_;
    LogList log_;
    IxportFile file_;
    bool aborted_ = false;
    int problems_ = 0;
    // Across the records of the run.
    int teamSlots_ = 0;
    int entrySlots_ = 0;
    int32_t compNo_ = 0;
    bool compExisting_ = false;
    bool resumeExisting_ = false;
    bool compChanged_ = false;  // lines taken in that are not written yet
    FeeTable fees_;             // of the competition, built when it is read
};

// ------------------------------------------------------------ DLG_FILEPICK

// The multi-file pick: a name field (100), the current directory (101), the
// files of the pattern (102), the subdirectories (103), "&Addera" (108),
// "&Radera" (109) and the list "Valda filer" (111). Paths are ANSI.
class FilePickPresenter {
public:
    FilePickPresenter(std::string_view title, std::string_view startDirectory);

    const Text& title() const { return title_; }
    const Text& nameField() const { return name_; }
    const Text& directory() const { return directory_; }
    const std::vector<Text>& files() const { return files_; }
    const std::vector<Text>& directories() const { return dirs_; }
    const std::vector<Text>& chosen() const { return chosen_; }
    int chosenSelection() const { return chosenSel_; }
    bool buttonsEnabled() const { return !name_.empty(); }

    void typeName(std::string_view text) { name_ = Text(text.substr(0, 79)); }
    void clickFile(int index);
    void doubleClickFile(int index);
    void clickDirectory(int index);
    void doubleClickDirectory(int index);
    // 108: the file the name field names (typed, or put there by a click;
    // relative to the current directory or a full path), or every file of
    // a pattern; a directory is listed instead.
    void add();
    void remove();  // 109
    void selectChosen(int index) { chosenSel_ = index; }
    // OK: false while the dialog stays open (a directory or a pattern in the
    // name field changes the lists; a file that is not there is named in
    // the status). With nothing chosen, the file of the name field is.
    bool ok();
    // Why the last Addera or OK took nothing (empty when it did).
    const Text& status() const { return status_; }

private:
    struct Named {
        Text dir, last;
        bool pattern = false;
    };
    // The name field split into its directory (the current one for a bare
    // name) and its last part.
    Named named() const;
    void insertChosen(const Text& entry);
    bool list(const Text& directory, const Text& pattern);
    static bool isPattern(std::string_view s);

    Text title_;
    Text name_;
    Text directory_;
    Text pattern_ = "*.*";
    Text status_;
    std::vector<Text> files_, dirs_, chosen_;
    int chosenSel_ = -1;
};

class FilePickView {
public:
    virtual ~FilePickView() = default;
    // Runs the dialog; true for OK.
    virtual bool run(FilePickPresenter& p) = 0;
};

// What the import works on. path: the import/export path (ANSI); the pick
// dialog starts there and it becomes the chosen directory.
struct ImportTarget {
    Session& session;
    MemberStore& members;
    CompetitionStore& competitions;
    Ui& ui;
    Text& path;
};

// The command: the pick dialog starting in the import/export path (the data
// directory while none was used yet), then every chosen file in order.
void ImportFiles(ImportTarget& t, FilePickView& view, LogListSink& log);
// Its pick dialog alone: true with the chosen files (and path set to their
// folder) when it was closed with OK.
bool PickImportFiles(Text& path, const std::string& dataDirectory, FilePickView& view, std::vector<Text>& chosen);

}  // namespace tallux
