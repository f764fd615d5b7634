/*
 * Turns the bytes of a spreadsheet file into a table of text cells. Bytes that begin like a zip go
 * down the workbook path and other bytes down the CSV path; both fill the same table and give the
 * reason for a failure in `error`. The CSV path settles the encoding, converts to UTF-8, picks a
 * separator and then splits in one pass. The workbook path unpacks the XML parts into memory, goes
 * from the workbook through its relationships to the first sheet, and places cells by their
 * references. The zip and XML helpers call through libs, so both libraries must be loaded before
 * they run.
 */
#include "exchange/sheet_reader.h"

#include "libs/loaded.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "exchange/ixport_file.h"
#include "exchange/whole_file.h"

namespace tallux {

namespace {

// ------------------------------------------------------------- CSV

bool validUtf8(std::string_view s) {
    // n is the number of continuation bytes the lead byte calls for. 0xC0, 0xC1 and 0xF5 upwards
    // can't begin a well-formed sequence and are refused at once.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        if (c < 0x80) n = 0;
        else if (c >= 0xC2 && c < 0xE0) n = 1;
        else if ((c & 0xF0) == 0xE0) n = 2;
        else if (c >= 0xF0 && c < 0xF5) n = 3;
        else return false;
        // The whole sequence must lie inside the text: a two-byte lead as the last byte gives i +
        // 1 == size and fails before s[i + k] is read.
        if (i + n >= s.size() && n > 0) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// Example: U+00E5 is below 0x800, so it becomes 0xC0 | 3 and 0x80 | 0x25, the bytes C3 A5.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Expects the text after the byte-order mark; `little` tells the byte order. An odd last byte is
// left out, since the loop takes whole units.
std::string utf16ToUtf8(std::string_view b, bool little) {
    std::string out;
    auto unit = [&](std::size_t i) -> char32_t {
        const auto lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
        return little ? char32_t(lo | (hi << 8)) : char32_t(hi | (lo << 8));
    };
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
            const char32_t v = unit(i + 2);
            if (v >= 0xDC00 && v < 0xE000) {
                // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
                // extra step of i skips the second half, which would otherwise be written again.
                u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, u);
    }
    return out;
}

// The separator of the first ten lines (a title may stand above the
// header): the most frequent of ";", "," and tab outside quotes; ";" when
// there is none.
char separatorOf(std::string_view s) {
    // A doubled quote inside a quoted field flips `quoted` twice and so leaves it unchanged. Line
    // ends inside quotes don't count towards the ten lines.
    int semi = 0, comma = 0, tab = 0, lines = 0;
    bool quoted = false;
    for (char c : s) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == '\n' && ++lines == 10) break;
        else if (!quoted && c == ';') ++semi;
        else if (!quoted && c == ',') ++comma;
        else if (!quoted && c == '\t') ++tab;
    }
    // Ties fall towards the semicolon: 3 commas and 3 semicolons give ";". Tab must beat both of
    // the others to be chosen.
    if (tab > semi && tab > comma) return '\t';
    if (comma > semi) return ',';
    return ';';
}

// ------------------------------------------------------------- .xlsx

