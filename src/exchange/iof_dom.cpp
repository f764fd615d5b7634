/*
 * Turns the bytes of an IOF XML 3.0 file into a checked libxml2 tree, converts the strings found
 * there into numbers, dates and clock seconds, and builds XML text in memory. A reader calls
 * ReadIofFile, hands the bytes to OpenDocument, walks from root with Child, Content and Attribute,
 * and passes the strings on to the Read functions. Bad input is reported by return value (false,
 * an empty string, -1 or '?'), not by exceptions. The nodes belong to the Document, so it must
 * outlive the pointers taken from it. Writer goes the other way and hands out its text in
 * finish().
 */
#include "exchange/iof_dom.h"

#include "libs/loaded.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "exchange/iof_xml.h"
#include "exchange/ixport_file.h"
#include "exchange/whole_file.h"
#include "store/text.h"

namespace tallux::iofdom {

namespace {

// Lets unique_ptr free the parser context on each of OpenDocument's early returns.
struct CtxtFree {
    void operator()(xmlParserCtxt* c) const { libs::xmlFreeParserCtxt(c); }
};

// Whether the prolog (after a byte-order mark, the XML declaration, comments,
// processing instructions and blanks) holds a document type declaration. Such
// a file is refused before the parser sees its entity declarations.
bool prologHasDoctype(std::string_view b) {
    // rfind with position 0 tests only the start of the text, so a byte-order mark is skipped
    // there and nowhere else.
    std::size_t i = b.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < b.size()) {
        const char c = b[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (b.compare(i, 4, "<!--") == 0) {
            const std::size_t e = b.find("-->", i + 4);
            // An unclosed comment or instruction gives false here; OpenDocument then leaves the
            // malformed text to the parser.
            if (e == std::string_view::npos) return false;
            i = e + 3;
        } else if (b.compare(i, 2, "<?") == 0) {
            const std::size_t e = b.find("?>", i + 2);
            if (e == std::string_view::npos) return false;
            i = e + 2;
        } else {
            // The first thing that is neither blank, comment nor instruction decides: after it no
            // declaration can follow in the prolog.
            return b.compare(i, 9, "<!DOCTYPE") == 0;
        }
    }
    return false;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d) {
    // January and February count as months of the year before, so the leap day falls last in a
    // year that starts in March.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, which keeps yoe
    // within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // (153 * month + 2) / 5 gives the days before a month counted from March: April 31, May 61.
    // For 2024-05-12 doy is 61 + 11 = 72, doe 8838 and the result 19855.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil: 19855 gives doe 8838, yoe 24 and doy 72, and so 2024-05-12 again.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The terms take the leap days out of doe, so that dividing by 365 does not run into the next
    // year at a year's end.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The last Sunday of a month, as days since 1970.
int64_t lastSunday(int y, int m) {
    // Takes the day before the first of the next month and steps back by its weekday. 31 October
    // 2024 is a Thursday (4), which gives 27 October.
    const int64_t firstNext = m == 12 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, m + 1, 1);
    int64_t d = firstNext - 1;
    // Adding 7 keeps the sum from going negative for days before 1970, where % gives a negative
    // remainder.
    const int64_t wd = ((d % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
    return d - wd;
}

}  // namespace

// Empty text is false, so a true result means that Number has something to read.
bool Digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Does no checking: the text must have passed Digits and be short enough for an int. The callers
// here pass two or four digits.
int Number(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

bool ValidDate(int y, int m, int d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it is used as an index into kDays.
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    // Century years are leap only when divisible by 400: 2000 was, 1900 was not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string IsoDate(int y, int m, int d) {
    return IntZeroPad(y, 4) + "-" + IntZeroPad(m, 2) + "-" + IntZeroPad(d, 2);
}

bool ReadIofFile(const std::string& path, std::string& bytes, Text& why) {
    int err = 0;
    if (ReadWholeFile(path, bytes, kMaxFileBytes, err)) return true;
    // EFBIG is the one error that gets its own text, with the limit in whole megabytes (64u << 20
    // shifted back gives 64).
    if (err == EFBIG)
        why = Text("Filen är för stor: en IOF-fil får vara högst "_ansi) + std::to_string(kMaxFileBytes >> 20) +
              " MB.";
    else
        why = Text("Kan ej läsa filen: "_ansi) + IoResultText(err);
    return false;
}

// root is set only after the last check, so each early return leaves it null with error filled.
// Callers test root, not doc, since doc can be set for a refused file.
Document OpenDocument(std::string_view bytes, const char* rootName, std::string_view what) {
    Document out;
    if (!libs::LoadLibxml2()) {
        out.error = utf8ToAnsi(libs::MissingLibxml2());
        return out;
    }
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(libs::xmlNewParserCtxt());
    if (!ctxt) {
        out.error = "Minnet räcker inte för att läsa filen."_ansi;
        return out;
    }
    // The parser takes the length as an int, so a larger size must be stopped before the cast
    // below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        out.error = "Filen är för stor."_ansi;
        return out;
    }
    const Text doctype = Text("Filen har en dokumenttypsdeklaration (DOCTYPE), som en "_ansi) + Text(what) +
                         Text(" inte har."_ansi);
    if (prologHasDoctype(bytes)) {
        out.error = doctype;
        return out;
    }
    // No network, no external entities or DTD loading, entities not substituted.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // "iof.xml" is only the name given to the document; the content comes from bytes, by length,
    // without needing a terminating zero.
    out.doc.reset(libs::xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), "iof.xml", nullptr,
                                    options));
    if (!out.doc) {
        // The error record belongs to the context, so it is read while ctxt is still alive.
        const xmlError* err = libs::xmlCtxtGetLastError(ctxt.get());
        out.error = Text("Filen är ingen korrekt XML-fil"_ansi);
        if (err && err->line > 0) out.error += Text(" (fel på rad "_ansi) + std::to_string(err->line) + ")";
        out.error += ".";
        return out;
    }
    // Looks at the parsed tree too, which covers a declaration that the byte scan did not
    // recognise.
    if (out.doc->intSubset || out.doc->extSubset) {
        out.error = doctype;
        return out;
    }
    const xmlNode* root = libs::xmlDocGetRootElement(out.doc.get());
    // Compares the name alone, so that a wrong list and a wrong namespace get different messages.
    if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != rootName) {
        out.error = Text("Filen är ingen "_ansi) + Text(what) + Text(": dess rotelement är \""_ansi) +
                    (root ? Ansi(reinterpret_cast<const char*>(root->name)) : Text()) + "\", inte \"" + rootName +
                    "\".";
        return out;
    }
    if (!IsIof(root, rootName)) {
        out.error = Text("Filen är ingen "_ansi) + Text(what) + Text(" enligt IOF XML 3.0: fel namnrymd (väntad "_ansi) +
                    Text(kIofNamespace) + ").";
        return out;
    }
    // A missing attribute reads as empty text and is refused like any other version.
    const std::string version = Attribute(root, "iofVersion");
    if (version != "3.0") {
        out.error = Text("Filen är inte skriven i IOF XML version 3.0 (iofVersion \""_ansi) + Ansi(version) + "\").";
        return out;
    }
    out.root = root;
    return out;
}

