/*
 * Moves IOF XML 3.0 lists in and out of the club's data files: start times into a competition's
 * entries, card numbers into member records, events into new competitions, and the members out as
 * a CompetitorList. An import opens its log, reads and checks the file, does its matching in
 * memory and collects log lines in a report. Its changes are written inside whole(), so that
 * either all of them stand or none. Failures leave through refuse(), which closes the log and
 * returns false. The stores' current records serve as work areas, so the imports take care of what
 * is left in them.
 */
#include "exchange/iof_lists.h"

#include "libs/loaded.h"

#include <algorithm>

#include "ui/messages.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "workspace/session.h"
#include "exchange/import.h"
#include "exchange/iof_dom.h"
#include "exchange/whole_file.h"
#include "exchange/ixport_file.h"
#include "members/member_source.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {

using iofdom::Child;
using iofdom::Content;
using iofdom::IsIof;

// Wraps any value into one day: 90000 shows as 01:00:00 and -60 as 23:59:00.
Text clockText(int32_t seconds) {
    const int32_t s = ((seconds % 86400) + 86400) % 86400;
    return IntZeroPad(s / 3600, 2) + ":" + IntZeroPad(s / 60 % 60, 2) + ":" + IntZeroPad(s % 60, 2);
}

LocalTime nowReading() {
    // The reading must be taken before DateText formats it.
    theClock().ReadClock();
    LocalTime now{};
    // "YYYY-MM-DD HH:MM:SS" of the clock's reading.
    const Text d = DateText(14);
    // Reads n characters at a fixed position; a character that is no digit counts as 0, and
    // reading stops at the text's end.
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n && i < d.size(); ++i) v = v * 10 + (d[i] >= '0' && d[i] <= '9' ? d[i] - '0' : 0);
        return v;
    };
    // A shorter text leaves all the fields zero, so no half-read time is returned.
    if (d.size() >= 19) {
        now.year = num(0, 4);
        now.month = num(5, 2);
        now.day = num(8, 2);
        now.hour = num(11, 2);
        now.minute = num(14, 2);
        now.second = num(17, 2);
    }
    return now;
}

// The log's end for a refused file: the reason and that nothing changed.
bool refuse(Session& s, LogList& log, std::string_view why, std::string_view what) {
    // A reason of several lines: each in the log, the first in the message.
    for (std::size_t at = 0; at <= why.size();) {
        // min turns "no more line breaks" into the text's end. at then passes size() and the loop
        // stops; an empty reason still logs one line.
        const std::size_t nl = std::min(why.find('\n', at), why.size());
        log.LogLine(why.substr(at, nl - at));
        at = nl + 1;
    }
    log.LogLine(Text("Inget ändrades, "_ansi) + Text(what) + Text(" lästes inte in."_ansi));
    log.CloseLogList();
    // The message box takes the first line only, cut to the longest text it is given.
    ShowAnsiMessage(s.ui(), 0, Text(why.substr(0, std::min(why.find('\n'), kMessageTextMax))));
    return false;
}

// Runs `write` as one whole change of the data files.
template <typename Fn>
bool whole(Session& s, Fn write) {
    // True only when write succeeded and the operation could also be ended. A false from write
    // undoes what it had already written, so callers can return at the first failure.
    Store& st = s.store();
    st.BeginOperation();
    if (!write()) {
        st.AbortOperation();
        return false;
    }
    return st.EndOperation();
}

// The store's error text is in the OEM character set and is converted for the ANSI log.
Text storeError(Session& s) { return OemToAnsiText(msgtext(static_cast<int16_t>(s.store().IsamError()))); }

}  // namespace

// ------------------------------------------------------------ StartList

