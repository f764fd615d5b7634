/*
 * Decides whether a member passes the club's output filter, and lets that filter be edited or set
 * aside for a while. The settings live in the club record: MemberPasses reads them for one member
 * at a time, FilterSettings copies them out and writes them back, and FilterDialog edits its own
 * copy. A change in the dialog therefore reaches MemberPasses only after ok().
 */
#include "members/filter.h"

#include <cstring>

#include "store/clock.h"
#include "store/text.h"

namespace tallux {

namespace {

// The characters as a whole number; false when empty or not all digits.
bool numberOf(std::string_view s, int& out) {
    // Empty text must fail here: it would otherwise count as 0, which fullYear turns into 2000 for
    // reference year 2026. Both callers pass at most two characters, so v cannot overflow.
    if (s.empty()) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// The full year of two digits: the year within the hundred years up to the
// reference year.
int fullYear(int twoDigits, int referenceYear) {
    if (referenceYear < 100) return twoDigits;
    // The remainder is the age in years, 0 to 99. With reference year 2026, 85 gives 1941 % 100 =
    // 41 and so 1985; 26 gives 0 and stays 2026; 27 gives 99 and becomes 1927.
    return referenceYear - ((referenceYear - twoDigits) % 100);
}

}  // namespace

bool BirthYearPasses(std::string_view condition, std::string_view persnr, int referenceYear) {
    if (condition.empty()) return false;
    int year = 0;
    if (!numberOf(persnr.substr(0, 2), year)) return false;
    const char op = condition[0];
    const bool hasOp = op == '<' || op == '>' || op == '=';
    int value = 0;
    // Without an operator the digits start at the first character and the test is equality. A lone
    // "<" leaves no digits and fails.
    if (!numberOf(hasOp ? condition.substr(1, 2) : condition.substr(0, 2), value)) return false;
    // Both sides need full years, as two digits alone would misorder the centuries: for "<55" in
    // 2026, a member born "10" is 2010 against 1955 and fails, though 10 is less than 55.
    year = fullYear(year, referenceYear);
    value = fullYear(value, referenceYear);
    if (op == '<') return year < value;
    if (op == '>') return year > value;
    return year == value;
}

bool MemberPasses(const InfoRec& club, const MedlRec& member, bool filterOn) {
    if (!filterOn) return true;
    // One matching test is enough. With the filter on but no flag set and no condition, no member
    // passes.
    const Text av = member.Av();
    for (int row = 1; row <= 5; ++row)
        if (club.KategoriFilter(row) != 0 && av == club.KategoriKod(row)) return true;
    if (!member.Klass().empty() && club.FilterAktiva() != 0) return true;
    if (!member.Funkt().empty() && club.FilterFunktionärer() != 0) return true;
    const Text condition = club.FilterFödelseår();
    return !condition.empty() && BirthYearPasses(condition, member.Persnr(), theClock().NowYear());
}

FilterSettings FilterSettings::Of(const InfoRec& club) {
    FilterSettings f;
    for (int row = 1; row <= 5; ++row) f.categoryFlags[static_cast<std::size_t>(row - 1)] = club.KategoriFilter(row);
    f.aktiva = club.FilterAktiva();
    f.funktionarer = club.FilterFunktionärer();
    // These bytes are copied raw so that ApplyTo can put them back unchanged.
    std::memcpy(f.reserved1204.data(), club.data() + info::Reserv1204.offset, f.reserved1204.size());
    f.fodelsear = club.FilterFödelseår();
    f.sortering = SortSpecOf(club);
    return f;
}

// Without withSort the club keeps the sort order it has at this moment, even if it was changed
// after Of took the copy.
void FilterSettings::ApplyTo(InfoRec& club, bool withSort) const {
    for (int row = 1; row <= 5; ++row) club.setKategoriFilter(row, categoryFlags[static_cast<std::size_t>(row - 1)]);
    club.setFilterAktiva(aktiva);
    club.setFilterFunktionärer(funktionarer);
    std::memcpy(club.data() + info::Reserv1204.offset, reserved1204.data(), reserved1204.size());
    club.setFilterFödelseår(fodelsear);
    if (withSort) SetSortSpec(club, sortering);
}

// ------------------------------------------------------------ DLG_FILTER

FilterDialog::FilterDialog(InfoRec& club) : club_(club) {
    bool anyCategory = false;
    for (int row = 1; row <= 5; ++row) {
        const bool on = club.KategoriFilter(row) != 0;
        categories_[static_cast<std::size_t>(row - 1)] = on;
        anyCategory = anyCategory || on;
    }
    fodelsear_ = club.FilterFödelseår();
    // Buttons 101 and 104 are worked out from the category flags and the condition.
    buttons_[0] = anyCategory;
    buttons_[1] = club.FilterAktiva() != 0;
    buttons_[2] = club.FilterFunktionärer() != 0;
    buttons_[3] = !fodelsear_.empty();
}

Text FilterDialog::label(int ctl) const {
    switch (ctl) {
        case kKategorier: return "Kategorier";
        case kAktiva: return "Aktiva";
        case kFunktionarer: return Text("Funktionärer"_ansi);
        case kPersonnummer: return "Personnummer";
        default: break;
    }
    if (ctl >= kFirstCategory && ctl <= kLastCategory) return club_.KategoriKod(ctl - kFirstCategory + 1);
    return {};
}

bool FilterDialog::checked(int ctl) const {
    if (ctl >= kKategorier && ctl <= kPersonnummer) return buttons_[static_cast<std::size_t>(ctl - kKategorier)];
    if (ctl >= kFirstCategory && ctl <= kLastCategory)
        return categories_[static_cast<std::size_t>(ctl - kFirstCategory)];
    return false;
}

void FilterDialog::setChecked(int ctl, bool on) {
    if (ctl >= kKategorier && ctl <= kPersonnummer) buttons_[static_cast<std::size_t>(ctl - kKategorier)] = on;
    else if (ctl >= kFirstCategory && ctl <= kLastCategory)
        categories_[static_cast<std::size_t>(ctl - kFirstCategory)] = on;
}

void FilterDialog::setFodelsear(std::string_view ansi) {
    // Three characters hold an operator and two digits, as in "<55".
    fodelsear_ = Text(ansi.substr(0, kFodelsearWidth));
}

Text FilterDialog::focus(int ctl) const {
    switch (ctl) {
        case kKategorier: return Text("Filtrera olika avgiftskategorier");
        case kAktiva: return Text("Filtrera ur aktiva medlemmar");
        case kFunktionarer: return Text("Filtrera ur funktionärer"_ansi);
        case kPersonnummer: return Text("Filtrera enligt angivet födelseårsvillkor"_ansi);
        case kFodelsear: return Text("Ange t.ex. födelseår =55, <55, >55"_ansi);
        default: break;
    }
    if (ctl >= kFirstCategory && ctl <= kLastCategory) return Text("Filterera speciella avgiftskategorier");
    return {};
}

void FilterDialog::ok() {
    // Ticked boxes are stored as 1, whatever nonzero value was loaded.
    for (int row = 1; row <= 5; ++row) club_.setKategoriFilter(row, categories_[static_cast<std::size_t>(row - 1)] ? 1 : 0);
    club_.setFilterAktiva(buttons_[1] ? 1 : 0);
    club_.setFilterFunktionärer(buttons_[2] ? 1 : 0);
    club_.setFilterFödelseår(fodelsear_);
}

// Nothing to undo, since edits stay in the dialog's own fields until ok().
void FilterDialog::cancel() {}

}  // namespace tallux
