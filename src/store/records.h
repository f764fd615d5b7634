// store/: the bottom layer. Records and their byte layouts, the keyed record
// engine, texts and code pages, the message catalogue, the clock and dates.
//
// The member record MedlRec (one per member, in the club's member file) and
// the club record InfoRec (one per club, in the club database). Both are
// stored byte for byte, so their layouts below are file formats.
//
// Texts: converted fields are ANSI while the record is in memory and OEM on
// disk (MemberToOem / MemberFromOem, ClubToOem / ClubFromOem).
#pragma once

#include <cstdint>
#include <string_view>

#include "store/layout.h"
#include "store/records_access.h"

namespace tallux {

// ---------------------------------------------------------------- MedlRec
namespace medl {
inline constexpr uint32_t kSize = 1113;
inline constexpr Field DeletedMark = Int32Field("DeletedMark", 0);
inline constexpr Field Lnr = StringField("Lnr", 4, 4, false);
inline constexpr Field RecNo = Int32Field("RecNo", 9);
inline constexpr Field SortKey = StringField("SortKey", 13, 30, true);
inline constexpr Field Efternamn = StringField("Efternamn", 44, 18, true);
inline constexpr Field Förnamn = StringField("Förnamn", 63, 14, true);
inline constexpr Field Adress = StringField("Adress", 78, 22, true);
inline constexpr Field Postnr = StringField("Postnr", 101, 7, true);
inline constexpr Field Adrort = StringField("Adrort", 109, 12, true);
inline constexpr Field Telefon = StringField("Telefon", 122, 14, true);
inline constexpr Field Persnr = StringField("Persnr", 137, 11, true);
inline constexpr Field Ut = StringField("Ut", 149, 2, true);
inline constexpr Field Av = StringField("Av", 152, 2, true);
inline constexpr Field Funkt = StringField("Funkt", 155, 8, true);
inline constexpr Field Klass = StringField("Klass", 164, 8, true);
inline constexpr Field Ranking = Int32Field("Ranking", 173);
inline constexpr Field Extra1 = Int16Field("Extra1", 177);
inline constexpr Field Extra2 = Int16Field("Extra2", 179);
inline constexpr Field AnmMark = Int32Field("AnmMark", 181);
inline constexpr Field Reserv185 = ReservedField("Reserv185", 185, 800);
inline constexpr Field BrickSI = Int32Field("BrickSI", 985);
inline constexpr Field BrickEM = Int32Field("BrickEM", 989);
inline constexpr Field Reserv993 = ReservedField("Reserv993", 993, 120);
}  // namespace medl

const Layout& MedlRecLayout();

struct MedlRec : RecordImage<medl::kSize> {
    TALLUX_INT_FIELD(medl, DeletedMark)
    TALLUX_TEXT_FIELD(medl, Lnr)
    TALLUX_INT_FIELD(medl, RecNo)
    TALLUX_TEXT_FIELD(medl, SortKey)
    TALLUX_TEXT_FIELD(medl, Efternamn)
    TALLUX_TEXT_FIELD(medl, Förnamn)
    TALLUX_TEXT_FIELD(medl, Adress)
    TALLUX_TEXT_FIELD(medl, Postnr)
    TALLUX_TEXT_FIELD(medl, Adrort)
    TALLUX_TEXT_FIELD(medl, Telefon)
    TALLUX_TEXT_FIELD(medl, Persnr)
    TALLUX_TEXT_FIELD(medl, Ut)
    TALLUX_TEXT_FIELD(medl, Av)
    TALLUX_TEXT_FIELD(medl, Funkt)
    TALLUX_TEXT_FIELD(medl, Klass)
    TALLUX_INT_FIELD(medl, Ranking)
    TALLUX_INT_FIELD(medl, Extra1)
    TALLUX_INT_FIELD(medl, Extra2)
    TALLUX_INT_FIELD(medl, AnmMark)
    TALLUX_INT_FIELD(medl, BrickSI)
    TALLUX_INT_FIELD(medl, BrickEM)
};

// ---------------------------------------------------------------- InfoRec
// Address block: four lines of string[22] one after another (92 bytes). The
// same block is used by the competition record's entry address.
namespace address {
inline constexpr uint32_t kLines = 4;
inline constexpr uint32_t kLineWidth = 22;
inline constexpr uint32_t kSize = kLines * (kLineWidth + 1);
inline constexpr Field Line = StringField("", 0, kLineWidth, true);
}  // namespace address
const Layout& AddressLineLayout();  // one line; blocks are a Repeat [1..4] of it
// Line 1..4 of the block that starts at block; other line numbers read as
// the empty text and are not written.
Text GetAddressLine(const uint8_t* block, int line);
void SetAddressLine(uint8_t* block, int line, std::string_view v);

// Fee-category row (18 bytes), row i (0..5) at 134 + 18 × i. Row 0 holds the
// totals, rows 1..5 the categories.
namespace feerow {
inline constexpr int kTotals = 0;
inline constexpr int kFirst = 1;
inline constexpr int kLast = 5;
inline constexpr uint32_t kSize = 18;
inline constexpr Field Kod = StringField("Kod", 0, 2, true);
inline constexpr Field Antal = Int16Field("Antal", 3);
inline constexpr Field Avgift = RealField("Avgift", 5);
inline constexpr Field Summa = RealField("Summa", 11);
inline constexpr Field Filter = ByteField("Filter", 17);
}  // namespace feerow
const Layout& FeeRowLayout();

// Year accumulator (16 bytes) for year slot y (1..10) and category row r
// (0..5) at 146 + 96 × y + 16 × r.
namespace yearacc {
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kYearSize = 96;
inline constexpr Field AntalOrdinarie = Int16Field("AntalOrdinarie", 0);
inline constexpr Field AntalEfteranm = Int16Field("AntalEfteranm", 2);
inline constexpr Field AvgiftOrdinarie = RealField("AvgiftOrdinarie", 4);
inline constexpr Field AvgiftEfteranm = RealField("AvgiftEfteranm", 10);
}  // namespace yearacc
const Layout& YearAccumulatorLayout();
const Layout& YearStatisticsLayout();  // one year slot: rows 0..5

namespace info {
inline constexpr uint32_t kSize = 7892;
inline constexpr int kCategoryRows = 6;  // rows 0..5
inline constexpr int kYears = 10;        // slots 1..10
inline constexpr int kGiroTexts = 9;     // lines 1..9
inline constexpr int kSortKeys = 10;     // keys 1..10
inline constexpr uint32_t kFeeRowBase = 134;
inline constexpr uint32_t kYearBase = 146;  // year y at 146 + 96 × y
inline constexpr Field DeletedMark = Int32Field("DeletedMark", 0);
inline constexpr Field KlubbNr = StringField("KlubbNr", 4, 2, false);
inline constexpr Field Klubbnamn = StringField("Klubbnamn", 7, 30, true);
inline constexpr Field GiroTyp = ByteField("GiroTyp", 38);
inline constexpr Field KopiaBibliotek = StringField("KopiaBibliotek", 39, 64, false);
inline constexpr Field Postgiro = StringField("Postgiro", 104, 14, true);
inline constexpr Field Bankgiro = StringField("Bankgiro", 119, 14, true);
// 134: Avgiftskategori [0..5], 242: Årsstatistik [1..10]
inline constexpr Field FilterAktiva = ByteField("FilterAktiva", 1202);
inline constexpr Field FilterFunktionärer = ByteField("FilterFunktionärer", 1203);
inline constexpr Field Reserv1204 = ReservedField("Reserv1204", 1204, 3);
inline constexpr Field FilterFödelseår = StringField("FilterFödelseår", 1207, 3, true);
inline constexpr Field ReservText1211 = StringField("ReservText1211", 1211, 3, true);
inline constexpr Field Reserv1215 = ReservedField("Reserv1215", 1215, 6);
inline constexpr uint32_t Klubbadress = 1221;
inline constexpr uint32_t Startlistemottagare = 1313;
inline constexpr uint32_t Resultatlistemottagare = 1405;
inline constexpr uint32_t kGiroTextBase = 1497 - 31;  // line i at 1466 + 31 × i
inline constexpr Field GirotextLine = StringField("", 0, 30, true);
inline constexpr uint32_t kSorteringBase = 1776 - 1;  // key i at 1775 + i
inline constexpr Field SorteringKey = SignedByteField("", 0);
inline constexpr Field Reserv1786 = ReservedField("Reserv1786", 1786, 1);
inline constexpr uint32_t Klubbkassör = 1787;
inline constexpr Field Tävlingsår = Int16Field("Tävlingsår", 1879);
inline constexpr Field AnmAvgiftElit = RealField("AnmAvgiftElit", 1881);
inline constexpr Field AnmAvgiftUngdom = RealField("AnmAvgiftUngdom", 1887);
inline constexpr Field AnmAvgiftÖvriga = RealField("AnmAvgiftÖvriga", 1893);
inline constexpr Field Licenserade = ByteField("Licenserade", 1899);
inline constexpr Field Märkestabell = Int16Field("Märkestabell", 1900);
inline constexpr Field Reserv1902 = ReservedField("Reserv1902", 1902, 5604);
inline constexpr Field Startlisteavgift = RealField("Startlisteavgift", 7506);
inline constexpr Field Resultatlisteavgift = RealField("Resultatlisteavgift", 7512);
inline constexpr Field Reserv7518 = ReservedField("Reserv7518", 7518, 374);
}  // namespace info

const Layout& InfoRecLayout();

struct InfoRec : RecordImage<info::kSize> {
    TALLUX_INT_FIELD(info, DeletedMark)
    TALLUX_TEXT_FIELD(info, KlubbNr)
    TALLUX_TEXT_FIELD(info, Klubbnamn)
    TALLUX_INT_FIELD(info, GiroTyp)
    TALLUX_TEXT_FIELD(info, KopiaBibliotek)
    TALLUX_TEXT_FIELD(info, Postgiro)
    TALLUX_TEXT_FIELD(info, Bankgiro)
    TALLUX_INT_FIELD(info, FilterAktiva)
    TALLUX_INT_FIELD(info, FilterFunktionärer)
    TALLUX_TEXT_FIELD(info, FilterFödelseår)
    TALLUX_INT_FIELD(info, Tävlingsår)
    TALLUX_MONEY_FIELD(info, AnmAvgiftElit)
    TALLUX_MONEY_FIELD(info, AnmAvgiftUngdom)
    TALLUX_MONEY_FIELD(info, AnmAvgiftÖvriga)
    TALLUX_INT_FIELD(info, Licenserade)
    TALLUX_INT_FIELD(info, Märkestabell)
    TALLUX_MONEY_FIELD(info, Startlisteavgift)
    TALLUX_MONEY_FIELD(info, Resultatlisteavgift)

