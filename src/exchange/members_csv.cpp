/*
 * Builds the CSV text of the members in memory and then hands it to the disk in one call. The
 * header and the member rows walk the same column list, so a cell stands under its own heading.
 * Each value passes through CsvField before the row is joined.
 */
#include "exchange/members_csv.h"

#include "workspace/session.h"
#include "exchange/ixport_file.h"
#include "exchange/member_columns.h"
#include "exchange/whole_file.h"
#include "members/member_source.h"
#include "store/text.h"

namespace tallux {

// A quoted value has its inner quotes doubled: Ek "Bo" becomes "Ek ""Bo""". The test for an empty
// value guards front() and back(), and such a value is written as nothing at all, without quotes.
std::string CsvField(std::string_view v) {
    // A comma as well as the semicolon: a spreadsheet program may split at
    // either (LibreOffice ticks both in its CSV dialog), and a quoted field
    // is one field to every reader.
    const bool quote = v.find_first_of(";,\"\r\n") != std::string_view::npos ||
                       (!v.empty() && (v.front() == ' ' || v.back() == ' ' || v.front() == '\t' || v.back() == '\t'));
    if (!quote) return std::string(v);
    std::string out = "\"";
    for (char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

const std::vector<std::string>& MemberCsvHeader() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& c : MemberColumns()) n.emplace_back(c.header);
        return n;
    }();
    return names;
}

namespace {

// Joins the cells as they are; the caller must already have quoted them, or a semicolon inside a
// value would shift the columns after it.
void row(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ';';
        out += cells[i];
    }
    out += "\r\n";
}

}  // namespace

std::string BuildMembersCsv(MemberSource& members, int32_t* count) {
    std::string out = "\xEF\xBB\xBF";
    std::vector<std::string> header;
    for (const auto& h : MemberCsvHeader()) header.push_back(CsvField(h));
    row(out, header);
    int32_t n = 0;
    members.VisitMembers([&](int32_t, const MedlRec& m) {
        std::vector<std::string> cells;
        for (const auto& c : MemberColumns()) cells.push_back(CsvField(MemberCell(m, c)));
        row(out, cells);
        ++n;
        return true;
    });
    if (count) *count = n;
    return out;
}

bool WriteMembersCsvFile(Session& s, const std::string& path, Text& message, int32_t* count) {
    if (!s.membersOpen()) {
        message = "Ingen klubb vald."_ansi;
        return false;
    }
    StoreMemberSource members(s.store(), s.memberBlock());
    // Counted apart from the caller's count, which is set only once the file is written.
    int32_t n = 0;
    const std::string bytes = BuildMembersCsv(members, &n);
    int err = 0;
    if (!WriteWholeFile(path, bytes, err)) {
        message = Text("Kan ej skapa filen \"") + utf8ToAnsi(path) + "\" " + IoResultText(err);
        return false;
    }
    message = Text("Medlemmar skrivna till CSV-filen: ") + std::to_string(n) + ".";
    if (count) *count = n;
    return true;
}

}  // namespace tallux
