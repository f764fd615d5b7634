/*
 * A picture is read position by position, and the same digit, free and separator tests serve
 * typing, checking and formatting. A full check trims the text, tests each character, then the
 * length, and only then reads the date groups as numbers, because that reading relies on digits
 * being present. Formatting only arranges characters and does not validate them.
 */
#include "ui/picture.h"

#include <vector>

#include "ui/entry_screen.h"

namespace tallux {
namespace {

bool isDigitPos(char p) { return p == '9' || p == 'y' || p == 'm' || p == 'd'; }
bool isFreePos(char p) { return p == '!'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Upper case on Windows-1252 codes (the free positions of a picture).
unsigned char upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // In Windows-1252 the accented capitals lie 0x20 below their small letters, but 0xF7 is the
    // division sign and must stay. The letters handled in the next two lines do not follow that
    // distance.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 0x10);
    if (c == 0xFF) return 0x9F;
    return c;
}

struct Group {
    char role;  // 'y', 'm', 'd' or '9'
    std::size_t start, len;
};

std::vector<Group> digitGroups(std::string_view picture) {
    std::vector<Group> groups;
    for (std::size_t i = 0; i < picture.size();) {
        if (!isDigitPos(picture[i])) { ++i; continue; }
        // A group is a run of one repeated character, so "yyyy-mm-dd" gives y at 0 with length 4,
        // m at 5 and d at 8. "yyyymmdd" also splits into three groups, but "99999999" is only one.
        std::size_t j = i;
        while (j < picture.size() && picture[j] == picture[i]) ++j;
        groups.push_back({picture[i], i, j - i});
        i = j;
    }
    return groups;
}

// The year, month and day groups of a date mask; false for other pictures.
bool dateGroups(std::string_view picture, Group& y, Group& m, Group& d) {
    auto groups = digitGroups(picture);
    if (groups.size() != 3) return false;
    bool named = false, anonymous = false;
    for (auto& g : groups) (g.role == '9' ? anonymous : named) = true;
    // A picture mixing '9' with named groups is not a date, since the roles of its groups would be
    // unclear.
    if (named && anonymous) return false;
    if (anonymous) {
        y = groups[0]; m = groups[1]; d = groups[2];
        return m.len == 2 && d.len == 2;
    }
    int found = 0;
    for (auto& g : groups) {
        if (g.role == 'y') { y = g; found |= 1; }
        if (g.role == 'm') { m = g; found |= 2; }
        if (g.role == 'd') { d = g; found |= 4; }
    }
    // Each role sets its own bit, so 7 means year, month and day were all found; a repeated role
    // leaves another bit unset.
    return found == 7;
}

int number(std::string_view text, const Group& g) {
    int v = 0;
    // The text must reach the end of the group and hold digits there; PictureCheck ensures both
    // before calling.
    for (std::size_t i = g.start; i < g.start + g.len; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

int daysInMonth(int year, int month, bool fourDigitYear) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1..12, as it indexes the table.
    if (month != 2) return days[month - 1];
    bool leap = fourDigitYear ? (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
                              : year % 4 == 0;  // two digits: 00 is 2000, a leap year
    return leap ? 29 : 28;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool PictureIsLiteral(std::string_view picture, std::size_t pos) {
    return pos < picture.size() && !isDigitPos(picture[pos]) && !isFreePos(picture[pos]);
}

int PictureCharCheck(std::string_view picture, std::size_t pos, unsigned char ch) {
    if (pos >= picture.size()) return kErrInput;
    char p = picture[pos];
    // Free positions are tested before the blank rule, so a space is accepted here but refused at
    // digits and separators. Codes from 0x80 up pass as well.
    if (isFreePos(p)) return ch >= 0x20 && ch != 0x7F ? 0 : kErrInput;
    if (ch == ' ') return kErrBlank;
    if (isDigitPos(p)) return isDigit(ch) ? 0 : kErrInput;
    return ch == static_cast<unsigned char>(p) ? 0 : kErrInput;
}

unsigned char PictureStoredChar(std::string_view picture, std::size_t pos, unsigned char ch) {
    if (pos < picture.size() && isFreePos(picture[pos])) return upper(ch);
    return ch;
}

int PictureCheck(std::string_view picture, std::string_view text, bool required) {
    // Trimming first makes a field of blanks count as empty.
    text = trimRight(text);
    if (text.empty()) return required ? kErrRequired : 0;
    if (text.size() > picture.size()) return kErrInput;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (int e = PictureCharCheck(picture, i, static_cast<unsigned char>(text[i]))) return e;
    // Free positions at the end may be missing: "99-99-99!!" needs 8 of its 10 characters, so
    // "24-05-17" is long enough and "24-05" gives kErrDate.
    std::size_t mandatory = picture.size();
    while (mandatory > 0 && isFreePos(picture[mandatory - 1])) --mandatory;
    Group y{}, m{}, d{};
    bool isDate = dateGroups(picture, y, m, d);
    if (text.size() < mandatory) return isDate ? kErrDate : kErrInput;
    if (!isDate) return 0;
    int year = number(text, y), month = number(text, m), day = number(text, d);
    // A date without month and day is the form's "not yet known" value that
    // new competitions carry; it is kept as it is.
    if (month == 0 && day == 0) return 0;
    // Only month and day both zero were let through above; "2024-05-00" still fails on its day.
    // The month test must precede daysInMonth.
    if (month < 1 || month > 12) return kErrDate;
    bool fourDigits = y.len == 4;
    // Year 0 is refused only with four digits, because 00 is a valid two-digit year.
    if (fourDigits && year == 0) return kErrDate;
    if (day < 1 || day > daysInMonth(year, month, fourDigits)) return kErrDate;
    return 0;
}

Text PictureFormat(std::string_view picture, std::string_view text) {
    text = trimRight(text);
    Text out;
    std::size_t t = 0;
    for (std::size_t i = 0; i < picture.size() && t < text.size(); ++i) {
        if (PictureIsLiteral(picture, i)) {
            out += picture[i];
            // A separator already in the text is consumed, otherwise the character waits for the
            // next position. The loop ends with the text, so "2024" gains no trailing separator.
            if (text[t] == picture[i]) ++t;
            continue;
        }
        out += static_cast<char>(PictureStoredChar(picture, i, static_cast<unsigned char>(text[t++])));
    }
    return Text(trimRight(out));
}

}  // namespace tallux
