#include "exchange/iof_commands.h"

#include "ui/messages.h"
#include "workspace/session.h"
#include "competitions/competition_source.h"
#include "workspace/competition_store.h"
#include "competitions/picks.h"
#include "exchange/import.h"
#include "exchange/iof_xml.h"
#include "exchange/members_csv.h"
#include "store/text.h"

namespace tallux {

namespace {

// Asks for the file, starting in the import/export directory with a name of
// its own; path becomes the chosen file's directory.
bool chooseFile(FileDialog& dialog, FileDialogKind kind, Text& path, const Text& name, std::string_view filter,
                std::string_view title, Text& chosen) {
    Text start = path;
    if (!start.empty() && start.back() != '/') start += "/";
    chosen = start + name;
    if (!RunFileDialog(dialog, kind, kind == FileDialogKind::Open, chosen, filter, title)) return false;
    const std::size_t slash = chosen.rfind('/');
    Text dir = slash == Text::npos ? Text() : chosen.substr(0, slash);
    if (slash == 0) dir = "/";
    path = dir.substr(0, kIxportPathMax);
    return true;
}

// A file name from the competition's date: "24-05-12" gives "24-05-12" + suffix.
Text nameFor(const AnmRec& a, std::string_view suffix) {
    Text date = TrimRight(a.CompDate());
    for (char& c : date)
        if (c == '/' || c == ' ') c = '-';
    if (date.empty()) date = "tavling";
    return date + Text(suffix);
}

bool pick(IofCommandTarget& t, MultiPick& p, std::string_view caption, StoreCompetitionSource& source) {
    return PickCompetitions(t.ui, t.picks, source, p, caption, 0, 0, kOrderList);
}

constexpr std::string_view kXmlFilter = "IOF XML|*.xml|alla filer|*.*|";

}  // namespace

int ExportEntryListsCommand(IofCommandTarget& t) {
    Session& s = t.session;
    if (!s.yearOpen()) return 0;
    StoreCompetitionSource source(s.store(), s.entryBlock(), s.teamBlock());
    MultiPick p;
    if (!pick(t, p, "Anmälningar som IOF XML"_ansi, source)) return 0;
    int written = 0;
    for (int i = 0; i < p.MarkedCount(); ++i) {
        int32_t recNo = p.MarkedRecord(i);
        if (recNo <= 0 || !t.competitions.ReadCompetition(kReadNumber, {}, recNo).found) continue;
        Text file;
        if (!chooseFile(t.dialog, FileDialogKind::Save, t.path, nameFor(t.competitions.current, "-anm.xml"),
                        kXmlFilter, "Spara anmälningarna som..."_ansi, file))
            break;
        Text message;
        const bool ok = WriteEntryListFile(s, t.competitions, ansiToUtf8(file), t.creator, message);
        ShowAnsiMessage(t.ui, ok ? 0 : 201, message.substr(0, kMessageTextMax));
        if (!ok) break;
        ++written;
    }
    return written;
}

int ImportResultListsCommand(IofCommandTarget& t, LogListSink& sink) {
    Session& s = t.session;
    if (!s.yearOpen()) return 0;
    StoreCompetitionSource source(s.store(), s.entryBlock(), s.teamBlock());
    MultiPick p;
    if (!pick(t, p, "Resultat från IOF XML"_ansi, source)) return 0;
    int imported = 0;
    for (int i = 0; i < p.MarkedCount(); ++i) {
        int32_t recNo = p.MarkedRecord(i);
        if (recNo <= 0 || !t.competitions.ReadCompetition(kReadNumber, {}, recNo).found) continue;
        Text file;
        if (!chooseFile(t.dialog, FileDialogKind::Open, t.path, {}, kXmlFilter,
                        Text("Resultatlista för "_ansi) + TrimRight(t.competitions.current.CompDate()), file))
            break;
        LogList log(sink);
        if (ImportResultListFile(s, t.competitions, recNo, ansiToUtf8(file), log)) ++imported;
    }
    return imported;
}

bool ExportMembersCsvCommand(Session& s, Ui& ui, FileDialog& dialog, Text& path) {
    if (!s.membersOpen()) return false;
    Text file;
    if (!chooseFile(dialog, FileDialogKind::Save, path, "medlemmar.csv", "CSV-fil|*.csv|alla filer|*.*|",
                    "Spara medlemmarna som..."_ansi, file))
        return false;
    Text message;
    const bool ok = WriteMembersCsvFile(s, ansiToUtf8(file), message);
    ShowAnsiMessage(ui, ok ? 0 : 201, message.substr(0, kMessageTextMax));
    return ok;
}

}  // namespace tallux
