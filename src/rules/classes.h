// rules/: the rules of the sport that need no files: classes and fees here,
// badges (badges.h), a member's class against the member's age.
//
// Class designations: the age number in a designation, the fee category and
// entry fee of a class, the birth year in a personal number and the check of
// a member's class against the member's age.
//
// The system keeps no list of valid classes; every rule here is a fixed,
// case-sensitive substring test on the designation text. All texts are ANSI
// (Windows-1252) bytes. The functions are pure: the caller passes the
// competition's fees and the current year.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/ansi.h"
#include "store/money.h"

namespace tallux {

// A class designation holds at most this many characters.
inline constexpr std::size_t kClassLen = 8;

// Fee categories of an entry.
enum FeeCategory : uint8_t { kFeeNone = 0, kFeeElite = 1, kFeeYouth = 2, kFeeOther = 3 };

// "", "elit", "ungd", "övr." for the categories 0..3; the empty text for any
// other number.
std::string_view FeeCategoryText(int category);
// The category (1..3) whose text equals `text`, else 0.
uint8_t FeeCategoryFromText(std::string_view text);

// All digits of the designation in their order read as one number ("H21E" 21,
// "D21-2" 212); 0 without digits. A number above 32767 is held at 32767.
int16_t AgeNumber(std::string_view designation);

// What a competition charges: the three entry fees and the late-entry factor
// text (at most 4 characters, such as "*1.5" or "+50").
struct CompetitionFees {
    Money elite;
    Money youth;
    Money other;
    Text lateFactor;
};

struct ClassFeeResult {
    Money fee;
    uint8_t category = kFeeYouth;  // 1..3
};

// The fee and fee category of a class. `lateMark` is 'E' or 'e' for a late
// entry, a blank otherwise. `alternative` is the class an open class ("O" or
// "Ö" in it) pays as; an open alternative pays as a blank designation.
ClassFeeResult ClassFee(char lateMark, std::string_view designation, std::string_view alternative,
                        const CompetitionFees& fees);

// A late fee: `fee` with the surcharge that the late-entry factor text gives.
// "*x" multiplies by x (x outside 0 < x < 10 becomes 2), otherwise the text is
// an amount added (outside 0 < x < 1000 it adds nothing). The result is
// rounded to whole öre, halves away from zero.
Money LateFee(Money fee, std::string_view lateFactor);

// The reference year of the class check: the calendar year minus 1900.
int16_t ReferenceYear(int calendarYear);

// The two-digit birth year of a personal number, or the message that says why
// there is none.
struct BirthYearResult {
    int16_t year = 0;  // 0..99, valid when `message` is empty
    Text message;
    bool ok() const { return message.empty(); }
};

// `referenceYear` is the current year minus 1900. While it lies in the 1900s a
// personal number beginning "00" is refused as a mistyped number; from 2000 on
// it is a member born in 2000.
BirthYearResult BirthYear(std::string_view persnr, int16_t referenceYear);

// The check of a class against the member's age. `referenceYear` is the current
// year minus 1900, `birthYear` the two-digit birth year. From 2000 on the two
// digits of the birth year are read as the latest year not after the reference
// year (a member born 2008 is 16 in 2024). Returns the message (at most 80
// characters), or the empty text when the class fits.
Text ClassCheck(int16_t referenceYear, int16_t birthYear, std::string_view designation);

}  // namespace tallux