StartApplyReport ApplyStartList(AnmRec& a, MemberSource& members, std::string_view clubName,
                                const ResultListDocument& doc) {
    // Changes only the record in memory; the caller writes it. Persons are matched in file order
    // against one matcher, which keeps track of the entries already taken, so the same entry is
    // not given to two persons.
    StartApplyReport rep;
    const MemberIndex club(members, theClock().NowYear());
    EntryMatcher matcher(a, club, clubName);
    for (const IofClassResult& c : doc.classes) {
        for (const IofPersonResult& p : c.persons) {
            // Leaves out persons who do not start in the chosen race. A person without race
            // details is kept.
            if (!p.inRace && !p.races.empty()) continue;
            const EntryMatcher::Match m = matcher.match(p, c.className);
            // Each outcome other than Found has its own counter and is then logged and skipped
            // below.
            switch (m.kind) {
                case EntryMatcher::Match::OwnClub: ++rep.unmatchedOwnClub; break;
                case EntryMatcher::Match::Other: ++rep.unmatchedOthers; break;
                case EntryMatcher::Match::Tie: ++rep.ties; break;
                case EntryMatcher::Match::Taken: ++rep.alreadyMatched; break;
                case EntryMatcher::Match::Found: break;
            }
            if (m.kind != EntryMatcher::Match::Found) {
                Text line = m.line;
                // The matcher words its lines for results, so the phrase about an earlier result
                // is changed to one about an earlier start.
                const std::string_view earlier = "ett tidigare resultat";
                if (const std::size_t at = line.find(earlier); at != Text::npos)
                    line.replace(at, earlier.size(), "en tidigare start");
                rep.log.push_back(line);
                continue;
            }
            const EntryMatcher::Entry& e = *m.entry;
            // The person was matched but has no time in the file: the stored time stays, and the
            // case is counted apart from the matched ones.
            if (!p.hasStart) {
                ++rep.noStart;
                rep.log.push_back(Text("Ingen starttid i filen, "_ansi) + e.display + " " + e.cls +
                                  Text(" oförändrad"_ansi));
                continue;
            }
            // The slot is read, given its time and put back with setEntry, so the rest of the
            // entry is kept.
            EntrySlot s = a.Entry(e.slot);
            s.setStartTime(p.startTime);
            a.setEntry(e.slot, s);
            ++rep.matched;
            rep.log.push_back("  " + e.display + ", " + e.cls + ": start " + clockText(p.startTime) +
                              (m.byCard ? " (bricka)" : " (namn)"));
        }
    }
    // Runs after all the persons, since only then is it known which entries nobody in the file
    // took.
    for (const EntryMatcher::Entry& e : matcher.entries()) {
        if (e.taken) continue;
        ++rep.entriesWithoutStart;
        rep.log.push_back(Text("Ingen start i filen för "_ansi) + e.display + " " + e.cls);
    }
    return rep;
}

