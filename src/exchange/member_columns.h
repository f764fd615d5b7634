// The member register's columns as spreadsheets carry them: the CSV file,
// the .xlsx workbook and the import of both (and of the member lists other
// programs export) share one table, so a column is named, ordered and read
// alike everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ansi.h"
#include "store/layout.h"

namespace tallux {

struct MedlRec;

enum class ColumnKind {
    Text,    // a text
    Digits,  // a text of digits whose leading zeros count (numbers, postcodes, phones)
    Number,  // a whole number, empty when 0
};

struct MemberColumn {
    std::string_view header;   // the name users read (UTF-8), as the files write it
    const Field* field;        // the record field
    ColumnKind kind;
    bool caps;                 // stored in capitalised-word form, as every save writes it
    // Other names a sheet may give the column (UTF-8, compared as the header).
    std::vector<std::string_view> aliases;
};

// In the files' order: Medlemsnr, Efternamn, Förnamn, Adress, Postnr, Ort,
// Telefon, Personnr, Utdelningskod, Avgiftskategori, Funktionärskod,
// SI-bricka, Emit-bricka, Klass, Ranking, Extra 1, Extra 2.
const std::vector<MemberColumn>& MemberColumns();
inline constexpr std::size_t kColumnLnr = 0;
inline constexpr std::size_t kColumnPersnr = 7;

// A header as it is compared: lower case, without blanks, '-', '_' or '.'.
std::string HeaderKey(std::string_view utf8);

// The field's value as the files write it (UTF-8): texts without trailing
// blanks, numbers in decimal, 0 as empty.
std::string MemberCell(const MedlRec& m, const MemberColumn& c);

}  // namespace tallux
