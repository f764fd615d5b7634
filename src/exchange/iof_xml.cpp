/*
 * Turns a competition's entries into an IOF XML 3.0 entry list, and reads result or start lists
 * back against the club's members and the competition's entries. On the way out WriteEntryListFile
 * collects the open club, the clock and libxml2, BuildEntryList makes the XML in memory, and the
 * text goes to disk as a whole. On the way in the parser keeps all races of a file, takeRace
 * copies one of them into the working fields, and ApplyResultList writes what EntryMatcher can
 * match. The matcher remembers which entries are used, so team results come before person results
 * and persons follow file order. Records and messages hold ANSI text and the XML holds UTF-8, so
 * text is converted at that border.
 */
#include "exchange/iof_xml.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>

#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "competitions/counters.h"
#include "competitions/entry_table.h"
#include "competitions/picks.h"
#include "exchange/import.h"
#include "exchange/iof_dom.h"
#include "libs/loaded.h"
#include "exchange/ixport_file.h"
#include "exchange/whole_file.h"
#include "members/member_source.h"
#include "rules/badges.h"
#include "store/text.h"

namespace tallux {

namespace {

// ------------------------------------------------------------ dates

using iofdom::IsoDate;
using iofdom::ValidDate;
bool isDigits(std::string_view s) { return iofdom::Digits(s); }
int number(std::string_view s) { return iofdom::Number(s); }
std::string isoDate(int y, int m, int d) { return IsoDate(y, m, d); }

using iofdom::Writer;
std::string xmlText(std::string_view ansi) { return iofdom::XmlText(ansi); }


// An AssignedFee of the given type ("Normal" or "Late") and amount in kronor.
void writeFee(Writer& w, const char* type, std::string_view utf8Name, Money amount) {
    // The nesting is AssignedFee, Fee, then Name and Amount; the three end() calls close Amount,
    // Fee and AssignedFee in that order. The name is already UTF-8 and must not go through
    // xmlText, which takes ANSI.
    w.start("AssignedFee");
    w.start("Fee");
    w.attribute("type", type);
    w.element("Name", std::string(utf8Name));
    w.start("Amount");
    w.attribute("currency", "SEK");
    w.text(amount.text());
    w.end();
    w.end();
    w.end();
}

}  // namespace

// ------------------------------------------------------------ small rules

std::string BirthDateFromPersnr(std::string_view p, int currentYear) {
    // Leading blanks are skipped and the first unbroken run of digits is taken, so "500312-1234"
    // yields "500312". The character that stopped the run is still at p[j] and is looked at
    // further down.
    std::size_t i = 0;
    while (i < p.size() && p[i] == ' ') ++i;
    std::size_t j = i;
    while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
    const std::string_view digits = p.substr(i, j - i);
    // Forms with a four-digit year: "19500312-1234" gives the eight digits "19500312" and so
    // 1950-03-12. A year outside 1850 to currentYear, or a day that does not exist, does not end
    // the search here but falls through to the test for the short forms.
    if (digits.size() >= 8 && (digits.size() == 8 || digits.size() == 10 || digits.size() == 12)) {
        const int y = number(digits.substr(0, 4)), m = number(digits.substr(4, 2)), d = number(digits.substr(6, 2));
        if (y >= 1850 && y <= currentYear && ValidDate(y, m, d)) return isoDate(y, m, d);
    }
    if (digits.size() != 6 && digits.size() != 10) return {};
    const int yy = number(digits.substr(0, 2)), m = number(digits.substr(2, 2)), d = number(digits.substr(4, 2));
    // Places a two-digit year in the hundred years that end with currentYear, so a birth is never
    // put in the future. With currentYear 2024, 50 gives (24 - 50 + 100) % 100 = 74 and 2024 - 74
    // = 1950, while 24 gives 0 and stays 2024.
    int y = currentYear - ((currentYear % 100 - yy + 100) % 100);
    // A "+" straight after the digits moves the birth one century back: "500312+1234" read in 2024
    // becomes 1850-03-12. The bounds test is needed because the digits may end the text.
    const bool hundred = j < p.size() && p[j] == '+';
    if (hundred) y -= 100;
    // The date is tested after the century is settled, since 29 February exists in some of the
    // candidate years and not in others.
    if (!ValidDate(y, m, d)) return {};
    return isoDate(y, m, d);
}

// Judges by the first letter, with the second only used to rule out mixed prefixes: "H21" gives M,
// "D21" gives F, and "HD12" or "DH12" give nothing. A lone "H" or "D" counts too. An empty answer
// makes writePerson leave the sex attribute out.
std::string_view SexFromClass(std::string_view c) {
    if (c.empty()) return {};
    if (c[0] == 'H' && (c.size() < 2 || c[1] != 'D')) return "M";
    if (c[0] == 'D' && (c.size() < 2 || c[1] != 'H')) return "F";
    return {};
}

std::string CompetitionIsoDate(const AnmRec& a, int currentYear) {
    const Text date = a.CompDate();  // "YY-MM-DD"
    // The length test comes first because the separators and the three fixed pieces are read by
    // position. Anything not shaped like "24-05-11" gives an empty date, which callers take as no
    // known date.
    if (date.size() < 8 || date[2] != '-' || date[5] != '-') return {};
    // These views point into `date`, so that local copy must live as long as they are used.
    const std::string_view yy(date.data(), 2), mm(date.data() + 3, 2), dd(date.data() + 6, 2);
    if (!isDigits(yy) || !isDigits(mm) || !isDigits(dd)) return {};
    // The century of the late-entry day, as the competition lists show it.
    const Text century = CompetitionFullDate(a).substr(0, 2);
    int y;
    // With century "20" the date "24-05-11" becomes 2024-05-11. Where the full date gives no two
    // digits, the year falls in the hundred years ending with currentYear: in 2025, "98" gives
    // 2025 - 27 = 1998.
    if (isDigits(century) && century.size() == 2)
        y = number(century) * 100 + number(yy);
    else
        y = currentYear - ((currentYear % 100 - number(yy) + 100) % 100);
    if (!ValidDate(y, number(mm), number(dd))) return {};
    return isoDate(y, number(mm), number(dd));
}

// Gives for example "2024-05-01T09:05:07", with no time zone. The zero padding is needed, since
// the format has fixed places for each part.
std::string IsoDateTime(const LocalTime& t) {
    return isoDate(t.year, t.month, t.day) + "T" + IntZeroPad(t.hour, 2) + ":" + IntZeroPad(t.minute, 2) + ":" +
           IntZeroPad(t.second, 2);
}

}  // namespace tallux

namespace tallux {

// ------------------------------------------------------------ EntryList

namespace {

std::string utf8(std::string_view ansiLiteral) { return ansiToUtf8(ansiLiteral); }

// The element name is a parameter because the same content serves as "Organiser" of the event and
// as "Organisation" of a person or a team.
void writeOrganisation(Writer& w, const char* element, std::string_view ansiName) {
    w.start(element);
    w.element("Name", xmlText(ansiName));
    w.end();
}

void writeClass(Writer& w, std::string_view ansiName) {
    w.start("Class");
    w.element("Name", xmlText(ansiName));
    w.end();
}

void writeCard(Writer& w, int32_t number, const char* system) {
    // Zero or less means the member has no card of this system. Nothing at all is written then, so
    // callers can pass both card fields without testing them.
    if (number <= 0) return;
    w.start("ControlCard");
    w.attribute("punchingSystem", system);
    w.text(std::to_string(number));
    w.end();
}

// The class part of a team line "H150/Lag 1": the text before the first "/"
// or blank.
Text teamClassOf(const Text& line) {
    // "H150/Lag 1" and "H150 Lag 1" both give "H150", and a line without either separator is
    // returned whole. A blank line, or one that begins with "/", gives an empty class, for which
    // BuildEntryList writes no Class element.
    const Text t = TrimRight(line);
    std::size_t b = t.find_first_not_of(' ');
    if (b == Text::npos) return {};
    const std::size_t e = t.find_first_of("/ ", b);
    return t.substr(b, e == Text::npos ? Text::npos : e - b);
}

// A member's Person element: sex (when known), name and birth date.
void writePerson(Writer& w, const MedlRec& m, std::string_view sex, int currentYear) {
    w.start("Person");
    // The attribute has to be written before the first child element, as an XML start tag is
    // closed once content follows. Team runners are passed with an empty sex, so theirs is left
    // out.
    if (!sex.empty()) w.attribute("sex", std::string(sex));
    w.start("Name");
    w.element("Family", xmlText(m.Efternamn()));
    w.element("Given", xmlText(m.Förnamn()));
    w.end();
    // A personal number that yields no valid date leaves the element out instead of writing an
    // empty one.
    const std::string born = BirthDateFromPersnr(m.Persnr(), currentYear);
    if (!born.empty()) w.element("BirthDate", born);
    w.end();
}

// The members a team line names after its class: "H150/Åsa Åström, Göran
// Sjöström" (names apart by "," "+" or ";", each "Förnamn Efternamn" of
// exactly one member). Empty unless every name is a member's.
std::vector<MedlRec> teamMembers(const Text& line, MemberSource& members) {
    const Text t = TrimRight(line);
    const std::size_t slash = t.find('/');
    if (slash == Text::npos) return {};
    std::vector<Text> names;
    Text part;
    // The loop runs one step past the end and treats that step as a comma, so the last name is
    // flushed by the same branch as the others. Without it "H150/Åsa Åström, Göran Sjöström" would
    // lose the second name.
    for (std::size_t i = slash + 1; i <= t.size(); ++i) {
        const char c = i < t.size() ? t[i] : ',';
        if (c == ',' || c == '+' || c == ';') {
            const std::size_t b = part.find_first_not_of(' ');
            // Blank parts, as from ",," or a trailing separator, are dropped. The rest are
            // upper-cased, so the comparison with the members does not depend on how the line was
            // typed.
            if (b != Text::npos) names.push_back(UpperText(TrimRight(part.substr(b))));
            part.clear();
        } else {
            part += c;
        }
    }
    if (names.empty()) return {};
    // One list of candidates for each name, in the order of the line, so that a single pass over
    // the members serves all names and the leg order survives.
    std::vector<std::vector<MedlRec>> found(names.size());
    members.VisitMembers([&](int32_t, const MedlRec& m) {
        const Text full = UpperText(TrimRight(m.Förnamn()) + " " + TrimRight(m.Efternamn()));
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k] == full) found[k].push_back(m);
        return true;
    });
    std::vector<MedlRec> out;
    for (const auto& f : found) {
        // One name with no member, or with two of the same name, empties the whole answer. A line
        // such as "H150/Lag 1" therefore normally gives no runners, as "LAG 1" is nobody's full
        // name, and a half-filled team is never written.
        if (f.size() != 1) return {};
        out.push_back(f.front());
    }
    return out;
}

}  // namespace