// Compares the namespace address, not the prefix, so the same list matches with or without one.
// The node type is tested first because text and comment nodes are siblings of the elements.
bool IsIof(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           std::string_view(reinterpret_cast<const char*>(n->ns->href)) == kIofNamespace &&
           std::string_view(reinterpret_cast<const char*>(n->name)) == name;
}

// Looks at direct children only. Null in gives null out, so lookups can be nested, as in
// Child(Child(e, "Organiser"), "Name").
const xmlNode* Child(const xmlNode* n, const char* name) {
    if (!n) return nullptr;
    for (const xmlNode* c = n->children; c; c = c->next)
        if (IsIof(c, name)) return c;
    return nullptr;
}

// A missing element and an empty one both give empty text. The text of nested elements is
// included.
std::string Content(const xmlNode* n) {
    if (!n) return {};
    xmlChar* t = libs::xmlNodeGetContent(n);
    if (!t) return {};
    std::string s(reinterpret_cast<const char*>(t));
    // libxml2 allocated the string, so it must go back through XmlFree once copied.
    libs::XmlFree(t);
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Unlike Content it leaves blanks in place; a missing and an empty attribute look the same.
std::string Attribute(const xmlNode* n, const char* name) {
    if (!n) return {};
    xmlChar* v = libs::xmlGetProp(n, BAD_CAST name);
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    libs::XmlFree(v);
    return s;
}

bool ReadInteger(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    int64_t v = 0;
    const char* b = s.data();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    // The whole text must be used up, so "12a" fails. Reading into 64 bits lets the 32-bit range
    // be tested before the cast, and out is untouched on failure.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ReadSeconds(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    double v = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan", and a NaN would slip past v < 0, hence isfinite.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) || v < 0) return false;
    // Cutting comes before the limit test: "59999.9" becomes 59999 and is accepted, "60000" is
    // refused.
    v = std::floor(v);
    if (v > kMaxTimeSeconds) return false;
    out = static_cast<int32_t>(v);
    return true;
}

char CardSystem(std::string_view system) {
    const Text u = UpperText(system);
    if (u == "SI" || u == "SPORTIDENT") return 'S';
    if (u == "EMIT") return 'E';
    return '?';
}

// Only the first ten characters are looked at, which lets ReadDateTime pass its whole text here.
std::string ReadDate(const std::string& s) {
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return {};
    const std::string_view v(s);
    if (!Digits(v.substr(0, 4)) || !Digits(v.substr(5, 2)) || !Digits(v.substr(8, 2))) return {};
    const int y = Number(v.substr(0, 4)), m = Number(v.substr(5, 2)), d = Number(v.substr(8, 2));
    if (!ValidDate(y, m, d)) return {};
    return s.substr(0, 10);
}

// An impossible date gives -1 because ReadDate rejects it first. 2024-05-12 is day 19855,
// remainder 3, and (3 + 11) % 7 = 0, a Sunday.
int Weekday(std::string_view iso) {
    const std::string date = ReadDate(std::string(iso));
    if (date.empty()) return -1;
    const int64_t days = daysFromCivil(Number(date.substr(0, 4)), Number(date.substr(5, 2)), Number(date.substr(8, 2)));
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

bool ReadDateTime(const std::string& s, DateTime& out) {
    const std::string date = ReadDate(s);
    if (date.empty() || s.size() < 19 || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
    const std::string_view v(s);
    if (!Digits(v.substr(11, 2)) || !Digits(v.substr(14, 2)) || !Digits(v.substr(17, 2))) return false;
    const int h = Number(v.substr(11, 2)), mi = Number(v.substr(14, 2)), se = Number(v.substr(17, 2));
    // Hour 24 and second 60 are let through: 23:59:60 adds up to 86400 and becomes the next day's
    // midnight below.
    if (h > 24 || mi > 59 || se > 60) return false;
    std::size_t i = 19;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    // A numeric offset is checked for its form only; its value does not move the time.
    const std::string_view zone = v.substr(i);
    if (!zone.empty() && zone != "Z") {
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !Digits(zone.substr(1, 2)) ||
            !Digits(zone.substr(4, 2)))
            return false;
    }
    int y = Number(date.substr(0, 4)), m = Number(date.substr(5, 2)), d = Number(date.substr(8, 2));
    int64_t secs = h * 3600 + mi * 60 + se;
    if (zone == "Z") {
        const int64_t day = daysFromCivil(y, m, d);
        const int64_t utc = day * 86400 + secs;
        // The 3600 is 01:00 UTC on the changeover Sunday. The start belongs to summer time, the
        // end does not.
        const int64_t summerFrom = lastSunday(y, 3) * 86400 + 3600, summerTo = lastSunday(y, 10) * 86400 + 3600;
        // The move can change the date: 2024-05-12T22:30:00Z becomes 00:30 on 13 May, with 1800
        // seconds.
        const int64_t local = utc + (utc >= summerFrom && utc < summerTo ? 7200 : 3600);
        // Rounds down for times before 1970, so that secs stays within the day.
        civilFromDays(local >= 0 ? local / 86400 : (local - 86399) / 86400, y, m, d);
        secs = local - daysFromCivil(y, m, d) * 86400;
    } else if (secs >= 86400) {
        // "24:00:00" is the midnight that ends the day.
        civilFromDays(daysFromCivil(y, m, d) + 1, y, m, d);
        secs -= 86400;
    }
    out.date = IsoDate(y, m, d);
    out.seconds = static_cast<int32_t>(secs);
    return true;
}

// ------------------------------------------------------------ writer

Writer::Writer()
    : buf_(libs::LoadLibxml2() ? libs::xmlBufferCreate() : nullptr),
      w_(buf_ ? libs::xmlNewTextWriterMemory(buf_, 0) : nullptr) {
    // Stays false when the library, the buffer or the writer could not be had; all later calls
    // then do nothing. buf_ must be declared before w_, which is created from it.
    ok_ = w_ != nullptr;
    if (ok_) {
        check(libs::xmlTextWriterSetIndent(w_, 1));
        check(libs::xmlTextWriterSetIndentString(w_, BAD_CAST "  "));
    }
}

Writer::~Writer() {
    // The writer goes first, because freeing it can still flush into the buffer.
    if (w_) libs::xmlFreeTextWriter(w_);
    if (buf_) libs::xmlBufferFree(buf_);
}

void Writer::startDocument() {
    if (ok_) check(libs::xmlTextWriterStartDocument(w_, "1.0", "UTF-8", nullptr));
}
void Writer::start(const char* name) {
    if (ok_) check(libs::xmlTextWriterStartElement(w_, BAD_CAST name));
}
// Must follow start() before any text or child is written, while the start tag is still open.
void Writer::attribute(const char* name, const std::string& value) {
    if (ok_) check(libs::xmlTextWriterWriteAttribute(w_, BAD_CAST name, BAD_CAST value.c_str()));
}
void Writer::end() {
    if (ok_) check(libs::xmlTextWriterEndElement(w_));
}
void Writer::element(const char* name, const std::string& text) {
    if (ok_) check(libs::xmlTextWriterWriteElement(w_, BAD_CAST name, BAD_CAST text.c_str()));
}
void Writer::text(const std::string& t) {
    if (ok_) check(libs::xmlTextWriterWriteString(w_, BAD_CAST t.c_str()));
}
std::string Writer::finish() {
    // Also closes elements that are still open. A failure here or in an earlier call gives empty
    // text, not half a document.
    if (ok_) check(libs::xmlTextWriterEndDocument(w_));
    if (!ok_) return {};
    // The writer buffers its output, so without the flush the end of the text could be missing
    // from buf_.
    libs::xmlTextWriterFlush(w_);
    return std::string(reinterpret_cast<const char*>(libs::xmlBufferContent(buf_)),
                       static_cast<std::size_t>(libs::xmlBufferLength(buf_)));
}

void StartList(Writer& w, const char* root, const std::string& createTime, std::string_view creator) {
    w.startDocument();
    w.start(root);
    // Written as a plain attribute on the root, it puts all unprefixed elements below in the
    // standard's namespace. The root is left open for the caller to fill and end.
    w.attribute("xmlns", std::string(kIofNamespace));
    w.attribute("iofVersion", "3.0");
    w.attribute("createTime", createTime);
    w.attribute("creator", std::string(creator));
}

std::string XmlText(std::string_view ansi) {
    Text t = TrimRight(ansi);
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return ansiToUtf8(t);
}

}  // namespace tallux::iofdom
