/*
 * Works out what a class costs to enter and whether it suits a member's age, from the characters
 * of the designation alone. ClassFee finds the fee category, using AgeNumber where letters don't
 * settle it, and passes a late entry to LateFee, which reads the factor text with readDecimal. For
 * the age check, BirthYear must succeed first, and its year then goes to ClassCheck with the same
 * reference year. Tests run from special cases to general ones, so their order matters.
 */
#include "rules/classes.h"

#include <initializer_list>

namespace tallux {

namespace {

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool containsAny(std::string_view s, std::initializer_list<std::string_view> parts) {
    for (auto p : parts)
        if (contains(s, p)) return true;
    return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as the user types it in a fee field: leading blanks, an
// optional sign, digits with an optional fraction, trailing blanks. Anything
// else does not read as a number and counts as 0. The value is exact:
// units / scale.
struct Decimal {
    // The digits with the point left out: "1.5" is units 15, scale 10.
    int64_t units = 0;
    int64_t scale = 1;
};

Decimal readDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t end = s.size();
    while (end > i && s[end - 1] == ' ') --end;
    std::string_view t = s.substr(i, end - i);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    std::size_t k = 0;
    while (k < t.size() && isDigit(t[k])) ++k;
    // A digit must come before the point, so ".5" counts as 0.
    if (k == 0) return {};
    if (k < t.size()) {
        if (t[k] != '.') return {};
        std::size_t f = k + 1;
        while (f < t.size() && isDigit(t[f])) ++f;
        // Refuses a point without decimals, such as "1.", and anything after the decimals.
        if (f == k + 1 || f != t.size()) return {};
    }
    // A whole part of more than 15 digits is beyond every limit the rules
    // test against; decimals after the 15th change nothing they compute.
    constexpr int64_t kHuge = 1'000'000'000'000'000;
    Decimal d;
    bool fraction = false;
    int decimals = 0;
    for (char c : t) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (fraction) {
            // Stopping here keeps units × 10 + 9 and the scale well inside 64 bits.
            if (decimals == 15 || d.units >= kHuge) break;
            ++decimals;
            d.scale *= 10;
        } else if (d.units >= kHuge) {
            continue;
        }
        d.units = d.units * 10 + (c - '0');
    }
    if (negative) d.units = -d.units;
    return d;
}

constexpr std::string_view kDefaultClass = "Default klass angiven";
constexpr std::string_view kNoAgeGroup = "Fel klassbetecking! Ingen åldersgrupp angiven"_ansi;
constexpr std::string_view kUnderSix = "Åldern mindre än sex år"_ansi;
constexpr std::string_view kWrongAge = "Fel ålder i klassbeteckningen"_ansi;
constexpr std::string_view kNoClass = "Ingen klass angiven";
constexpr std::string_view kNoBirthYear = "Födelseår saknas!!"_ansi;
constexpr std::string_view kBadPersnr = "Fel tecken i personnumret, endast numerer tillåtna"_ansi;

constexpr std::string_view kOpenO = "O";
constexpr std::string_view kOpenOe = "Ö"_ansi;

bool isOpenClass(std::string_view d) { return contains(d, kOpenO) || contains(d, kOpenOe); }

}  // namespace

std::string_view FeeCategoryText(int category) {
    switch (category) {
        case kFeeElite: return "elit";
        case kFeeYouth: return "ungd";
        case kFeeOther: return "övr."_ansi;
        default: return "";
    }
}

uint8_t FeeCategoryFromText(std::string_view text) {
    // Relies on the categories being consecutive. An empty text matches none of them and gives 0.
    for (uint8_t c = kFeeElite; c <= kFeeOther; ++c)
        if (text == FeeCategoryText(c)) return c;
    return kFeeNone;
}

int16_t AgeNumber(std::string_view designation) {
    int32_t n = 0;
    for (char c : designation) {
        if (!isDigit(c)) continue;
        n = n * 10 + (c - '0');
        // Checked after each digit, so n is at most 32767 × 10 + 9 and can't overflow.
        if (n > INT16_MAX) return INT16_MAX;
    }
    return static_cast<int16_t>(n);
}

Money LateFee(Money fee, std::string_view lateFactor) {
    // Text before the star is ignored. "*1.5" multiplies by 15/10, while "+50" has no star and
    // adds 50.
    auto star = lateFactor.find('*');
    if (star != std::string_view::npos) {
        Decimal x = readDecimal(lateFactor.substr(star + 1));
        // Comparing against the scaled limit avoids division: for "*1.5" the test is 15 against
        // 100. A lone "*" reads as 0 and becomes 2.
        if (x.units <= 0 || x.units >= 10 * x.scale) x = {2, 1};
        return fee.scaled(x.units, x.scale);
    }
    Decimal x = readDecimal(lateFactor);
    if (x.units <= 0 || x.units >= 1000 * x.scale) x = {0, 1};
    return fee.plusFraction(x.units, x.scale);
}