// Builds the document in one pass: the event, then the team entries, then the person entries, all
// inside the root that iofdom::StartList opens and the last end() closes. The counters in the
// result count what was written or left out, and WriteEntryListFile makes its message from them.
EntryListDocument BuildEntryList(const EntryListInput& in) {
    EntryListDocument out;
    const AnmRec& a = in.competition;
    Writer w;
    iofdom::StartList(w, "EntryList", IsoDateTime(in.created), in.creator);

    w.start("Event");
    // A competition without a name of its own goes out under its organiser's name.
    const Text name = TrimRight(a.CompName()).empty() ? a.Organiser() : a.CompName();
    w.element("Name", xmlText(name));
    const std::string date = CompetitionIsoDate(a, in.created.year);
    if (!date.empty()) {
        w.start("StartTime");
        w.element("Date", date);
        w.end();
    }
    if (!TrimRight(a.Organiser()).empty()) writeOrganisation(w, "Organiser", a.Organiser());
    w.end();

    const FeeTable fees = BuildFeeTable(a);
    // The team record is looked at only when it has a team total; otherwise its slots are not read
    // for this competition.
    if (in.team.TeamTotal() > 0) {
        for (int i = 1; i <= lag::kSlots; ++i) {
            const TeamSlot t = in.team.Slot(i);
            if (!t.used()) continue;
            // A line holds the number of teams entered in its class: each
            // team is an entry of its own.
            for (int k = 1; k <= t.Teams(); ++k) {
                w.start("TeamEntry");
                Text teamName = TrimRight(t.TeamClass());
                // A line "H150" with 3 teams gives the entries "H150 1", "H150 2" and "H150 3". A
                // line with one team keeps its text as the name, without a number.
                if (t.Teams() > 1) teamName += " " + std::to_string(k);
                w.element("Name", xmlText(teamName));
                writeOrganisation(w, "Organisation", in.clubName);
                // The runners the line names, leg by leg, where it is one team.
                if (t.Teams() == 1) {
                    int leg = 0;
                    // The order of the names on the line is the leg order, counted from 1. With
                    // several teams on one line the names could not be shared out between them,
                    // hence the test for exactly one.
                    for (const MedlRec& m : teamMembers(t.TeamClass(), in.members)) {
                        w.start("TeamEntryPerson");
                        writePerson(w, m, {}, in.created.year);
                        writeOrganisation(w, "Organisation", in.clubName);
                        w.element("Leg", std::to_string(++leg));
                        writeCard(w, m.BrickSI(), "SI");
                        writeCard(w, m.BrickEM(), "Emit");
                        w.end();
                        ++out.teamMembers;
                    }
                }
                const Text cls = teamClassOf(t.TeamClass());
                if (!cls.empty()) writeClass(w, cls);
                // The slot's fee is written once for each team of the line, so it is taken here as
                // the fee of one team.
                writeFee(w, "Normal", utf8("Startavgift"), t.Fee());
                w.end();
                ++out.teams;
            }
        }
    }

    for (int i = 1; i <= anm::kSlots; ++i) {
        const EntrySlot e = a.Entry(i);
        if (!e.used()) continue;
        MedlRec m{};
        // An entry refers to its member by record number. When that member can no longer be read
        // there is no name to write, so the entry is counted and skipped, and the count ends up in
        // the user's message.
        const bool known = in.members.ReadMemberByNumber(e.MemberRecNo(), m);
        if (!known) {
            ++out.unknownMembers;
            continue;
        }
        w.start("PersonEntry");
        // The class entered decides the sex here, so the same member can go out without one in a
        // class that does not begin with a plain H or D.
        writePerson(w, m, SexFromClass(e.EntryClass()), in.created.year);
        writeOrganisation(w, "Organisation", in.clubName);
        writeCard(w, m.BrickSI(), "SI");
        writeCard(w, m.BrickEM(), "Emit");
        writeClass(w, e.EntryClass());
        const Money ordinary = fees.at(0, e.FeeCat());
        writeFee(w, "Normal", utf8("Anmälningsavgift"_ansi), ordinary);
        if (e.Late() == 1) {
            // Row 1 of the fee table is the whole late fee, not an addition, so only the
            // difference is written as "Late" and the two amounts sum to what is due. With 100
            // ordinary and 150 late, the file gets Normal 100 and Late 50; equal fees give no Late
            // element.
            const Money surcharge = fees.at(1, e.FeeCat()) - ordinary;
            if (surcharge.inOre() != 0) writeFee(w, "Late", utf8("Efteranmälningsavgift"_ansi), surcharge);
        }
        const Money extra[3] = {a.ExtraFee1(), a.ExtraFee2(), a.ExtraFee3()};
        const int marked[3] = {e.Extra1(), e.Extra2(), e.Extra3()};
        // An extra fee is written only when the entry is marked for it and the competition has an
        // amount for it. The three amounts and marks are paired by position, and x + 1 gives the
        // number shown in the name.
        for (int x = 0; x < 3; ++x)
            if (marked[x] == 1 && extra[x].inOre() != 0)
                writeFee(w, "Normal", "Extra avgift " + std::to_string(x + 1), extra[x]);
        w.end();
        ++out.persons;
    }
    // Closes the root element; it has to come before finish(), which hands over the text.
    w.end();
    out.xml = w.finish();
    return out;
}

// ------------------------------------------------------------ statuses

namespace {

struct StatusName {
    IofStatus status;
    std::string_view text;
};
// One table serves both directions, so a status added here is read and written alike.
// IofStatus::Unknown is left out on purpose of the lookup: it is the answer when no text fits, and
// it has no text of its own.
constexpr StatusName kStatuses[] = {
    {IofStatus::OK, "OK"},
    {IofStatus::Finished, "Finished"},
    {IofStatus::MissingPunch, "MissingPunch"},
    {IofStatus::Disqualified, "Disqualified"},
    {IofStatus::DidNotFinish, "DidNotFinish"},
    {IofStatus::Active, "Active"},
    {IofStatus::Inactive, "Inactive"},
    {IofStatus::OverTime, "OverTime"},
    {IofStatus::SportingWithdrawal, "SportingWithdrawal"},
    {IofStatus::NotCompeting, "NotCompeting"},
    {IofStatus::Moved, "Moved"},
    {IofStatus::MovedUp, "MovedUp"},
    {IofStatus::DidNotStart, "DidNotStart"},
    {IofStatus::DidNotEnter, "DidNotEnter"},
    {IofStatus::Cancelled, "Cancelled"},
};

}  // namespace

