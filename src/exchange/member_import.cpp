/*
 * Turns a sheet of members into a plan of changes, and carries such a plan out against the
 * register. Planning maps the headers to fields, indexes the open register, then matches each row
 * to a member or prepares a new one; it only reads the register and gathers what is wrong as
 * problems. Applying refuses a plan with problems and writes the rest inside one store operation,
 * so a failure undoes the whole import. The plan is all that passes between the two steps, so each
 * changed member's stored record is compared with its planned starting state before it is
 * replaced.
 */
#include "exchange/member_import.h"

#include <algorithm>
#include <map>
#include <optional>

#include "exchange/member_columns.h"
#include "exchange/sheet_reader.h"
#include "members/member_source.h"
#include "store/isam.h"
#include "store/text.h"
#include "workspace/member_store.h"
#include "workspace/session.h"

namespace tallux {

namespace {

// Column letters have no zero digit, hence the c - 1 in each step: column 25 gives "Z", and column
// 26 starts with c = 27, which gives "A", then c = 1, which gives "A" again: "AA".
std::string letter(int col) {
    std::string s;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

// Leading blanks stay, as they do in a field of the exchange file. Headers go through trimmedBoth
// instead.
std::string trimmed(const std::string& v) {
    std::size_t b = 0, e = v.size();
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t')) --e;
    return v.substr(b, e - b);
}
std::string trimmedBoth(const std::string& v) {
    std::size_t b = 0, e = v.size();
    while (b < e && (v[b] == ' ' || v[b] == '\t')) ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t')) --e;
    return v.substr(b, e - b);
}

// Separators of any kind fall away, so "850312-1234" gives "8503121234". The caller judges the
// result by its length alone.
std::string digitsOf(std::string_view v) {
    std::string d;
    for (char c : v)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// An empty text is not a number here, so a caller that tests this first does not hand std::stol an
// empty string, which would throw.
bool allDigits(std::string_view v) {
    return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The cell as ANSI when every character can be kept in the data files and
// carried by the exchange file; else the reason (UTF-8).
bool carriable(std::string_view utf8, Text& ansi, std::string& why) {
    ansi.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c0 = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence. The loop below also stops at the end of
        // the text, so a sequence cut short is not read past its last byte.
        const std::size_t n = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c0 : n == 2 ? (c0 & 0x1F) : n == 3 ? (c0 & 0x0F) : (c0 & 0x07);
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        const std::string shown(utf8.substr(i, n));
        i += n;
        if (cp == '\r' || cp == '\n') {
            why = "har en radbrytning";
            return false;
        }
        if (cp < 0x20 || cp == 0x7F) {
            why = "har ett styrtecken";
            return false;
        }
        // The exchange file has no quoting, so a comma inside a value would shift every later
        // field of its record line by one.
        if (cp == ',') {
            why = "har ett kommatecken, som import/exportfilen inte kan föra (den skiljer fälten med komma)";
            return false;
        }
        const int b = detail::unicodeTo1252(cp);
        // Two conditions in one: the character must exist in Windows-1252, and it must come back
        // unchanged from a trip through code page 850, the form on disk. Without the second test a
        // character could be stored as a different one.
        if (b < 0 || OemToAnsiChar(AnsiToOemChar(static_cast<unsigned char>(b))) != b) {
            why = "har tecknet \"" + shown + "\", som datafilerna inte kan hålla (teckentabell 850)";
            return false;
        }
        ansi += static_cast<char>(b);
    }
    return true;
}

// Upper-casing first makes the result independent of how the sheet was typed: "ANNA", "anna" and
// "aNNa" all end up the same.
Text caps(std::string_view ansi) { return CapitalizeWords(UpperText(ansi)); }

// A birth date as YYMMDD: 1985-03-12, 19850312, 850312, 85-03-12, or a
// spreadsheet's date number (days from 1899-12-30).
std::optional<std::string> birthDate(const SheetCell& cell) {
    const std::string v = trimmed(cell.text);
    const std::string d = digitsOf(v);
    // Needs exactly six digits, which both the six-digit and the eight-digit form provide below.
    // Month and day are checked by range, not against the length of the month.
    auto valid = [](const std::string& yymmdd) {
        const int m = std::stoi(yymmdd.substr(2, 2)), day = std::stoi(yymmdd.substr(4, 2));
        return m >= 1 && m <= 12 && day >= 1 && day <= 31;
    };
    if (cell.number && allDigits(v) && v.size() <= 6 && std::stol(v) > 0 && std::stol(v) < 2958466) {
        // Civil date of a day number (Howard Hinnant's days_from_civil inverse).
        long z = std::stol(v) - 25569 + 719468;  // 1970-01-01 is day 25569
        // Days are counted in eras of 400 years (146097 days) with years that begin on 1 March, so
        // a leap day falls at the end of its year. Day 31118 gives z = 725017, era 4, doe 140629,
        // yoe 385 and doy 11; that makes mp 0, day 12, month 3 and year 385 + 1600 = 1985, so the
        // result is "850312".
        const long era = (z >= 0 ? z : z - 146096) / 146097;
        const long doe = z - era * 146097;
        const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long mp = (5 * doy + 2) / 153;
        const long day = doy - (153 * mp + 2) / 5 + 1;
        const long month = mp < 10 ? mp + 3 : mp - 9;
        const long year = yoe + era * 400 + (month <= 2);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%02ld%02ld%02ld", year % 100, month, day);
        return std::string(buf);
    }
    std::string six;
    // Only the count of digits decides: the text "1985-03-12" has eight and loses its century,
    // giving "850312", while "1985-3-12" has seven and is refused.
    if (d.size() == 8) six = d.substr(2);
    else if (d.size() == 6) six = d;
    else return std::nullopt;
    if (!valid(six)) return std::nullopt;
    return six;
}

// The personnummer key: ten digits (a twelve-digit one without its century).
std::string persnrKey(std::string_view v) {
    // "19850312-1234" and "850312-1234" both give "8503121234". Any other count of digits gives an
    // empty key, which the callers take as nothing to match on.
    std::string d = digitsOf(v);
    if (d.size() == 12) d = d.substr(2);
    return d.size() == 10 ? d : std::string();
}
// Works on a full personnummer and on a bare birth date, so a member stored with only "850312" can
// still be matched by name and birth date. Fewer than six digits give an empty key.
std::string birthKey(std::string_view persnr) {
    std::string d = digitsOf(persnr);
    if (d.size() == 12 || d.size() == 8) d = d.substr(2);
    return d.size() >= 6 ? d.substr(0, 6) : std::string();
}
// The bar keeps the two names apart, so that "Ann" + "A" and "An" + "na" do not share a key.
// Upper-casing lets names match whatever case either side uses.
std::string nameKey(std::string_view surname, std::string_view first) {
    return UpperText(TrimRight(surname)) + "|" + UpperText(TrimRight(first));
}

struct Member {
    int32_t recNo;
    MedlRec m;
};

std::string memberLabel(const MedlRec& m) {
    return ansiToUtf8(TrimRight(m.Lnr()) + " " + TrimRight(m.Efternamn()) + " " + TrimRight(m.Förnamn()));
}

constexpr int kBirthColumn = -2;

}  // namespace

// A record number above 0 marks a member already in the register, 0 one to be added. Members that
// the sheet leaves as they are do not stand in the list and are counted in unchanged.
int MemberImportPlan::changedCount() const {
    return static_cast<int>(std::count_if(members.begin(), members.end(), [](const auto& p) { return p.recNo > 0; }));
}
int MemberImportPlan::newCount() const {
    return static_cast<int>(members.size()) - changedCount();
}

// Builds the preview from the plan alone, without touching the register. A changed member gets one
// line per field with the old and new value; a new member gets a single line with all its values.
std::vector<std::string> MemberImportPlan::ReportLines() const {
    std::vector<std::string> out;
    out.push_back("Fil: " + file + " (" + kind + ")");
    auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
        return s.empty() ? std::string("inga") : s;
    };
    out.push_back("Kolumner som används: " + joined(used));
    out.push_back("Kolumner som lämnas: " + joined(left));
    for (const auto& p : members) {
        const std::string where = "Rad " + std::to_string(p.row) + ", ";
        if (p.recNo > 0) {
            for (const auto& c : p.changes)
                out.push_back(where + "medlem " + memberLabel(p.before) + ": " + c.field + " \"" + c.before +
                              "\" → \"" + c.after + "\"");
        } else {
            std::string fields;
            for (const auto& c : p.changes) fields += (fields.empty() ? "" : ", ") + c.field + " \"" + c.after + "\"";
            out.push_back(where + "ny medlem " + memberLabel(p.after) + ": " + fields);
        }
    }
    for (const auto& pr : problems) {
        // Row 0 marks a problem that belongs to the sheet as a whole, such as an empty file.
        std::string where = pr.row > 0 ? "Rad " + std::to_string(pr.row) : std::string("Bladet");
        if (!pr.column.empty()) where += ", kolumn " + pr.column;
        out.push_back("Fel: " + where + ": " + pr.text);
    }
    // The field total covers changed members only; the values of new members are not counted as
    // changes.
    int fields = 0;
    for (const auto& p : members)
        if (p.recNo > 0) fields += static_cast<int>(p.changes.size());
    out.push_back("Ändrade medlemmar: " + std::to_string(changedCount()) + " (" + std::to_string(fields) +
                  " fält), nya medlemmar: " + std::to_string(newCount()) + ", oförändrade: " +
                  std::to_string(unchanged) + ", fel: " + std::to_string(problems.size()));
    return out;
}

// Returns false only when no plan could be made. Faults in the sheet's contents still give true
// and are found in plan.problems, so the caller has to look at both.
bool PlanMemberImport(Session& s, const std::string& path, MemberImportPlan& plan, std::string& error) {
    SheetTable table;
    if (!ReadSheetFile(path, table, error)) return false;
    if (!PlanMemberImportFromTable(s, table, plan, error)) return false;
    // Set last, because PlanMemberImportFromTable begins by resetting the whole plan.
    plan.file = path;
    return true;
}

bool PlanMemberImportFromTable(Session& s, const SheetTable& table, MemberImportPlan& plan, std::string& error) {
    plan = MemberImportPlan{};
    plan.kind = table.kind;
    if (!s.membersOpen()) {
        error = "Ingen klubb vald.";
        return false;
    }
    const auto& columns = MemberColumns();
    if (table.rows.empty()) {
        plan.problems.push_back({0, "", "filen är tom"});
        return true;
    }
    // ------------------------------------------------ the columns
    // For each field the column whose header is the field's own name, else
    // its first alias in order, else the leftmost of equal rank.
    // The field a header names (or kBirthColumn, or -1) and its rank: 0 for
    // the field's own name, 1.. for its aliases in order.
    auto fieldOfHeader = [&](const std::string& h) -> std::pair<int, int> {
        const std::string key = HeaderKey(h);
        // A header that is blank or made up of separators such as "-" has an empty key and names
        // no field.
        if (key.empty()) return {-1, 0};
        for (std::size_t f = 0; f < columns.size(); ++f) {
            if (HeaderKey(columns[f].header) == key) return {static_cast<int>(f), 0};
            for (std::size_t a = 0; a < columns[f].aliases.size(); ++a)
                if (HeaderKey(columns[f].aliases[a]) == key) return {static_cast<int>(f), static_cast<int>(a) + 1};
        }
        if (key == HeaderKey("Födelsedatum") || key == HeaderKey("Födelsedag") || key == HeaderKey("Född"))
            return {kBirthColumn, 0};
        return {-1, 0};
    };
    // The header row: the first of the first ten rows that names two fields
    // (a register's export may begin with a title and a date); else row 1.
    std::size_t headerRow = 0;
    // Two names are asked for so that a title that happens to equal one field name is not taken
    // for the header row. A birth date header counts towards the two.
    for (std::size_t r = 0; r < std::min<std::size_t>(10, table.rows.size()); ++r) {
        int named = 0;
        for (const auto& c : table.rows[r])
            if (fieldOfHeader(trimmedBoth(c.text)).first != -1) ++named;
        if (named >= 2) {
            headerRow = r;
            break;
        }
    }
    if (headerRow > 0) plan.kind += ", rubrikraden är rad " + std::to_string(headerRow + 1);
    const SheetRow& header = table.rows[headerRow];
    std::map<int, std::pair<int, int>> best;  // field (or kBirthColumn) -> (rank, sheet column)
    std::vector<std::pair<int, int>> candidates;  // sheet column -> (field, rank)
    for (int c = 0; c < static_cast<int>(header.size()); ++c) {
        const auto [field, rank] = fieldOfHeader(trimmedBoth(header[static_cast<std::size_t>(c)].text));
        candidates.emplace_back(field, rank);
        if (field == -1) continue;
        // The strict comparison lets the leftmost column win among equals. With "Telefon bostad"
        // (rank 4) followed by "Mobil" (rank 1), "Mobil" replaces the first choice; a second
        // "Mobil" further right would not.
        auto it = best.find(field);
        if (it == best.end() || rank < it->second.first) best[field] = {rank, c};
    }
    std::vector<int> fieldOf(header.size(), -1);  // sheet column -> field used, -1 left
    int birthCol = -1;
    // A second pass is needed because a column seen early can lose its field to a better one
    // further right; only now are the winners known.
    for (int c = 0; c < static_cast<int>(header.size()); ++c) {
        const std::string h = trimmedBoth(header[static_cast<std::size_t>(c)].text);
        const int field = candidates[static_cast<std::size_t>(c)].first;
        const std::string name = letter(c) + " " + (h.empty() ? std::string("(utan rubrik)") : h);
        if (field != -1 && best[field].second == c) {
            fieldOf[static_cast<std::size_t>(c)] = field;
            if (field == kBirthColumn) birthCol = c;
            const std::string target =
                field == kBirthColumn ? std::string("födelsedatum") : std::string(columns[static_cast<std::size_t>(field)].header);
            // The arrow appears only where the header is not the field's own name, as in "D
            // Gatuadress → Adress".
            plan.used.push_back(HeaderKey(h) == HeaderKey(target) ? name : name + " → " + target);
        } else if (field != -1) {
            const int other = best[field].second;
            plan.left.push_back(name + " (" + letter(other) + " används)");
        } else {
            // A column without a header is reported as left only if some cell below the header row
            // holds text, which keeps blank columns out of the preview.
            bool any = false;
            for (std::size_t r = headerRow + 1; r < table.rows.size() && !any; ++r)
                any = static_cast<std::size_t>(c) < table.rows[r].size() && !trimmed(table.rows[r][static_cast<std::size_t>(c)].text).empty();
            if (!h.empty() || any) plan.left.push_back(name);
        }
    }
    auto colOf = [&](std::size_t field) -> int {
        auto it = best.find(static_cast<int>(field));
        return it == best.end() ? -1 : it->second.second;
    };
    // kBirthColumn is negative and does not count: a birth date identifies a member only together
    // with both names, so a sheet with nothing else cannot be used.
    bool anyField = false;
    for (int f : fieldOf)
        if (f >= 0) anyField = true;
    if (!anyField) {
        plan.problems.push_back({1, "", "ingen kolumn har en rubrik som ett medlemsfält (t.ex. \"Efternamn\", \"Förnamn\")"});
        return true;
    }

    // ------------------------------------------------ the members
    std::vector<Member> all;
    StoreMemberSource source(s.store(), s.memberBlock());
    source.VisitMembers([&](int32_t recNo, const MedlRec& m) {
        all.push_back({recNo, m});
        return true;
    });
    // The key order ends with NextAtEnd; any other status is a failing file,
    // and a plan made on part of the register would add members twice.
    if (!s.store().StoreOK() && s.store().IsamError() != isam_err::NextAtEnd) {
        error = "Medlemsfilen kan inte läsas: " + ansiToUtf8(OemToAnsiText(msgtext(static_cast<int16_t>(s.store().IsamError()))));
        return false;
    }
    // The visit follows an index, so a member missing from the index would not be seen, and its
    // row in the sheet would be planned as a new member.
    if (static_cast<int32_t>(all.size()) != s.memberCount()) {
        error = "Medlemsfilens index stämmer inte med filen; kör Indexbygg först.";
        return false;
    }
    // These map keys to positions in all. They are multimaps because the register may hold the
    // same number or name more than once, and the matching has to notice that instead of picking
    // one. byName serves only the check for namesakes before a member is added.
    std::multimap<std::string, std::size_t> byLnr, byPersnr, byNameBirth, byName;
    int32_t highest = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MedlRec& m = all[i].m;
        const Text lnr = TrimRight(m.Lnr());
        // By the number's value: an exchange import keeps "8" as it was
        // written, the member form writes "0008".
        if (allDigits(lnr) && lnr.size() <= 9 && std::stol(lnr) != 9999) {
            byLnr.emplace(std::to_string(std::stol(lnr)), i);
            // New numbers continue from the highest one in use, and gaps are not filled. 9999 is
            // kept out, since counting it would leave no number to give.
            highest = std::max(highest, static_cast<int32_t>(std::stol(lnr)));
        }
        if (const std::string k = persnrKey(m.Persnr()); !k.empty()) byPersnr.emplace(k, i);
        byName.emplace(nameKey(m.Efternamn(), m.Förnamn()), i);
        if (const std::string b = birthKey(m.Persnr()); !b.empty())
            byNameBirth.emplace(nameKey(m.Efternamn(), m.Förnamn()) + "|" + b, i);
    }
    // Gives a position only when exactly one member has the key. None and several both return -1,
    // and hits tells the caller which of the two it was.
    auto unique = [](const std::multimap<std::string, std::size_t>& idx, const std::string& key, int& hits) -> long {
        const auto [a, b] = idx.equal_range(key);
        hits = static_cast<int>(std::distance(a, b));
        return hits == 1 ? static_cast<long>(a->second) : -1;
    };

