/*
 * Runs the menu commands that read and write IOF XML files, from the choice of competitions to the
 * message or log list at the end. A command first checks that the year or the member register is
 * open, then lets the user mark competitions where it works on several, asks for a file and hands
 * the work to the list readers and writers. The competition commands share the store's current
 * record: it is read by number before the file dialog, and its date goes into the proposed file
 * name or the dialog title. The import/export path is shared too, so a directory chosen for one
 * file is where the next dialog starts.
 */
#include "exchange/iof_commands.h"

#include "ui/messages.h"
#include "workspace/session.h"
#include "competitions/competition_source.h"
#include "workspace/competition_store.h"
#include "competitions/picks.h"
#include "exchange/import.h"
#include "exchange/iof_dom.h"
#include "exchange/iof_lists.h"
#include "exchange/iof_xml.h"
#include "store/text.h"

namespace tallux {

namespace {

// A file name from the competition's date: "24-05-12" gives "24-05-12" + suffix.
Text nameFor(const AnmRec& a, std::string_view suffix) {
    // A date of "24/05/12" with the suffix "-anm.xml" gives "24-05-12-anm.xml", since a slash
    // would be taken as a directory separator. Trailing blanks go first, or they would turn into
    // dashes.
    Text date = TrimRight(a.CompDate());
    for (char& c : date)
        if (c == '/' || c == ' ') c = '-';
    // A record without a date still gets a usable name, such as "tavling-anm.xml".
    if (date.empty()) date = "tavling";
    return date + Text(suffix);
}

bool pick(IofCommandTarget& t, MultiPick& p, std::string_view caption, StoreCompetitionSource& source) {
    return PickCompetitions(t.ui, t.picks, source, p, caption, 0, 0, kOrderList);
}

constexpr std::string_view kXmlFilter = "IOF XML|*.xml|alla filer|*.*|";

// The chosen file as UTF-8: the one named on the command line as it was
// named (a name Windows-1252 cannot hold included).
std::string chosenPath(const IofCommandTarget& t, const Text& chosen) {
    // The comparison is made in ANSI because that is what the dialog answers with. On a match the
    // original UTF-8 is returned, as converting the answer back could not restore characters lost
    // on the way.
    return !t.given.empty() && chosen == utf8ToAnsi(t.given) ? t.given : ansiToUtf8(chosen);
}

// A callback gets the whole message; the Ui gets at most kMessageTextMax characters of it.
void tell(IofCommandTarget& t, bool ok, const Text& message) {
    if (t.tell)
        t.tell(ok, message);
    else
        ShowAnsiMessage(t.ui, ok ? 0 : 201, message.substr(0, kMessageTextMax));
}

}  // namespace

int ExportEntryLists(IofCommandTarget& t, const std::vector<int32_t>& recNos) {
    int written = 0;
    for (int32_t recNo : recNos) {
        // A record number that is not found is passed over without ending the round. The read also
        // sets the current record that the file name below is built from.
        if (recNo <= 0 || !t.competitions.ReadCompetition(kReadNumber, {}, recNo).found) continue;
        Text file;
        if (!ChooseIxportFile(t.dialog, FileDialogKind::Save, t.path, nameFor(t.competitions.current, "-anm.xml"),
                        kXmlFilter, "Spara anmälningarna som..."_ansi, file))
            break;
        Text message;
        const bool ok = WriteEntryListFile(t.session, t.competitions, chosenPath(t, file), t.creator, message);
        tell(t, ok, message);
        // Files written before the failure stay counted in the result.
        if (!ok) break;
        ++written;
    }
    return written;
}

int ExportEntryListsCommand(IofCommandTarget& t) {
    Session& s = t.session;
    if (!s.yearOpen()) return 0;
    StoreCompetitionSource source(s.store(), s.entryBlock(), s.teamBlock());
    MultiPick p;
    if (!pick(t, p, "Anmälningar som IOF XML"_ansi, source)) return 0;
    std::vector<int32_t> recNos;
    for (int i = 0; i < p.MarkedCount(); ++i) recNos.push_back(p.MarkedRecord(i));
    return ExportEntryLists(t, recNos);
}

namespace {

// A file of several races none of which has the competition's date: the
// races it offers, 0 when that is not why it was refused.
int32_t racesToChoose(const std::string& path, const AnmRec& a, bool starts, int32_t& first) {
    std::string bytes;
    Text why;
    if (!iofdom::ReadIofFile(path, bytes, why)) return 0;
    ResultListDocument doc = starts ? ParseStartList(bytes) : ParseResultList(bytes);
    if (!doc.ok || doc.races.size() < 2) return 0;
    // With race 0 the competition's date decides. If that finds a race, the import failed for some
    // other reason and asking for a race would not help.
    if (TakeRace(doc, CompetitionIsoDate(a, theClock().NowYear()), 0, why)) return 0;
    // For races 1, 2 and 3, none on the competition's day, first becomes 1 and the result is 3.
    first = doc.races.front().number;
    return static_cast<int32_t>(doc.races.size());
}

}  // namespace

bool ImportRaceListCommand(IofCommandTarget& t, int32_t recNo, bool starts, LogListSink& sink, int32_t race) {
    Session& s = t.session;
    if (!s.yearOpen() || recNo <= 0 || !t.competitions.ReadCompetition(kReadNumber, {}, recNo).found) return false;
    Text file;
    if (!ChooseIxportFile(t.dialog, FileDialogKind::Open, t.path, {}, kXmlFilter,
                    Text(starts ? "Startlista för "_ansi : "Resultatlista för "_ansi) + TrimRight(t.competitions.current.CompDate()),
                    file))
        return false;
    const std::string path = chosenPath(t, file);
    // Each attempt has its own LogList, which is destroyed when the lambda returns and so before
    // the race question is put.
    auto run = [&](int32_t which) {
        LogList log(sink);
        return starts ? ImportStartListFile(s, t.competitions, recNo, path, log, nullptr, which)
                      : ImportResultListFile(s, t.competitions, recNo, path, log, nullptr, which);
    };
    if (run(race)) return true;
    // A race named by the caller is final: when it cannot be read, no other is asked for.
    if (race != 0) return false;
    int32_t first = 0;
    const AnmRec a = t.competitions.current;
    if (racesToChoose(path, a, starts, first) == 0) return false;
    const auto asked = AskNumber(t.ui, "Vilken etapp ska läsas in?"_ansi, first);
    // A cancelled question, zero or a negative number ends here. Zero must not reach run, where it
    // means choosing by date, which has just failed.
    return asked && *asked > 0 && run(*asked);
}

namespace {

// The file dialog, remembering whether the user cancelled it.
class CountingDialog : public FileDialog {
public:
    explicit CountingDialog(FileDialog& inner) : inner_(inner) {}
    std::optional<Text> choose(const FileDialogSpec& spec) override {
        auto r = inner_.choose(spec);
        // The flag is set but never cleared, so a wrapper serves one competition only.
        if (!r) cancelled = true;
        return r;
    }
    bool cancelled = false;

private:
    FileDialog& inner_;
};

}  // namespace

int ImportRaceLists(IofCommandTarget& t, const std::vector<int32_t>& recNos, bool starts, LogListSink& sink,
                    int32_t race) {
    int imported = 0;
    for (int32_t recNo : recNos) {
        CountingDialog counted(t.dialog);
        // The target holds references, so the dialog can only be exchanged by building a new one.
        // Its path still refers to the caller's text, and a directory chosen for this competition
        // carries over to the next.
        IofCommandTarget one{t.session, t.competitions, t.ui, t.picks, counted, t.path, t.creator, t.given, t.tell};
        if (ImportRaceListCommand(one, recNo, starts, sink, race)) ++imported;
        else if (counted.cancelled) break;
    }
    return imported;
}

namespace {

// Reads a result or start list into each picked competition; a cancelled
// file dialog ends the round.
int importRaceLists(IofCommandTarget& t, LogListSink& sink, bool starts) {
    Session& s = t.session;
    if (!s.yearOpen()) return 0;
    StoreCompetitionSource source(s.store(), s.entryBlock(), s.teamBlock());
    MultiPick p;
    if (!pick(t, p, starts ? Text("Starttider från IOF XML"_ansi) : Text("Resultat från IOF XML"_ansi), source)) return 0;
    std::vector<int32_t> recNos;
    for (int i = 0; i < p.MarkedCount(); ++i) recNos.push_back(p.MarkedRecord(i));
    // No race is passed, so each competition's date decides, with the question as the fallback.
    return ImportRaceLists(t, recNos, starts, sink);
}

}  // namespace

int ImportResultListsCommand(IofCommandTarget& t, LogListSink& sink) { return importRaceLists(t, sink, false); }
int ImportStartListsCommand(IofCommandTarget& t, LogListSink& sink) { return importRaceLists(t, sink, true); }

bool ImportEventListCommand(IofCommandTarget& t, LogListSink& sink) {
    Session& s = t.session;
    if (!s.yearOpen()) return false;
    Text file;
    if (!ChooseIxportFile(t.dialog, FileDialogKind::Open, t.path, {}, kXmlFilter,
                    Text("Tävlingslista för tävlingsår "_ansi) + std::to_string(s.year()), file))
        return false;
    // Created after the dialog, so a cancelled choice never involves the log sink.
    LogList log(sink);
    return ImportEventListFile(s, t.competitions, chosenPath(t, file), log);
}

bool ExportMembersIofCommand(IofCommandTarget& t) {
    Session& s = t.session;
    // The member commands depend on the open member register, not on an open competition year.
    if (!s.membersOpen()) return false;
    Text file;
    if (!ChooseIxportFile(t.dialog, FileDialogKind::Save, t.path, "medlemmar.xml", kXmlFilter,
                    "Spara medlemmarna som..."_ansi, file))
        return false;
    Text message;
    const bool ok = WriteCompetitorListFile(s, chosenPath(t, file), t.creator, message);
    tell(t, ok, message);
    return ok;
}

bool ImportMembersIofCommand(IofCommandTarget& t, MemberStore& members, LogListSink& sink, bool dryRun) {
    Session& s = t.session;
    if (!s.membersOpen()) return false;
    Text file;
    if (!ChooseIxportFile(t.dialog, FileDialogKind::Open, t.path, {}, kXmlFilter, "Brickor från IOF XML"_ansi, file))
        return false;
    LogList log(sink);
    return ImportCompetitorListFile(s, members, chosenPath(t, file), log, dryRun);
}

}  // namespace tallux