// The comparison is exact, including upper and lower case and any blanks. A missing Status element
// reads as an empty text and so becomes Unknown, which PlacingFor does not turn into a result.
IofStatus IofStatusFromText(std::string_view s) {
    for (const auto& n : kStatuses)
        if (n.text == s) return n.status;
    return IofStatus::Unknown;
}

std::string_view IofStatusText(IofStatus s) {
    for (const auto& n : kStatuses)
        if (n.status == s) return n.text;
    return "?";
}

// Maps a status to the number kept in the placing field: positive is a real position, -1 to -5 are
// the outcomes that placingText spells out. Active, Inactive, Moved, MovedUp and Unknown fall to
// the default, which says that no result applies yet, and callers must then leave the entry as it
// was.
StatusCode PlacingFor(IofStatus status, int32_t position) {
    switch (status) {
        case IofStatus::OK:
            // The field is 16 bits wide, so a position above 32767 is not cut down to a false
            // number but stored as completed without a position, -5. An OK without a position is
            // stored the same way.
            if (position > 0 && position <= INT16_MAX) return {true, static_cast<int16_t>(position)};
            return {true, -5};
        case IofStatus::Finished:
        case IofStatus::NotCompeting: return {true, -5};
        case IofStatus::MissingPunch:
        case IofStatus::Disqualified: return {true, -1};
        case IofStatus::DidNotFinish:
        case IofStatus::OverTime:
        case IofStatus::SportingWithdrawal: return {true, -2};
        case IofStatus::DidNotStart:
        case IofStatus::DidNotEnter: return {true, -3};
        case IofStatus::Cancelled: return {true, -4};
        default: return {};
    }
}

// Decides who counts towards a class's number of starters. Runners who were disqualified, gave up
// or ran out of time did start and are counted through the default, so a new status counts as
// started unless it is added to the list here.
bool StatusStarted(IofStatus s) {
    switch (s) {
        case IofStatus::DidNotStart:
        case IofStatus::DidNotEnter:
        case IofStatus::Cancelled:
        case IofStatus::Moved:
        case IofStatus::MovedUp:
        case IofStatus::Inactive:
        case IofStatus::Unknown: return false;
        default: return true;
    }
}

// ------------------------------------------------------------ ResultList

Text IofPerson::who() const { return TrimRight(given) + " " + TrimRight(family); }

namespace {

using iofdom::Attribute;
using iofdom::Child;
using iofdom::Content;
using iofdom::IsIof;

// Appends to `cards` rather than replacing it. Card numbers that are not whole positive numbers
// are passed over without a message, so the person can still be found by name.
void readCards(const xmlNode* parent, std::vector<IofCard>& cards) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (!IsIof(c, "ControlCard")) continue;
        int32_t card = 0;
        if (iofdom::ReadInteger(Content(c), card) && card > 0)
            cards.push_back({card, iofdom::CardSystem(Attribute(c, "punchingSystem"))});
    }
}

}  // namespace

// Reads only what the Person and Organisation elements hold. The cards are not set here: they
// stand under each Result or Start, and takeRace or readTeam copies them to the person once it is
// known which race or leg is meant.
IofPerson ReadIofPerson(const xmlNode* person, const xmlNode* organisation) {
    IofPerson p;
    const xmlNode* name = Child(person, "Name");
    p.family = iofdom::Ansi(Content(Child(name, "Family")));
    p.given = iofdom::Ansi(Content(Child(name, "Given")));
    p.birthDate = iofdom::ReadDate(Content(Child(person, "BirthDate")));
    p.iofId = iofdom::Ansi(Content(Child(person, "Id")));
    p.organisation = iofdom::Ansi(Content(Child(organisation, "Name")));
    return p;
}

namespace {

// The status, position, time and start time of a Result (or OverallResult)
// element.
IofRaceResult readRaceResult(const xmlNode* r) {
    // Fields are set only when the file gives a usable value, otherwise they keep their defaults.
    // Start elements are read here too; they simply have no status, position or time.
    IofRaceResult out;
    int32_t v = 0;
    if (iofdom::ReadInteger(Attribute(r, "raceNumber"), v) && v > 0) out.race = v;
    const std::string status = Content(Child(r, "Status"));
    out.statusText = iofdom::Ansi(status);
    out.status = IofStatusFromText(status);
    if (iofdom::ReadInteger(Content(Child(r, "Position")), v) && v > 0) out.position = v;
    if (const xmlNode* t = Child(r, "Time")) {
        const std::string text = Content(t);
        // A time that is present but unreadable is kept apart from a missing one: badTime being
        // non-empty is the sign that makes the import leave the entry alone.
        if (iofdom::ReadSeconds(text, v)) {
            out.time = v;
            out.hasTime = true;
        } else {
            out.badTime = iofdom::Ansi(text.substr(0, 40));
            // An empty Time element would leave badTime empty and pass for no error, so two quote
            // marks stand in for the text.
            if (out.badTime.empty()) out.badTime = "\"\"";
        }
    }
    iofdom::DateTime start;
    if (iofdom::ReadDateTime(Content(Child(r, "StartTime")), start)) {
        out.startDate = start.date;
        out.startTime = start.seconds;
        out.hasStart = true;
    }
    readCards(r, out.raceCards);
    return out;
}

IofPersonResult readPerson(const xmlNode* pr) {
    IofPersonResult p;
    // Assigns only the IofPerson part of the object; the race fields in the other base stay at
    // their defaults until takeRace fills them.
    static_cast<IofPerson&>(p) = ReadIofPerson(Child(pr, "Person"), Child(pr, "Organisation"));
    for (const xmlNode* c = pr->children; c; c = c->next)
        if (IsIof(c, "Result")) p.races.push_back(readRaceResult(c));
    return p;
}

// Reads a team as lists of legs, one list per race. Each Result under a TeamMemberResult becomes a
// leg, so a runner who took two legs appears twice with the same person data.
IofTeamResult readTeam(const xmlNode* tr) {
    IofTeamResult t;
    t.name = iofdom::Ansi(Content(Child(tr, "Name")));
    t.organisation = iofdom::Ansi(Content(Child(Child(tr, "Organisation"), "Name")));
    for (const xmlNode* m = tr->children; m; m = m->next) {
        if (!IsIof(m, "TeamMemberResult")) continue;
        const IofPerson person = ReadIofPerson(Child(m, "Person"), Child(m, "Organisation"));
        for (const xmlNode* r = m->children; r; r = r->next) {
            if (!IsIof(r, "Result")) continue;
            IofLegResult leg;
            leg.person = person;
            // A runner without an organisation of his own is given the team's, so that later
            // matching has something to compare.
            if (leg.person.organisation.empty()) leg.person.organisation = t.organisation;
            int32_t v = 0;
            if (iofdom::ReadInteger(Content(Child(r, "Leg")), v)) leg.leg = v;
            if (iofdom::ReadInteger(Content(Child(r, "LegOrder")), v)) leg.legOrder = v;
            leg.result = readRaceResult(r);
            if (const xmlNode* o = Child(r, "OverallResult")) {
                leg.overall = readRaceResult(o);
                // The overall result takes over the leg's race number, so that teamResult can
                // return it as the result of that race.
                leg.overall.race = leg.result.race;
                leg.hasOverall = true;
            }
            // The leg's cards become the person's, since MemberIndex::find looks at the cards of
            // the person and not at those of the result.
            leg.person.cards = leg.result.raceCards;
            // One list per race, in the order the races first appear.
            auto it = std::find_if(t.racesLegs.begin(), t.racesLegs.end(), [&](const std::vector<IofLegResult>& l) {
                return l.front().result.race == leg.result.race;
            });
            // A new list is created with its first leg already in it. No list is ever empty, and
            // the calls of front() here and in takeRace rely on that.
            if (it == t.racesLegs.end())
                t.racesLegs.push_back({leg});
            else
                it->push_back(leg);
        }
    }
    return t;
}

// The class's winner's time and starters from the results of the race taken.
template <typename Results>
void totals(const Results& results, int32_t& winner, int32_t& starters) {
    winner = 0;
    starters = 0;
    int32_t best = 0;
    bool haveBest = false, haveFirst = false;
    for (const IofRaceResult& p : results) {
        if (StatusStarted(p.status)) ++starters;
        // Only completed runs with a positive time can set the winner's time, while the starters
        // above are counted whatever the outcome.
        if (p.status != IofStatus::OK || !p.hasTime || p.time <= 0) continue;
        // The time of position 1 goes before a faster one: if the file gives position 1 with 2500
        // s and an unplaced runner 2450 s, the winner's time is 2500. With two runners sharing
        // first place the lower time counts. The overall best is used only when nobody has
        // position 1, and 0 means no time was found.
        if (p.position == 1 && (!haveFirst || p.time < winner)) {
            winner = p.time;
            haveFirst = true;
        }
        if (!haveBest || p.time < best) {
            best = p.time;
            haveBest = true;
        }
    }
    if (!haveFirst && haveBest) winner = best;
}

// The team's result from the legs of one race: the overall result after the
// last leg where the file gives one; else the first leg that did not
// complete gives the status, and the legs' times add up.
IofRaceResult teamResult(const std::vector<IofLegResult>& legs) {
    // The last leg is the one with the highest leg number, then the highest order within the leg;
    // on a full tie the later one in the file wins. Legs without an overall result are ignored, so
    // a missing last one falls back to the leg before it.
    const IofLegResult* last = nullptr;
    for (const IofLegResult& l : legs)
        if (l.hasOverall && (!last || l.leg > last->leg || (l.leg == last->leg && l.legOrder >= last->legOrder)))
            last = &l;
    if (last) return last->overall;
    IofRaceResult r;
    if (legs.empty()) return r;
    r.race = legs.front().result.race;
    r.status = IofStatus::OK;
    r.statusText = "OK";
    r.hasTime = true;
    for (const IofLegResult& l : legs) {
        // The first leg in file order that is not OK decides for the team, and the legs after it
        // are not looked at. The sum gathered so far is cleared below, because hasTime is now
        // false.
        if (l.result.status != IofStatus::OK) {
            r.status = l.result.status;
            r.statusText = l.result.statusText;
            r.hasTime = false;
            break;
        }
        // A completed leg without a time leaves the status OK but makes the total unusable. With
        // legs of 1800 s and 1900 s the team gets 3700 s; if one of them lacks its time the team
        // gets none.
        if (!l.result.hasTime) r.hasTime = false;
        r.time += l.result.time;
    }
    if (!r.hasTime) r.time = 0;
    return r;
}

// Puts the results of race `race` (0: the first of each person) in place.
void takeRace(ResultListDocument& doc, int32_t race) {
    // Nothing is removed from the document: the races of each person and team stay, and only the
    // working copies, winner times and starter counts are replaced. That is why the parser can
    // take race 0 first and TakeRace can choose again afterwards.
    doc.race = race;
    for (IofClassResult& c : doc.classes) {
        std::vector<IofRaceResult> chosen;
        for (IofPersonResult& p : c.persons) {
            IofRaceResult r;
            p.inRace = false;
            for (const IofRaceResult& x : p.races)
                if (race == 0 || x.race == race || (x.race == 0 && p.races.size() == 1 && doc.races.size() <= 1)) {
                    r = x;
                    p.inRace = true;
                    break;
                }
            // Someone with no result in the race gets an empty one here, so values from a race
            // taken earlier do not linger. inRace tells the two cases apart.
            static_cast<IofRaceResult&>(p) = r;
            p.cards = r.raceCards;
            chosen.push_back(r);
        }
        // The totals are worked out again for the race just taken, as winner and starters differ
        // from race to race.
        totals(chosen, c.winnerTime, c.starters);
        std::vector<IofRaceResult> teamChosen;
        for (IofTeamResult& t : c.teams) {
            t.legs.clear();
            for (const auto& legs : t.racesLegs)
                if (race == 0 || legs.front().result.race == race || legs.front().result.race == 0) {
                    t.legs = legs;
                    break;
                }
            t.result = teamResult(t.legs);
            teamChosen.push_back(t.result);
        }
        totals(teamChosen, c.teamWinnerTime, c.teamStarters);
    }
}

}  // namespace

