/*
 * Maps report names and menu command numbers to the functions that run the reports. A caller finds
 * a ReportEntry in the constant table by name or number, and the entry's function works on a
 * ReportJob, which carries the open files, the engine and the ports for asking the user. Such a
 * function typically lets the user pick records, hands their numbers to a print or write routine
 * and leaves a summary in j.done. The return value decides success: j.done may be filled in on a
 * failure too, and j.problem is not set for each refusal.
 */
#include "app/report_table.h"

#include <cstdlib>
#include <vector>

#include "app/command_ids.h"
#include "competitions/competition_source.h"
#include "competitions/picks.h"
#include "giro/etikettinst.h"
#include "giro/giro_forms.h"
#include "giro/labels.h"
#include "giro/sheet.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "reports/competition_lists.h"
#include "reports/entry_form.h"
#include "reports/entry_letter.h"
#include "reports/entry_statistics.h"
#include "reports/member_checks.h"
#include "reports/member_lists.h"
#include "reports/results_exchange.h"
#include "store/girorec.h"
#include "store/records.h"
#include "ui/messages.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux {

namespace {

// Copies the record numbers out in the order of the pick's own index, so the list can outlive the
// MultiPick, which is a local in the callers.
std::vector<int32_t> marked(const MultiPick& pick) {
    std::vector<int32_t> v;
    for (int i = 0; i < pick.MarkedCount(); ++i) v.push_back(pick.MarkedRecord(i));
    return v;
}

std::string count(int32_t n) { return std::to_string(n); }

// The calendar year of the job's date.
int yearOf(const ReportJob& j) { return std::atoi(j.today.substr(0, 4).c_str()); }

// Returns false so that a report can refuse with a single return statement when the year's files
// are not open.
bool withoutYear(ReportJob& j) {
    j.problem = "tävlingsårets filer finns inte";
    return false;
}

// Medlemslista ▸ Alla uppgifter / Viktiga uppgifter: the picked members in
// the club's output order (which the user may change first).
bool memberList(const ReportEntry& e, ReportJob& j) {
    MemberPickOptions options = reports::MemberListPickOptions();
    MultiPick pick;
    bool picked;
    if (j.activeMembers) {
        // The active members, whatever the club's own filter says; the
        // filter stays as it was.
        const InfoRec kept = j.club;
        // PickMembers takes its filter from the club record, so the wanted filter is written there
        // for the length of the call. All five category rows are cleared, since one left over
        // would narrow the choice.
        for (int row = 1; row <= 5; ++row) j.club.setKategoriFilter(row, 0);
        j.club.setFilterAktiva(1);
        j.club.setFilterFunktionärer(0);
        j.club.setFilterFödelseår("");
        options.filterOn = true;
        picked = PickMembers(j.ui, j.memberPicks, j.members, j.club, pick, "Välj medlem(mar)"_ansi, options);
        // Put back before picked is tested, so a cancelled choice restores the filter as well, and
        // before the printing, which gets the club as it was. The whole record is replaced, so
        // whatever else changed in j.club during the pick is undone too.
        j.club = kept;
    } else {
        picked = PickMembers(j.ui, j.memberPicks, j.members, j.club, pick, "Välj medlem(mar)"_ansi, options);
    }
    if (!picked) {
        j.problem = "ingen medlem vald";
        return false;
    }
    // A negative count means failure, while 0 still passes as success. The same convention holds
    // for most counts below.
    const int32_t n = reports::PrintMemberList(j.engine, j.print, j.club, j.membersOpen, j.members, marked(pick), e.mode);
    j.done = "medlemsrapport: " + count(n) + " medlemmar";
    return n >= 0;
}

// Anmälningsbrev: a letter for each competition picked from the year's file.
bool entryLetter(const ReportEntry&, ReportJob& j) {
    if (!j.yearOpen) return withoutYear(j);
    const int32_t letters =
        reports::EntryLetter(j.engine, j.print, j.ui, j.competitionPicks, j.club, j.competitions, j.members);
    j.done = "anmälan: " + count(letters) + " brev";
    j.filePerLine = true;
    // Stricter than the other reports: no letter at all counts as not done, so 0 gives false here.
    return letters > 0;
}

// The file of a tagged text or HTML page, from the file chooser.
bool writesFile(ReportJob& j) { return j.files && j.ixportPath; }

// Resultatbörs: the competitions with entries, then the tagged text, the
// printed list or the HTML page.
bool resultsExchange(const ReportEntry&, ReportJob& j) {
    if (!j.yearOpen) return withoutYear(j);
    std::vector<int32_t> recNos;
    if (!reports::PickResultCompetitions(j.ui, j.competitionPicks, j.competitions, recNos)) {
        j.problem = "ingen tävling med anmälningar i tävlingsåret";
        return false;
    }
    // The results are collected once, and the same collection feeds the printed list, the tagged
    // text and the HTML page.
    const auto results = reports::CollectResults(j.competitions, j.members, recNos);
    // Three commands share this table entry, so the job's command number, not e.mode, selects the
    // output. A number other than these two falls through to the printer.
    if (j.id == cmd::kPrintResultExchangeVentura || j.id == cmd::kPrintResultExchangeHtml) {
        // The chooser and the path are pointers that a job may lack; this test must come before
        // both are dereferenced below.
        if (!writesFile(j)) return false;
        const int32_t n = j.id == cmd::kPrintResultExchangeVentura
                              ? reports::WriteResultsTagged(j.ui, *j.files, *j.ixportPath, results, j.today)
                              : reports::WriteResultsHtml(j.ui, *j.files, *j.ixportPath, j.club, results, j.today);
        return n >= 0;
    }
    j.done = "resultatbörs: " + std::to_string(recNos.size()) + " tävlingar";
    return reports::PrintResults(j.engine, j.print, results, j.today);
}

// Märkestagning: the picked members' best badges of the year, as tagged
// text or printed.
bool badges(const ReportEntry&, ReportJob& j) {
    if (!j.yearOpen) return withoutYear(j);
    std::vector<int32_t> recNos;
    if (!reports::PickReportMembers(j.ui, j.memberPicks, j.members, j.club, recNos)) return false;
    // Chosen by command number as in resultsExchange: the tagged text goes to a file and leaves
    // j.done alone, while the other command prints.
    if (j.id == cmd::kPrintBadgesVentura) {
        if (!writesFile(j)) return false;
        return reports::WriteBadgesTagged(j.ui, *j.files, *j.ixportPath, j.competitions, j.members, recNos,
                                          j.today) >= 0;
    }
    j.done = "erövrade märken: " + std::to_string(recNos.size()) + " medlemmar";
    return reports::PrintBadges(j.engine, j.print, j.ui, j.competitions, j.members, recNos, j.today);
}

// Klasskontroll of the picked members in the current year.
bool classControl(const ReportEntry&, ReportJob& j) {
    // The year is the first four characters of j.today, so a date beginning with 1998 checks
    // against 1998. The competition year's files are not needed, hence no yearOpen test.
    const int32_t n = reports::ClassControl(j.engine, j.print, j.ui, j.memberPicks, j.members, j.club, yearOf(j));
    j.done = "klasskontroll: " + count(n) + " medlemmar med fel";
    return n >= 0;
}

// Tävlingar: the invitations, with the entries or the results.
bool competitionList(const ReportEntry& e, ReportJob& j) {
    if (!j.yearOpen) return withoutYear(j);
    // Tested before the pick, so the user is not asked to choose from an empty register. The user
    // is told on the status line and the caller through j.problem.
    if (j.competitions.UsedRecords() <= 0) {
        j.ui.statusLine("Inga tävlingsinbjudningar inmatade!"_ansi);
        j.problem = "inga tävlingsinbjudningar i tävlingsåret";
        return false;
    }
    std::vector<int32_t> recNos;
    // The same mode goes to the pick and to the printing, so the choice offered and the list
    // printed belong to the same kind of report.
    if (!reports::PickListCompetitions(j.ui, j.competitionPicks, j.competitions, e.mode, recNos)) return false;
    j.done = "tävlingar: " + std::to_string(recNos.size()) + " tävlingar";
    return reports::PrintCompetitionList(j.engine, j.print, j.club, j.competitions, j.members, recNos, e.mode,
                                         j.today);
}

// Anmälningsblankett: the picked active members in two columns.
bool entryForm(const ReportEntry&, ReportJob& j) {
    const int32_t n = reports::EntryForm(j.engine, j.print, j.ui, j.memberPicks, j.members, j.club, yearOf(j));
    j.done = "anmälningslista: " + count(n) + " medlemmar";
    return n >= 0;
}

// Statistik anmälningar, Full anmälningsrapport, Antal anmälningar.
bool entryStatistics(const ReportEntry& e, ReportJob& j) {
    if (!j.yearOpen) return withoutYear(j);
    // EntryStatistics returns only success or failure, so there is no count to add to the text.
    j.done = "sammanställning:";
    return reports::EntryStatistics(j.engine, j.print, j.ui, j.memberPicks, j.club, j.competitions, j.members, e.mode);
}

// The sheets: labels and giro forms in the job's label setting.
bool pickMembers(ReportJob& j, std::vector<int32_t>& recNos) {
    // False means cancelled, and recNos is then left as the caller had it.
    MultiPick pick;
    if (!PickMembers(j.ui, j.memberPicks, j.members, j.club, pick, "Välj medlem(mar)"_ansi, MemberPickOptions{}))
        return false;
    recNos = marked(pick);
    return true;
}

bool pickCompetitions(ReportJob& j, std::vector<int32_t>& recNos) {
    MultiPick pick;
    if (!PickCompetitions(j.ui, j.competitionPicks, j.competitions, pick, "Välj tävling(ar)"_ansi, 0, 0, 0))
        return false;
    recNos = marked(pick);
    return true;
}

// Call it after the printing, because the sheet number is read from the printer as it stands then.
// With 26 labels for 24 members on 2 sheets it gives "labels-members: 26 etiketter (24 medlemmar),
// 2 ark".
std::string sheetsDone(const ReportEntry& e, const SheetPrinter& sheet, int32_t labels, int32_t n, const char* what) {
    // Every address label of the sheets: the heading and the count label too.
    return std::string(e.name) + ": " + count(labels) + " etiketter (" + count(n) + " " + what + "), " +
           count(sheet.sheet()) + " ark";
}

// n counts forms, whatever they were made from. As in sheetsDone, the sheet number is right only
// once the printing is over.
std::string girosDone(const ReportEntry& e, const SheetPrinter& sheet, int32_t n) {
    return std::string(e.name) + ": " + count(n) + " giroblanketter, " + count(sheet.sheet()) + " ark";
}

// The payee of a series of giro forms is the club. When the club register
// lacks it the user may stop; without a person to ask, the job stops.
bool payee(ReportJob& j, char& kind) {
    // A scratch record, used only for this test: account and name are judged as a GiroRec gives
    // them back. GiroTyp 0 takes the Postgiro number, any other value the Bankgiro number.
    GiroRec probe{};
    probe.setToAccount(j.club.GiroTyp() == 0 ? j.club.Postgiro() : j.club.Bankgiro());
    probe.setRecipient(j.club.Klubbnamn());
    // Either one missing is enough to stop an unattended job. With a user present the same gap is
    // left to SeriesPayee, which gets the Ui.
    if (j.unattended && (probe.ToAccount().empty() || probe.Recipient().empty())) {
        j.problem = "Betalningsmottagare/GiroNr ej angivna";
        return false;
    }
    // j.giro is dereferenced here without a test, so a job for a giro report must have it set.
    return giro::SeriesPayee(j.ui, j.club, *j.giro, kind);
}

// j.sheetSetup must be set, here and in the other sheet reports, since it is dereferenced
// untested. The table marks these reports with the sheets need.
bool memberLabels(const ReportEntry& e, ReportJob& j) {
    std::vector<int32_t> recNos;
    if (!pickMembers(j, recNos)) return false;
    SheetPrinter sheet(j.engine, j.ui, j.pictures);
    // The last argument tells whether the whole register was picked: 120 chosen of 120 members
    // gives true, 119 gives false.
    const int32_t n = giro::PrintMemberLabels(sheet, *j.sheetSetup, j.print, j.club, j.members, recNos,
                                              static_cast<int32_t>(recNos.size()) >= j.members.MemberCount());
    j.done = sheetsDone(e, sheet, sheet.textLabelsPrinted(), n, "medlemmar");
    return n >= 0;
}

// Works in two steps: the chosen competitions are first turned into a list of labels, and that
// list is then printed. The count reported is therefore households, not competitions.
bool entryLabels(const ReportEntry& e, ReportJob& j) {
    std::vector<int32_t> chosen;
    if (!pickCompetitions(j, chosen)) return false;
    const std::vector<int32_t> list = giro::CollectEntryLabels(j.ui, j.competitions, j.members, chosen);
    SheetPrinter sheet(j.engine, j.ui, j.pictures);
    // An empty list skips the printing and counts as 0, which is still a success.
    const int32_t n =
        list.empty() ? 0 : giro::PrintEntryLabels(sheet, *j.sheetSetup, j.print, j.club, j.competitions, j.members, list);
    j.done = sheetsDone(e, sheet, sheet.textLabelsPrinted(), n, "hushåll");
    return n >= 0;
}

// Members are picked before the payee is settled, and a refusal at either step ends the job before
// a SheetPrinter exists.
bool memberFeeGiros(const ReportEntry& e, ReportJob& j) {
    std::vector<int32_t> recNos;
    if (!pickMembers(j, recNos)) return false;
    // A starting value only; payee hands it to SeriesPayee by reference, and the result goes on to
    // the printing.
    char kind = 'P';
    if (!payee(j, kind)) return false;
    SheetPrinter sheet(j.engine, j.ui, j.pictures);
    const int32_t n =
        giro::PrintMemberFeeGiros(sheet, *j.sheetSetup, j.print, kind, j.club, j.members, recNos, *j.giro);
    j.done = girosDone(e, sheet, n);
    return n >= 0;
}

// The payee is settled before the competitions are picked, so a club without an account number
// stops an unattended job before any choice is made.
bool entryGiros(const ReportEntry& e, ReportJob& j) {
    if (j.competitions.UsedRecords() <= 0) {
        ShowAnsiMessage(j.ui, style::kStatus, "Inga tävlingsinbjudningar inmatade!"_ansi);
        return false;
    }
    char kind = 'P';
    if (!payee(j, kind)) return false;
    std::vector<int32_t> chosen;
    if (!pickCompetitions(j, chosen)) return false;
    SheetPrinter sheet(j.engine, j.ui, j.pictures);
    const int32_t n = giro::PrintEntryGiros(sheet, *j.sheetSetup, j.print, kind, j.club, j.competitions, j.members,
                                            chosen, *j.giro);
    j.done = girosDone(e, sheet, n);
    return n >= 0;
}

bool memberEntryGiros(const ReportEntry& e, ReportJob& j) {
    // The forms combine members with competitions, so either register being empty leaves nothing
    // to print, and the user is spared both choices.
    if (j.competitions.UsedRecords() <= 0 || j.members.MemberCount() <= 0) {
        j.problem = "inga tävlingar eller inga medlemmar";
        return false;
    }
    char kind = 'P';
    if (!payee(j, kind)) return false;
    std::vector<int32_t> recNos, chosen;
    // Members are asked for first; if that choice is cancelled, the competitions are not asked
    // for.
    if (!pickMembers(j, recNos) || !pickCompetitions(j, chosen)) return false;
    SheetPrinter sheet(j.engine, j.ui, j.pictures);
    const int32_t n = giro::PrintMemberEntryGiros(sheet, *j.sheetSetup, j.print, kind, j.club, j.competitions,
                                                  j.members, recNos, chosen, *j.giro);
    j.done = girosDone(e, sheet, n);
    return n >= 0;
}

// Needs shared by the table rows. A field not named keeps its default, and the designators must
// stay in the order in which ReportNeeds declares its fields.
constexpr ReportNeeds kMembers{};
constexpr ReportNeeds kFixedPitch{.fixedPitch = true};
constexpr ReportNeeds kYear{.year = true};
constexpr ReportNeeds kLabels{.sheets = true};
constexpr ReportNeeds kYearLabels{.year = true, .yearNamed = true, .sheets = true};
constexpr ReportNeeds kGiros{.sheets = true, .giroForms = true};
constexpr ReportNeeds kYearGiros{.year = true, .yearNamed = true, .sheets = true, .giroForms = true};

// Each row holds the name, the command numbers, the summary, the needs, the mode and the function.
// Row order is also the order of ReportNames and ReportHelp, and the lookups return the first
// match, so names and numbers must be unique. A function serving several numbers has to tell them
// apart by j.id, while rows sharing a function, such as the three using competitionList, differ by
// mode.
constexpr ReportEntry kTable[] = {
    {"memberlist-all", {cmd::kPrintMemberListAll}, "medlemslista, alla uppgifter", kFixedPitch,
     reports::kMemberListAll, &memberList},
    {"memberlist-main", {cmd::kPrintMemberListMain}, "medlemslista, viktiga uppgifter", kFixedPitch,
     reports::kMemberListImportant, &memberList},
    {"entryletter", {cmd::kPrintEntryLetter}, "anmälningsbrev, ett för varje tävling", kYear, 0, &entryLetter},
    {"results-exchange",
     {cmd::kPrintResultExchangePrinter, cmd::kPrintResultExchangeVentura, cmd::kPrintResultExchangeHtml},
     "resultatbörs", kYear, 0, &resultsExchange},
    {"invitations", {cmd::kPrintInvitations}, "tävlingsinbjudningar", kYear, reports::kInvitations, &competitionList},
    {"entries", {cmd::kPrintEntries}, "tävlingsinbjudningar och anmälningar", kYear, reports::kEntries,
     &competitionList},
    {"results", {cmd::kPrintResults}, "tävlingsresultat", kYear, reports::kResults, &competitionList},
    {"badges", {cmd::kPrintBadgesPrinter, cmd::kPrintBadgesVentura}, "erövrade märken", kYear, 0, &badges},
    {"classcontrol", {cmd::kPrintClassCheck}, "klasskontroll", kMembers, 0, &classControl},
    {"entryform", {cmd::kPrintEntryForm}, "anmälningsblankett över de aktiva medlemmarna", kMembers, 0, &entryForm},
    {"statistics", {cmd::kPrintEntryStatistics}, "sammanställning av medlemmarnas anmälningar", kYear,
     reports::kStatisticsOnly, &entryStatistics},
    {"entryreport", {cmd::kPrintFullEntryReport}, "full anmälningsrapport, en för varje medlem", kYear,
     reports::kFullEntryReport, &entryStatistics},
    {"entrycount", {cmd::kPrintEntryCounts}, "medlemslista med antal anmälningar", kYear, reports::kEntryCount,
     &entryStatistics},
    {"labels-members", {cmd::kPrintMemberLabels}, "etiketter för medlemmarna", kLabels, 0, &memberLabels},
    {"labels-entries", {cmd::kPrintCompetitionLabels}, "etiketter för de anmälda i tävlingarna, en per hushåll",
     kYearLabels, 0, &entryLabels},
    {"giro-members", {cmd::kPrintMemberFeeGiro}, "giroblanketter för medlemsavgiften", kGiros, 0, &memberFeeGiros},
    {"giro-competition", {cmd::kPrintCompetitionGiro}, "giroblanketter för varje anmälan i tävlingarna", kYearGiros,
     0, &entryGiros},
    {"giro-competition-members", {cmd::kPrintMemberGiro}, "giroblanketter per medlem över tävlingarna, och summan",
     kYearGiros, 0, &memberEntryGiros},
};

}  // namespace