    // Fee-category table, row 0..5 (other rows read 0 / empty and are not written).
    Text KategoriKod(int row) const;
    void setKategoriKod(int row, std::string_view v);
    int32_t KategoriAntal(int row) const;
    void setKategoriAntal(int row, int32_t v);
    Money KategoriAvgift(int row) const;
    void setKategoriAvgift(int row, Money v);
    Money KategoriSumma(int row) const;
    void setKategoriSumma(int row, Money v);
    int32_t KategoriFilter(int row) const;
    void setKategoriFilter(int row, int32_t v);

    // Per-year statistics, year slot 1..10, category row 0..5.
    int32_t StatAntalOrdinarie(int year, int row) const;
    void setStatAntalOrdinarie(int year, int row, int32_t v);
    int32_t StatAntalEfteranm(int year, int row) const;
    void setStatAntalEfteranm(int year, int row, int32_t v);
    Money StatAvgiftOrdinarie(int year, int row) const;
    void setStatAvgiftOrdinarie(int year, int row, Money v);
    Money StatAvgiftEfteranm(int year, int row) const;
    void setStatAvgiftEfteranm(int year, int row, Money v);
    // Zeroes the six accumulators of a year slot (when its files are created).
    void clearYearStatistics(int year);
    // The 96 bytes of a year slot (0 for a slot outside 1..10).
    uint8_t* yearStatistics(int year);

