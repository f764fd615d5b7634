/*
 * Describes the member and club records as field tables, gives range-checked access to the club
 * record's repeated parts, and keeps its fee-category counts and sums in step. Repeated parts are
 * reached as base plus stride times index, and the accessors and the layout tables use the same
 * constants. The counts and sums are stored, not worked out on reading, so changes of members and
 * fees have to pass through CountMemberIn, CountMemberOut and SetCategoryFee to keep the totals
 * row right.
 */
#include "store/records.h"

#include <array>
#include <cstring>

namespace tallux {

// ---------------------------------------------------------------- tables
namespace {

// In offset order and without gaps: each field starts where the one before it ends, and the last
// ends at 993 + 120 = 1113, the record size. A text takes one byte more than its width, so Lnr at
// 4 with width 4 is followed by RecNo at 9.
constexpr std::array kMedlFields = {
    medl::DeletedMark, medl::Lnr,       medl::RecNo,   medl::SortKey, medl::Efternamn, medl::Förnamn,
    medl::Adress,      medl::Postnr,    medl::Adrort,  medl::Telefon, medl::Persnr,    medl::Ut,
    medl::Av,          medl::Funkt,     medl::Klass,   medl::Ranking, medl::Extra1,    medl::Extra2,
    medl::AnmMark,     medl::Reserv185, medl::BrickSI, medl::BrickEM, medl::Reserv993,
};
constexpr Layout kMedlLayout{"MedlRec", medl::kSize, kMedlFields, {}};

constexpr std::array kAddressLineFields = {address::Line};
constexpr Layout kAddressLineLayout{"Adressrad", address::kLineWidth + 1, kAddressLineFields, {}};

constexpr std::array kFeeRowFields = {feerow::Kod, feerow::Antal, feerow::Avgift, feerow::Summa, feerow::Filter};
constexpr Layout kFeeRowLayout{"Avgiftskategori", feerow::kSize, kFeeRowFields, {}};

constexpr std::array kYearAccFields = {yearacc::AntalOrdinarie, yearacc::AntalEfteranm, yearacc::AvgiftOrdinarie,
                                       yearacc::AvgiftEfteranm};
constexpr Layout kYearAccLayout{"Årsackumulator", yearacc::kSize, kYearAccFields, {}};
// The six rows 0..5 of 16 bytes fill the 96 bytes of a year slot, which has no fields of its own.
constexpr std::array kYearRepeats = {Repeat{"Rad", 0, yearacc::kSize, 0, 5, &kYearAccLayout}};
constexpr Layout kYearLayout{"Årsstatistik", yearacc::kYearSize, {}, kYearRepeats};

constexpr std::array kGirotextFields = {info::GirotextLine};
constexpr Layout kGirotextLayout{"Girotext", 31, kGirotextFields, {}};
constexpr std::array kSorteringFields = {info::SorteringKey};
constexpr Layout kSorteringLayout{"Sortering", 1, kSorteringFields, {}};

// Only the single fields; the gaps between them, such as 134..1201, are covered by kInfoRepeats.
// Together they account for all 7892 bytes, so a field that is moved or resized must be balanced
// in its neighbours.
constexpr std::array kInfoFields = {
    info::DeletedMark,     info::KlubbNr,        info::Klubbnamn,        info::GiroTyp,
    info::KopiaBibliotek,  info::Postgiro,       info::Bankgiro,         info::FilterAktiva,
    info::FilterFunktionärer, info::Reserv1204,  info::FilterFödelseår,  info::ReservText1211,
    info::Reserv1215,      info::Reserv1786,     info::Tävlingsår,       info::AnmAvgiftElit,
    info::AnmAvgiftUngdom, info::AnmAvgiftÖvriga, info::Licenserade,     info::Märkestabell,
    info::Reserv1902,      info::Startlisteavgift, info::Resultatlisteavgift, info::Reserv7518,
};
constexpr uint32_t kLine = address::kLineWidth + 1;
constexpr std::array kInfoRepeats = {
    Repeat{"Avgiftskategori", info::kFeeRowBase, feerow::kSize, 0, 5, &kFeeRowLayout},
    Repeat{"Årsstatistik", info::kYearBase, yearacc::kYearSize, 1, 10, &kYearLayout},
    Repeat{"Klubbadress", info::Klubbadress - kLine, kLine, 1, 4, &kAddressLineLayout},
    Repeat{"Startlistemottagare", info::Startlistemottagare - kLine, kLine, 1, 4, &kAddressLineLayout},
    Repeat{"Resultatlistemottagare", info::Resultatlistemottagare - kLine, kLine, 1, 4, &kAddressLineLayout},
    Repeat{"Girotext", info::kGiroTextBase, 31, 1, 9, &kGirotextLayout},
    Repeat{"Sortering", info::kSorteringBase, 1, 1, 10, &kSorteringLayout},
    Repeat{"Klubbkassör", info::Klubbkassör - kLine, kLine, 1, 4, &kAddressLineLayout},
};
constexpr Layout kInfoLayout{"InfoRec", info::kSize, kInfoFields, kInfoRepeats};

// Row 0 is valid here because it holds the totals; the category functions further down start at
// row 1.
bool validRow(int row) { return row >= 0 && row < info::kCategoryRows; }
bool validYear(int year) { return year >= 1 && year <= info::kYears; }
// Check the row first: a negative one would wrap in the cast. Row 5 starts at 134 + 90 = 224 and
// ends at 242, where year slot 1 begins.
uint32_t rowBase(int row) { return info::kFeeRowBase + feerow::kSize * static_cast<uint32_t>(row); }
// Year 10, row 5 starts at 146 + 960 + 80 = 1186 and ends at 1202, right where FilterAktiva
// begins.
uint32_t accBase(int year, int row) {
    return info::kYearBase + yearacc::kYearSize * static_cast<uint32_t>(year) + yearacc::kSize * static_cast<uint32_t>(row);
}

}  // namespace

const Layout& MedlRecLayout() { return kMedlLayout; }
const Layout& InfoRecLayout() { return kInfoLayout; }
const Layout& AddressLineLayout() { return kAddressLineLayout; }
const Layout& FeeRowLayout() { return kFeeRowLayout; }
const Layout& YearAccumulatorLayout() { return kYearAccLayout; }
const Layout& YearStatisticsLayout() { return kYearLayout; }

Text GetAddressLine(const uint8_t* block, int line) {
    if (line < 1 || line > static_cast<int>(address::kLines)) return {};
    return GetText(block, address::Line.at(kLine * static_cast<uint32_t>(line - 1)));
}

void SetAddressLine(uint8_t* block, int line, std::string_view v) {
    if (line < 1 || line > static_cast<int>(address::kLines)) return;
    SetText(block, address::Line.at(kLine * static_cast<uint32_t>(line - 1)), v);
}

// ---------------------------------------------------------------- InfoRec
#define TALLUX_ROW_INT(NAME, FIELD)                                                          \
    int32_t InfoRec::NAME(int row) const {                                                   \
        return validRow(row) ? GetInt(data(), FIELD.at(rowBase(row))) : 0;                   \
    }                                                                                        \
    void InfoRec::set##NAME(int row, int32_t v) {                                            \
        if (validRow(row)) SetInt(data(), FIELD.at(rowBase(row)), v);                        \
    }