namespace {

// A person's starts as race results without status: the start time, the cards.
IofPersonResult readPersonStart(const xmlNode* ps) {
    IofPersonResult p;
    static_cast<IofPerson&>(p) = ReadIofPerson(Child(ps, "Person"), Child(ps, "Organisation"));
    for (const xmlNode* c = ps->children; c; c = c->next)
        if (IsIof(c, "Start")) p.races.push_back(readRaceResult(c));
    return p;
}

// A ResultList or (starts) a StartList: the event, its races and every
// person's races by class.
ResultListDocument parseRaceList(std::string_view bytes, bool starts) {
    // Start lists and result lists share their event and race structure, so one routine reads both
    // and `starts` picks the element names. Persons are read first, then the list of races is
    // completed from what they name, and only then is a race taken, because takeRace looks at the
    // number of races.
    ResultListDocument out;
    iofdom::Document d = starts ? iofdom::OpenDocument(bytes, "StartList", "startlista")
                                : iofdom::OpenDocument(bytes, "ResultList", "resultatlista");
    if (!d.root) {
        out.error = d.error;
        return out;
    }
    out.starts = starts;
    const xmlNode* root = d.root;
    // Counts how many results started on each date, by race. Key 0 collects the results that carry
    // no race number, and is used at the end for a file with a single race.
    std::map<int32_t, std::map<std::string, int>> startDates;  // race -> start date -> results
    if (const xmlNode* ev = Child(root, "Event")) {
        out.eventName = iofdom::Ansi(Content(Child(ev, "Name")));
        out.eventDate = iofdom::ReadDate(Content(Child(Child(ev, "StartTime"), "Date")));
        for (const xmlNode* r = ev->children; r; r = r->next) {
            if (!IsIof(r, "Race")) continue;
            IofRace race;
            // A race without a positive number cannot be asked for later and is left out of the
            // list.
            if (!iofdom::ReadInteger(Content(Child(r, "RaceNumber")), race.number) || race.number <= 0) continue;
            race.name = iofdom::Ansi(Content(Child(r, "Name")));
            race.date = iofdom::ReadDate(Content(Child(Child(r, "StartTime"), "Date")));
            out.races.push_back(race);
        }
    }
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!IsIof(c, starts ? "ClassStart" : "ClassResult")) continue;
        IofClassResult cr;
        cr.className = iofdom::Ansi(Content(Child(Child(c, "Class"), "Name")));
        for (const xmlNode* p = c->children; p; p = p->next) {
            if (IsIof(p, starts ? "PersonStart" : "PersonResult")) {
                cr.persons.push_back(starts ? readPersonStart(p) : readPerson(p));
                for (const IofRaceResult& r : cr.persons.back().races)
                    if (!r.startDate.empty()) ++startDates[r.race][r.startDate];
            } else if (starts && IsIof(p, "TeamStart")) {
                // Team starts are only counted; their members are not read.
                ++cr.teamResults;
            } else if (!starts && IsIof(p, "TeamResult")) {
                ++cr.teamResults;
                cr.teams.push_back(readTeam(p));
                for (const auto& legs : cr.teams.back().racesLegs)
                    for (const IofLegResult& l : legs)
                        if (!l.result.startDate.empty()) ++startDates[l.result.race][l.result.startDate];
            }
        }
        // The size is added before cr is moved into the list, since cr.persons may not be relied
        // on afterwards.
        out.personResults += static_cast<int32_t>(cr.persons.size());
        out.classes.push_back(std::move(cr));
    }
    // Races the results name but the event does not list; a race without a
    // date of its own takes the date most of its results started on.
    for (const auto& [number, dates] : startDates) {
        if (number <= 0) continue;
        if (std::none_of(out.races.begin(), out.races.end(), [&](const IofRace& r) { return r.number == number; }))
            out.races.push_back({number, {}, {}});
    }
    std::sort(out.races.begin(), out.races.end(), [](const IofRace& a, const IofRace& b) { return a.number < b.number; });
    for (IofRace& r : out.races) {
        if (!r.date.empty()) continue;
        auto it = startDates.find(r.number);
        if (it == startDates.end()) continue;
        int most = 0;
        // The dates come out of the map in ascending order and only a larger count replaces the
        // choice, so a tie goes to the earliest date. Starts on 2024-05-11 (40) and 2024-05-12 (2)
        // give 2024-05-11, so a few stray dates do no harm.
        for (const auto& [date, n] : it->second)
            if (n > most) {
                most = n;
                r.date = date;
            }
    }
    // takeRace sets the document's race to 0, so the number of a single race must be filled in
    // after this call and not before.
    takeRace(out, 0);
    if (out.races.size() == 1) {
        out.race = out.races.front().number;
        out.raceDate = out.races.front().date;
    }
    // With several races no date is set here: raceDate stays empty until TakeRace has chosen one.
    if (out.raceDate.empty() && out.races.size() <= 1) {
        // One race: its date is the event's, else the day its runners started.
        out.raceDate = out.eventDate;
        if (out.raceDate.empty()) {
            auto it = startDates.find(0);
            int most = 0;
            if (it != startDates.end())
                for (const auto& [date, n] : it->second)
                    if (n > most) {
                        most = n;
                        out.raceDate = date;
                    }
        }
    }
    out.ok = true;
    return out;
}

}  // namespace

ResultListDocument ParseResultList(std::string_view bytes) { return parseRaceList(bytes, false); }
ResultListDocument ParseStartList(std::string_view bytes) { return parseRaceList(bytes, true); }