// All checks come before ApplyStartList, so a refused file has not touched the entries. On success
// comps.current stays at the competition with its new times, and report is filled only then.
bool ImportStartListFile(Session& s, CompetitionStore& comps, int32_t recNo, const std::string& path, LogList& log,
                         StartApplyReport* report, int32_t race) {
    constexpr std::string_view what = "startlistan";
    log.OpenLogList("startimport");
    log.LogLine("LOGGLISTA STARTTIDER (IOF XML 3.0)");
    log.LogLine("");
    log.LogLine(Text("importerar \"") + utf8ToAnsi(path) + "\"");
    if (!s.membersOpen() || !s.yearOpen()) return refuse(s, log, "Ingen klubb eller inget tävlingsår valt."_ansi, what);
    std::string bytes;
    Text why;
    if (!iofdom::ReadIofFile(path, bytes, why)) return refuse(s, log, why, what);
    // A start list is read into the same structure as a result list, which is why ApplyStartList
    // takes a ResultListDocument.
    ResultListDocument doc = ParseStartList(bytes);
    // The raw text is not needed after parsing and can be up to 64 MB.
    bytes.clear();
    if (!doc.ok) return refuse(s, log, doc.error, what);
    // ReadCompetition takes the number by reference, so a copy is passed; the same n is used for
    // the rewrite.
    int32_t n = recNo;
    if (recNo <= 0 || !comps.ReadCompetition(kReadNumber, {}, n).found)
        return refuse(s, log, "Tävlingen finns inte i tävlingsåret."_ansi, what);
    // A reference, not a copy: the changes made through a are what RewriteCompetition writes.
    AnmRec& a = comps.current;
    log.LogLine(Text("till tävlingen "_ansi) + TrimRight(a.CompDate()) + " " + TrimRight(a.Organiser()) + " " +
                TrimRight(a.CompName()));
    // NowYear is used here and again in ApplyStartList, so the clock is read first.
    theClock().ReadClock();
    const std::string compDate = CompetitionIsoDate(a, theClock().NowYear());
    // Settles which race of the file is used. It must come before the count and the matching,
    // which both look at inRace.
    if (!TakeRace(doc, compDate, race, why)) return refuse(s, log, why, what);
    int32_t starts = 0, teams = 0;
    for (const auto& c : doc.classes) {
        // Adds one per person under the same condition that ApplyStartList uses, so the number
        // logged is the number of persons it tries to match.
        for (const auto& p : c.persons) starts += p.inRace || p.races.empty();
        teams += c.teamResults;
    }
    Text listLine = Text("startlistan: ") + doc.eventName + (doc.raceDate.empty() ? "" : " " + doc.raceDate);
    if (doc.races.size() > 1) listLine += ", etapp " + std::to_string(doc.race);
    log.LogLine(listLine);
    log.LogLine("  " + std::to_string(starts) + " starter i " + std::to_string(doc.classes.size()) + " klasser");
    // Differing dates only give a warning, and only when both are known; the import goes on.
    if (!doc.raceDate.empty() && !compDate.empty() && doc.raceDate != compDate)
        log.LogLine(Text("Varning: startlistans datum ") + doc.raceDate + Text(" är inte tävlingens "_ansi) + compDate +
                    ".");
    if (teams > 0)
        log.LogLine(Text("Lagstarter har ingen starttid i laganmälan: "_ansi) + std::to_string(teams) +
                    Text(" hoppades över."_ansi));
    log.LogLine("");
    // Taken before the times are set, so that a failed write can put the record in memory back as
    // it was.
    const AnmRec before = a;
    StoreMemberSource members(s.store(), s.memberBlock());
    StartApplyReport rep = ApplyStartList(a, members, s.club.Klubbnamn(), doc);
    for (const Text& l : rep.log) log.LogLine(l);
    log.LogLine("");
    // Without a match nothing has changed, so no operation is opened.
    if (rep.matched > 0 && !whole(s, [&] { return comps.RewriteCompetition(n); })) {
        comps.current = before;
        return refuse(s, log, Text("Tävlingen kunde inte skrivas: "_ansi) + storeError(s), what);
    }
    log.LogLine(Text("Starttider satta: ") + IntRight(rep.matched, 4) + Text("  Utan starttid: ") +
                IntRight(rep.noStart, 4) + Text("  Oavgjorda: ") + IntRight(rep.ties, 4));
    log.LogLine(Text("Ej matchade: egna klubben ") + IntRight(rep.unmatchedOwnClub, 4) + Text(", andra ") +
                IntRight(rep.unmatchedOthers, 4) + Text("  Anmälningar utan start: "_ansi) +
                IntRight(rep.entriesWithoutStart, 4));
    log.LogLine("IMPORT KLAR!");
    log.CloseLogList();
    ShowAnsiMessage(s.ui(), 0, Text("Starttider inlästa för "_ansi) + std::to_string(rep.matched) +
                                   Text(" anmälningar."_ansi));
    // Moved out last, because the log and the message above still read from rep.
    if (report) *report = std::move(rep);
    return true;
}

// ------------------------------------------------------------ CompetitorList

namespace {

// "M" or "F" from the second last digit of a ten- or twelve-digit personal
// number (odd for men), else from the class.
std::string sexOf(const MedlRec& m) {
    std::string digits;
    for (char c : m.Persnr())
        if (c >= '0' && c <= '9') digits += c;
    // With a second last digit of 3 the answer is M, with 4 it is F. Any other number of digits
    // falls through to the class, which may give empty text.
    if (digits.size() == 10 || digits.size() == 12) return (digits[digits.size() - 2] - '0') % 2 ? "M" : "F";
    return std::string(SexFromClass(TrimRight(m.Klass())));
}

// Zero or less means no card of that system, so a member can get none, one or two ControlCard
// elements.
void writeCards(iofdom::Writer& w, int32_t si, int32_t em) {
    auto card = [&](int32_t number, const char* system) {
        if (number <= 0) return;
        w.start("ControlCard");
        w.attribute("punchingSystem", system);
        w.text(std::to_string(number));
        w.end();
    };
    card(si, "SI");
    card(em, "Emit");
}

}  // namespace