#define TALLUX_ROW_MONEY(NAME, FIELD)                                                        \
    Money InfoRec::NAME(int row) const {                                                     \
        return validRow(row) ? GetMoney(data(), FIELD.at(rowBase(row))) : Money{};           \
    }                                                                                        \
    void InfoRec::set##NAME(int row, Money v) {                                              \
        if (validRow(row)) SetMoney(data(), FIELD.at(rowBase(row)), v);                      \
    }
// Both indexes are checked, since a row too high would not leave the table but hit another year:
// year 1, row 6 has the same offset as year 2, row 0.
#define TALLUX_ACC_INT(NAME, FIELD)                                                          \
    int32_t InfoRec::NAME(int year, int row) const {                                         \
        return validYear(year) && validRow(row) ? GetInt(data(), FIELD.at(accBase(year, row))) : 0; \
    }                                                                                        \
    void InfoRec::set##NAME(int year, int row, int32_t v) {                                  \
        if (validYear(year) && validRow(row)) SetInt(data(), FIELD.at(accBase(year, row)), v); \
    }
#define TALLUX_ACC_MONEY(NAME, FIELD)                                                        \
    Money InfoRec::NAME(int year, int row) const {                                           \
        return validYear(year) && validRow(row) ? GetMoney(data(), FIELD.at(accBase(year, row))) : Money{}; \
    }                                                                                        \
    void InfoRec::set##NAME(int year, int row, Money v) {                                    \
        if (validYear(year) && validRow(row)) SetMoney(data(), FIELD.at(accBase(year, row)), v); \
    }