ClassFeeResult ClassFee(char lateMark, std::string_view designation, std::string_view alternative,
                        const CompetitionFees& fees) {
    ClassFeeResult r;
    // The default for the early return and for ages 1 to 16 below, which set only the fee.
    r.category = kFeeYouth;
    // These classes return before the late step, so the late mark does not alter their fee.
    if (containsAny(designation, {"INSK", "HU", "DU", "U1", "U2", "U3", "U4", "U5"})) {
        r.fee = fees.youth;
        return r;
    }
    if (isOpenClass(designation)) {
        std::string_view alt = alternative.substr(0, kClassLen);
        // A blank is not an open class, so the recursion goes one level deep at most. Having no
        // digits, it pays the `other` fee.
        if (isOpenClass(alt)) alt = " ";
        return ClassFee(lateMark, alt, " ", fees);
    }
    const int16_t n = AgeNumber(designation);
    // The letter outranks the age: "H21E" and "D16E" both pay the elite fee.
    if (contains(designation, "E")) {
        r.fee = fees.elite;
        r.category = kFeeElite;
    } else if (n > 16) {
        r.fee = fees.other;
        r.category = kFeeOther;
    } else if (n != 0) {
        r.fee = fees.youth;
    } else {
        r.fee = fees.other;
        r.category = kFeeOther;
    }
    if (lateMark == 'E' || lateMark == 'e') r.fee = LateFee(r.fee, fees.lateFactor);
    return r;
}

// 2024 gives 124; values from 100 up switch on the rules for 2000 and later.
int16_t ReferenceYear(int calendarYear) { return static_cast<int16_t>(calendarYear - 1900); }

BirthYearResult BirthYear(std::string_view persnr, int16_t referenceYear) {
    BirthYearResult r;
    if (persnr.size() < 2) {
        r.message = Text(kNoBirthYear);
        return r;
    }
    std::string_view two = persnr.substr(0, 2);
    // A blank in front is accepted, so " 8" reads as 8.
    if (two[0] == ' ') two.remove_prefix(1);
    if (two.empty() || !isDigit(two[0]) || (two.size() == 2 && !isDigit(two[1]))) {
        r.message = Text(kBadPersnr);
        return r;
    }
    int year = 0;
    for (char c : two) year = year * 10 + (c - '0');
    if (year == 0 && referenceYear < 100) {
        r.message = Text(kBadPersnr);
        return r;
    }
    r.year = static_cast<int16_t>(year);
    return r;
}

Text ClassCheck(int16_t referenceYear, int16_t birthYear, std::string_view designation) {
    std::string_view d = designation.substr(0, kClassLen);
    // Must come first, since a text without digits would otherwise end as kNoAgeGroup.
    if (d == "**") return Text(kDefaultClass);
    if (d.empty()) return Text(kNoClass);

    const char c0 = d[0];
    // Only one leading character is skipped and digits must follow directly: "H21E" gives 21, but
    // "HU4" gives no age group.
    std::string_view rest = isDigit(c0) ? d : d.substr(1);
    int32_t a = 0;
    for (std::size_t i = 0; i < rest.size() && isDigit(rest[i]); ++i) {
        a = a * 10 + (rest[i] - '0');
        if (a > INT16_MAX) a = INT16_MAX;
    }
    if (a == 0) return Text(kNoAgeGroup);

    // With reference year 124, birth year 85 gives 39, while 8 gives 116, which is reduced to 16.
    int32_t age = int32_t{referenceYear} - int32_t{birthYear};
    // Two digits name a year within the last hundred years: from 2000 on a
    // member born 2008 has the birth year 8 and must not come out 116 years old.
    if (referenceYear >= 100 && age >= 100) age %= 100;
    if (age < 6) return Text(kUnderSix);

    // Tested before the ranges, where 17 would allow only ages 16 and 17.
    if (rest == "17N" && age >= 17) return {};
    if (c0 == 'N' && age <= 17) return {};

    // Both ends are included: 14 takes ages 13 to 14, 21 takes 21 to 34, 25 takes 25 to 34 and 40
    // takes 40 to 44.
    int32_t low = 0;
    int32_t high = 0;
    if (a <= 5) {
        // Level classes: U1..U5 are open to every young runner, N1..N5 (here
        // only past 17, younger runners fit above) to nobody older.
        low = a;
        high = c0 == 'N' ? 17 : 20;
    } else if (a <= 20) {
        low = a - 1;
        high = a;
    } else if (a == 21) {
        low = 21;
        high = 34;
    } else if (a <= 34) {
        low = a;
        high = 34;
    } else {
        low = a;
        high = a + 4;
    }
    if (age < low || age > high) return Text(kWrongAge);
    return {};
}

}  // namespace tallux