// Settles which race of the file belongs to the competition and puts it in place. A number asked
// for must exist in the file; without one, a file of at most one race is accepted as it is, and of
// several races exactly one must have the competition's date. On false, `why` holds the reason,
// possibly in several lines, and the race taken before is unchanged.
bool TakeRace(ResultListDocument& doc, std::string_view competitionDate, int32_t race, Text& why) {
    const Text list = doc.starts ? "Startlistan" : "Resultatlistan";
    auto raceText = [](const IofRace& r) {
        Text t = std::to_string(r.number);
        if (!r.date.empty()) t += " (" + r.date + ")";
        return t;
    };
    auto known = [&] {
        Text t;
        for (std::size_t i = 0; i < doc.races.size(); ++i) t += (i ? ", " : "") + raceText(doc.races[i]);
        return t;
    };
    // A file of one race without numbers: that race is race 1.
    if (race == 1 && doc.races.empty()) return true;
    if (race > 0) {
        auto it = std::find_if(doc.races.begin(), doc.races.end(), [&](const IofRace& r) { return r.number == race; });
        if (it == doc.races.end()) {
            why = list + Text(" har ingen etapp ") + std::to_string(race) +
                  (doc.races.empty() ? Text(" (den har bara en, etapp 1).") : Text(".\nEtapper i filen: ") + known() + ".");
            return false;
        }
        takeRace(doc, race);
        // A race without a date of its own falls back to the event's, which the import then
        // compares with the competition's.
        doc.raceDate = it->date.empty() ? doc.eventDate : it->date;
        return true;
    }
    if (doc.races.size() <= 1) return true;  // one race: taken whatever its date, with a warning
    std::vector<const IofRace*> fit;
    // An empty competition date fits no race; without that test it would match the races that lack
    // a date, and one of them could be taken by mistake.
    for (const IofRace& r : doc.races)
        if (!competitionDate.empty() && r.date == competitionDate) fit.push_back(&r);
    if (fit.size() != 1) {
        why = list + (fit.empty() ? Text(" har ingen etapp med tävlingens datum "_ansi)
                                  : Text(" har flera etapper med tävlingens datum "_ansi)) +
              Text(competitionDate) + ".";
        why += Text("\nEtapper i filen: ") + known() + Text(". Ange etappens nummer."_ansi);
        return false;
    }
    // The pointers in `fit` lead into doc.races, which takeRace reads but does not change, so they
    // are still valid after the call.
    takeRace(doc, fit.front()->number);
    doc.raceDate = fit.front()->date;
    return true;
}


// ------------------------------------------------------------ matching

namespace {

// Brings a name from the file into the form the register's names are compared in: words
// capitalised, cut to the field width, trailing blanks gone. Trimming comes last because the cut
// may fall just after a blank. "ANNA-LISA", "anna-lisa" and "Anna-Lisa" meet in the same key.
Text caps(std::string_view t, std::size_t width) { return TrimRight(CapitalizeWords(UpperText(t)).substr(0, width)); }

Text placingText(int code) {
    switch (code) {
        case -1: return "fels";
        case -2: return "utg";
        case -3: return "ejs";
        case -4: return Text("inställt"_ansi);
        case -5: return Text("fullföljt"_ansi);
        default: return "plac " + std::to_string(code);
    }
}

using EntryInfo = EntryMatcher::Entry;

// The matcher's card index holds SI and Emit numbers together, so a hit there can be a card of the
// other system with the same number. Where the file names the system only that field counts;
// otherwise either may fit.
bool cardFits(const EntryInfo& e, const IofCard& c) {
    if (c.system == 'S') return e.si == c.number;
    if (c.system == 'E') return e.em == c.number;
    return e.si == c.number || e.em == c.number;
}

// Narrows several fitting entries to those of the result's class.
std::vector<EntryInfo*> byClass(const std::vector<EntryInfo*>& fit, const Text& cls) {
    std::vector<EntryInfo*> out;
    for (EntryInfo* e : fit)
        if (e->cls == cls) out.push_back(e);
    return out;
}

}  // namespace

// ------------------------------------------------------------ the club's members

bool SameOrganisation(std::string_view a, std::string_view b) {
    // Upper-cases and drops blanks, tabs, points, hyphens, commas and slashes, so "OK Nord",
    // "Ok-Nord" and "O.K. Nord" all become "OKNORD". Other spellings, such as a name written out
    // in full, stay different.
    auto plain = [](std::string_view t) {
        Text out;
        for (char c : UpperText(t)) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u == ' ' || u == '.' || u == '-' || u == ',' || u == '/' || u == '\t') continue;
            out += c;
        }
        return out;
    };
    const Text pa = plain(a), pb = plain(b);
    // Two empty names are not the same club. Otherwise a person without an organisation would pass
    // as one of the club's own.
    return !pa.empty() && pa == pb;
}

MemberIndex::MemberIndex(MemberSource& members, int currentYear) {
    members.VisitMembers([&](int32_t recNo, const MedlRec& m) {
        members_.push_back({recNo, m, TrimRight(m.Efternamn()), TrimRight(m.Förnamn()),
                            BirthDateFromPersnr(m.Persnr(), currentYear)});
        return true;
    });
    // The lookups hold positions in members_, so they are built after the list is complete. Cards
    // of zero are left out, as they mean no card, and multimaps are needed since two members can
    // share a card or a name.
    for (std::size_t k = 0; k < members_.size(); ++k) {
        const Entry& e = members_[k];
        if (e.m.BrickSI() > 0) bySi_.emplace(e.m.BrickSI(), k);
        if (e.m.BrickEM() > 0) byEm_.emplace(e.m.BrickEM(), k);
        // The separator keeps the two parts of the key apart, so that no family name can run into
        // the given name and form another member's key. Names go in as stored; it is find that
        // adapts the file's names to them.
        byName_.emplace(e.family + '\x01' + e.given, k);
    }
}

// Searches the list from the start and returns a pointer into the index, which is valid no longer
// than the index itself.
const MedlRec* MemberIndex::member(int32_t recNo) const {
    for (const Entry& e : members_)
        if (e.recNo == recNo) return &e.m;
    return nullptr;
}

// Looks for the members a person may be: by card first, then by name with birth date, last by name
// alone. Each step is tried only if the one before gave nothing. Several record numbers in the
// answer mean it is ambiguous, and it is the caller who must insist on exactly one.
MemberIndex::Found MemberIndex::find(const IofPerson& p) const {
    Found f;
    // A member can be reached through both of his cards or through the same card twice in the
    // file. He is added once, or he would look like a tie with himself.
    auto add = [&](std::size_t k) {
        if (std::find(f.recNos.begin(), f.recNos.end(), members_[k].recNo) == f.recNos.end())
            f.recNos.push_back(members_[k].recNo);
    };
    for (const IofCard& c : p.cards) {
        if (c.system != 'E') {
            auto [lo, hi] = bySi_.equal_range(c.number);
            for (auto it = lo; it != hi; ++it) add(it->second);
        }
        if (c.system != 'S') {
            auto [lo, hi] = byEm_.equal_range(c.number);
            for (auto it = lo; it != hi; ++it) add(it->second);
        }
    }
    // A card decides even where the name differs, and the names are not looked at at all in that
    // case.
    if (!f.recNos.empty()) {
        f.byCard = true;
        return f;
    }
    const Text family = TrimRight(CapitalizeWords(UpperText(p.family)).substr(0, 18));
    const Text given = TrimRight(CapitalizeWords(UpperText(p.given)).substr(0, 14));
    if (family.empty()) return f;
    auto [lo, hi] = byName_.equal_range(family + '\x01' + given);
    std::vector<std::size_t> named, dated, undated;
    for (auto it = lo; it != hi; ++it) {
        named.push_back(it->second);
        const Entry& e = members_[it->second];
        // When both birth dates are known and differ, the member is dropped altogether: a namesake
        // born another day is another person. Only where one of the dates is missing does he
        // remain as a possible match by name.
        if (!p.birthDate.empty() && !e.born.empty()) {
            if (e.born == p.birthDate) dated.push_back(it->second);
        } else {
            undated.push_back(it->second);
        }
    }
    if (!dated.empty()) {
        for (std::size_t k : dated) add(k);
        return f;
    }
    // By name alone where the birth dates cannot tell: only then.
    for (std::size_t k : undated) add(k);
    // byName marks the weak kind of match. EntryMatcher does not accept it as proof that the
    // person belongs to the club.
    f.byName = !f.recNos.empty();
    return f;
}

// ------------------------------------------------------------ applying results

