// SIE type 4 files (the Swedish bookkeeping exchange format), written in
// code page 437 ("PC8") with CR LF line ends:
//   #FLAGGA 0, #PROGRAM, #FORMAT PC8, #GEN, #SIETYP 4, #FNAMN, #RAR 0,
//   #KONTO for each account, then one #VER per voucher with its #TRANS
//   lines between { and }. Amounts with a full stop and two decimals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ansi.h"

namespace tallux {

struct SieTrans {
    int32_t account = 0;
    int64_t amount = 0;  // öre: debit positive, credit negative
    Text text;           // ANSI
};

struct SieVoucher {
    Text date;  // YYYYMMDD
    Text text;  // ANSI
    std::vector<SieTrans> trans;
    int64_t balance() const;  // 0 when it balances
};

struct SieAccount {
    int32_t number = 0;
    Text name;  // ANSI
};

struct SieFile {
    Text program = "TALLUX";
    Text programVersion;
    Text generated;   // YYYYMMDD
    Text company;     // #FNAMN, ANSI
    Text yearStart;   // YYYYMMDD
    Text yearEnd;
    Text series = "A";
    std::vector<SieAccount> accounts;
    std::vector<SieVoucher> vouchers;
};

// The file's bytes (code page 437).
std::string WriteSie(const SieFile& f);
// A Windows-1252 text in code page 437; a letter that page lacks becomes '?'.
std::string AnsiTo437(std::string_view ansi);
// "200.00", "-12.50".
std::string SieAmount(int64_t ore);

}  // namespace tallux
