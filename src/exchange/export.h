// Klubb ▸ Exportera: the selected club's data as exchange files that the
// import reads back — the club record (171 "&Klubben"), the members (172
// "&Medlemmar") and the competitions of the current competition year with
// their entries (173 "&Tävlingar").
#pragma once

#include <cstdint>
#include <string_view>

#include "exchange/import.h"
#include "exchange/ixport_file.h"

namespace tallux {

class Session;
class MemberStore;
class CompetitionStore;
class Ui;

// What an export works on. path: the import/export path (ANSI); the dialog
// starts there and it becomes the chosen file's directory.
struct ExportTarget {
    Session& session;
    MemberStore& members;
    CompetitionStore& competitions;
    Ui& ui;
    FileDialog& dialog;
    Text& path;
    // Where the fields that the import could not read back as they stand (a
    // comma in a text, a line beginning "*" or ";") are listed; they are named
    // on the status line too.
    LogListSink* log = nullptr;
};

// Each returns the number of lines written (0 when no file was opened).
int32_t ExportClub(ExportTarget& t);
int32_t ExportMembers(ExportTarget& t);
int32_t ExportCompetitions(ExportTarget& t);
// The entry or team lines of the current competition; returns how many entries it wrote.
int WriteCompetitionEntries(IxportFile& file, MemberStore& members, CompetitionStore& competitions);

// The number forms of the exchange file.
Text ExchangeAmount(Money v);                     // "100.00"
Text ExchangeInteger(int32_t v);                  // "12", "-3"
Text ExchangeGiroKind(int32_t kind);              // "PG", "BG", "BN", ""
// The two comment lines that begin every file (clubExport: "; " form).
Text ExchangeFirstComment(std::string_view clubName, bool clubExport);
Text ExchangeSecondComment();

// A file dialog that always answers with one path (the command-line tool's --out).
class FixedFileDialog : public FileDialog {
public:
    explicit FixedFileDialog(Text ansiPath) : path_(std::move(ansiPath)) {}
    std::optional<Text> choose(const FileDialogSpec& spec) override {
        lastSpec = spec;
        return path_;
    }
    FileDialogSpec lastSpec;

private:
    Text path_;
};

}  // namespace tallux