// A 0 among the ids stands for an unused slot and is skipped; otherwise a search for command 0
// would hit a row with slots to spare.
bool ReportEntry::serves(int id) const {
    for (int i : ids)
        if (i != 0 && i == id) return true;
    return false;
}

// The table is a constant with static storage, so this view and the pointers from FindReport stay
// valid as long as the program runs.
std::span<const ReportEntry> ReportTable() { return kTable; }

// The name must match exactly, including case. An empty name finds nothing, and the caller must be
// ready for a null pointer.
const ReportEntry* FindReport(std::string_view name) {
    for (const ReportEntry& e : kTable)
        if (!name.empty() && e.name == name) return &e;
    return nullptr;
}

// Null when no row serves the number, which is how a caller can tell a report command from other
// commands.
const ReportEntry* FindReport(int id) {
    for (const ReportEntry& e : kTable)
        if (e.serves(id)) return &e;
    return nullptr;
}

std::string ReportNames() {
    std::string s;
    // The separator goes before a name, and s is empty only at the first, so the list neither
    // starts nor ends with a comma.
    for (const ReportEntry& e : kTable) s += (s.empty() ? "" : ", ") + std::string(e.name);
    return s;
}

std::string ReportHelp() {
    std::string s = "Rapporter:\n";
    for (const ReportEntry& e : kTable) {
        // For example, "badges" has 6 characters and gets 12 spaces, while
        // "giro-competition-members" has 24 and gets 2, so its summary starts further right than
        // the others.
        std::string name(e.name);
        // The names in a column of 18, a longer one followed by two spaces.
        name += std::string(name.size() < 18 ? 18 - name.size() : 2, ' ');
        s += "  " + name + std::string(e.summary) + "\n";
    }
    // The closing text has no line break at its end, unlike the report lines above; the caller
    // adds one if it needs it.
    s += "Etiketter och giroblanketter tar etikettinställningen --label K ur inställningsfilen,\n"
         "annars Laser 3x8 respektive Giroblanketter.";
    return s;
}

}  // namespace tallux