namespace {

// The class and the name part of a team line "H150/Lag 1".
Text teamNameOf(const Text& line) {
    // The counterpart of teamClassOf: "H150/Lag 1" gives "Lag 1". A line without "/" has no name
    // part, and applyTeams then chooses by placing instead.
    const Text t = TrimRight(line);
    const std::size_t slash = t.find('/');
    if (slash == Text::npos) return {};
    Text n = t.substr(slash + 1);
    const std::size_t b = n.find_first_not_of(' ');
    return b == Text::npos ? Text() : n.substr(b);
}

Text timeText(const IofRaceResult& r) { return r.hasTime ? RunTimeText(r.time) : Text(); }

// Writes the team result of the club's team of each team line's class.
void applyTeams(LagRec* team, const ResultListDocument& doc, const MemberIndex& club, std::string_view clubName,
                ResultApplyReport& rep, std::vector<int32_t>& teamMembers) {
    // The club's teams: the organisation is the club's, or one of its
    // runners is a member.
    struct ClubTeam {
        const IofClassResult* cls;
        const IofTeamResult* team;
        bool taken = false;
    };
    std::vector<ClubTeam> teams;
    // The list of club teams is completed before any line is handled, since the selection below
    // keeps pointers into it that growth would invalidate.
    for (const IofClassResult& c : doc.classes)
        for (const IofTeamResult& t : c.teams) {
            // Where the organisation is written otherwise, more than half of
            // the runners must be members: one namesake makes no team ours.
            std::size_t members = 0;
            // Only runners who fit exactly one member count. With 3 legs and 2 members 4 > 3 makes
            // the team ours; with 4 legs and 2 members 4 > 4 does not. A team without legs needs
            // the right organisation.
            for (const IofLegResult& l : t.legs) members += club.find(l.person).recNos.size() == 1;
            const bool ours = SameOrganisation(t.organisation, clubName) || 2 * members > t.legs.size();
            if (ours) teams.push_back({&c, &t});
        }
    // `team` is null when the competition has no team entries. The lines are skipped then, but the
    // runners of the club's teams are still listed at the end.
    for (int i = 1; team && i <= lag::kSlots; ++i) {
        TeamSlot slot = team->Slot(i);
        if (!slot.used()) continue;
        const Text cls = UpperText(teamClassOf(slot.TeamClass()));
        const Text name = UpperText(teamNameOf(slot.TeamClass()));
        std::vector<ClubTeam*> fit;
        for (ClubTeam& t : teams)
            if (!t.taken && UpperText(TrimRight(t.cls->className)) == cls) fit.push_back(&t);
        if (fit.empty()) continue;
        ClubTeam* pick = nullptr;
        // A name on the line that equals the team's name in the file goes before any placing, so
        // lines that name their teams get the right ones whatever their order.
        for (ClubTeam* t : fit)
            if (!name.empty() && UpperText(TrimRight(t->team->name)) == name) pick = t;
        const bool byName = pick != nullptr;
        if (!pick) {
            // The line stands for the class's teams: the best placed gives its result.
            for (ClubTeam* t : fit) {
                const IofRaceResult& r = t->team->result;
                const IofRaceResult* best = pick ? &pick->team->result : nullptr;
                const bool placed = r.status == IofStatus::OK && r.position > 0;
                const bool bestPlaced = best && best->status == IofStatus::OK && best->position > 0;
                // The first candidate is taken provisionally, then replaced by a team with a real
                // position that is lower or that faces one without. With teams placed 4 and 2 the
                // first unnamed line gets 2, and a second line of the class gets 4, as the other
                // is then taken.
                if (!pick || (placed && (!bestPlaced || r.position < best->position))) pick = t;
            }
        }
        // Marked before the checks below, so a team whose time cannot be read or who has no result
        // yet is still used up and is not offered to the next line.
        pick->taken = true;
        const IofTeamResult& t = *pick->team;
        const Text where = TrimRight(slot.TeamClass());
        if (!t.result.badTime.empty()) {
            ++rep.badTime;
            rep.log.push_back(Text("Tiden \"") + t.result.badTime + Text("\" är ingen giltig tid, laget "_ansi) +
                              t.name + Text(" oförändrat: "_ansi) + where);
            continue;
        }
        const StatusCode code = PlacingFor(t.result.status, t.result.position);
        if (!code.applies) {
            ++rep.noResult;
            rep.log.push_back(Text("Inget lagresultat ännu (status "_ansi) + t.result.statusText + "), " + where +
                              Text(" oförändrad"_ansi));
            continue;
        }
        slot.setPlacing(code.code);
        // A result without a time stores 0, which also clears a time left from an earlier import.
        slot.setRunTime(t.result.hasTime ? t.result.time : 0);
        slot.setWinnerTime(pick->cls->teamWinnerTime);
        // The field is 16 bits wide, so the count is capped at 32767 instead of wrapping to a
        // negative number.
        slot.setStarters(static_cast<int16_t>(std::min<int32_t>(pick->cls->teamStarters, INT16_MAX)));
        team->setSlot(i, slot);
        ++rep.teamsMatched;
        Text line = "  Lag " + where + " (" + t.name + "): " + placingText(code.code);
        if (t.result.hasTime) line += ", tid " + RunTimeText(t.result.time);
        rep.log.push_back(line);
        if (fit.size() > 1 && !byName)
            rep.log.push_back(Text("    klubben har ") + std::to_string(fit.size()) +
                              Text(" lag i klassen; raden fick resultatet för "_ansi) + t.name);
    }
    // The runners of every club team, with leg and time.
    for (const ClubTeam& ct : teams) {
        // Runs over all the club's teams, also those that no line took, so the log names every
        // runner. Runners who fit exactly one member are handed back in teamMembers, which
        // ApplyResultList uses to settle their own entries.
        for (const IofLegResult& l : ct.team->legs) {
            const MemberIndex::Found f = club.find(l.person);
            Text line = "    " + l.person.who() + Text(", sträcka "_ansi) + std::to_string(l.leg);
            const Text tt = timeText(l.result);
            line += tt.empty() ? Text(", ") + l.result.statusText : Text(", tid ") + tt;
            if (l.result.status != IofStatus::OK && !tt.empty()) line += " " + l.result.statusText;
            line += " (" + ct.team->name + ", " + ct.cls->className + ")";
            if (f.recNos.size() != 1) line += Text(" - ingen medlem"_ansi);
            else teamMembers.push_back(f.recNos.front());
            rep.log.push_back(line);
            ++rep.teamRunners;
        }
    }
}

}  // namespace

// Collects the competition's used entries together with the names and cards of their members. An
// entry whose member is not in the index is left out, so it can neither be matched nor be listed
// as lacking a result.
EntryMatcher::EntryMatcher(const AnmRec& a, const MemberIndex& club, std::string_view clubName)
    : club_(club), clubName_(clubName) {
    entries_.reserve(anm::kSlots);
    for (int i = 1; i <= anm::kSlots; ++i) {
        const EntrySlot e = a.Entry(i);
        if (!e.used()) continue;
        const MedlRec* m = club.member(e.MemberRecNo());
        if (!m) continue;
        Entry info;
        info.slot = i;
        info.recNo = e.MemberRecNo();
        info.family = TrimRight(m->Efternamn());
        info.given = TrimRight(m->Förnamn());
        info.cls = TrimRight(e.EntryClass());
        info.si = m->BrickSI();
        info.em = m->BrickEM();
        info.display = info.given + " " + info.family;
        entries_.push_back(std::move(info));
    }
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        byName_.emplace(entries_[k].family + '\x01' + entries_[k].given, k);
        if (entries_[k].si > 0) byCard_.emplace(entries_[k].si, k);
        // A member with the same number in both card fields is entered once. The lookups hold
        // positions in entries_, which is why they are filled after the list is complete.
        if (entries_[k].em > 0 && entries_[k].em != entries_[k].si) byCard_.emplace(entries_[k].em, k);
    }
}

// Marks all entries of the member, not only the first, so none of them can take a person result
// afterwards.
void EntryMatcher::takeMember(int32_t recNo) {
    for (Entry& e : entries_)
        if (e.recNo == recNo) e.taken = true;
}