struct DocFree {
    void operator()(xmlDoc* d) const { libs::xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// Null for XML that can't be parsed and for bytes whose size an int can't hold. The callers test
// the result before they touch a node.
Doc parseXml(const std::string& bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    // No network, no DTD, entities not substituted.
    Doc d(libs::xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "part.xml", nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // The parse flags alone let a DOCTYPE through; this check is what refuses it, and with it any
    // entities the document declares itself.
    if (d && (d->intSubset || d->extSubset)) return nullptr;
    return d;
}

std::string_view nameOf(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// Compares the local name without its namespace prefix, so "id" finds r:id. A missing attribute
// and an empty one both give an empty string.
std::string attr(const xmlNode* n, const char* name) {
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
        xmlChar* v = libs::xmlNodeListGetString(n->doc, a->children, 1);
        std::string out = v ? reinterpret_cast<const char*>(v) : "";
        libs::XmlFree(v);
        return out;
    }
    return {};
}

// Takes a null parent and then gives null, so lookups can be chained and tested once at the end.
const xmlNode* child(const xmlNode* n, std::string_view name) {
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && nameOf(c) == name) return c;
    return nullptr;
}

// libxml2 allocates the text; it is copied and freed here, so the caller has nothing to release.
std::string content(const xmlNode* n) {
    xmlChar* v = libs::xmlNodeGetContent(n);
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    libs::XmlFree(v);
    return out;
}

// The text of a shared or inline string: its <t>, or the <t> of each run
// (<r>), phonetic runs (<rPh>) left out.
std::string stringItem(const xmlNode* si) {
    std::string out;
    for (const xmlNode* c = si->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (nameOf(c) == "t") out += content(c);
        else if (nameOf(c) == "r")
            if (const xmlNode* t = child(c, "t")) out += content(t);
    }
    return out;
}

// The zip's members that are asked for, each at most kSheetMaxBytes.
bool unzip(std::string_view bytes, std::map<std::string, std::string>& parts, std::string& error) {
    // archive_read_free is the deleter, so every early return below closes the archive. `bytes`
    // must outlive it, as the reader works directly on that memory.
    std::unique_ptr<archive, int (*)(archive*)> a(libs::archive_read_new(), libs::archive_read_free);
    libs::archive_read_support_format_zip(a.get());
    if (libs::archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        error = "Filen är ingen .xlsx-fil (zip-arkivet kan inte läsas).";
        return false;
    }
    archive_entry* e = nullptr;
    std::size_t total = 0;
    int r;
    while ((r = libs::archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
        std::string name = libs::archive_entry_pathname(e) ? libs::archive_entry_pathname(e) : "";
        const bool wanted = name == "xl/workbook.xml" || name == "xl/_rels/workbook.xml.rels" ||
                            name == "xl/sharedStrings.xml" || name.rfind("xl/worksheets/", 0) == 0;
        if (!wanted) continue;
        std::string data;
        char buf[65536];
        la_ssize_t n;
        while ((n = libs::archive_read_data(a.get(), buf, sizeof buf)) > 0) {
            data.append(buf, static_cast<std::size_t>(n));
            // The limit covers the wanted members together: 8 * 32 MiB = 256 MiB. It is tested
            // after each block of at most 64 KiB, because a small zip can unpack to very much more
            // than its own size.
            total += static_cast<std::size_t>(n);
            if (total > 8 * kSheetMaxBytes) {
                error = "Arbetsboken är för stor uppackad.";
                return false;
            }
        }
        if (n < 0) {
            error = std::string("Arbetsboken kan inte packas upp: ") + libs::archive_error_string(a.get());
            return false;
        }
        parts[name] = std::move(data);
    }
    // The loop stops at the first result other than ARCHIVE_OK. Only the end of the archive is a
    // normal stop; a warning also counts as damage.
    if (r != ARCHIVE_EOF) {
        error = "Filen är ingen .xlsx-fil (zip-arkivet är skadat).";
        return false;
    }
    return true;
}

// "C12" -> column 2 (0-based), -1 when it is no cell reference.
int columnOf(const std::string& ref) {
    // The letters are digits 1 to 26 in base 26: "AB" gives 1 * 26 + 2 = 28, and less one is
    // column 27. The limit of three letters also keeps col far from overflow.
    int col = 0, letters = 0;
    for (char c : ref) {
        if (c >= 'A' && c <= 'Z') {
            col = col * 26 + (c - 'A' + 1);
            if (++letters > 3) return -1;
        } else {
            break;
        }
    }
    return letters ? col - 1 : -1;
}

// A number cell as text: whole numbers without a decimal point, others
// with "." (never through the C locale, which writes "," under sv_SE).
std::string numberText(const std::string& v) {
    // The whole text must be one finite number; anything else is handed back unchanged.
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return v;
    // Below 1e15 a double holds whole numbers exactly and the cast can't overflow. "8.0" becomes
    // "8" and "1.5E3" becomes "1500".
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    char buf[32];
    // Fifteen significant digits hide the noise of binary fractions: 0.30000000000000004 comes out
    // as "0.3".
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

}  // namespace

// The encoding is settled in order: a byte-order mark first, then a test for valid UTF-8, and only
// then the fallback, which has no test of its own. If the text ends inside a quoted field, the
// table still holds the rows read before it, so go by the result.
bool ParseCsvSheet(std::string_view bytes, SheetTable& table, std::string& error) {
    std::string text;
    std::string coding;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = bytes.substr(3);
        coding = "UTF-8";
        if (!validUtf8(text)) {
            error = "Filen har ett UTF-8-märke men är inte skriven i UTF-8.";
            return false;
        }
    } else if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        // The mark FF FE means the low byte comes first, FE FF the high byte.
        text = utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFF');
        coding = "UTF-16";
    } else if (validUtf8(bytes)) {
        text = bytes;
        coding = "UTF-8";
    } else {
        // Not UTF-8: the older exports' Windows-1252.
        text = ansiToUtf8(bytes);
        coding = "Windows-1252";
    }
    const char sep = separatorOf(text);
    table.kind = std::string("CSV-fil (") + (sep == ';' ? "semikolon" : sep == ',' ? "komma" : "tabb") + ", " +
                 coding + ")";
    table.rows.clear();
    SheetRow row;
    std::string field;
    // `any` is true when something has followed the last line end, and `wasQuoted` when the
    // current field has already had its opening quote.
    bool quoted = false, wasQuoted = false, any = false;
    auto endField = [&] {
        row.push_back({field, false});
        field.clear();
        wasQuoted = false;
    };
    auto endRow = [&] {
        endField();
        // A moved-from vector has no promised content, so it is cleared before the next row. A
        // blank line becomes a row of one empty cell.
        table.rows.push_back(std::move(row));
        row.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"') {
                // Two quotes inside a quoted field stand for one: """" is opened, takes one quote
                // and is closed, giving the single character ".
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty() && !wasQuoted) {
            // Only a quote at the very start of a field opens it, so 5" stays as written.
            // Separators and line ends are then part of the field until the closing quote.
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, otherwise each pair would add an empty row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
            any = false;
        } else {
            field += c;
        }
    }
    if (quoted) {
        error = "Filen slutar inne i ett citerat fält (ett citattecken saknas).";
        return false;
    }
    // Keeps a last line without a line end, while a file that ends with one gets no extra row.
    if (any) endRow();
    return true;
}