Text InfoRec::KategoriKod(int row) const { return validRow(row) ? GetText(data(), feerow::Kod.at(rowBase(row))) : Text{}; }
void InfoRec::setKategoriKod(int row, std::string_view v) {
    if (validRow(row)) SetText(data(), feerow::Kod.at(rowBase(row)), v);
}
// Each use defines a getter and its setter; the field's offset within a row is shifted to the
// chosen row by at().
TALLUX_ROW_INT(KategoriAntal, feerow::Antal)
TALLUX_ROW_MONEY(KategoriAvgift, feerow::Avgift)
TALLUX_ROW_MONEY(KategoriSumma, feerow::Summa)
TALLUX_ROW_INT(KategoriFilter, feerow::Filter)
TALLUX_ACC_INT(StatAntalOrdinarie, yearacc::AntalOrdinarie)
TALLUX_ACC_INT(StatAntalEfteranm, yearacc::AntalEfteranm)
TALLUX_ACC_MONEY(StatAvgiftOrdinarie, yearacc::AvgiftOrdinarie)
TALLUX_ACC_MONEY(StatAvgiftEfteranm, yearacc::AvgiftEfteranm)

#undef TALLUX_ROW_INT
#undef TALLUX_ROW_MONEY
#undef TALLUX_ACC_INT
#undef TALLUX_ACC_MONEY

void InfoRec::clearYearStatistics(int year) {
    // The rows of a slot lie back to back from row 0, so one memset clears them all, and
    // neighbouring years are untouched.
    if (validYear(year)) std::memset(data() + accBase(year, 0), 0, yearacc::kYearSize);
}

// The pointer leads into this record, so writing through it changes the record. Check for null
// when the year may be out of range.
uint8_t* InfoRec::yearStatistics(int year) { return validYear(year) ? data() + accBase(year, 0) : nullptr; }

Text InfoRec::Girotext(int line) const {
    if (line < 1 || line > info::kGiroTexts) return {};
    return GetText(data(), info::GirotextLine.at(info::kGiroTextBase + 31 * static_cast<uint32_t>(line)));
}

void InfoRec::setGirotext(int line, std::string_view v) {
    if (line < 1 || line > info::kGiroTexts) return;
    SetText(data(), info::GirotextLine.at(info::kGiroTextBase + 31 * static_cast<uint32_t>(line)), v);
}

// One byte per key: key 1 at 1776, key 10 at 1785. A key out of range reads as 0.
int32_t InfoRec::Sortering(int key) const {
    if (key < 1 || key > info::kSortKeys) return 0;
    return GetInt(data(), info::SorteringKey.at(info::kSorteringBase + static_cast<uint32_t>(key)));
}

void InfoRec::setSortering(int key, int32_t v) {
    if (key < 1 || key > info::kSortKeys) return;
    SetInt(data(), info::SorteringKey.at(info::kSorteringBase + static_cast<uint32_t>(key)), v);
}

// ---------------------------------------------------------------- operations

void BlankMember(MedlRec& m) {
    m.bytes.fill(0);
    // Set after the fill, which would wipe it. "ZZ" is also the code BlankClub gives the last
    // category row, so a blank member counts there in a new club.
    m.setAv("ZZ");
    m.setLnr("9999");
}

