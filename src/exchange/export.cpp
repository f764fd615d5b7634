#include "exchange/export.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "ui/messages.h"
#include "workspace/session.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "rules/badges.h"
#include "store/clock.h"
#include "store/text.h"

namespace tallux {

Text ExchangeAmount(Money v) { return AmountRight(v, 0); }
Text ExchangeInteger(int32_t v) { return IntZeroPad(v, 0); }

// The import's GiroKindOf turns "BG" into 1, "BN" into 2 and anything else into 0, so a kind
// outside 0..2 is written empty and comes back as 0.
Text ExchangeGiroKind(int32_t k) {
    switch (k) {
        case 0: return "PG";
        case 1: return "BG";
        case 2: return "BN";
        default: return {};
    }
}

Text ExchangeFirstComment(std::string_view clubName, bool clubExport) {
    return Text(clubExport ? "; " : ";") + Text(clubName) + " " + DateText(14);
}

Text ExchangeSecondComment() { return Text("; Grenvik Sport-Data, Per Yllmar, ") + DateText(12); }

namespace {

// A text field as the reader will take it back: without trailing blanks,
// which the format cannot carry.
Text T(const Text& t) { return TrimRight(t); }

void progress(IxportFile& f, int line, std::string_view ansi) {
    if (f.showsProgress()) f.progress().line(line, AnsiToOemText(ansi.substr(0, 72)));
}

std::string_view trimmedView(std::string_view v) {
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
}

// A whole number as ExchangeInteger writes it, added to a line.
void appendInteger(std::string& line, int32_t v) {
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
    // its error code need not be tested.
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    line.append(digits, r.ptr);
}

// The fields of an export that the import would not read back as they stand:
// a comma splits a text into two fields, and a line that begins with "*" or
// ";" is read as a heading or a comment. Old data may hold them; the user is
// told which fields to mend.
class Unreadable {
public:
    // A value gives at most one finding, and the first character is tested before the comma:
    // "*a,b" at the start of a line is listed for its "*" only. beginsLine must be true for just
    // the field that opens its line, since "*" and ";" mean nothing special further in.
    void check(std::string_view owner, std::string_view field, std::string_view value, bool beginsLine = false) {
        const std::string_view v = trimmedView(value);
        Text what;
        if (beginsLine && !v.empty() && (v[0] == '*' || v[0] == ';'))
            what = Text(" börjar med \""_ansi) + v[0] + "\"";
        else if (v.find(',') != std::string_view::npos)
            what = Text(" innehåller \",\""_ansi);
        if (!what.empty()) found.push_back(Text(owner) + ": " + Text(field) + what);
    }
    // Whether check would find nothing in the value: most records are
    // checked with this alone, and their owner's name is never made.
    static bool readsBack(std::string_view value, bool beginsLine = false) {
        // These tests must stay equal to those in check. A value that passed here but failed there
        // would not reach the list, because callers skip check when this returns true.
        const std::string_view v = trimmedView(value);
        if (beginsLine && !v.empty() && (v[0] == '*' || v[0] == ';')) return false;
        return v.find(',') == std::string_view::npos;
    }
    // After the file is closed: the log list and the status line.
    void report(ExportTarget& t) const {
        if (found.empty()) return;
        if (t.log) {
            t.log->begin("exportlogg");
            t.log->line("LOGGLISTA EXPORT");
            t.log->line("");
            t.log->line("Fält som importen inte kan läsa tillbaka som de står:"_ansi);
            for (const Text& l : found) t.log->line(l);
            t.log->line("");
            t.log->line("Rätta fälten och exportera igen."_ansi);
            t.log->end();
        }
        ShowAnsiMessage(t.ui, style::kStatus, IntRight(static_cast<int32_t>(found.size()), 0) +
                                     Text(" fält läses inte tillbaka som de står. Rätta "_ansi) + found.front());
    }
    std::vector<Text> found;
};

Text quoted(const Text& t) { return "\"" + T(t) + "\""; }

// The save dialog of the first export starts in the data directory; later
// ones start where the last export went.
void startInDataDirectory(ExportTarget& t) {
    // A path left by an earlier export is kept. The current directory is asked for with an error
    // code, so a failure gives an empty path and not an exception.
    if (!TrimRight(t.path).empty()) return;
    std::string dir = t.session.dataDirectory();
    std::error_code ec;
    if (dir.empty()) dir = std::filesystem::current_path(ec).string();
    t.path = utf8ToAnsi(dir);
}

// Closes the file: the lines written, or 0 when the file is not whole on
// disk (a write, a flush or the close failed) or was never opened. The
// fields that will not read back are reported after the closing status.
int32_t closeExport(IxportFile& f, const Unreadable& bad, ExportTarget& t) {
    // Whether the file was opened and how many lines it got is read before the close; writeFailed
    // is asked after it, so that a failed flush or close counts too.
    const bool opened = f.isOpen();
    const int32_t lines = opened ? f.lines() : 0;
    f.CloseIxportFile();
    if (opened && !f.writeFailed()) bad.report(t);
    return f.writeFailed() ? 0 : lines;
}

// Each of the four rows is followed by a comma, also the last, so the line holds five fields with
// an empty fifth. The import's field limits allow five for address lines, and the commas keep a
// wholly empty block from being an empty line, which the import would skip.
Text addressLine(const InfoRec& c, uint32_t block) {
    Text l;
    for (int i = 1; i <= 4; ++i) l += T(GetAddressLine(c.data() + block, i)) + ",";
    return l;
}

}  // namespace

// After "*Bas" the import wants fourteen lines as one record: the master line, four address lines
// and nine giro texts. Only their order tells them apart, so a line added, dropped or moved here
// shifts the rest of the club.
int32_t ExportClub(ExportTarget& t) {
    startInDataDirectory(t);
    Unreadable bad;
    IxportFile f(t.ui, &t.dialog);
    if (f.OpenIxportFile('C', 3, t.path)) {
        const InfoRec& c = t.session.club;
        const Text who = Text("Klubben ") + quoted(c.Klubbnamn());
        bad.check(who, "klubbnamn", c.Klubbnamn(), true);
        bad.check(who, "bankgiro", c.Bankgiro());
        bad.check(who, "postgiro", c.Postgiro());
        for (int row = 1; row <= 5; ++row) bad.check(who, "kategorikod " + IntRight(row, 0), c.KategoriKod(row));
        const std::pair<uint32_t, const char*> blocks[] = {{info::Klubbadress, "klubbadress"},
                                                           {info::Startlistemottagare, "startlistemottagare"},
                                                           {info::Resultatlistemottagare, "resultatlistemottagare"},
                                                           {info::Klubbkassör, "klubbkassör"}};
        for (const auto& [block, name] : blocks)
            for (int i = 1; i <= 4; ++i)
                bad.check(who, utf8ToAnsi(name) + " rad " + IntRight(i, 0), GetAddressLine(c.data() + block, i), i == 1);
        for (int g = 1; g <= info::kGiroTexts; ++g)
            bad.check(who, "girotext rad " + IntRight(g, 0), c.Girotext(g), true);
        bool ok = f.WriteIxportLine(ExchangeFirstComment(T(c.Klubbnamn()), true));
        f.LogExported(T(c.Klubbnamn()), ok ? 1 : 0, 1);
        f.WriteIxportLine(ExchangeSecondComment());
        f.WriteIxportLine("*Bas");
        // Fields 1 to 4 are name, bankgiro, postgiro and giro kind. Category row n then takes
        // fields 3 + 2n and 4 + 2n, so row 1 is 5 and 6 and row 5 is 13 and 14; the three entry
        // fees follow as 15 to 17 and the licence flag as 18.
        Text l = T(c.Klubbnamn()) + "," + T(c.Bankgiro()) + "," + T(c.Postgiro()) + "," + ExchangeGiroKind(c.GiroTyp());
        for (int row = 1; row <= 5; ++row) l += "," + T(c.KategoriKod(row)) + "," + ExchangeAmount(c.KategoriAvgift(row));
        l += "," + ExchangeAmount(c.AnmAvgiftElit()) + "," + ExchangeAmount(c.AnmAvgiftUngdom()) + "," +
             ExchangeAmount(c.AnmAvgiftÖvriga()) + "," + ExchangeInteger(c.Licenserade());
        f.WriteIxportLine(l);
        for (uint32_t block : {info::Klubbadress, info::Startlistemottagare, info::Resultatlistemottagare,
                               info::Klubbkassör})
            f.WriteIxportLine(addressLine(c, block));
        for (int g = 1; g <= info::kGiroTexts; ++g) {
            // The import skips empty lines without counting them. An empty giro text is therefore
            // written as ".", or the record would be a line short and left out as incomplete.
            const Text text = T(c.Girotext(g));
            f.WriteIxportLine(text.empty() ? Text(".") : text);
        }
    }
    return closeExport(f, bad, t);
}

namespace {

// The text fields of a member that must read back as they stand, after the
// member number, with the names the log gives them.
struct NamedField {
    const Field* field;
    std::string_view name;
};
const NamedField kMemberTexts[] = {
    {&medl::Efternamn, "efternamn"},     {&medl::Förnamn, "förnamn"_ansi},   {&medl::Adress, "adress"},
    {&medl::Postnr, "postnummer"},       {&medl::Adrort, "ort"},             {&medl::Persnr, "personnummer"},
    {&medl::Ut, "utdelningskod"},        {&medl::Av, "avgiftskod"},          {&medl::Telefon, "telefon"},
    {&medl::Funkt, "funktion"},          {&medl::Klass, "klass"}};

// Works in two passes: the first only looks at the bytes, and the second, which builds the owner's
// name and the messages, runs only when something was found.
void checkMember(const MedlRec& m, Unreadable& bad) {
    const uint8_t* r = m.data();
    bool clean = Unreadable::readsBack(TextView(r, medl::Lnr), true);
    for (const NamedField& nf : kMemberTexts) clean = clean && Unreadable::readsBack(TextView(r, *nf.field));
    if (clean) return;
    const Text who = Text("Medlem ") + quoted(T(m.Förnamn()) + " " + T(m.Efternamn()));
    bad.check(who, "löpnummer"_ansi, TextView(r, medl::Lnr), true);
    for (const NamedField& nf : kMemberTexts) bad.check(who, nf.name, TextView(r, *nf.field));
}

// The member's line; head := the length of its beginning (number and names).
void memberLine(const MedlRec& m, std::string& line, std::size_t& head) {
    const uint8_t* r = m.data();
    line.clear();
    auto text = [&](const Field& f) {
        line.append(trimmedView(TextView(r, f)));
        line.push_back(',');
    };
    // Written only when not 0.
    auto optional = [&](int32_t v) {
        // An empty field comes back as 0 through Numbers::get, so leaving out a zero loses
        // nothing.
        if (v != 0) appendInteger(line, v);
        line.push_back(',');
    };
    text(medl::Lnr);
    text(medl::Efternamn);
    text(medl::Förnamn);
    // For "12,Berg,Anna," head is 13, commas included; the caller shows just this part as
    // progress.
    head = line.size();
    for (const Field* f : {&medl::Adress, &medl::Postnr, &medl::Adrort, &medl::Persnr, &medl::Ut, &medl::Av,
                           &medl::Telefon, &medl::Funkt})
        text(*f);
    optional(m.BrickSI());
    optional(m.BrickEM());
    text(medl::Klass);
    optional(m.Ranking());
    optional(m.Extra1());
    optional(m.Extra2());
}

// A byte of the member file as the export sees it (ANSI) and as it writes
// it to the exchange file (code page 850): a text kept in ANSI in memory
// goes through ANSI and back, the others (the member number) are ANSI as
// they stand. The line made from the stored record is then the line made
// from the member read and converted, without converting the whole record.
struct StoredBytes {
    unsigned char ansi[256];
    unsigned char out[256];
};

const StoredBytes& storedBytes(bool converted) {
    struct Both {
        StoredBytes plain, converted;
    };
    static const Both tables = [] {
        Both t;
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<unsigned char>(c);
            t.plain.ansi[c] = b;
            t.plain.out[c] = AnsiToOemChar(b);
            t.converted.ansi[c] = OemToAnsiChar(b);
            t.converted.out[c] = AnsiToOemChar(t.converted.ansi[c]);
        }
        return t;
    }();
    return converted ? tables.converted : tables.plain;
}

// The member's line in code page 850 from the record as stored (its texts
// in code page 850), into line; clean := whether every text reads back as
// it stands (checkMember would find nothing). The line is made a byte at a
// time into room that holds the longest one (every field full).
constexpr std::size_t kStoredLineRoom = 256;
static_assert(medl::Lnr.width + medl::Efternamn.width + medl::Förnamn.width + medl::Adress.width + medl::Postnr.width +
                      medl::Adrort.width + medl::Persnr.width + medl::Ut.width + medl::Av.width + medl::Telefon.width +
                      medl::Funkt.width + medl::Klass.width + 5 * 11 + 17 <=
                  kStoredLineRoom,
              "a member's line fits its room");
constexpr bool allStrings(std::initializer_list<Field> fields) {
    for (const Field& f : fields)
        if (f.kind != FieldKind::String) return false;
    return true;
}
static_assert(allStrings({medl::Lnr, medl::Efternamn, medl::Förnamn, medl::Adress, medl::Postnr, medl::Adrort,
                          medl::Persnr, medl::Ut, medl::Av, medl::Telefon, medl::Funkt, medl::Klass}),
              "the member's texts are read as length and bytes");

void storedMemberLine(const MedlRec& stored, std::string& line, bool& clean) {
    const uint8_t* r = stored.data();
    const StoredBytes& plain = storedBytes(false);
    const char comma = static_cast<char>(plain.out[static_cast<unsigned char>(',')]);
    char room[kStoredLineRoom];
    char* o = room;
    bool commas = false, heading = false;
    auto text = [&](const Field& f, const StoredBytes& t) {
        const uint8_t* p = r + f.offset + 1;  // a String field: its length, then its bytes
        std::size_t n = std::min<std::size_t>(r[f.offset], f.width);
        while (n > 0 && t.ansi[p[n - 1]] == ' ') --n;
        for (std::size_t i = 0; i < n; ++i) {
            commas |= t.ansi[p[i]] == ',';
            *o++ = static_cast<char>(t.out[p[i]]);
        }
        *o++ = comma;
        return n;
    };
    auto optional = [&](int32_t v) {
        if (v != 0) {
            char* const from = o;
            o = std::to_chars(o, room + kStoredLineRoom, v).ptr;
            for (char* c = from; c < o; ++c) *c = static_cast<char>(plain.out[static_cast<unsigned char>(*c)]);
        }
        *o++ = comma;
    };
    static_assert(!medl::Lnr.converted);
    if (text(medl::Lnr, plain) > 0) {
        const unsigned char first = plain.ansi[r[medl::Lnr.offset + 1]];
        heading = first == '*' || first == ';';
    }
    const StoredBytes& converted = storedBytes(true);
    for (const Field* f : {&medl::Efternamn, &medl::Förnamn, &medl::Adress, &medl::Postnr, &medl::Adrort, &medl::Persnr,
                           &medl::Ut, &medl::Av, &medl::Telefon, &medl::Funkt})
        text(*f, f->converted ? converted : plain);
    optional(stored.BrickSI());
    optional(stored.BrickEM());
    text(medl::Klass, medl::Klass.converted ? converted : plain);
    optional(stored.Ranking());
    optional(stored.Extra1());
    optional(stored.Extra2());
    line.assign(room, o);
    clean = !commas && !heading;
}

}  // namespace