    // Address blocks, line 1..4.
    Text Klubbadress(int line) const { return GetAddressLine(data() + info::Klubbadress, line); }
    void setKlubbadress(int line, std::string_view v) { SetAddressLine(data() + info::Klubbadress, line, v); }
    Text Startlistemottagare(int line) const { return GetAddressLine(data() + info::Startlistemottagare, line); }
    void setStartlistemottagare(int line, std::string_view v) {
        SetAddressLine(data() + info::Startlistemottagare, line, v);
    }
    Text Resultatlistemottagare(int line) const { return GetAddressLine(data() + info::Resultatlistemottagare, line); }
    void setResultatlistemottagare(int line, std::string_view v) {
        SetAddressLine(data() + info::Resultatlistemottagare, line, v);
    }
    Text Klubbkassör(int line) const { return GetAddressLine(data() + info::Klubbkassör, line); }
    void setKlubbkassör(int line, std::string_view v) { SetAddressLine(data() + info::Klubbkassör, line, v); }

    // Giro text lines 1..9 and the sort order, keys 1..10.
    Text Girotext(int line) const;
    void setGirotext(int line, std::string_view v);
    int32_t Sortering(int key) const;
    void setSortering(int key, int32_t v);
};

// ---------------------------------------------------------------- operations

// A blank member: all zeros, Av "ZZ", Lnr "9999".
void BlankMember(MedlRec& m);
// A blank club: all zeros and the defaults of a new club.
void BlankClub(InfoRec& c);

// Rewrites Efternamn, Förnamn and Adress in capitalised-word form and
// rebuilds SortKey from them: Efternamn padded to 18, the first 5 characters
// of Förnamn padded to 5, of Adress padded to 5 and of Persnr padded to 2
// (30 characters). Runs on a member whose texts are OEM, as in the save
// path, and returns the key.
Text BuildSortKey(MedlRec& oemMember);

void MemberToOem(MedlRec& m);
void MemberFromOem(MedlRec& m);
void ClubToOem(InfoRec& c);
void ClubFromOem(InfoRec& c);

// The row 1..5 whose code equals av, 0 when none does.
int FindCategoryRow(const InfoRec& c, std::string_view av);
// Category bookkeeping after a member with category code av was added or
// deleted; returns the row that was counted. CountMemberIn may give an
// unused row (empty code) the member's code.
int CountMemberIn(InfoRec& c, std::string_view av);
int CountMemberOut(InfoRec& c, std::string_view av);
// A new fee for row 1..5: the row's sum follows, and row 0's sum with it.
void SetCategoryFee(InfoRec& c, int row, Money fee);

}  // namespace tallux
