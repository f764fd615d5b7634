#include "exchange/iof_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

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
#include "exchange/ixport_file.h"
#include "exchange/whole_file.h"
#include "members/member_source.h"
#include "rules/badges.h"
#include "store/text.h"

namespace tallux {

namespace {

// ------------------------------------------------------------ dates

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

bool validDate(int y, int m, int d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string isoDate(int y, int m, int d) {
    return IntZeroPad(y, 4) + "-" + IntZeroPad(m, 2) + "-" + IntZeroPad(d, 2);
}

// Texts of the program (ANSI) as XML text: UTF-8, without the control
// characters that XML 1.0 cannot carry, trailing blanks removed.
std::string xmlText(std::string_view ansi) {
    Text t = TrimRight(ansi);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return ansiToUtf8(t);
}


// ------------------------------------------------------------ writer

// xmlTextWriter into memory; every call's failure is remembered.
class Writer {
public:
    Writer() : buf_(xmlBufferCreate()), w_(buf_ ? xmlNewTextWriterMemory(buf_, 0) : nullptr) {
        ok_ = w_ != nullptr;
        if (ok_) {
            check(xmlTextWriterSetIndent(w_, 1));
            check(xmlTextWriterSetIndentString(w_, BAD_CAST "  "));
        }
    }
    ~Writer() {
        if (w_) xmlFreeTextWriter(w_);
        if (buf_) xmlBufferFree(buf_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void startDocument() {
        if (ok_) check(xmlTextWriterStartDocument(w_, "1.0", "UTF-8", nullptr));
    }
    void start(const char* name) {
        if (ok_) check(xmlTextWriterStartElement(w_, BAD_CAST name));
    }
    void attribute(const char* name, const std::string& value) {
        if (ok_) check(xmlTextWriterWriteAttribute(w_, BAD_CAST name, BAD_CAST value.c_str()));
    }
    void end() {
        if (ok_) check(xmlTextWriterEndElement(w_));
    }
    void element(const char* name, const std::string& text) {
        if (ok_) check(xmlTextWriterWriteElement(w_, BAD_CAST name, BAD_CAST text.c_str()));
    }
    void text(const std::string& t) {
        if (ok_) check(xmlTextWriterWriteString(w_, BAD_CAST t.c_str()));
    }
    std::string finish() {
        if (ok_) check(xmlTextWriterEndDocument(w_));
        if (!ok_) return {};
        xmlTextWriterFlush(w_);
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf_)),
                           static_cast<std::size_t>(xmlBufferLength(buf_)));
    }

private:
    void check(int rc) {
        if (rc < 0) ok_ = false;
    }
    xmlBufferPtr buf_;
    xmlTextWriterPtr w_;
    bool ok_ = false;
};

// An AssignedFee of the given type ("Normal" or "Late") and amount in kronor.
void writeFee(Writer& w, const char* type, std::string_view utf8Name, Money amount) {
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
    std::size_t i = 0;
    while (i < p.size() && p[i] == ' ') ++i;
    std::size_t j = i;
    while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
    const std::string_view digits = p.substr(i, j - i);
    if (digits.size() >= 8 && (digits.size() == 8 || digits.size() == 10 || digits.size() == 12)) {
        const int y = number(digits.substr(0, 4)), m = number(digits.substr(4, 2)), d = number(digits.substr(6, 2));
        if (y >= 1850 && y <= currentYear && validDate(y, m, d)) return isoDate(y, m, d);
    }
    if (digits.size() != 6 && digits.size() != 10) return {};
    const int yy = number(digits.substr(0, 2)), m = number(digits.substr(2, 2)), d = number(digits.substr(4, 2));
    int y = currentYear - ((currentYear % 100 - yy + 100) % 100);
    const bool hundred = j < p.size() && p[j] == '+';
    if (hundred) y -= 100;
    if (!validDate(y, m, d)) return {};
    return isoDate(y, m, d);
}

std::string_view SexFromClass(std::string_view c) {
    if (c.empty()) return {};
    if (c[0] == 'H' && (c.size() < 2 || c[1] != 'D')) return "M";
    if (c[0] == 'D' && (c.size() < 2 || c[1] != 'H')) return "F";
    return {};
}

std::string CompetitionIsoDate(const AnmRec& a, int currentYear) {
    const Text date = a.CompDate();  // "YY-MM-DD"
    if (date.size() < 8 || date[2] != '-' || date[5] != '-') return {};
    const std::string_view yy(date.data(), 2), mm(date.data() + 3, 2), dd(date.data() + 6, 2);
    if (!isDigits(yy) || !isDigits(mm) || !isDigits(dd)) return {};
    // The century of the late-entry day, as the competition lists show it.
    const Text century = CompetitionFullDate(a).substr(0, 2);
    int y;
    if (isDigits(century) && century.size() == 2)
        y = number(century) * 100 + number(yy);
    else
        y = currentYear - ((currentYear % 100 - number(yy) + 100) % 100);
    if (!validDate(y, number(mm), number(dd))) return {};
    return isoDate(y, number(mm), number(dd));
}

std::string IsoDateTime(const LocalTime& t) {
    return isoDate(t.year, t.month, t.day) + "T" + IntZeroPad(t.hour, 2) + ":" + IntZeroPad(t.minute, 2) + ":" +
           IntZeroPad(t.second, 2);
}

}  // namespace tallux

namespace tallux {

// ------------------------------------------------------------ EntryList

namespace {

std::string utf8(std::string_view ansiLiteral) { return ansiToUtf8(ansiLiteral); }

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
    if (number <= 0) return;
    w.start("ControlCard");
    w.attribute("punchingSystem", system);
    w.text(std::to_string(number));
    w.end();
}

// The class part of a team line "H150/Lag 1": the text before the first "/"
// or blank.
Text teamClassOf(const Text& line) {
    const Text t = TrimRight(line);
    std::size_t b = t.find_first_not_of(' ');
    if (b == Text::npos) return {};
    const std::size_t e = t.find_first_of("/ ", b);
    return t.substr(b, e == Text::npos ? Text::npos : e - b);
}

}  // namespace

EntryListDocument BuildEntryList(const EntryListInput& in) {
    EntryListDocument out;
    const AnmRec& a = in.competition;
    Writer w;
    w.startDocument();
    w.start("EntryList");
    w.attribute("xmlns", std::string(kIofNamespace));
    w.attribute("iofVersion", "3.0");
    w.attribute("createTime", IsoDateTime(in.created));
    w.attribute("creator", std::string(in.creator));

    w.start("Event");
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
    if (in.team.TeamTotal() > 0) {
        for (int i = 1; i <= lag::kSlots; ++i) {
            const TeamSlot t = in.team.Slot(i);
            if (!t.used()) continue;
            // A line holds the number of teams entered in its class: each
            // team is an entry of its own.
            for (int k = 1; k <= t.Teams(); ++k) {
                w.start("TeamEntry");
                Text teamName = TrimRight(t.TeamClass());
                if (t.Teams() > 1) teamName += " " + std::to_string(k);
                w.element("Name", xmlText(teamName));
                writeOrganisation(w, "Organisation", in.clubName);
                const Text cls = teamClassOf(t.TeamClass());
                if (!cls.empty()) writeClass(w, cls);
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
        const bool known = in.members.ReadMemberByNumber(e.MemberRecNo(), m);
        if (!known) {
            ++out.unknownMembers;
            continue;
        }
        w.start("PersonEntry");
        w.start("Person");
        const std::string_view sex = SexFromClass(e.EntryClass());
        if (!sex.empty()) w.attribute("sex", std::string(sex));
        w.start("Name");
        w.element("Family", xmlText(m.Efternamn()));
        w.element("Given", xmlText(m.Förnamn()));
        w.end();
        const std::string born = BirthDateFromPersnr(m.Persnr(), in.created.year);
        if (!born.empty()) w.element("BirthDate", born);
        w.end();
        writeOrganisation(w, "Organisation", in.clubName);
        writeCard(w, m.BrickSI(), "SI");
        writeCard(w, m.BrickEM(), "Emit");
        writeClass(w, e.EntryClass());
        const Money ordinary = fees.at(0, e.FeeCat());
        writeFee(w, "Normal", utf8("Anmälningsavgift"_ansi), ordinary);
        if (e.Late() == 1) {
            const Money surcharge = fees.at(1, e.FeeCat()) - ordinary;
            if (surcharge.ore() != 0) writeFee(w, "Late", utf8("Efteranmälningsavgift"_ansi), surcharge);
        }
        const Money extra[3] = {a.ExtraFee1(), a.ExtraFee2(), a.ExtraFee3()};
        const int marked[3] = {e.Extra1(), e.Extra2(), e.Extra3()};
        for (int x = 0; x < 3; ++x)
            if (marked[x] == 1 && extra[x].ore() != 0)
                writeFee(w, "Normal", "Extra avgift " + std::to_string(x + 1), extra[x]);
        w.end();
        ++out.persons;
    }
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

StatusCode PlacingFor(IofStatus status, int32_t position) {
    switch (status) {
        case IofStatus::OK:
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

namespace {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

bool isIof(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           std::string_view(reinterpret_cast<const char*>(n->ns->href)) == kIofNamespace &&
           std::string_view(reinterpret_cast<const char*>(n->name)) == name;
}

const xmlNode* child(const xmlNode* n, const char* name) {
    if (!n) return nullptr;
    for (const xmlNode* c = n->children; c; c = c->next)
        if (isIof(c, name)) return c;
    return nullptr;
}

// The element's text, blanks around it removed (UTF-8).
std::string content(const xmlNode* n) {
    if (!n) return {};
    xmlChar* t = xmlNodeGetContent(n);
    if (!t) return {};
    std::string s(reinterpret_cast<const char*>(t));
    xmlFree(t);
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string attribute(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, BAD_CAST name);
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

Text ansiOf(const std::string& utf8Text) { return utf8ToAnsi(utf8Text); }

bool readInteger(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    int64_t v = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Seconds as the standard writes them (a decimal number, "." for fractions);
// a fraction of a second is dropped, as result lists show whole seconds.
bool readSeconds(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    double v = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) || v < 0 || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(std::floor(v));
    return true;
}

char cardSystem(std::string_view system) {
    const Text u = UpperText(system);
    if (u == "SI" || u == "SPORTIDENT") return 'S';
    if (u == "EMIT") return 'E';
    return '?';
}

IofPersonResult readPerson(const xmlNode* pr) {
    IofPersonResult p;
    const xmlNode* name = child(child(pr, "Person"), "Name");
    p.family = ansiOf(content(child(name, "Family")));
    p.given = ansiOf(content(child(name, "Given")));
    p.organisation = ansiOf(content(child(child(pr, "Organisation"), "Name")));
    const xmlNode* r = child(pr, "Result");  // the first race
    if (!r) return p;
    const std::string status = content(child(r, "Status"));
    p.statusText = ansiOf(status);
    p.status = IofStatusFromText(status);
    int32_t v = 0;
    if (readInteger(content(child(r, "Position")), v) && v > 0) p.position = v;
    if (readSeconds(content(child(r, "Time")), v)) {
        p.time = v;
        p.hasTime = true;
    }
    for (const xmlNode* c = r->children; c; c = c->next) {
        if (!isIof(c, "ControlCard")) continue;
        int32_t card = 0;
        if (readInteger(content(c), card) && card > 0) p.cards.push_back({card, cardSystem(attribute(c, "punchingSystem"))});
    }
    return p;
}

void classTotals(IofClassResult& c) {
    int32_t best = 0;
    bool haveBest = false, haveFirst = false;
    for (const auto& p : c.persons) {
        if (StatusStarted(p.status)) ++c.starters;
        if (p.status != IofStatus::OK || !p.hasTime || p.time <= 0) continue;
        if (p.position == 1 && (!haveFirst || p.time < c.winnerTime)) {
            c.winnerTime = p.time;
            haveFirst = true;
        }
        if (!haveBest || p.time < best) {
            best = p.time;
            haveBest = true;
        }
    }
    if (!haveFirst && haveBest) c.winnerTime = best;
}

// Whether the prolog (after a byte-order mark, the XML declaration, comments,
// processing instructions and blanks) holds a document type declaration. Such
// a file is refused before the parser sees its entity declarations.
bool prologHasDoctype(std::string_view b) {
    std::size_t i = b.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < b.size()) {
        const char c = b[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (b.compare(i, 4, "<!--") == 0) {
            const std::size_t e = b.find("-->", i + 4);
            if (e == std::string_view::npos) return false;
            i = e + 3;
        } else if (b.compare(i, 2, "<?") == 0) {
            const std::size_t e = b.find("?>", i + 2);
            if (e == std::string_view::npos) return false;
            i = e + 2;
        } else {
            return b.compare(i, 9, "<!DOCTYPE") == 0;
        }
    }
    return false;
}

}  // namespace

ResultListDocument ParseResultList(std::string_view bytes) {
    ResultListDocument out;
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        out.error = "Minnet räcker inte för att läsa filen."_ansi;
        return out;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        out.error = "Filen är för stor."_ansi;
        return out;
    }
    if (prologHasDoctype(bytes)) {
        out.error = Text("Filen har en dokumenttypsdeklaration (DOCTYPE), som en resultatlista inte har."_ansi);
        return out;
    }
    // No network, no external entities or DTD loading, entities not substituted.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                                           "resultlist.xml", nullptr, options));
    if (!doc) {
        const xmlError* err = xmlCtxtGetLastError(ctxt.get());
        out.error = Text("Filen är ingen korrekt XML-fil"_ansi);
        if (err && err->line > 0) out.error += Text(" (fel på rad "_ansi) + std::to_string(err->line) + ")";
        out.error += ".";
        return out;
    }
    if (doc->intSubset || doc->extSubset) {
        out.error = Text("Filen har en dokumenttypsdeklaration (DOCTYPE), som en resultatlista inte har."_ansi);
        return out;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != "ResultList") {
        out.error = Text("Filen är ingen resultatlista: dess rotelement är \""_ansi) +
                    (root ? ansiOf(reinterpret_cast<const char*>(root->name)) : Text()) + "\", inte \"ResultList\".";
        return out;
    }
    if (!isIof(root, "ResultList")) {
        out.error = Text("Filen är ingen resultatlista enligt IOF XML 3.0: fel namnrymd (väntad "_ansi) +
                    Text(kIofNamespace) + ").";
        return out;
    }
    const std::string version = attribute(root, "iofVersion");
    if (version != "3.0") {
        out.error = Text("Filen är inte skriven i IOF XML version 3.0 (iofVersion \""_ansi) + ansiOf(version) + "\").";
        return out;
    }
    if (const xmlNode* ev = child(root, "Event")) {
        out.eventName = ansiOf(content(child(ev, "Name")));
        out.eventDate = content(child(child(ev, "StartTime"), "Date"));
    }
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!isIof(c, "ClassResult")) continue;
        IofClassResult cr;
        cr.className = ansiOf(content(child(child(c, "Class"), "Name")));
        for (const xmlNode* p = c->children; p; p = p->next) {
            if (isIof(p, "PersonResult"))
                cr.persons.push_back(readPerson(p));
            else if (isIof(p, "TeamResult"))
                ++cr.teamResults;
        }
        classTotals(cr);
        out.personResults += static_cast<int32_t>(cr.persons.size());
        out.classes.push_back(std::move(cr));
    }
    out.ok = true;
    return out;
}

// ------------------------------------------------------------ matching

namespace {

Text caps(std::string_view t, std::size_t width) { return TrimRight(CapitalizeWords(UpperText(t)).substr(0, width)); }

struct EntryInfo {
    int slot = 0;
    Text family, given;  // as the register holds them
    Text cls;
    int32_t si = 0, em = 0;
    bool taken = false;
    Text display;  // "Förnamn Efternamn"
};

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

ResultApplyReport ApplyResultList(AnmRec& a, MemberSource& members, std::string_view clubName,
                                  const ResultListDocument& doc) {
    ResultApplyReport rep;
    std::vector<EntryInfo> entries;
    entries.reserve(anm::kSlots);
    std::multimap<Text, std::size_t> byName;
    std::multimap<int32_t, std::size_t> byCard;
    for (int i = 1; i <= anm::kSlots; ++i) {
        const EntrySlot e = a.Entry(i);
        if (!e.used()) continue;
        MedlRec m{};
        if (!members.ReadMemberByNumber(e.MemberRecNo(), m)) continue;
        EntryInfo info;
        info.slot = i;
        info.family = TrimRight(m.Efternamn());
        info.given = TrimRight(m.Förnamn());
        info.cls = TrimRight(e.EntryClass());
        info.si = m.BrickSI();
        info.em = m.BrickEM();
        info.display = info.given + " " + info.family;
        entries.push_back(std::move(info));
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        byName.emplace(entries[k].family + '\x01' + entries[k].given, k);
        if (entries[k].si > 0) byCard.emplace(entries[k].si, k);
        if (entries[k].em > 0 && entries[k].em != entries[k].si) byCard.emplace(entries[k].em, k);
    }
    const Text ownClub = UpperText(TrimRight(clubName));

    for (const IofClassResult& c : doc.classes) {
        const Text resultClass = TrimRight(c.className.substr(0, entry::EntryClass.width));
        for (const IofPersonResult& p : c.persons) {
            const Text who = TrimRight(p.given) + " " + TrimRight(p.family) + " (" + c.className + ")";
            std::vector<EntryInfo*> fit;
            bool viaCard = false;
            for (const IofCard& card : p.cards) {
                auto [lo, hi] = byCard.equal_range(card.number);
                for (auto it = lo; it != hi; ++it) {
                    EntryInfo* e = &entries[it->second];
                    if (cardFits(*e, card) && std::find(fit.begin(), fit.end(), e) == fit.end()) fit.push_back(e);
                }
            }
            const Text family = caps(p.family, 18), given = caps(p.given, 14);
            auto sameName = [&](const EntryInfo* e) { return e->family == family && e->given == given; };
            if (fit.size() > 1) {
                std::vector<EntryInfo*> named;
                for (EntryInfo* e : fit)
                    if (sameName(e)) named.push_back(e);
                if (!named.empty()) fit = named;
            }
            viaCard = !fit.empty();
            if (fit.empty() && !family.empty()) {
                auto [lo, hi] = byName.equal_range(family + '\x01' + given);
                for (auto it = lo; it != hi; ++it) fit.push_back(&entries[it->second]);
            }
            if (fit.size() > 1) {
                std::vector<EntryInfo*> sameClass = byClass(fit, resultClass);
                if (sameClass.size() == 1) fit = sameClass;
            }
            if (fit.empty()) {
                if (!ownClub.empty() && UpperText(TrimRight(p.organisation)) == ownClub) {
                    ++rep.unmatchedOwnClub;
                    rep.log.push_back(Text("Ingen anmälan med bricka eller namn för "_ansi) + who);
                } else {
                    ++rep.unmatchedOthers;
                }
                continue;
            }
            if (fit.size() > 1) {
                ++rep.ties;
                constexpr std::string_view tie = "Oavgjort, inget ändrat: "_ansi, entries = " anmälningar ("_ansi;
                Text line(tie);
                line += who + " passar " + std::to_string(fit.size());
                line += entries;
                for (std::size_t k = 0; k < fit.size(); ++k)
                    line += (k ? ", " : "") + fit[k]->display + " " + fit[k]->cls;
                rep.log.push_back(line + ")");
                continue;
            }
            EntryInfo& e = *fit.front();
            if (e.taken) {
                ++rep.alreadyMatched;
                rep.log.push_back(Text("Redan matchad av ett tidigare resultat, inget ändrat: "_ansi) + who + " -> " +
                                  e.display);
                continue;
            }
            e.taken = true;
            const StatusCode code = PlacingFor(p.status, p.position);
            if (!code.applies) {
                ++rep.noResult;
                rep.log.push_back(Text("Inget resultat ännu (status "_ansi) + p.statusText + "), " + e.display +
                                  Text(" oförändrad"_ansi));
                continue;
            }
            EntrySlot s = a.Entry(e.slot);
            s.setPlacing(code.code);
            s.setRunTime(p.hasTime ? p.time : 0);
            s.setWinnerTime(c.winnerTime);
            s.setStarters(std::min<int32_t>(c.starters, INT16_MAX));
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
            if (viaCard) ++rep.byCard; else ++rep.byName;
            Text line = "  " + e.display + ", " + e.cls + ": " + placingText(code.code);
            if (p.hasTime) line += ", tid " + RunTimeText(p.time);
            if (s.Badge() != 0) line += Text(", märke "_ansi) + Text(BadgeText(s.Badge()));
            line += viaCard ? " (bricka)" : " (namn)";
            rep.log.push_back(line);
        }
    }
    for (const EntryInfo& e : entries) {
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
    if (d.size() >= 19 && isDigits(d.substr(0, 4))) {
        now.year = number(d.substr(0, 4));
        now.month = number(d.substr(5, 2));
        now.day = number(d.substr(8, 2));
        now.hour = number(d.substr(11, 2));
        now.minute = number(d.substr(14, 2));
        now.second = number(d.substr(17, 2));
    }
    EntryListInput in{comps.current, comps.team, s.club.Klubbnamn(), members, now, creator};
    EntryListDocument doc = BuildEntryList(in);
    if (doc.xml.empty()) {
        message = "Minnet räcker inte för att skriva anmälningslistan."_ansi;
        return false;
    }
    int err = 0;
    if (!WriteWholeFile(path, doc.xml, err)) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\" " + IoResultText(err);
        return false;
    }
    message = Text("Anmälningslistan skrevs: "_ansi) + std::to_string(doc.persons) + Text(" anmälningar"_ansi);
    if (doc.teams > 0) message += ", " + std::to_string(doc.teams) + " lag";
    if (doc.unknownMembers > 0)
        message += ", " + std::to_string(doc.unknownMembers) + Text(" raderade medlemmar utelämnade"_ansi);
    message += ".";
    if (written) *written = std::move(doc);
    return true;
}

bool ImportResultListFile(Session& s, CompetitionStore& comps, int32_t recNo, const std::string& path, LogList& log,
                          ResultApplyReport* report) {
    log.OpenLogList("resultatimport");
    log.LogLine("LOGGLISTA RESULTATIMPORT (IOF XML 3.0)");
    log.LogLine("");
    log.LogLine(Text("importerar \"") + utf8ToAnsi(path) + "\"");
    auto fail = [&](const Text& why) {
        log.LogLine(why);
        log.LogLine(Text("Inget ändrades."_ansi));
        log.LogLine("IMPORT KLAR!");
        log.CloseLogList();
        ShowAnsiMessage(s.ui(), 0, why.substr(0, kMessageTextMax));
        return false;
    };
    if (!s.membersOpen() || !s.yearOpen()) return fail(Text("Ingen klubb eller inget tävlingsår valt."_ansi));
    std::string bytes;
    int err = 0;
    constexpr std::size_t kMaxBytes = 64u << 20;
    if (!ReadWholeFile(path, bytes, kMaxBytes, err))
        return fail(Text("Kan ej läsa filen: "_ansi) + IoResultText(err));
    const ResultListDocument doc = ParseResultList(bytes);
    if (!doc.ok) return fail(doc.error);
    int32_t n = recNo;
    if (recNo <= 0 || !comps.ReadCompetition(kReadNumber, {}, n).found)
        return fail(Text("Tävlingen finns inte i tävlingsåret."_ansi));
    AnmRec& a = comps.current;
    log.LogLine(Text("till tävlingen "_ansi) + TrimRight(a.CompDate()) + " " + TrimRight(a.Organiser()) + " " +
                TrimRight(a.CompName()));
    log.LogLine(Text("resultatlistan: ") + doc.eventName + (doc.eventDate.empty() ? "" : " " + doc.eventDate) + ", " +
                std::to_string(doc.personResults) + " resultat i " + std::to_string(doc.classes.size()) + " klasser");
    const std::string compDate = CompetitionIsoDate(a, number(DateText(12).substr(0, 4)));
    if (!doc.eventDate.empty() && !compDate.empty() && doc.eventDate != compDate)
        log.LogLine(Text("Varning: resultatlistans datum ") + doc.eventDate + Text(" är inte tävlingens "_ansi) +
                    compDate + ".");
    int teamResults = 0;
    for (const auto& c : doc.classes) teamResults += c.teamResults;
    if (teamResults > 0)
        log.LogLine(Text("Lagresultat läses inte: "_ansi) + std::to_string(teamResults) + Text(" hoppades över."_ansi));
    log.LogLine("");

    const AnmRec before = a;
    StoreMemberSource members(s.store(), s.memberBlock());
    ResultApplyReport rep = ApplyResultList(a, members, s.club.Klubbnamn(), doc);
    for (const Text& l : rep.log) log.LogLine(l);
    log.LogLine("");
    if (rep.matched > 0 && !comps.RewriteCompetition(n)) {
        comps.current = before;
        return fail(Text("Tävlingen kunde inte skrivas: "_ansi) +
                    StoreErrorText(s.store().status()));
    }
    log.LogLine(Text("Matchade: ") + IntRight(rep.matched, 4) + " (bricka " + IntRight(rep.byCard, 4) + ", namn " +
                IntRight(rep.byName, 4) + ")");
    log.LogLine(Text("Oavgjorda: ") + IntRight(rep.ties, 4) + Text("  Redan matchade: ") + IntRight(rep.alreadyMatched, 4) +
                Text("  Utan resultat ännu: "_ansi) + IntRight(rep.noResult, 4));
    log.LogLine(Text("Ej matchade: egna klubben ") + IntRight(rep.unmatchedOwnClub, 4) + Text(", andra ") +
                IntRight(rep.unmatchedOthers, 4) + Text("  Anmälningar utan resultat: "_ansi) +
                IntRight(rep.entriesWithoutResult, 4));
    log.LogLine("IMPORT KLAR!");
    log.CloseLogList();
    ShowAnsiMessage(s.ui(), 0,
                    Text("Resultat inlästa för "_ansi) + std::to_string(rep.matched) + Text(" anmälningar."_ansi));
    if (report) *report = std::move(rep);
    return true;
}

}  // namespace tallux