// Builds the whole list in memory. The standard's schema fixes the order of elements: Name,
// BirthDate and Address within Person, and Person, Organisation and ControlCard within Competitor.
// Moving a block would make the file invalid.
CompetitorListDocument BuildCompetitorList(MemberSource& members, std::string_view clubName, const LocalTime& created,
                                           std::string_view creator) {
    // persons counts the members visited even if the writer has failed, so it means something only
    // when xml is not empty.
    CompetitorListDocument out;
    iofdom::Writer w;
    iofdom::StartList(w, "CompetitorList", IsoDateTime(created), creator);
    members.VisitMembers([&](int32_t, const MedlRec& m) {
        w.start("Competitor");
        w.start("Person");
        const std::string sex = sexOf(m);
        // Must be written before Name is started, while the Person tag still takes attributes. An
        // unknown sex leaves the attribute out.
        if (!sex.empty()) w.attribute("sex", sex);
        w.start("Name");
        w.element("Family", iofdom::XmlText(m.Efternamn()));
        w.element("Given", iofdom::XmlText(m.Förnamn()));
        w.end();
        // The year of creation is passed along with the number; BirthDate is left out when no date
        // comes back.
        const std::string born = BirthDateFromPersnr(m.Persnr(), created.year);
        if (!born.empty()) w.element("BirthDate", born);
        // Address is started only when at least one part has text, so no empty Address is written.
        // Blank parts are left out one by one.
        if (!TrimRight(m.Adress()).empty() || !TrimRight(m.Postnr()).empty() || !TrimRight(m.Adrort()).empty()) {
            w.start("Address");
            if (!TrimRight(m.Adress()).empty()) w.element("Street", iofdom::XmlText(m.Adress()));
            if (!TrimRight(m.Postnr()).empty()) w.element("ZipCode", iofdom::XmlText(m.Postnr()));
            if (!TrimRight(m.Adrort()).empty()) w.element("City", iofdom::XmlText(m.Adrort()));
            w.end();
        }
        // Closes Person; the ends must balance the starts, as the writer closes whichever element
        // is innermost.
        w.end();
        w.start("Organisation");
        w.element("Name", iofdom::XmlText(clubName));
        w.end();
        writeCards(w, m.BrickSI(), m.BrickEM());
        w.end();
        ++out.persons;
        return true;
    });
    // Closes the root that StartList left open.
    w.end();
    out.xml = w.finish();
    return out;
}

// Sets message on each way out, also on success, and fills written only when the file was written.
bool WriteCompetitorListFile(Session& s, const std::string& path, std::string_view creator, Text& message,
                             CompetitorListDocument* written) {
    if (!s.membersOpen()) {
        message = "Ingen klubb vald."_ansi;
        return false;
    }
    StoreMemberSource members(s.store(), s.memberBlock());
    // Checked here although Writer loads the library itself: its empty text would not tell a
    // missing library from lack of memory, and the user would get the wrong message.
    if (!libs::LoadLibxml2()) {
        message = utf8ToAnsi(libs::MissingLibxml2());
        return false;
    }
    CompetitorListDocument doc = BuildCompetitorList(members, s.club.Klubbnamn(), nowReading(), creator);
    if (doc.xml.empty()) {
        message = "Minnet räcker inte för att skriva medlemslistan."_ansi;
        return false;
    }
    int err = 0;
    // The file is not touched until the whole document exists in memory, so a failed build leaves
    // an existing file as it was.
    if (!WriteWholeFile(path, doc.xml, err)) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\" " + IoResultText(err);
        return false;
    }
    message = Text("Medlemslistan skrevs: ") + std::to_string(doc.persons) + " medlemmar.";
    if (written) *written = std::move(doc);
    return true;
}