// The table is left alone until the sheet's data has been found. After that a sheet with too many
// rows still fails, with the earlier rows in the table.
bool ParseXlsxSheet(std::string_view bytes, SheetTable& table, std::string& error) {
    if (!libs::LoadLibarchive()) {
        error = libs::MissingLibarchive();
        return false;
    }
    if (!libs::LoadLibxml2()) {
        error = libs::MissingLibxml2();
        return false;
    }
    std::map<std::string, std::string> parts;
    if (!unzip(bytes, parts, error)) return false;
    if (!parts.count("xl/workbook.xml")) {
        error = "Filen är ingen .xlsx-fil (arbetsboken saknas).";
        return false;
    }
    // The first sheet of the workbook and the part its relationship names.
    Doc book = parseXml(parts["xl/workbook.xml"]);
    const xmlNode* sheets = book ? child(libs::xmlDocGetRootElement(book.get()), "sheets") : nullptr;
    const xmlNode* first = child(sheets, "sheet");
    if (!first) {
        error = "Arbetsboken har inget blad.";
        return false;
    }
    const std::string sheetName = attr(first, "name"), rid = attr(first, "id");
    // These names apply when the relationships are missing or name no such part.
    std::string target = "worksheets/sheet1.xml", sharedTarget = "sharedStrings.xml";
    // operator[] yields an empty string for a part the zip lacked; that parses to null and the
    // block is skipped.
    if (Doc rels = parseXml(parts["xl/_rels/workbook.xml.rels"])) {
        for (const xmlNode* r = libs::xmlDocGetRootElement(rels.get())->children; r; r = r->next) {
            if (r->type != XML_ELEMENT_NODE || nameOf(r) != "Relationship") continue;
            const std::string type = attr(r, "Type");
            // Only the end of the type is compared, since the part before it differs between the
            // transitional and strict forms of the format.
            if (attr(r, "Id") == rid) target = attr(r, "Target");
            else if (type.size() >= 14 && type.compare(type.size() - 14, 14, "/sharedStrings") == 0)
                sharedTarget = attr(r, "Target");
        }
    }
    // A target is relative to xl/ unless it begins with "/": "worksheets/sheet1.xml" and
    // "/xl/worksheets/sheet1.xml" name the same part.
    auto partName = [](const std::string& t) { return t.rfind('/', 0) == 0 ? t.substr(1) : "xl/" + t; };
    // Cells refer to shared strings by position, so each <si> must add an entry, even an empty
    // one.
    std::vector<std::string> shared;
    if (Doc sst = parseXml(parts[partName(sharedTarget)])) {
        for (const xmlNode* si = libs::xmlDocGetRootElement(sst.get())->children; si; si = si->next)
            if (si->type == XML_ELEMENT_NODE && nameOf(si) == "si") shared.push_back(stringItem(si));
    }
    const auto found = parts.find(partName(target));
    // `sheet` owns the nodes that `data` and the loops below point into, so it must live until the
    // last row is read.
    Doc sheet = found == parts.end() ? nullptr : parseXml(found->second);
    const xmlNode* data = sheet ? child(libs::xmlDocGetRootElement(sheet.get()), "sheetData") : nullptr;
    if (!data) {
        error = "Arbetsbokens första blad kan inte läsas.";
        return false;
    }
    table.kind = "Excel-fil (.xlsx), bladet \"" + sheetName + "\"";
    table.rows.clear();
    constexpr int kMaxColumns = 256;
    constexpr long kMaxRows = 100000;
    long rowNo = 0;
    for (const xmlNode* r = data->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE || nameOf(r) != "row") continue;
        const std::string rAttr = attr(r, "r");
        // A row without a number follows the one before, and a number that doesn't rise is moved
        // up to the next free one. Rows 1 and 4 get two empty rows between them, so that row n of
        // the sheet stays at index n - 1.
        long n = rAttr.empty() ? rowNo + 1 : std::atol(rAttr.c_str());
        if (n <= rowNo) n = rowNo + 1;
        // Tested before the gap is filled, so a huge row number can't make the table grow.
        if (n > kMaxRows) {
            error = "Bladet har fler än 100000 rader.";
            return false;
        }
        while (static_cast<long>(table.rows.size()) < n - 1) table.rows.emplace_back();
        rowNo = n;
        SheetRow row;
        int col = -1;
        for (const xmlNode* c = r->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE || nameOf(c) != "c") continue;
            const int at = columnOf(attr(c, "r"));
            // A cell without a reference stands to the right of the one before it.
            col = at >= 0 ? at : col + 1;
            // Skipped before the row is resized, which holds every row to 256 cells.
            if (col >= kMaxColumns) continue;
            const std::string type = attr(c, "t");
            SheetCell cell;
            const xmlNode* v = child(c, "v");
            if (type == "s") {
                // The value is an index into the shared strings. When it is missing or out of
                // range the cell stays empty.
                const long idx = v ? std::atol(content(v).c_str()) : -1;
                if (idx >= 0 && idx < static_cast<long>(shared.size())) cell.text = shared[static_cast<std::size_t>(idx)];
            } else if (type == "inlineStr") {
                if (const xmlNode* is = child(c, "is")) cell.text = stringItem(is);
            } else if (type == "str" || type == "e") {
                if (v) cell.text = content(v);
            } else if (type == "b") {
                cell.text = v && content(v) == "1" ? "1" : "0";
            } else if (v) {
                // The remaining cells hold plain numbers. A date is one too and comes out as its
                // day count, since the styles that mark it as a date aren't read.
                cell.text = numberText(content(v));
                cell.number = true;
            }
            // The row only grows here, so a cell that points back to the left keeps those after
            // it. Columns passed over become empty cells.
            if (static_cast<int>(row.size()) <= col) row.resize(static_cast<std::size_t>(col) + 1);
            row[static_cast<std::size_t>(col)] = std::move(cell);
        }
        table.rows.push_back(std::move(row));
    }
    return true;
}

bool ReadSheetFile(const std::string& path, SheetTable& table, std::string& error) {
    std::string bytes;
    int err = 0;
    if (!ReadWholeFile(path, bytes, kSheetMaxBytes, err)) {
        error = "Filen \"" + path + "\" kan inte läsas: " + (err == EFBIG ? std::string("den är för stor") : ansiToUtf8(IoResultText(err)));
        return false;
    }
    // The four bytes open a zip's first entry. The content decides, not the file name's extension.
    if (bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0) return ParseXlsxSheet(bytes, table, error);
    return ParseCsvSheet(bytes, table, error);
}

}  // namespace tallux
