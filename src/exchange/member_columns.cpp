/*
 * Ties each spreadsheet column to a field of the member record and converts both ways of naming
 * it: a header becomes a comparable key, a stored field becomes cell text. The importer passes
 * sheet headers and table names alike through HeaderKey, and uses MemberCell to recognise a cell
 * that merely repeats what is stored.
 */
#include "exchange/member_columns.h"

#include "store/records.h"
#include "store/text.h"

namespace tallux {

const std::vector<MemberColumn>& MemberColumns() {
    using K = ColumnKind;
    // The order is relied on elsewhere: kColumnLnr and kColumnPersnr are the positions 0 and 7,
    // and the importer takes 1 and 2 as surname and first name. Within an entry, an earlier alias
    // outranks a later one.
    static const std::vector<MemberColumn> columns = {
        {"Medlemsnr", &medl::Lnr, K::Digits, false, {"Lnr", "Anmälningsnr"}},
        {"Efternamn", &medl::Efternamn, K::Text, true, {}},
        {"Förnamn", &medl::Förnamn, K::Text, true, {"Tilltalsnamn"}},
        {"Adress", &medl::Adress, K::Text, true, {"Gatuadress", "Utdelningsadress", "Adress 1"}},
        {"Postnr", &medl::Postnr, K::Digits, false, {"Postnummer"}},
        {"Ort", &medl::Adrort, K::Text, true, {"Postort", "Adrort"}},
        {"Telefon", &medl::Telefon, K::Digits, false, {"Mobil", "Mobiltelefon", "Telefon mobil", "Telefon bostad"}},
        {"Personnr", &medl::Persnr, K::Digits, false, {"Personnummer", "Persnr"}},
        {"Utdelningskod", &medl::Ut, K::Text, false, {"Ut"}},
        {"Avgiftskategori", &medl::Av, K::Text, false, {"Av"}},
        {"Funktionärskod", &medl::Funkt, K::Text, false, {"Funkt", "Funktionär"}},
        {"SI-bricka", &medl::BrickSI, K::Number, false, {"BrickSI", "SportIdent"}},
        {"Emit-bricka", &medl::BrickEM, K::Number, false, {"BrickEM", "Emit"}},
        {"Klass", &medl::Klass, K::Text, false, {}},
        {"Ranking", &medl::Ranking, K::Number, false, {}},
        {"Extra 1", &medl::Extra1, K::Number, false, {}},
        {"Extra 2", &medl::Extra2, K::Number, false, {}},
    };
    return columns;
}

std::string HeaderKey(std::string_view utf8) {
    // Lower case on the Windows-1252 letters, so Å, Ä and Ö fold too.
    const Text ansi = utf8ToAnsi(utf8);
    Text out;
    for (unsigned char c : ansi) {
        // 0xA0 is the no-break space of Windows-1252. "SI-bricka" and "si bricka" both become
        // "sibricka".
        if (c == ' ' || c == '\t' || c == 0xA0 || c == '-' || c == '_' || c == '.') continue;
        out += static_cast<char>(LowCaseChar(c));
    }
    return ansiToUtf8(out);
}

std::string MemberCell(const MedlRec& m, const MemberColumn& c) {
    if (c.kind == ColumnKind::Number) {
        const int32_t v = GetInt(m.data(), *c.field);
        return v == 0 ? std::string() : std::to_string(v);
    }
    return ansiToUtf8(TrimRight(GetText(m.data(), *c.field)));
}

}  // namespace tallux