// Works in two passes: the first matches all persons and collects the changes, the second writes
// them. A dry run does the first pass and the same report but skips the second. Persons who match
// no member are logged, not added.
bool ImportCompetitorListFile(Session& s, MemberStore& store, const std::string& path, LogList& log, bool dryRun,
                              CompetitorImportReport* report) {
    constexpr std::string_view what = "medlemslistan";
    log.OpenLogList("brickimport");
    log.LogLine(dryRun ? Text("LOGGLISTA BRICKOR (IOF XML 3.0), PROVKÖRNING: INGET SKRIVS"_ansi)
                       : Text("LOGGLISTA BRICKOR (IOF XML 3.0)"));
    log.LogLine("");
    log.LogLine(Text("importerar \"") + utf8ToAnsi(path) + "\"");
    if (!s.membersOpen()) return refuse(s, log, "Ingen klubb vald."_ansi, what);
    std::string bytes;
    Text why;
    if (!iofdom::ReadIofFile(path, bytes, why)) return refuse(s, log, why, what);
    // The Document must live through the loop below, since the nodes walked there belong to it.
    iofdom::Document d = iofdom::OpenDocument(bytes, "CompetitorList", "tävlandelista"_ansi);
    bytes.clear();
    if (!d.root) return refuse(s, log, d.error, what);
    log.LogLine("");

    CompetitorImportReport rep;
    StoreMemberSource source(s.store(), s.memberBlock());
    theClock().ReadClock();
    const MemberIndex club(source, theClock().NowYear());
    // Holds both final card numbers, even if only one differs, because the write sets both.
    struct Change {
        int32_t recNo;
        int32_t si, em;
    };
    std::vector<Change> changes;
    std::vector<std::pair<int32_t, Text>> taken;  // member, the person who took him
    for (const xmlNode* c = d.root->children; c; c = c->next) {
        if (!IsIof(c, "Competitor")) continue;
        ++rep.persons;
        IofPerson p = ReadIofPerson(Child(c, "Person"), Child(c, "Organisation"));
        std::vector<IofCard> cards;
        for (const xmlNode* k = c->children; k; k = k->next) {
            if (!IsIof(k, "ControlCard")) continue;
            int32_t number = 0;
            // Content that is no positive whole number is dropped, so it neither finds a member
            // nor replaces a card.
            if (iofdom::ReadInteger(Content(k), number) && number > 0)
                cards.push_back({number, iofdom::CardSystem(iofdom::Attribute(k, "punchingSystem"))});
        }
        // The cards must be in place before club.find, which can match by card number.
        p.cards = cards;
        Text who = p.who();
        // A card of unknown system cannot be stored, as a member has fields for SI and Emit only.
        // It still helps to find the member.
        for (const IofCard& k : cards)
            if (k.system == '?')
                rep.log.push_back(Text("Bricka ") + std::to_string(k.number) + Text(" utan känt brickssystem (SI eller Emit) för "_ansi) +
                                  p.who() + Text(", används bara för att hitta medlemmen"_ansi));
        if (!p.birthDate.empty()) who += " " + p.birthDate;
        if (!TrimRight(p.organisation).empty()) who += ", " + TrimRight(p.organisation);
        const MemberIndex::Found f = club.find(p);
        if (f.recNos.empty()) {
            ++rep.unmatched;
            rep.log.push_back(Text("Ingen medlem: ") + who);
            continue;
        }
        // More than one candidate is never settled by picking one: the person is logged as a tie,
        // with what the match was made on.
        if (f.recNos.size() > 1) {
            ++rep.ties;
            rep.log.push_back(Text("Flera medlemmar passar, inget ändrat: "_ansi) + who + " (" + std::to_string(f.recNos.size()) +
                              (f.byCard ? " med brickan)" : f.byName ? " med namnet)" : Text(" med namn och födelsedatum)"_ansi)));
            continue;
        }
        const int32_t recNo = f.recNos.front();
        const MedlRec* m = club.member(recNo);
        const Text name = TrimRight(m->Förnamn()) + " " + TrimRight(m->Efternamn());
        // The first person in the file who matches a member keeps him. A later one counts as a
        // tie, so two persons cannot both change the same record.
        auto earlier = std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.first == recNo; });
        if (earlier != taken.end()) {
            ++rep.ties;
            rep.log.push_back(Text("Redan matchad av ") + earlier->second + Text(", inget ändrat: "_ansi) + who + " -> " +
                              name);
            continue;
        }
        taken.emplace_back(recNo, who);
        ++rep.matched;
        int32_t si = m->BrickSI(), em = m->BrickEM();
        for (const IofCard& k : cards) {
            // The first card that differs from the stored one is used. With 100 stored and 100,
            // 200, 300 in the file, si stays 100 after the first, becomes 200 and is then left
            // alone. Without cards of a system the stored number stays.
            if (k.system == 'S' && si == m->BrickSI()) si = k.number;
            if (k.system == 'E' && em == m->BrickEM()) em = k.number;
        }
        Text how = f.byCard ? "bricka" : f.byName ? "namn" : Text("namn och födelsedatum"_ansi);
        // Counts as matched but not as changed, and gives nothing to write.
        if (si == m->BrickSI() && em == m->BrickEM()) {
            rep.log.push_back("  " + name + Text(": brickorna oförändrade ("_ansi) + how + ")");
            continue;
        }
        Text line = "  " + name + ":";
        if (si != m->BrickSI())
            line += " SI " + (m->BrickSI() > 0 ? std::to_string(m->BrickSI()) : Text("-")) + " -> " + std::to_string(si);
        if (em != m->BrickEM())
            line += " Emit " + (m->BrickEM() > 0 ? std::to_string(m->BrickEM()) : Text("-")) + " -> " +
                    std::to_string(em);
        rep.log.push_back(line + " (" + how + ")");
        changes.push_back({recNo, si, em});
        ++rep.changed;
    }
    for (const Text& l : rep.log) log.LogLine(l);
    log.LogLine("");
    // With no changes no operation is opened.
    if (!dryRun && !changes.empty()) {
        const bool ok = whole(s, [&] {
            for (const Change& ch : changes) {
                // ReadMember takes the number by reference, so the copy leaves ch.recNo untouched
                // for the rewrite.
                int32_t rn = ch.recNo;
                // The record is read again just before the change, so that only the card numbers
                // differ from what is stored. A record that is gone fails the whole import.
                if (!store.ReadMember(kReadNumber, {}, rn).found) return false;
                store.current.setBrickSI(ch.si);
                store.current.setBrickEM(ch.em);
                if (!store.RewriteMember(ch.recNo)) return false;
            }
            return true;
        });
        if (!ok) {
            // The abort has undone the writes, so what the member store still holds from them must
            // be dropped.
            store.resetCache();
            return refuse(s, log, Text("Medlemmarna kunde inte skrivas: "_ansi) + storeError(s), what);
        }
    }
    // A dry run shows the same figures, worded as what would be changed.
    log.LogLine(Text("Personer i filen: ") + IntRight(rep.persons, 5) + Text("  Matchade: ") + IntRight(rep.matched, 5) +
                Text(dryRun ? "  Skulle ändras: "_ansi : "  Ändrade: "_ansi) + IntRight(rep.changed, 5));
    log.LogLine(Text("Ej i registret (läggs inte till): "_ansi) + IntRight(rep.unmatched, 5) + Text("  Oavgjorda: ") +
                IntRight(rep.ties, 5));
    log.LogLine(dryRun ? Text("PROVKÖRNING KLAR, INGET ÄNDRADES!"_ansi) : Text("IMPORT KLAR!"));
    log.CloseLogList();
    ShowAnsiMessage(s.ui(), 0,
                    Text(dryRun ? "Brickor som skulle ändras: "_ansi : "Brickor ändrade för "_ansi) +
                        std::to_string(rep.changed) + " medlemmar.");
    if (report) *report = std::move(rep);
    return true;
}

