/*
 * Builds the bytes of a SIE bookkeeping file from accounts and vouchers that are ready to be
 * written. Free text is converted to the file's code page and quoted, while dates, series and
 * amounts go in unquoted. Writing doesn't ask whether a voucher balances, so a caller who needs
 * that must call balance() first.
 */
#include "exchange/sie.h"

#include <cstdlib>

namespace tallux {

namespace {

// Windows-1252 0xA0..0xFF in code page 437 (0 where it has no such letter).
constexpr uint8_t kHigh[96] = {
    0xFF, 0xAD, 0x9B, 0x9C, 0,    0x9D, 0,    0,    0,    0,    0xA6, 0xAE, 0xAA, 0,    0,    0,     // A0
    0xF8, 0xF1, 0xFD, 0,    0,    0xE6, 0,    0xFA, 0,    0,    0xA7, 0xAF, 0xAC, 0xAB, 0,    0xA8,  // B0
    0,    0,    0,    0,    0x8E, 0x8F, 0x92, 0x80, 0,    0x90, 0,    0,    0,    0,    0,    0,     // C0
    0,    0xA5, 0,    0,    0,    0,    0x99, 0,    0,    0,    0,    0,    0x9A, 0,    0,    0xE1,  // D0
    0x85, 0xA0, 0x83, 0,    0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // E0
    0,    0xA4, 0x95, 0xA2, 0x93, 0,    0x94, 0xF6, 0,    0x97, 0xA3, 0x96, 0x81, 0,    0,    0x98,  // F0
};

// A quoted field: quotes inside are escaped, control characters dropped.
std::string quoted(std::string_view ansi) {
    std::string out = "\"";
    // Converts before escaping, so the tests see the bytes that will be written. The name A "B"
    // becomes "A \"B\"".
    for (char c : AnsiTo437(ansi)) {
        if (static_cast<unsigned char>(c) < 0x20) continue;
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string AnsiTo437(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        // Bytes 0x80 to 0x9F lie below the table and become '?', as do those with a zero entry.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) out += ch;
        else if (c >= 0xA0 && kHigh[c - 0xA0]) out += static_cast<char>(kHigh[c - 0xA0]);
        else out += '?';
    }
    return out;
}

std::string SieAmount(int64_t ore) {
    const bool neg = ore < 0;
    // Adding 1 before the sign change avoids overflow for the lowest int64_t. For -1250 it gives
    // 1249 + 1 = 1250, and so "-12.50".
    const uint64_t a = neg ? static_cast<uint64_t>(-(ore + 1)) + 1 : static_cast<uint64_t>(ore);
    std::string s = std::to_string(a / 100) + "." + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
    return neg ? "-" + s : s;
}

int64_t SieVoucher::balance() const {
    int64_t sum = 0;
    for (const auto& t : trans) sum += t.amount;
    return sum;
}

std::string WriteSie(const SieFile& f) {
    std::string o;
    auto line = [&](const std::string& l) { o += l + "\r\n"; };
    line("#FLAGGA 0");
    line("#PROGRAM " + quoted(f.program) + " " + quoted(f.programVersion));
    line("#FORMAT PC8");
    line("#GEN " + f.generated);
    line("#SIETYP 4");
    line("#FNAMN " + quoted(f.company));
    line("#RAR 0 " + f.yearStart + " " + f.yearEnd);
    for (const auto& a : f.accounts) line("#KONTO " + std::to_string(a.number) + " " + quoted(a.name));
    // Vouchers are numbered from 1 in the order they stand in f.vouchers, so another order gives
    // other numbers.
    int n = 0;
    for (const auto& v : f.vouchers) {
        line("#VER " + f.series + " " + std::to_string(++n) + " " + v.date + " " + quoted(v.text));
        line("{");
        for (const auto& t : v.trans)
            line("   #TRANS " + std::to_string(t.account) + " {} " + SieAmount(t.amount) + " " + v.date + " " +
                 quoted(t.text));
        line("}");
    }
    return o;
}

}  // namespace tallux
