// The pieces every IOF XML 3.0 list shares: reading a file with its size
// limit, opening a document safely (no schema, network, entity or DTD
// loading; root element, namespace and version checked), walking elements of
// the standard's namespace, the standard's numbers, dates and times, and the
// memory writer the written lists use.
#pragma once

#include "libs/loaded.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/ansi.h"

namespace tallux::iofdom {

// The largest IOF file read: an event's whole result list with split times
// stays far below it.
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// Reads the file (path UTF-8); false with the reason (ANSI), which names the
// limit when the file is larger.
bool ReadIofFile(const std::string& path, std::string& bytes, Text& why);

struct DocFree {
    void operator()(xmlDoc* d) const { libs::xmlFreeDoc(d); }
};

struct Document {
    std::unique_ptr<xmlDoc, DocFree> doc;
    const xmlNode* root = nullptr;
    Text error;  // ANSI, when root is null
};

// Opens bytes as the list `rootName` of the standard; `what` names the list
// in the messages ("resultatlista", ANSI). root is null with the reason in
// error when the bytes are no well-formed XML, carry a document type
// declaration, or their root is another element, in another namespace or of
// another version.
Document OpenDocument(std::string_view bytes, const char* rootName, std::string_view what);

bool IsIof(const xmlNode* n, const char* name);
// The first child element of that name in the standard's namespace.
const xmlNode* Child(const xmlNode* n, const char* name);
// The element's text, blanks around it removed (UTF-8).
std::string Content(const xmlNode* n);
std::string Attribute(const xmlNode* n, const char* name);
inline Text Ansi(const std::string& utf8Text) { return utf8ToAnsi(utf8Text); }

bool ReadInteger(const std::string& s, int32_t& out);

// A time in seconds as the standard writes it (a decimal number, "." for
// fractions). The fraction is dropped: the lists of the organisers show whole
// seconds, cut, not rounded up. False for no number, a negative number or one
// of 1000 minutes or more (the entry table's longest time is 999:59).
inline constexpr int32_t kMaxTimeSeconds = 1000 * 60 - 1;
bool ReadSeconds(const std::string& s, int32_t& out);

// 'S' SportIdent, 'E' Emit, '?' another or none, from punchingSystem.
char CardSystem(std::string_view system);

// A dateTime of the standard, "2024-05-12T10:30:00", with an optional
// fraction and an optional zone ("Z" or "+02:00"). The clock of the
// competition is the time as written when the file gives a numeric offset
// or none (event software writes its local time); "Z" is UTC and is moved
// to Swedish time (CET, CEST from the last Sunday of March to the last
// Sunday of October, at 01:00 UTC).
struct DateTime {
    std::string date;     // "YYYY-MM-DD"
    int32_t seconds = 0;  // after midnight, local clock
};
bool ReadDateTime(const std::string& s, DateTime& out);
// Small date helpers: all digits, their value, a calendar date, "YYYY-MM-DD".
bool Digits(std::string_view s);
int Number(std::string_view s);
bool ValidDate(int y, int m, int d);
std::string IsoDate(int y, int m, int d);

// A date "YYYY-MM-DD" (a zone after it is allowed and dropped); empty when none.
std::string ReadDate(const std::string& s);
// The weekday of a date "YYYY-MM-DD": 0 Sunday .. 6 Saturday, -1 when no date.
int Weekday(std::string_view isoDate);

// xmlTextWriter into memory; every call's failure is remembered and finish()
// then gives the empty text.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void startDocument();
    void start(const char* name);
    void attribute(const char* name, const std::string& value);
    void end();
    void element(const char* name, const std::string& text);
    void text(const std::string& t);
    std::string finish();

private:
    void check(int rc) {
        if (rc < 0) ok_ = false;
    }
    xmlBufferPtr buf_;
    xmlTextWriterPtr w_;
    bool ok_ = false;
};

// The root element of a written list with the standard's attributes.
void StartList(Writer& w, const char* root, const std::string& createTime, std::string_view creator);

// A program text (ANSI) as XML text: UTF-8, without the control characters
// that XML 1.0 cannot carry, trailing blanks removed.
std::string XmlText(std::string_view ansi);

}  // namespace tallux::iofdom
