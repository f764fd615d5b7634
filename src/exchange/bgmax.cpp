/*
 * Reads a BgMax payment file into deposits with their payments, and compares the file's stated
 * totals with what was read. ReadBgMax cuts the bytes into 80-character records and walks them
 * once, with one pointer to the open deposit and one to the latest payment deciding where each
 * record belongs. It stops at the first structural error and explains it in Swedish. Totals that
 * disagree are not errors there; BgMaxCountErrors reports them afterwards and expects a file that
 * was read to the end.
 */
#include "exchange/bgmax.h"

#include <limits>

#include "store/text.h"

namespace tallux {

namespace {

// Positions from..to counted from 1, both included.
std::string_view field(std::string_view rec, std::size_t from, std::size_t to) {
    // The record must reach position `from`, or substr throws. ReadBgMax pads every record to 80
    // characters, so all positions used there exist.
    return rec.substr(from - 1, to - from + 1);
}

// Removes blanks and NUL characters at both ends and keeps those inside. A field of nothing else
// becomes empty.
Text trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
    return Text(s.substr(b, e - b));
}

// Digits only (blanks read as nothing when the field is all blank);
// false when another character is there or the value does not fit.
bool number(std::string_view s, int64_t& v) {
    const Text t = trimmed(s);
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        // Stops before the multiplication could overflow. An amount field of 18 digits never gets
        // this far.
        if (v > (std::numeric_limits<int64_t>::max() - 9) / 10) return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// A blank or any other non-digit reads as code 0 and does not make the record fail.
int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

Text at(int line) { return Text(" (post "_ansi) + std::to_string(line) + ")"; }

}  // namespace

// Drops punctuation and leading zeros so that differently written numbers compare equal:
// "00123-45" and "12345" both give "12345". Text without digits, or with zeros only, gives an
// empty result.
Text BankgiroDigits(std::string_view text) {
    Text d;
    for (char c : text)
        if (c >= '0' && c <= '9') d += c;
    const auto nz = d.find_first_not_of('0');
    return nz == Text::npos ? Text() : d.substr(nz);
}

// The result is cleared first and filled along the way, so after a false return it may hold part
// of the file. Use it only when true is returned; `why` is set only on failure.
bool ReadBgMax(std::string_view bytes, BgMaxFile& out, Text& why) {
    out = BgMaxFile{};
    // Records: lines of at most 80 characters (a line cut of its trailing
    // blanks is filled up again), CR LF or LF.
    std::vector<Text> recs;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) nl = bytes.size();
        std::string_view l = bytes.substr(pos, nl - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        pos = nl + 1;
        // One extra empty line at the end is ignored. An empty line earlier becomes a record of 80
        // blanks and is refused below.
        if (l.empty() && pos >= bytes.size()) break;
        if (l.size() > 80) {
            why = Text("posten är längre än 80 tecken"_ansi) + at(static_cast<int>(recs.size()) + 1);
            return false;
        }
        recs.push_back(PadSpaces(l, 80));
    }
    if (recs.empty() || recs.front().substr(0, 2) != "01" || trimmed(field(recs.front(), 3, 22)) != "BGMAX") {
        why = Text("filen är ingen BgMax-fil (startposten 01 BGMAX saknas)"_ansi);
        return false;
    }
    const Text& start = recs.front();
    out.version = trimmed(field(start, 23, 24));
    out.written = trimmed(field(start, 25, 44));
    // Direct indexing counts from 0 while field counts from 1, so start[44] is position 45. Both
    // marks are accepted and kept, leaving it to the caller to tell them apart.
    out.testMark = start[44];
    if (out.testMark != 'P' && out.testMark != 'T') {
        why = Text("startposten är varken märkt P eller T"_ansi) + at(1);
        return false;
    }
    // `dep` is set from record 05 until its 15, and `pay` from a 20 or 21 until the next one or
    // the end of the deposit. Both point into vectors that can move when they grow, so each is
    // taken again right after its vector has been extended.
    BgMaxDeposit* dep = nullptr;
    BgMaxPayment* pay = nullptr;
    bool ended = false;
    for (std::size_t i = 1; i < recs.size(); ++i) {
        const Text& r = recs[i];
        const int line = static_cast<int>(i) + 1;
        const std::string_view tk = field(r, 1, 2);
        // Checked before the record type, so nothing at all may follow record 70.
        if (ended) {
            why = Text("poster efter slutposten 70"_ansi) + at(line);
            return false;
        }
        auto bad = [&](std::string_view what) {
            why = Text(what) + at(line);
            return false;
        };
        if (tk == "05") {
            // Deposits cannot be nested: the previous one must have been closed by its 15.
            if (dep) return bad("öppningspost 05 innan insättningsposten 15"_ansi);
            out.deposits.emplace_back();
            dep = &out.deposits.back();
            pay = nullptr;
            dep->payeeBankgiro = trimmed(field(r, 3, 12));
            dep->plusgiro = trimmed(field(r, 13, 22));
            dep->currency = trimmed(field(r, 23, 25));
        } else if (tk == "20" || tk == "21") {
            if (!dep) return bad("betalningspost utan öppningspost 05"_ansi);
            BgMaxPayment p;
            p.type = tk == "20" ? 20 : 21;
            p.payerBankgiro = trimmed(field(r, 3, 12));
            p.reference = trimmed(field(r, 13, 37));
            if (!number(field(r, 38, 55), p.amount)) return bad("beloppet är inget tal"_ansi);
            // The file states deductions without a sign. Stored as negative, they let a plain sum
            // give the net: a payment of 50000 and a deduction of 20000 make 30000.
            if (p.type == 21) p.amount = -p.amount;
            p.refCode = digit(r[55]);
            p.channel = r[56];
            p.bgcSerial = trimmed(field(r, 58, 69));
            p.imageMark = r[69];
            if (p.type == 21) p.deductionCode = digit(r[70]);
            dep->payments.push_back(p);
            pay = &dep->payments.back();
            ++(p.type == 20 ? out.payments : out.deductions);
        } else if (tk == "22" || tk == "23") {
            // Extra references belong to the latest payment or deduction. Their amounts stay in
            // the reference and are not added to the payment's own amount.
            if (!pay) return bad("extra referens utan betalningspost"_ansi);
            BgMaxReference x;
            x.type = tk == "22" ? 22 : 23;
            x.reference = trimmed(field(r, 13, 37));
            if (!number(field(r, 38, 55), x.amount)) return bad("beloppet är inget tal"_ansi);
            if (x.type == 23) x.amount = -x.amount;
            x.refCode = digit(r[55]);
            x.bgcSerial = trimmed(field(r, 58, 69));
            pay->extra.push_back(x);
            ++out.references;
        } else if (tk == "25" || tk == "26" || tk == "27" || tk == "28" || tk == "29") {
            // These records also describe the latest payment. Repeated 25 records collect as
            // separate messages, while a repeated 26 to 29 replaces the earlier values.
            if (!pay) return bad("uppgiftspost utan betalningspost"_ansi);
            if (tk == "25") pay->messages.push_back(trimmed(field(r, 3, 52)));
            if (tk == "26") {
                pay->name = trimmed(field(r, 3, 37));
                pay->extraName = trimmed(field(r, 38, 72));
            }
            if (tk == "27") {
                pay->address = trimmed(field(r, 3, 37));
                pay->postcode = trimmed(field(r, 38, 46));
            }
            if (tk == "28") {
                pay->town = trimmed(field(r, 3, 37));
                pay->country = trimmed(field(r, 38, 72));
                pay->countryCode = trimmed(field(r, 73, 74));
            }
            if (tk == "29") pay->orgNo = trimmed(field(r, 3, 14));
        } else if (tk == "15") {
            if (!dep) return bad("insättningspost 15 utan öppningspost 05"_ansi);
            dep->bankAccount = trimmed(field(r, 3, 37));
            dep->date = trimmed(field(r, 38, 45));
            dep->serial = trimmed(field(r, 46, 50));
            int64_t dummy = 0;
            // Requires exactly eight digits; whether they form a real calendar day is not tested.
            // The parsed number itself is not used.
            if (dep->date.size() != 8 || !number(dep->date, dummy)) return bad("betalningsdagen är inget datum"_ansi);
            if (!number(field(r, 51, 68), dep->amount)) return bad("insättningens belopp är inget tal"_ansi);
            dep->depositCurrency = trimmed(field(r, 69, 71));
            if (!number(field(r, 72, 79), dep->count)) return bad("antalet betalningar är inget tal"_ansi);
            dep->depositType = r[79];
            // Closes the deposit. A payment record after this is refused until a new 05 has opened
            // the next one.
            dep = nullptr;
            pay = nullptr;
        } else if (tk == "70") {
            if (dep) return bad("slutpost 70 innan insättningsposten 15"_ansi);
            // The stated counts are only stored here; a blank field reads as 0.
            if (!number(field(r, 3, 10), out.endPayments) || !number(field(r, 11, 18), out.endDeductions) ||
                !number(field(r, 19, 26), out.endReferences) || !number(field(r, 27, 34), out.endDeposits))
                return bad("slutpostens antal är inga tal"_ansi);
            ended = true;
        } else if (tk == "01") {
            return bad("en andra startpost 01"_ansi);
        } else {
            why = Text("okänd posttyp \""_ansi) + Text(tk) + "\"" + at(line);
            return false;
        }
    }
    // A file cut off between two records looks correct up to that point, and only the absent
    // record 70 reveals it.
    if (!ended) {
        why = Text("slutposten 70 saknas: filen är inte hel"_ansi);
        return false;
    }
    return true;
}