int32_t ExportMembers(ExportTarget& t) {
    startInDataDirectory(t);
    Unreadable bad;
    IxportFile f(t.ui, &t.dialog);
    if (f.OpenIxportFile('C', 11, t.path)) {
        Session& s = t.session;
        const int32_t total = s.membersOpen() ? s.store().FileLen(s.memberBlock()) - 1 : 0;
        int32_t recNo = 0;
        t.members.ReadMember(kReadRewind, {}, recNo);
        f.WriteIxportLine(ExchangeFirstComment(s.club.Klubbnamn(), false));
        f.WriteIxportLine(ExchangeSecondComment());
        f.WriteIxportLine("*Personer");
        int n = 0;
        std::string line, shownLine;
        line.reserve(kIxportLineMax);
        std::size_t head = 0;
        // The members are read as stored and their lines made from that. The
        // cache of recent members takes each as stored, and its members and
        // the last one (the current member) are converted at the end: the
        // same members as when each had been read as the current member.
        MemberStore& ms = t.members;
        MedlRec stored;
        bool taken[3] = {false, false, false};  // slots holding a member as stored
        int32_t lastRecNo = 0;
        while (s.membersOpen()) {
            const KeyRead r = ReadByKey(s.store(), s.memberBlock(), kReadNext, {}, recNo, stored.data(), nullptr);
            if (r.atEnd) break;
            if (r.found) {
                int slot = ms.cache.next;
                for (int i = 0; i < 3; ++i)
                    if (ms.cache.recNo[i] == recNo) slot = i;
                ms.cache.put(recNo, stored);
                taken[slot] = true;
                lastRecNo = recNo;
                ++n;
                bool clean = true;
                storedMemberLine(stored, line, clean);
                const bool shown = f.showsProgress();
                if (!clean || shown) {
                    MedlRec m = stored;
                    MemberFromOem(m);
                    if (!clean) checkMember(m, bad);
                    if (shown) {
                        memberLine(m, shownLine, head);
                        progress(f, (n % 8) + 3, std::string_view(shownLine).substr(0, head));
                    }
                    const bool ok = f.WriteIxportOemLine(line);
                    f.LogExported(shown ? T(m.Förnamn()) + " " + T(m.Efternamn()) : Text(), ok ? 1 : 0, total);
                } else {
                    f.LogExported(Text(), f.WriteIxportOemLine(line) ? 1 : 0, total);
                }
            }
            if (f.hasProgress() && f.progress().cancelled()) break;
        }
        for (int i = 0; i < 3; ++i) {
            if (!taken[i]) continue;
            MemberFromOem(ms.cache.slot[i]);
            if (ms.cache.recNo[i] == lastRecNo) {
                ms.current = ms.cache.slot[i];
                ms.currentRecNo = lastRecNo;
            }
        }
    }
    return closeExport(f, bad, t);
}

