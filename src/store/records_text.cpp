// The member and club operations that work on texts: the sort key and the
// code-page conversions.
#include "store/records.h"
#include "store/text.h"

namespace tallux {

namespace {

// The capitalised-word form of an OEM text. Case mapping is defined on ANSI
// codes, so the text goes through ANSI and back; mapping the OEM bytes
// directly would turn letters such as ß or Ä into other characters.
Text capitalizedOem(std::string_view oem) {
    return AnsiToOemText(CapitalizeWords(UpperText(OemToAnsiText(oem))));
}

Text firstChars(std::string_view s, std::size_t n) { return Text(s.substr(0, std::min(n, s.size()))); }

}  // namespace

Text BuildSortKey(MedlRec& m) {
    m.setEfternamn(capitalizedOem(m.Efternamn()));
    m.setFörnamn(capitalizedOem(m.Förnamn()));
    m.setAdress(capitalizedOem(m.Adress()));
    Text key = PadRight(m.Efternamn(), ' ', 18) + PadRight(firstChars(m.Förnamn(), 5), ' ', 5) +
               PadRight(firstChars(m.Adress(), 5), ' ', 5) + PadRight(firstChars(m.Persnr(), 2), ' ', 2);
    m.setSortKey(key);
    return key;
}

void MemberToOem(MedlRec& m) { ConvertToOem(MedlRecLayout(), m.data()); }
void MemberFromOem(MedlRec& m) { ConvertToAnsi(MedlRecLayout(), m.data()); }
void ClubToOem(InfoRec& c) { ConvertToOem(InfoRecLayout(), c.data()); }
void ClubFromOem(InfoRec& c) { ConvertToAnsi(InfoRecLayout(), c.data()); }

}  // namespace tallux