// Finds the one entry a person of the file belongs to and marks it as used, so the order of calls
// matters: the first result that fits gets the entry and a later one is answered with Taken. Cards
// go before names, and names and class serve to narrow several candidates. For all kinds but Found
// the answer carries a finished log line, and no entry is newly marked.
EntryMatcher::Match EntryMatcher::match(const IofPerson& p, std::string_view className) {
    Match m;
    // Cut to the width of the entry's class field, since a longer class name was cut in the same
    // way when it was stored. The log line keeps the full name.
    const Text resultClass = TrimRight(Text(className).substr(0, entry::EntryClass.width));
    const Text who = p.who() + " (" + Text(className) + ")";
    std::vector<Entry*> fit;
    for (const IofCard& card : p.cards) {
        auto [lo, hi] = byCard_.equal_range(card.number);
        for (auto it = lo; it != hi; ++it) {
            Entry* e = &entries_[it->second];
            if (cardFits(*e, card) && std::find(fit.begin(), fit.end(), e) == fit.end()) fit.push_back(e);
        }
    }
    const Text family = caps(p.family, 18), given = caps(p.given, 14);
    auto sameName = [&](const Entry* e) { return e->family == family && e->given == given; };
    // Several entries may share a card, for instance within a family. The name picks among them,
    // but if it fits none of them all stay in, and the class or a tie decides.
    if (fit.size() > 1) {
        std::vector<Entry*> named;
        for (Entry* e : fit)
            if (sameName(e)) named.push_back(e);
        if (!named.empty()) fit = named;
    }
    // Noted before the search by name, because both searches fill the same list and the report
    // counts them apart.
    m.byCard = !fit.empty();
    // Also reached when the file gives a card that no entry has, as with a borrowed card, so such
    // a runner can still be found by name.
    if (fit.empty() && !family.empty()) {
        auto [lo, hi] = byName_.equal_range(family + '\x01' + given);
        for (auto it = lo; it != hi; ++it) fit.push_back(&entries_[it->second]);
    }
    // One member may have entries in two classes, and then the class decides. It is used only if
    // it leaves exactly one: no hit or several keep the whole list, so that the tie names all
    // candidates.
    if (fit.size() > 1) {
        std::vector<Entry*> sameClass = byClass(fit, resultClass);
        if (sameClass.size() == 1) fit = sameClass;
    }
    if (fit.empty()) {
        const MemberIndex::Found f = club_.find(p);
        // A member by card, or by name and birth date; a name alone is no proof.
        const bool member = !f.recNos.empty() && !f.byName;
        // These two outcomes differ only in the report: a runner of the club without an entry is
        // worth looking into, while runners of other clubs are expected in a result list.
        if (member || SameOrganisation(p.organisation, clubName_)) {
            m.kind = Match::OwnClub;
            m.line = Text("Ingen anmälan med bricka eller namn för "_ansi) + who;
        } else {
            m.kind = Match::Other;
            m.line = Text("Annan klubb: ") + who +
                     (TrimRight(p.organisation).empty() ? Text() : Text(", ") + TrimRight(p.organisation));
        }
        return m;
    }
    if (fit.size() > 1) {
        m.kind = Match::Tie;
        constexpr std::string_view tie = "Oavgjort, inget ändrat: "_ansi, entriesText = " anmälningar ("_ansi;
        Text line(tie);
        line += who + " passar " + std::to_string(fit.size());
        line += entriesText;
        for (std::size_t k = 0; k < fit.size(); ++k) line += (k ? ", " : "") + fit[k]->display + " " + fit[k]->cls;
        m.line = line + ")";
        return m;
    }
    Entry& e = *fit.front();
    m.entry = &e;
    if (e.taken) {
        m.kind = Match::Taken;
        m.line = Text("Redan matchad av ett tidigare resultat, inget ändrat: "_ansi) + who + " -> " + e.display;
        return m;
    }
    e.taken = true;
    m.kind = Match::Found;
    return m;
}

// Writes the results into the records in memory and returns counts and log lines; saving, or
// undoing on failure, is left to the caller. Teams are handled first, so that their runners' own
// entries are used up before persons are matched. After that each person result goes through the
// matcher, and whatever is still unused is listed as without a result.
ResultApplyReport ApplyResultList(AnmRec& a, MemberSource& members, std::string_view clubName,
                                  const ResultListDocument& doc, LagRec* team) {
    ResultApplyReport rep;
    const MemberIndex club(members, theClock().NowYear());
    EntryMatcher matcher(a, club, clubName);

    std::vector<int32_t> teamMembers;
    applyTeams(team, doc, club, clubName, rep, teamMembers);
    // Entries of runners who ran in a team of the club have their result there.
    for (const EntryMatcher::Entry& e : matcher.entries())
        if (!e.taken && std::find(teamMembers.begin(), teamMembers.end(), e.recNo) != teamMembers.end()) {
            // Without this the entry of a relay runner could be given to a namesake, or be listed
            // at the end as having no result.
            matcher.takeMember(e.recNo);
            rep.log.push_back("  " + e.display + ", " + e.cls + Text(": sprang i lag, se ovan"_ansi));
        }

    for (const IofClassResult& c : doc.classes) {
        for (const IofPersonResult& p : c.persons) {
            if (!p.inRace && !p.races.empty()) continue;  // he did not run the race taken
            const EntryMatcher::Match m = matcher.match(p, c.className);
            switch (m.kind) {
                case EntryMatcher::Match::OwnClub: ++rep.unmatchedOwnClub; break;
                case EntryMatcher::Match::Other: ++rep.unmatchedOthers; break;
                case EntryMatcher::Match::Tie: ++rep.ties; break;
                case EntryMatcher::Match::Taken: ++rep.alreadyMatched; break;
                case EntryMatcher::Match::Found: break;
            }
            if (m.kind != EntryMatcher::Match::Found) {
                rep.log.push_back(m.line);
                continue;
            }
            const EntryMatcher::Entry& e = *m.entry;
            // The entry is already marked as taken at this point. It therefore stays unchanged,
            // and neither a second result nor the list of entries without a result will pick it
            // up.
            if (!p.badTime.empty()) {
                ++rep.badTime;
                rep.log.push_back(Text("Tiden \"") + p.badTime + Text("\" är ingen giltig tid (högst 999:59), "_ansi) +
                                  e.display + Text(" oförändrad"_ansi));
                continue;
            }
            const StatusCode code = PlacingFor(p.status, p.position);
            if (!code.applies) {
                ++rep.noResult;
                rep.log.push_back(Text("Inget resultat ännu (status "_ansi) + p.statusText + "), " + e.display +
                                  Text(" oförändrad"_ansi));
                continue;
            }
            EntrySlot s = a.Entry(e.slot);
            s.setPlacing(code.code);
            // Missing times are stored as 0, so that importing a corrected file does not leave an
            // old time beside a new status. The start time is treated otherwise and kept when the
            // file gives none.
            s.setRunTime(p.hasTime ? p.time : 0);
            if (p.hasStart) s.setStartTime(p.startTime);
            s.setWinnerTime(c.winnerTime);
            s.setStarters(static_cast<int16_t>(std::min<int32_t>(c.starters, INT16_MAX)));
            if (p.status == IofStatus::OK) {
                // As when the cursor leaves the running-time cell.
                s.setBadge(BadgeCode(BadgeFor(BadgeText(s.Badge()), s.RunTime(), s.WinnerTime(), s.EntryClass(),
                                              static_cast<int16_t>(a.BadgeTable()))));
            } else {
                // No valid run, no badge.
                s.setBadge(0);
            }
            a.setEntry(e.slot, s);
            ++rep.matched;
            if (m.byCard) ++rep.byCard; else ++rep.byName;
            Text line = "  " + e.display + ", " + e.cls + ": " + placingText(code.code);
            if (p.hasTime) line += ", tid " + RunTimeText(p.time);
            if (s.Badge() != 0) line += Text(", märke "_ansi) + Text(BadgeText(s.Badge()));
            line += m.byCard ? " (bricka)" : " (namn)";
            rep.log.push_back(line);
        }
    }
    // Counts entries that no person or team in the file laid claim to. Those matched but left
    // unchanged, for a bad time or a pending status, have been logged above and are not repeated.
    for (const EntryMatcher::Entry& e : matcher.entries()) {
        if (e.taken) continue;
        ++rep.entriesWithoutResult;
        rep.log.push_back(Text("Inget resultat i filen för "_ansi) + e.display + " " + e.cls);
    }
    return rep;
}

// ------------------------------------------------------------ the commands