namespace {

// Writes team rows or individual entries, not both: a team total above 0 selects the rows and
// returns before the entries are looked at. With bad null the fields are not checked.
int writeEntries(IxportFile& f, MemberStore& members, CompetitionStore& comps, Unreadable* bad) {
    const Text who = Text("Tävling "_ansi) + quoted(comps.current.CompName());
    int count = 0;
    const LagRec& team = comps.team;
    if (team.TeamTotal() > 0) {
        for (int i = 1; i <= lag::kSlots; ++i) {
            const TeamSlot ts = team.Slot(i);
            // Unused rows leave no trace in the file, and the import fills rows from 1 upwards:
            // rows 1 and 3 in use come back as rows 1 and 2.
            if (ts.Teams() <= 0) continue;
            ++count;
            if (bad) bad->check(who, "lagklass rad " + IntRight(i, 0), ts.TeamClass());
            f.WriteIxportLine("*Laganm");
            const Text line = ExchangeInteger(ts.Teams()) + "," + T(ts.TeamClass()) + "," + ExchangeAmount(ts.Fee()) + "," +
                              ExchangeInteger(ts.Placing()) + "," + ExchangeInteger(ts.Starters()) + "," +
                              ExchangeInteger(ts.WinnerTime()) + "," + ExchangeInteger(ts.RunTime());
            progress(f, 8, line);
            f.WriteIxportLine(line);
        }
        return count;
    }
    // Reading members below replaces the current member, not the competition.
    const AnmRec& a = comps.current;
    for (int i = 1; i <= anm::kSlots; ++i) {
        const EntrySlot e = a.Entry(i);
        if (e.MemberRecNo() <= 0) continue;
        ++count;
        int32_t recNo = e.MemberRecNo();
        // The entry knows its member by record number, but the file carries names. When the record
        // cannot be read, the current member is blanked and given a substitute name, so the entry
        // is still exported under a name that recordMedlanm can search for or add.
        if (!members.ReadMember(kReadNumber, {}, recNo).found) {
            BlankMember(members.current);
            members.current.setFörnamn("Okänd"_ansi);
            members.current.setEfternamn("ev. raderad medlem");
        }
        const MedlRec& m = members.current;
        if (bad && !(Unreadable::readsBack(TextView(m.data(), medl::Förnamn), true) &&
                     Unreadable::readsBack(TextView(m.data(), medl::Efternamn)) &&
                     Unreadable::readsBack(TextView(e.data(), entry::EntryClass)))) {
            const Text entry = who + Text(", anmälan "_ansi) + quoted(T(m.Förnamn()) + " " + T(m.Efternamn()));
            bad->check(entry, "förnamn"_ansi, m.Förnamn(), true);
            bad->check(entry, "efternamn", m.Efternamn());
            bad->check(entry, "klass", e.EntryClass());
        }
        f.WriteIxportLine("*MedlAnm");
        // Fourteen fields in the order of recordMedlanm. The import finds the badge by comparing
        // its text with what BadgeText gives for each code, so both sides must use BadgeText.
        const Text line = T(m.Förnamn()) + "," + T(m.Efternamn()) + "," + T(e.EntryClass()) + "," + ExchangeInteger(e.FeeCat()) +
                          "," + ExchangeInteger(e.Late()) + "," + ExchangeInteger(e.Extra1()) + "," +
                          ExchangeInteger(e.Extra2()) + "," + ExchangeInteger(e.Extra3()) + "," +
                          ExchangeInteger(e.Placing()) + "," + ExchangeInteger(e.Starters()) + "," +
                          ExchangeInteger(e.WinnerTime()) + "," + ExchangeInteger(e.RunTime()) + "," +
                          ExchangeInteger(e.StartTime()) + "," + Text(BadgeText(e.Badge()));
        progress(f, 8, line);
        f.WriteIxportLine(line);
    }
    return count;
}

}  // namespace