// ------------------------------------------------------------ EventList

namespace {

// One competition to create. The name is kept whole here and cut to the field's width later, which
// lets the log tell when it was shortened.
struct EventToMake {
    Text name, organiser;  // ANSI, whole
    std::string date;      // "YYYY-MM-DD"
    bool cancelled = false;
};

// "2024-05-12" becomes "24-05-12". Needs a full date: substr would throw on an empty one, so
// events without a date are skipped before the call.
Text shortDate(const std::string& iso) { return iso.substr(2, 2) + "-" + iso.substr(5, 2) + "-" + iso.substr(8, 2); }

}  // namespace

// First flattens the file into a list of competitions to make, then creates them in one operation.
// Existing competitions are not changed, so importing the same file again skips those already
// there.
bool ImportEventListFile(Session& s, CompetitionStore& comps, const std::string& path, LogList& log,
                         EventImportReport* report) {
    constexpr std::string_view what = "tävlingslistan"_ansi;
    log.OpenLogList("tavlingsimport");
    log.LogLine(Text("LOGGLISTA TÄVLINGAR (IOF XML 3.0)"_ansi));
    log.LogLine("");
    log.LogLine(Text("importerar \"") + utf8ToAnsi(path) + "\"");
    if (!s.membersOpen() || !s.yearOpen()) return refuse(s, log, "Ingen klubb eller inget tävlingsår valt."_ansi, what);
    std::string bytes;
    Text why;
    if (!iofdom::ReadIofFile(path, bytes, why)) return refuse(s, log, why, what);
    iofdom::Document d = iofdom::OpenDocument(bytes, "EventList", "tävlingslista"_ansi);
    bytes.clear();
    if (!d.root) return refuse(s, log, d.error, what);
    log.LogLine(Text("till tävlingsår "_ansi) + std::to_string(s.year()));
    log.LogLine("");

    EventImportReport rep;
    std::vector<EventToMake> events;
    for (const xmlNode* e = d.root->children; e; e = e->next) {
        if (!IsIof(e, "Event")) continue;
        // Missing elements need no tests here: Child passes null on and Content turns it into
        // empty text.
        const Text name = iofdom::Ansi(Content(Child(e, "Name")));
        const Text organiser = iofdom::Ansi(Content(Child(Child(e, "Organiser"), "Name")));
        // Only the date of the start is used; a missing or impossible one gives empty text and the
        // event is skipped later.
        const std::string date = iofdom::ReadDate(Content(Child(Child(e, "StartTime"), "Date")));
        const bool cancelled = Content(Child(e, "Status")) == "Canceled";
        std::vector<EventToMake> races;
        // With two races or more, each race becomes a competition. Otherwise the event is one
        // competition with its own name, organiser and status, dated by the event or, failing
        // that, by its race.
        int raceElements = 0;
        for (const xmlNode* r = e->children; r; r = r->next) {
            if (!IsIof(r, "Race")) continue;
            ++raceElements;
            const std::string raceDate = iofdom::ReadDate(Content(Child(Child(r, "StartTime"), "Date")));
            Text raceName = iofdom::Ansi(Content(Child(r, "Name")));
            Text raceOrganiser = iofdom::Ansi(Content(Child(Child(r, "Organiser"), "Name")));
            // An event "Vårtävling" with a race "Etapp 1" gives "Vårtävling, Etapp 1". A race name
            // that is blank or equal to the event's adds nothing.
            races.push_back({TrimRight(raceName).empty() || raceName == name ? name : name + ", " + raceName,
                             TrimRight(raceOrganiser).empty() ? organiser : raceOrganiser, raceDate,
                             cancelled || Content(Child(r, "Status")) == "Canceled"});
        }
        // A multi-race event is one competition per race day.
        if (raceElements > 1)
            for (EventToMake& r : races) events.push_back(r);
        else
            events.push_back({name, organiser, !date.empty() || races.empty() ? date : races.front().date, cancelled});
    }
    // Counts competitions to make, not Event elements: an event with three races counts as three.
    rep.events = static_cast<int>(events.size());

    // The loop below reads and creates competitions in comps.current, so the caller's records are
    // saved here and put back afterwards, whatever the outcome.
    const AnmRec keep = comps.current;
    const LagRec keepTeam = comps.team;
    std::vector<Text> made;
    // Set once the year's file has reached its limit; later events are then skipped without a
    // search.
    bool full = false;
    // One operation for all events: a failure at the last one also undoes the competitions created
    // before it.
    const bool ok = whole(s, [&] {
        for (const EventToMake& ev : events) {
            const Text shown = TrimRight(ev.name) + (ev.date.empty() ? Text() : Text(" ") + ev.date);
            // The tests run in a fixed order, and the first that applies decides the reason
            // logged. The date comes first because the key below is made from it.
            if (ev.date.empty()) {
                ++rep.skipped;
                rep.log.push_back(Text("Utan datum, hoppades över: "_ansi) + shown);
                continue;
            }
            if (ev.cancelled) {
                ++rep.skipped;
                rep.log.push_back(Text("Inställd, hoppades över: "_ansi) + shown);
                continue;
            }
            if (full) {
                ++rep.skipped;
                rep.log.push_back(Text("Tävlingsåret är fullt, skapades inte: "_ansi) + shown);
                continue;
            }
            const Text key = shortDate(ev.date);
            // Cut to the field's width before the comparison, so that a long name is compared in
            // the form in which it would be stored.
            const Text name = TrimRight(ev.name.substr(0, anm::CompName.width));
            int32_t found = 0;
            // The date is the key, so a day holds one competition from this import. This also
            // stops a second event of the same day in the file once the first is stored.
            if (comps.ReadCompetition(kReadFind, key, found).found) {
                ++rep.skipped;
                const Text there = TrimRight(comps.current.CompName());
                // Both cases are skipped; the names, compared without regard to case, only decide
                // which line is logged.
                if (UpperText(there) == UpperText(name))
                    rep.log.push_back(Text("Finns redan, hoppades över: "_ansi) + shown);
                else
                    rep.log.push_back(Text("Datumet har redan tävlingen \""_ansi) + there + Text("\", hoppades över: "_ansi) +
                                      shown);
                continue;
            }
            // Creation goes on while at most kMaxCompetitions - 2 records are used, so the last
            // one made brings the number to kMaxCompetitions - 1, the figure in the message.
            if (s.store().UsedRecs(s.entryBlock()) > kMaxCompetitions - 2) {
                full = true;
                ++rep.skipped;
                rep.log.push_back(Text("Tävlingsåret är fullt ("_ansi) + std::to_string(kMaxCompetitions - 1) +
                                  Text(" tävlingar), skapades inte: "_ansi) + shown);
                continue;
            }
            // Starts a fresh record in comps.current, so none of the fields read by the search
            // above carry over into the new competition.
            comps.NewCompetition();
            AnmRec& a = comps.current;
            a.setCompDate(key);
            // The date has passed ReadDate, so Weekday does not give -1 here. The name is cut to
            // seven characters.
            a.setCompWeekday(WeekdayName(static_cast<int16_t>(iofdom::Weekday(ev.date))).substr(0, 7));
            a.setCompName(name);
            a.setOrganiser(TrimRight(ev.organiser.substr(0, anm::Organiser.width)));
            const Text year = ev.date.substr(0, 4);
            // The three deadlines get a fixed weekday name, the event's year and four zeros;
            // nothing but the year comes from the file.
            a.setEntryDeadline(WeekdayName(1) + " " + year + "0000");
            a.setLateEntryDeadline(WeekdayName(3) + " " + year + "0000");
            a.setLocalEntryDeadline(WeekdayName(5) + " " + year + "0000");
            int32_t rec = 0;
            // A failed store or a record number of zero or less ends the loop and undoes the whole
            // import.
            if (!comps.StoreCompetition(true, rec) || rec <= 0) return false;
            ++rep.made;
            Text line = "  " + key + " " + TrimRight(WeekdayName(static_cast<int16_t>(iofdom::Weekday(ev.date)))) + " " +
                        name;
            if (!TrimRight(a.Organiser()).empty()) line += ", " + TrimRight(a.Organiser());
            // The stored name is shorter than the whole one only when it was cut, which the log
            // then mentions.
            if (TrimRight(ev.name).size() > name.size()) line += Text(" (namnet kortat)");
            rep.log.push_back(line);
        }
        return true;
    });
    // Done before the test of ok, so that a refused import also leaves the caller's records as
    // they were.
    comps.current = keep;
    comps.team = keepTeam;
    for (const Text& l : rep.log) log.LogLine(l);
    log.LogLine("");
    if (!ok) return refuse(s, log, Text("Tävlingarna kunde inte skrivas: "_ansi) + storeError(s), what);
    // Each entry of the list ends as either made or skipped, so after a full run the last two
    // figures add up to the first.
    log.LogLine(Text("Tävlingar i filen: "_ansi) + IntRight(rep.events, 4) + Text("  Skapade: ") + IntRight(rep.made, 4) +
                Text("  Hoppades över: "_ansi) + IntRight(rep.skipped, 4));
    log.LogLine("IMPORT KLAR!");
    log.CloseLogList();
    ShowAnsiMessage(s.ui(), 0, Text("Tävlingar skapade: "_ansi) + std::to_string(rep.made) +
                                   Text(", hoppades över: "_ansi) + std::to_string(rep.skipped) + ".");
    if (report) *report = std::move(rep);
    return true;
}

}  // namespace tallux