bool WriteEntryListFile(Session& s, CompetitionStore& comps, const std::string& path, std::string_view creator,
                        Text& message, EntryListDocument* written) {
    if (!s.membersOpen() || !s.yearOpen()) {
        message = "Ingen klubb eller inget tävlingsår valt."_ansi;
        return false;
    }
    StoreMemberSource members(s.store(), s.memberBlock());
    theClock().ReadClock();
    LocalTime now{};
    // "YYYY-MM-DD HH:MM:SS" of the clock's reading.
    const Text d = DateText(14);
    // The parts are cut out by position, so the text must have its full 19 characters and begin
    // with a four-digit year. The clock is read just before, as DateText formats that reading.
    if (d.size() >= 19 && isDigits(d.substr(0, 4))) {
        now.year = number(d.substr(0, 4));
        now.month = number(d.substr(5, 2));
        now.day = number(d.substr(8, 2));
        now.hour = number(d.substr(11, 2));
        now.minute = number(d.substr(14, 2));
        now.second = number(d.substr(17, 2));
    }
    EntryListInput in{comps.current, comps.team, s.club.Klubbnamn(), members, now, creator};
    // Has to succeed before BuildEntryList, which makes its XML through the library; a missing
    // library is reported instead of being met halfway.
    if (!libs::LoadLibxml2()) {
        message = utf8ToAnsi(libs::MissingLibxml2());
        return false;
    }
    EntryListDocument doc = BuildEntryList(in);
    if (doc.xml.empty()) {
        message = "Minnet räcker inte för att skriva anmälningslistan."_ansi;
        return false;
    }
    int err = 0;
    // The document is complete in memory before the path is touched, so a failure while building
    // leaves an existing file as it was.
    if (!WriteWholeFile(path, doc.xml, err)) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\" " + IoResultText(err);
        return false;
    }
    message = Text("Anmälningslistan skrevs: "_ansi) + std::to_string(doc.persons) + Text(" anmälningar"_ansi);
    if (doc.teams > 0) message += ", " + std::to_string(doc.teams) + " lag";
    if (doc.unknownMembers > 0)
        message += ", " + std::to_string(doc.unknownMembers) + Text(" raderade medlemmar utelämnade"_ansi);
    message += ".";
    // Moved out last, because the message above still needs the counts in doc.
    if (written) *written = std::move(doc);
    return true;
}

// Runs in a fixed order: read and parse the file, load the competition, choose the race by the
// competition's date, apply, save. Up to the apply step a refusal needs no undoing, as the
// competition's records have not been altered. After it the records must be put back if the write
// fails. Each refusal goes through `fail`, which also closes the log.
bool ImportResultListFile(Session& s, CompetitionStore& comps, int32_t recNo, const std::string& path, LogList& log,
                          ResultApplyReport* report, int32_t race) {
    log.OpenLogList("resultatimport");
    log.LogLine("LOGGLISTA RESULTATIMPORT (IOF XML 3.0)");
    log.LogLine("");
    log.LogLine(Text("importerar \"") + utf8ToAnsi(path) + "\"");
    // A refused file: the reason, and that nothing changed, is where the log ends.
    auto fail = [&](const Text& why) {
        // A reason of several lines: each in the log, the first in the message.
        for (std::size_t at = 0; at <= why.size();) {
            const std::size_t nl = std::min(why.find('\n', at), why.size());
            log.LogLine(why.substr(at, nl - at));
            at = nl + 1;
        }
        log.LogLine(Text("Inget ändrades, resultatlistan lästes inte in."_ansi));
        log.CloseLogList();
        // The message box gets the first line only, cut to its greatest length; the remaining
        // lines, such as the list of races, are found in the log.
        ShowAnsiMessage(s.ui(), 0, why.substr(0, std::min(why.find('\n'), kMessageTextMax)));
        return false;
    };
    if (!s.membersOpen() || !s.yearOpen()) return fail(Text("Ingen klubb eller inget tävlingsår valt."_ansi));
    std::string bytes;
    Text why;
    if (!iofdom::ReadIofFile(path, bytes, why)) return fail(why);
    ResultListDocument doc = ParseResultList(bytes);
    bytes.clear();
    if (!doc.ok) return fail(doc.error);
    int32_t n = recNo;
    // The competition is loaded into comps.current and its teams are used from comps.team below.
    // ReadCompetition gets the copy n rather than recNo, and n is also what the write uses.
    if (recNo <= 0 || !comps.ReadCompetition(kReadNumber, {}, n).found)
        return fail(Text("Tävlingen finns inte i tävlingsåret."_ansi));
    AnmRec& a = comps.current;
    log.LogLine(Text("till tävlingen "_ansi) + TrimRight(a.CompDate()) + " " + TrimRight(a.Organiser()) + " " +
                TrimRight(a.CompName()));
    theClock().ReadClock();
    const std::string compDate = CompetitionIsoDate(a, theClock().NowYear());
    // Must come after the competition is loaded, since its date picks the race when no number was
    // given, and before the lines below, which tell which race was taken.
    if (!TakeRace(doc, compDate, race, why)) return fail(why);
    Text listLine = Text("resultatlistan: ") + doc.eventName + (doc.raceDate.empty() ? "" : " " + doc.raceDate);
    if (doc.races.size() > 1) {
        listLine += ", etapp " + std::to_string(doc.race);
        for (const IofRace& r : doc.races)
            if (r.number == doc.race && !TrimRight(r.name).empty()) listLine += " (" + TrimRight(r.name) + ")";
    }
    int32_t inRace = 0, teamResults = 0;
    for (const auto& c : doc.classes) {
        // Counts by the same rule that ApplyResultList uses to skip persons: those in the race,
        // and those who have no result at all.
        for (const auto& p : c.persons) inRace += p.inRace || p.races.empty();
        teamResults += c.teamResults;
    }
    log.LogLine(listLine);
    Text counts = "  " + std::to_string(inRace) + " resultat";
    if (teamResults > 0) counts += ", " + std::to_string(teamResults) + " lagresultat";
    counts += " i " + std::to_string(doc.classes.size()) + " klasser";
    log.LogLine(counts);
    // A difference in dates is only a warning here. It can occur with a file of a single race,
    // which is accepted whatever its date, or with a race asked for by number.
    if (!doc.raceDate.empty() && !compDate.empty() && doc.raceDate != compDate)
        log.LogLine(Text("Varning: resultatlistans datum ") + doc.raceDate + Text(" är inte tävlingens "_ansi) +
                    compDate + ".");
    if (teamResults > 0 && comps.team.TeamTotal() <= 0)
        log.LogLine(Text("Tävlingen har inga laganmälningar: av lagresultaten namnges klubbens löpare."_ansi));
    log.LogLine("");

    // ApplyResultList changes the competition and the team record in place, so these copies are
    // the only way back if the write fails.
    const AnmRec before = a;
    const LagRec teamBefore = comps.team;
    StoreMemberSource members(s.store(), s.memberBlock());
    ResultApplyReport rep =
        ApplyResultList(a, members, s.club.Klubbnamn(), doc, comps.team.TeamTotal() > 0 ? &comps.team : nullptr);
    for (const Text& l : rep.log) log.LogLine(l);
    log.LogLine("");
    // Both counts rise only where a slot was changed, so when they are zero there is nothing to
    // save and the data files are not touched. The import still ends as successful.
    if (rep.matched > 0 || rep.teamsMatched > 0) {
        // The entries and the team lines are written as one change.
        Store& st = s.store();
        st.BeginOperation();
        // The operation is ended only if the rewrite went well and aborted otherwise. EndOperation
        // can fail too, so its answer also decides whether the import counts.
        bool ok = comps.RewriteCompetition(n);
        if (ok) ok = st.EndOperation();
        else st.AbortOperation();
        if (!ok) {
            // Puts the records in memory back to what they were, so the screen does not show
            // results that were not saved and a later write cannot store them unnoticed.
            comps.current = before;
            comps.team = teamBefore;
            return fail(Text("Tävlingen kunde inte skrivas: "_ansi) +
                        StoreErrorText(st.status()));
        }
    }
    log.LogLine(Text("Matchade: ") + IntRight(rep.matched, 4) + " (bricka " + IntRight(rep.byCard, 4) + ", namn " +
                IntRight(rep.byName, 4) + ")");
    log.LogLine(Text("Oavgjorda: ") + IntRight(rep.ties, 4) + Text("  Redan matchade: ") + IntRight(rep.alreadyMatched, 4) +
                Text("  Utan resultat ännu: "_ansi) + IntRight(rep.noResult, 4) + Text("  Ogiltig tid: ") +
                IntRight(rep.badTime, 4));
    log.LogLine(Text("Ej matchade: egna klubben ") + IntRight(rep.unmatchedOwnClub, 4) + Text(", andra ") +
                IntRight(rep.unmatchedOthers, 4) + Text("  Anmälningar utan resultat: "_ansi) +
                IntRight(rep.entriesWithoutResult, 4));
    if (teamResults > 0)
        log.LogLine(Text("Lagrader med resultat: ") + IntRight(rep.teamsMatched, 4) + Text("  Klubbens löpare i lag: "_ansi) +
                    IntRight(rep.teamRunners, 4));
    log.LogLine("IMPORT KLAR!");
    log.CloseLogList();
    Text done = Text("Resultat inlästa för "_ansi) + std::to_string(rep.matched) + Text(" anmälningar"_ansi);
    if (rep.teamsMatched > 0) done += " och " + std::to_string(rep.teamsMatched) + " lag";
    ShowAnsiMessage(s.ui(), 0, done + ".");
    // Moved out last, after the log lines and the closing message have used the counts. On a
    // refusal the caller's report is left as it was.
    if (report) *report = std::move(rep);
    return true;
}

}  // namespace tallux