void BlankClub(InfoRec& c) {
    c.bytes.fill(0);
    // Rows 1..4 keep their empty codes, which marks them as free for CountMemberIn to hand out.
    // All fees and counts in the table start at 0.
    c.setKategoriKod(feerow::kLast, "ZZ");
    c.setAnmAvgiftElit(100_kr);
    c.setAnmAvgiftUngdom(30_kr);
    c.setAnmAvgiftÖvriga(65_kr);
    c.setStartlisteavgift(10_kr);
    c.setResultatlisteavgift(20_kr);
    // The default order is the keys' own: key 1 holds 1, key 10 holds 10.
    for (int k = 1; k <= info::kSortKeys; ++k) c.setSortering(k, k);
    c.setTävlingsår(1);
    c.setMärkestabell(12);
}

// Starts at row 1, so the totals row is never returned and 0 can mean not found. With equal codes
// the lowest row wins, and an empty av matches the first unused row.
int FindCategoryRow(const InfoRec& c, std::string_view av) {
    for (int r = feerow::kFirst; r <= feerow::kLast; ++r)
        if (c.KategoriKod(r) == av) return r;
    return 0;
}

namespace {

// Row r's count changes by delta; its sum and the totals row follow.
void countRow(InfoRec& c, int r, int delta) {
    // Read before anything is stored: the totals row can only drop the old amount if it is still
    // known.
    const Money oldRowSum = c.KategoriSumma(r);
    c.setKategoriAntal(r, c.KategoriAntal(r) + delta);
    // Worked out anew from fee and count, so the count must be stored first.
    c.setKategoriSumma(r, c.KategoriAvgift(r) * c.KategoriAntal(r));
    c.setKategoriAntal(feerow::kTotals, c.KategoriAntal(feerow::kTotals) + delta);
    // The old row sum is exchanged for the new one without adding up the other rows. With a fee of
    // 65 and a count going from 2 to 3, the row goes from 130 to 195 and a total of 500 becomes
    // 565.
    c.setKategoriSumma(feerow::kTotals, c.KategoriSumma(feerow::kTotals) - oldRowSum + c.KategoriSumma(r));
}

}  // namespace

// Tries the row with this code, then the first unused row, then the last row. The return value
// tells the caller which one was counted, as it need not carry the code av.
int CountMemberIn(InfoRec& c, std::string_view av) {
    int r = FindCategoryRow(c, av);
    if (r == 0) {
        // Reached only when no row has the code, so a code is not given a second row. The test of
        // r ends the loop at the first free row.
        for (int i = feerow::kFirst; i <= feerow::kLast && r == 0; ++i) {
            if (c.KategoriKod(i).empty()) {
                r = i;
                c.setKategoriKod(i, av);
            }
        }
    }
    // With every row taken the member is counted in the last row, whose code stays as it is.
    if (r == 0) r = feerow::kLast;
    countRow(c, r, +1);
    return r;
}

// Falls back to the last row just as CountMemberIn does, so a member counted there for want of a
// free row is also taken out there. It claims no row, and a row whose count drops to 0 keeps its
// code.
int CountMemberOut(InfoRec& c, std::string_view av) {
    int r = FindCategoryRow(c, av);
    if (r == 0) r = feerow::kLast;
    countRow(c, r, -1);
    return r;
}

// Row 0 is refused because its sum is the total of the others, not a fee times a count. Counts do
// not change.
void SetCategoryFee(InfoRec& c, int row, Money fee) {
    if (row < feerow::kFirst || row > feerow::kLast) return;
    // Taken before the new sum overwrites it. With 4 members and a fee raised from 100 to 120, the
    // row goes from 400 to 480 and the total rises by 80.
    const Money oldRowSum = c.KategoriSumma(row);
    c.setKategoriAvgift(row, fee);
    c.setKategoriSumma(row, fee * c.KategoriAntal(row));
    c.setKategoriSumma(feerow::kTotals, c.KategoriSumma(feerow::kTotals) - oldRowSum + c.KategoriSumma(row));
}

}  // namespace tallux