int WriteCompetitionEntries(IxportFile& f, MemberStore& members, CompetitionStore& comps) {
    return writeEntries(f, members, comps, nullptr);
}

int32_t ExportCompetitions(ExportTarget& t) {
    startInDataDirectory(t);
    Unreadable bad;
    IxportFile f(t.ui, &t.dialog);
    if (f.OpenIxportFile('C', 9, t.path)) {
        Session& s = t.session;
        CompetitionStore& cs = t.competitions;
        f.WriteIxportLine(ExchangeFirstComment(s.club.Klubbnamn(), false));
        const int32_t total = s.yearOpen() ? s.store().FileLen(s.entryBlock()) - 1 : 0;
        int32_t recNo = 0;
        cs.ReadCompetition(kReadRewind, {}, recNo);
        int k = 0, written = 0;
        f.WriteIxportLine(ExchangeSecondComment());
        // The year goes before the first competition, because recordAnmVal closes the open year's
        // files and opens those of the year read; the competitions after it land there.
        f.WriteIxportLine("*AnmVal");
        f.WriteIxportLine(ExchangeInteger(s.club.Tävlingsår()));
        // This heading serves the first competition. A later one gets its own only when entry
        // lines came between: without them the reader is still in the same section and takes the
        // next five lines as the next competition.
        f.WriteIxportLine("*Tävling"_ansi);
        while (s.yearOpen()) {
            const KeyRead r = cs.ReadCompetition(kReadNext, {}, recNo);
            if (r.atEnd) break;
            if (r.found) {
                const AnmRec& a = cs.current;
                const Text who = Text("Tävling "_ansi) + quoted(a.CompName());
                // Four of the five lines begin with free text: the name, the weekday, the postgiro
                // and the first address row. Those are the fields tested for a leading "*" or ";".
                bad.check(who, "namn", a.CompName(), true);
                bad.check(who, "arrangör"_ansi, a.Organiser());
                bad.check(who, "veckodag", a.CompWeekday(), true);
                const std::pair<const char*, Text> fields[] = {
                    {"datum", a.CompDate()},
                    {"sista anmälningsdag", a.EntryDeadline()},
                    {"sista lokala anmälningsdag", a.LocalEntryDeadline()},
                    {"efteranmälningsdag", a.LateEntryDeadline()},
                    {"efteranmälningsfaktor", a.LateFactor()},
                    {"arrangörens bankgiro", a.OrgBankgiro()}};
                for (const auto& [name, value] : fields) bad.check(who, utf8ToAnsi(name), value);
                bad.check(who, "arrangörens postgiro"_ansi, a.OrgPostgiro(), true);
                for (int i = 1; i <= 4; ++i)
                    bad.check(who, Text("anmälningsadress rad "_ansi) + IntRight(i, 0), a.EntryAddress(i), i == 1);
                if (written > 0) f.WriteIxportLine("*Tävling"_ansi);
                ++k;
                if (f.showsProgress())
                    f.progress().line(2, Text("Antal:") + IntRight(k, 4) + " Totalt:" + IntRight(total, 4));
                // Together the five lines make one import record. Each holds at least one comma,
                // so even a line whose fields are all empty is not taken for a blank line and
                // skipped.
                Text lines[5];
                lines[0] = T(a.CompName()) + "," + T(a.Organiser());
                lines[1] = T(a.CompWeekday()) + "," + T(a.CompDate()) + "," + T(a.EntryDeadline()) + "," +
                           T(a.LocalEntryDeadline()) + "," + T(a.LateEntryDeadline());
                lines[2] = ExchangeAmount(a.FeeElite()) + "," + ExchangeAmount(a.FeeYouth()) + "," +
                           ExchangeAmount(a.FeeOther()) + "," + T(a.LateFactor()) + "," +
                           ExchangeInteger(a.LicenceRequired()) + "," + ExchangeInteger(a.Watchdog());
                lines[3] = T(a.OrgPostgiro()) + "," + T(a.OrgBankgiro()) + "," + ExchangeGiroKind(a.OrgGiroKind()) + "," +
                           ExchangeAmount(a.StartListFee()) + "," + ExchangeAmount(a.ExtraFee1()) + "," +
                           ExchangeAmount(a.ExtraFee2()) + "," + ExchangeAmount(a.ExtraFee3());
                for (int i = 1; i <= 4; ++i) lines[4] += T(a.EntryAddress(i)) + ",";
                bool ok = true;
                for (int i = 0; i < 5; ++i) {
                    progress(f, 3 + i, lines[i]);
                    ok = f.WriteIxportLine(lines[i]);
                }
                // Entries follow their competition at once, since the import adds entry lines to
                // the competition stored last. Reading members in there leaves cs.current alone,
                // so a is still this competition afterwards.
                written = writeEntries(f, t.members, cs, &bad);
                f.LogExported(T(a.CompName()) + " " + T(a.Organiser()), ok ? 1 : 0, total);
            }
            if (f.hasProgress() && f.progress().cancelled()) break;
        }
    }
    return closeExport(f, bad, t);
}

}  // namespace tallux