    // Record number to the first row that matched it, so that a second row for the same member is
    // reported instead of overwriting the first.
    std::map<int32_t, int> rowOfMember;
    int32_t nextNumber = highest;
    // The room left in the register, held at 0 when it is already full.
    const int32_t canAdd = std::max<int32_t>(0, kMaxMembers - 1 - static_cast<int32_t>(all.size()));
    for (std::size_t r = headerRow + 1; r < table.rows.size(); ++r) {
        const SheetRow& row = table.rows[r];
        const int rowNo = static_cast<int>(r) + 1;
        // A row may be shorter than the header; cells past its end read as empty. The copy keeps
        // the cell's number flag, which birthDate needs.
        auto cell = [&](int c) -> SheetCell {
            if (c < 0 || static_cast<std::size_t>(c) >= row.size()) return {};
            SheetCell v = row[static_cast<std::size_t>(c)];
            v.text = trimmed(v.text);
            return v;
        };
        // Only columns in use count here, so a row with nothing but a remark in an unused column
        // is skipped without a problem.
        bool empty = true;
        for (std::size_t c = 0; c < fieldOf.size(); ++c)
            if (fieldOf[c] != -1 && !cell(static_cast<int>(c)).text.empty()) empty = false;
        if (empty) continue;
        // Any growth beyond this mark means that the current row has failed. The row is then
        // dropped but the loop goes on, so one pass reports the problems of all rows.
        const std::size_t problemsBefore = plan.problems.size();
        auto problem = [&](int c, const std::string& text) {
            const std::string h = trimmedBoth(header[static_cast<std::size_t>(c)].text);
            plan.problems.push_back({rowNo, letter(c) + " (" + h + ")", text});
        };
        // A cell that does not fit its field, held until the row's member is
        // known: a cell that says what the member has already (a comma in an
        // address stored long ago) changes nothing and is no problem.
        struct Unfit {
            std::size_t field;
            int column;
            std::string text;
        };
        std::vector<Unfit> unfit;

        // Each used cell as the field will hold it (ANSI), or a problem.
        std::map<std::size_t, Text> value;  // field -> ANSI text (numbers in decimal)
        std::map<std::size_t, std::string> raw;  // field -> the cell as it stands (UTF-8)
        for (std::size_t f = 0; f < columns.size(); ++f) {
            // A field without a column gets no entry in value and is left alone. An empty cell
            // does get one, and so clears the field of an existing member or sets its number to 0;
            // the member number is the exception, and so is a personnummer with a birth date
            // beside it.
            const int c = colOf(f);
            if (c < 0) continue;
            const MemberColumn& mc = columns[f];
            const SheetCell v = cell(c);
            raw[f] = v.text;
            Text ansi;
            std::string why;
            if (!carriable(v.text, ansi, why)) {
                unfit.push_back({f, c, "\"" + v.text + "\" " + why});
                continue;
            }
            if (mc.kind == ColumnKind::Number) {
                const bool neg = !ansi.empty() && ansi[0] == '-';
                const std::string digits = neg ? ansi.substr(1) : ansi;
                // The range follows from how the field is stored. In the test below the order
                // matters: std::stoll runs only on one to ten digits, which fit in a long long,
                // and a lone "-" fails because no digits remain.
                const long long lo = mc.field->kind == FieldKind::Int16 ? -32768 : INT32_MIN;
                const long long hi = mc.field->kind == FieldKind::Int16 ? 32767 : INT32_MAX;
                if (ansi.empty()) {
                    value[f] = "0";
                } else if (!allDigits(digits) || digits.size() > 10 ||
                           (neg ? -std::stoll(digits) : std::stoll(digits)) < lo ||
                           (neg ? -std::stoll(digits) : std::stoll(digits)) > hi) {
                    unfit.push_back({f, c, "\"" + v.text + "\" är inget heltal " + std::to_string(lo) + ".." + std::to_string(hi)});
                } else {
                    // Going through a number also normalises the text, so "007" becomes "7".
                    value[f] = std::to_string(neg ? -std::stoll(digits) : std::stoll(digits));
                }
                continue;
            }
            // A bad member number is a problem at once rather than an Unfit, because it is what
            // decides which member the row means. Only the first nine digits are converted, so a
            // long number cannot overflow before its length is refused. "8" is kept as "0008".
            if (f == kColumnLnr) {
                if (ansi.empty()) continue;
                if (!allDigits(ansi) || std::stol(ansi.substr(0, 9)) > 9999 || ansi.size() > 9) {
                    problem(c, "\"" + v.text + "\" är inget medlemsnummer (högst fyra siffror)");
                    continue;
                }
                value[f] = IntZeroPad(static_cast<int32_t>(std::stol(ansi)), 4);
                continue;
            }
            if (f == kColumnPersnr) {
                // A personnummer with its century is written as the register keeps it.
                const std::string d = digitsOf(ansi);
                // "19850312-1234" becomes "850312-1234": the century goes and the sign at position
                // 8 is kept, be it "-" or "+". Twelve digits without a sign get a "-".
                if (d.size() == 12 && (ansi.size() == 12 || (ansi.size() == 13 && (ansi[8] == '-' || ansi[8] == '+'))))
                    ansi = d.substr(2, 6) + (ansi.size() == 13 ? ansi.substr(8, 1) : Text("-")) + d.substr(8);
            }
            if (mc.caps) ansi = caps(ansi);
            // The length is taken after the conversion to ANSI, where each character is one byte,
            // so "Å" counts as one and not as the two bytes of its UTF-8 form.
            if (ansi.size() > mc.field->width) {
                unfit.push_back({f, c, "\"" + v.text + "\" är för långt för fältet (högst " + std::to_string(mc.field->width) +
                               " tecken, här " + std::to_string(ansi.size()) + ")"});
                continue;
            }
            value[f] = ansi;
        }
        std::string birth;
        if (birthCol >= 0 && !cell(birthCol).text.empty()) {
            if (auto b = birthDate(cell(birthCol))) birth = *b;
            else problem(birthCol, "\"" + cell(birthCol).text + "\" är inget datum (ÅÅÅÅ-MM-DD)");
        }
        if (plan.problems.size() != problemsBefore) {
            // No member to compare with: every cell that does not fit is named.
            for (const Unfit& u : unfit) problem(u.column, u.text);
            // Only the problems of this row are sorted, so the rows themselves stay in the sheet's
            // order.
            std::sort(plan.problems.begin() + static_cast<long>(problemsBefore), plan.problems.end(),
                      [](const SheetProblem& a, const SheetProblem& b) { return a.column < b.column; });
            continue;
        }

        // ------------------------------------------------ which member
        long found = -1;
        // The rules are tried from member number to personnummer to name with birth date, each
        // only while no member is found. A number that matches nobody is no problem in itself; the
        // next rule gets its turn.
        std::string by;
        std::string shared;  // a number several members have, when it decided nothing
        int hits = 0;
        if (auto it = value.find(kColumnLnr); it != value.end() && it->second != "9999") {
            // The padded "0008" is turned back into "8", the form in which byLnr holds its keys.
            found = unique(byLnr, std::to_string(std::stol(it->second)), hits);
            by = "medlemsnr";
            if (hits > 1) shared = "medlemsnummer " + ansiToUtf8(it->second);
        }
        if (found < 0 && value.count(kColumnPersnr)) {
            if (const std::string k = persnrKey(value[kColumnPersnr]); !k.empty()) {
                found = unique(byPersnr, k, hits);
                by = "personnr";
                if (found < 0 && hits > 1 && shared.empty()) shared = "personnummer " + ansiToUtf8(value[kColumnPersnr]);
            }
        }
        // The positions of Efternamn and Förnamn in MemberColumns; they have to follow if that
        // table is reordered.
        const std::size_t fSur = 1, fFirst = 2;
        if (found < 0 && value.count(fSur) && value.count(fFirst)) {
            std::string b = birth;
            // A birth date column takes precedence; without one the date is taken from the first
            // six digits of the personnummer.
            if (b.empty() && value.count(kColumnPersnr)) b = birthKey(value[kColumnPersnr]);
            if (!b.empty()) {
                found = unique(byNameBirth, nameKey(value[fSur], value[fFirst]) + "|" + b, hits);
                by = "namn och födelsedatum";
                if (found < 0 && hits > 1) {
                    plan.problems.push_back({rowNo, "", "flera medlemmar har samma namn och födelsedatum; "
                                                        "ange medlemsnumret eller hela personnumret"});
                    continue;
                }
            }
        }

        // A shared number matters only here, when no later rule pointed to a single member. With a
        // unique name and birth date the row is accepted in spite of it.
        if (found < 0 && !shared.empty()) {
            // Not a new member: the register has this number more than once.
            plan.problems.push_back({rowNo, "", "flera medlemmar har " + shared + "; rätta registret eller ange "
                                                 "det som skiljer dem (personnummer, födelsedatum)"});
            continue;
        }
        // The comparison is with the text MemberCell would write to a sheet, so an exported cell
        // that comes back untouched passes. Such a field has no entry in value, and the stored
        // text stays as it is.
        for (const Unfit& u : unfit) {
            if (found >= 0 &&
                cell(u.column).text == MemberCell(all[static_cast<std::size_t>(found)].m, columns[u.field]))
                continue;
            problem(u.column, u.text);
        }
        if (plan.problems.size() != problemsBefore) continue;

        PlannedMember p;
        p.row = rowNo;
        if (found >= 0) {
            const Member& m = all[static_cast<std::size_t>(found)];
            if (auto [it, fresh] = rowOfMember.emplace(m.recNo, rowNo); !fresh) {
                plan.problems.push_back({rowNo, "", "samma medlem (" + memberLabel(m.m) + ") som rad " +
                                                        std::to_string(it->second)});
                continue;
            }
            p.recNo = m.recNo;
            p.matchedBy = by;
            // before stays as it was read, for the check when the plan is applied; the changes go
            // into after.
            p.before = p.after = m.m;
        } else {
            if (!value.count(fSur) && !value.count(fFirst)) {
                plan.problems.push_back({rowNo, "", "raden passar ingen medlem och saknar namn, så den kan inte bli en ny medlem"});
                continue;
            }
            // A namesake the rules could not tell apart is not added again
            // without a word: the sheet gives no birth date, or the member
            // has none stored.
            if (value.count(fSur) && value.count(fFirst)) {
                // If both birth dates are known they differ, since an equal one would have matched
                // or been reported by the rule above. The namesake is then another person and the
                // row may be added.
                std::string b = birth;
                if (b.empty() && value.count(kColumnPersnr)) b = birthKey(value[kColumnPersnr]);
                const auto [a, e] = byName.equal_range(nameKey(value[fSur], value[fFirst]));
                for (auto it = a; it != e; ++it) {
                    const MedlRec& same = all[it->second].m;
                    if (b.empty() || birthKey(same.Persnr()).empty()) {
                        plan.problems.push_back({rowNo, "", "medlemmen " + memberLabel(same) +
                                                                " har samma namn; ange medlemsnumret, personnumret "
                                                                "eller födelsedatumet"});
                        break;
                    }
                }
                if (plan.problems.size() != problemsBefore) continue;
            }
            // newCount covers the additions planned so far, so the limit holds for the register
            // and the plan together.
            if (plan.newCount() >= canAdd) {
                plan.problems.push_back({rowNo, "", "Max antal [1400] namn uppnått kan ej addera!"});
                continue;
            }
            // The last number given is 9998: with nextNumber at 9997 this row gets 9998, and the
            // next new one is refused.
            if (nextNumber >= 9998) {
                plan.problems.push_back({rowNo, "", "det finns inget ledigt medlemsnummer (högst 9998)"});
                continue;
            }
            BlankMember(p.after);
            p.after.setLnr(IntZeroPad(++nextNumber, 4));
        }
        MedlRec& m = p.after;
        for (const auto& [f, v] : value) {
            // The sheet's number has served its purpose in the matching. A new member gets the
            // next number from the register even when its row carried one of its own.
            if (f == kColumnLnr) continue;
            if (f == kColumnPersnr && v.empty() && !birth.empty()) continue;  // the number is who the member is, never changed here
            // A new member keeps a blank member's values where its cells are empty ("ZZ").
            if (p.recNo == 0 && (v.empty() || (columns[f].kind == ColumnKind::Number && v == "0"))) continue;
            const MemberColumn& mc = columns[f];
            if (mc.kind == ColumnKind::Number) {
                const int32_t n = static_cast<int32_t>(std::stol(v));
                const int32_t old = GetInt(m.data(), *mc.field);
                // Equal values are passed over, so that changes lists only real differences and a
                // row without any counts as unchanged.
                if (n == old) continue;
                SetInt(m.data(), *mc.field, n);
                p.changes.push_back({std::string(mc.header), old ? std::to_string(old) : "", n ? v : ""});
            } else {
                // A stored "ANDERSSON" and the same text in the sheet would differ once the cell
                // is capitalised; comparing the raw cell as well keeps that from being planned as
                // a change.
                const Text old = TrimRight(GetText(m.data(), *mc.field));
                // The cell as the member has it (a text stored before it was
                // written in capitalised form) is no change either.
                if (v == old || raw[f] == ansiToUtf8(old)) continue;
                SetText(m.data(), *mc.field, v);
                p.changes.push_back({std::string(mc.header), ansiToUtf8(old), ansiToUtf8(v)});
            }
        }
        // An empty personnummer cell beside a birth date: the birth date says
        // what the field holds, so a stored personnummer of that date stays.
        const bool persnrGiven = value.count(kColumnPersnr) && !value[kColumnPersnr].empty();
        // With "850312-1234" stored, the birth date 850312 changes nothing, while 850313 replaces
        // the whole field with "850313". A personnummer in the row itself goes before the birth
        // date.
        if (!birth.empty() && !persnrGiven && birthKey(m.Persnr()) != birth) {
            const Text old = TrimRight(m.Persnr());
            m.setPersnr(birth);
            p.changes.push_back({"Personnr", ansiToUtf8(old), birth});
        }
        // A new member is planned in any case, with its number put first in the list of changes.
        // An existing one enters the plan only if something differs.
        if (p.recNo == 0) {
            p.changes.insert(p.changes.begin(), {"Medlemsnr", "", ansiToUtf8(m.Lnr())});
            plan.members.push_back(std::move(p));
        } else if (p.changes.empty()) {
            ++plan.unchanged;
        } else {
            plan.members.push_back(std::move(p));
        }
    }
    return true;
}

// Writes the plan as a single store operation: either all members and the club record are written
// or the files stay as they were. On failure message holds the reason, and the club is loaded
// again so that memory agrees with the files.
bool ApplyMemberImport(Session& s, MemberStore& ms, const MemberImportPlan& plan, Text& message) {
    if (!s.membersOpen()) {
        message = "Ingen klubb vald."_ansi;
        return false;
    }
    // One faulty row stops the whole import, so the register does not end up with half a sheet.
    if (!plan.problems.empty()) {
        message = Text("Inget importerades: bladet har ") + std::to_string(plan.problems.size()) +
                  Text(" fel (se förhandsvisningen)."_ansi);
        return false;
    }
    Store& st = s.store();
    // The club's number and record are kept for the failure path, which restores the record and
    // selects the same club again.
    int32_t club = s.currentClub();
    const InfoRec clubBefore = s.club;
    bool ok = true;
    Text why;
    st.BeginOperation();
    for (const PlannedMember& p : plan.members) {
        if (p.recNo > 0) {
            MedlRec stored;
            st.GetRec(s.memberBlock(), p.recNo, stored.data());
            if (st.StoreOK()) MemberFromOem(stored);
            // The whole record is compared, not just the fields the sheet changes: p.after is a
            // full copy made at the preview, and saving it would undo any change made to the
            // member since then. The record as read is in code page 850 and must be converted
            // first, or accented names would differ.
            if (!st.StoreOK() || stored.DeletedMark() != 0 || stored != p.before) {
                why = Text("Medlemmen "_ansi) + TrimRight(p.before.Lnr()) + " " + TrimRight(p.before.Efternamn()) +
                      Text(" har ändrats sedan förhandsvisningen; läs in filen igen."_ansi);
                ok = false;
                break;
            }
            if (!ms.TakeOutMember(false, p.recNo, {}, false)) {
                ok = false;
                break;
            }
            // SaveMember is given only a flag and a record number, so the planned record reaches
            // it through ms.current.
            ms.current = p.after;
            ms.currentRecNo = p.recNo;
            int32_t recNo = p.recNo;
            if (!ms.SaveMember(false, recNo)) {
                ok = false;
                break;
            }
        } else {
            ms.current = p.after;
            ms.currentRecNo = 0;
            int32_t recNo = 0;
            if (!ms.SaveMember(true, recNo)) {
                ok = false;
                break;
            }
        }
    }
    // The club record is written within the same operation, so it stands or falls with the
    // members.
    if (ok) ok = s.WriteCurrentClubBack();
    if (ok) {
        ok = st.EndOperation();
    } else {
        // The status is saved across AbortOperation because the message below is built from the
        // error that caused the failure, not from how the abort went.
        const StoreStatus failed = st.status();
        st.AbortOperation();
        st.SetStatus(failed);
    }
    if (!ok) {
        // why is already filled when a member had changed since the preview; otherwise the store's
        // error supplies the text.
        if (why.empty())
            why = Text("Medlemmarna kunde inte skrivas, inget importerades: "_ansi) +
                  OemToAnsiText(msgtext(static_cast<int16_t>(st.IsamError())));
        // The files hold what they held before: so do the records in memory.
        s.club = clubBefore;
        if (club > 0 && !s.ReadClub(5, {}, club)) s.setCurrentClub(0);
        // The member file is closed and the cached members dropped before the club is selected
        // again, so that nothing from the aborted operation lives on in memory.
        s.CloseMemberFile();
        ms.Blank();
        ms.resetCache();
        if (club > 0) s.SelectClub(club);
        message = why;
        return false;
    }
    // Clears the working record, which would otherwise still hold the last member imported.
    ms.Blank();
    message = Text("Medlemmar ändrade: "_ansi) + std::to_string(plan.changedCount()) +
              ", nya: " + std::to_string(plan.newCount()) + ".";
    return true;
}

}  // namespace tallux
