// Hand-made BgMax files for the tests: each record built from its fields at
// the positions Bankgirot gives, 80 characters, CR LF.
#pragma once

#include <cstdint>
#include <string>

namespace tallux::test::bgmax {

// Composes payment file records as strings, one function per record type, which a test joins in
// the order it needs. Each puts its two-digit type code first and lines up the fields with left,
// which pads with spaces or cuts, and zeros; rec then fills out the line. Widths count bytes, so a
// letter stored as two bytes takes two columns.
inline std::string left(const std::string& s, std::size_t w) { return (s + std::string(w, ' ')).substr(0, w); }
// Pads but never cuts: zeros(125, 8) gives 00000125, while a number wider than w pushes all later
// fields to the right.
inline std::string zeros(int64_t v, std::size_t w) {
    std::string s = std::to_string(v);
    return std::string(w > s.size() ? w - s.size() : 0, '0') + s;
}
inline std::string rec(const std::string& s) { return left(s, 80) + "\r\n"; }

inline std::string start(char mark = 'P') { return rec("01" + left("BGMAX", 20) + "01" + "20270115093000123456" + mark); }
inline std::string opening(const std::string& bankgiro10) { return rec("05" + bankgiro10 + left("", 10) + "SEK"); }
// A payment (20) or deduction (21): the amount in öre as a positive number.
inline std::string payment(const std::string& tk, const std::string& payer10, const std::string& ref, int64_t ore,
                           char refCode, const std::string& bgcSerial, char deductionCode = ' ') {
    // payer10 goes in unpadded and must be ten characters, or the fields after it move.
    std::string r = tk + payer10 + left(ref, 25) + zeros(ore, 18) + refCode + '1' + left(bgcSerial, 12) + '0';
    // The fields so far fill 70 characters, so the deduction code lands at position 71.
    if (tk == "21") r += deductionCode;
    return rec(r);
}
inline std::string message(const std::string& m) { return rec("25" + left(m, 50)); }
inline std::string name(const std::string& n, const std::string& extra = {}) { return rec("26" + left(n, 35) + left(extra, 35)); }
inline std::string address(const std::string& a, const std::string& postcode) { return rec("27" + left(a, 35) + left(postcode, 9)); }
inline std::string town(const std::string& t, const std::string& country, const std::string& cc) {
    return rec("28" + left(t, 35) + left(country, 35) + left(cc, 2));
}
inline std::string orgNo(const std::string& n) { return rec("29" + left(n, 12)); }
inline std::string deposit(const std::string& date, const std::string& serial, int64_t ore, int64_t count) {
    // With an eight-character date the fields fill exactly 80; a longer one would make rec cut off
    // the closing K. The serial must be numeric, as stoll throws otherwise.
    return rec("15" + left("1234567890", 35) + date + zeros(std::stoll(serial), 5) + zeros(ore, 18) + "SEK" +
               zeros(count, 8) + "K");
}
inline std::string end(int64_t payments, int64_t deductions, int64_t refs, int64_t deposits) {
    return rec("70" + zeros(payments, 8) + zeros(deductions, 8) + zeros(refs, 8) + zeros(deposits, 8));
}

}  // namespace tallux::test::bgmax