// Returns one message for each disagreement, so an empty list means that all stated counts and
// amounts match.
std::vector<Text> BgMaxCountErrors(const BgMaxFile& f) {
    std::vector<Text> e;
    auto diff = [&](std::string_view what, int64_t stated, int64_t found) {
        if (stated != found)
            e.push_back(Text("slutposten anger ") + std::to_string(stated) + " " + Text(what) + ", filen har " +
                        std::to_string(found));
    };
    diff("betalningar", f.endPayments, f.payments);
    diff("avdrag", f.endDeductions, f.deductions);
    diff("extra referenser", f.endReferences, f.references);
    diff("insättningar"_ansi, f.endDeposits, static_cast<int64_t>(f.deposits.size()));
    for (const auto& d : f.deposits) {
        int64_t sum = 0;
        // Deductions are already negative, so this is the net amount that the deposit record
        // should state.
        for (const auto& p : d.payments) sum += p.amount;
        const Text which = Text("insättning "_ansi) + d.serial + " (" + d.date + ")";
        if (sum != d.amount)
            e.push_back(which + " anger beloppet " + std::to_string(d.amount) + Text(" öre, betalningarna ger "_ansi) +
                        std::to_string(sum));
        // The payments vector holds deductions too: two payments and one deduction must be stated
        // as 3.
        if (d.count != static_cast<int64_t>(d.payments.size()))
            e.push_back(which + " anger " + std::to_string(d.count) + " betalningar, filen har " +
                        std::to_string(d.payments.size()));
    }
    return e;
}

}  // namespace tallux
