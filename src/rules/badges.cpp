/*
 * Judges which performance badge a run earns, and translates between badge codes, badge texts and
 * category codes through two fixed tables. BadgeFor screens out runs and classes that are not
 * judged, rounds the winner's time up to a whole minute and hands over to youthBadge or
 * adultBadge. Those two choose limits from the class text and the badge category, round the limits
 * up to a minute too and test the run against them, tightest first. A limit left at 0 can't be
 * met, because BadgeFor lets only times above 0 through.
 */
#include "rules/badges.h"

#include <climits>
#include <initializer_list>

namespace tallux {

namespace {

// The position is the dialog item and differs from the code: code 21 is item 5.
constexpr std::array<BadgeCategory, 8> kCategories = {{
    {0, "Ingen märkesredovisning"_ansi},
    {11, "1.1 VM,NOM,SM,SSM,NM,landskamper"},
    {12, "1.2 Internation.,nordisk,nationell"},
    {13, "1.3 Kretstävling"_ansi},
    {14, "1.4 När-, klubbmatch, föreningstäv"_ansi},
    {21, "2.1 RM (godkänd SOFT), militärmäst"_ansi},
    {22, "2.2 Militära distrikts-, korpmäst."_ansi},
    {23, "2.3 Skol-, korp-, lokala militärt."_ansi},
}};

// The index is the badge code, so the order must stay as it is for BadgeText and BadgeCode to
// agree with stored codes.
constexpr std::array<std::string_view, 10> kBadgeTexts = {"  ", " B", " S", " G", "uJ",
                                                          "uB", "uS", "uG", "uE", "uM"};

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

bool containsAny(std::string_view s, std::initializer_list<std::string_view> parts) {
    for (auto p : parts)
        if (contains(s, p)) return true;
    return false;
}

// a × b in 32 bits, held at the largest value instead of wrapping. Both are
// at least 0.
int32_t mulHeld(int32_t a, int32_t b) {
    int32_t r = 0;
    // The builtin reports overflow by returning true. With both factors at least 0, only the upper
    // end can be passed.
    if (__builtin_mul_overflow(a, b, &r)) return INT32_MAX;
    return r;
}

int32_t addHeld(int32_t a, int32_t b) {
    int32_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return INT32_MAX;
    return r;
}

// w × num div den for w ≥ 0, exact whenever the true result fits in 32 bits:
// w = q × den + r gives w × num div den = q × num + (r × num) div den, and
// r × num stays small (den ≤ 100, num ≤ 200).
int32_t share(int32_t w, int32_t num, int32_t den) {
    // With w = 3660 and 130 percent: 36 × 130 + 60 × 130 div 100 = 4680 + 78 = 4758.
    const int32_t q = w / den;
    const int32_t r = w % den;
    return addHeld(mulHeld(q, num), r * num / den);
}

int32_t percent(int32_t w, int32_t p) { return share(w, p, 100); }
int32_t tenths(int32_t w, int32_t n) { return share(w, n, 10); }

// Negative, so it differs both from a computed limit and from the 0 of a limit that was not set.
constexpr int32_t kTakingPart = -1;  // taking part is enough for this badge

// For "H16" in category 12 with w = 3600 the limits are 3960, 4320, 4680, 5400, 6300 and 7200, so
// a run of 4500 gives "uG".
Text youthBadge(int32_t t, int32_t w, std::string_view d, int16_t table) {
    int32_t m = 0, e = 0, g = 0, s = 0, b = 0, j = 0;
    // One set of limits serves the ages here, and a class with one of the listed parts gets none.
    // s, b and j are equal and s is tested first, so neither "uB" nor "uJ" comes out.
    if (table == 11) {
        if (!containsAny(d, {"U5", "U4", "U3", "U2", "U1", "DU", "HU", "INS", "C", "M", "L", "B", "A"})) {
            m = percent(w, 130);
            e = percent(w, 150);
            g = percent(w, 175);
            s = percent(w, 200);
            b = percent(w, 200);
            j = percent(w, 200);
        }
    } else if (containsAny(d, {"N1", "N2", "14B", "12B", "14L", "12L", "INSKOL", "HU", "DU", "U1", "U2", "U3",
                               "U4", "U5"})) {
        // The longer names must be tested before the bare ages: "H14B" stops here and does not
        // reach the "14" branch.
        j = kTakingPart;
    } else if (containsAny(d, {"16B", "N3", "16L"})) {
        b = kTakingPart;
        j = kTakingPart;
    } else if (contains(d, "10")) {
        b = percent(w, 150);
        j = percent(w, 200);
    } else if (contains(d, "12")) {
        g = percent(w, 110);
        s = percent(w, 130);
        b = percent(w, 150);
        j = percent(w, 200);
    } else if (contains(d, "14")) {
        e = percent(w, 110);
        g = percent(w, 120);
        s = percent(w, 150);
        b = percent(w, 175);
        j = percent(w, 200);
    } else if (contains(d, "16")) {
        m = percent(w, 110);
        e = percent(w, 120);
        g = percent(w, 130);
        s = percent(w, 150);
        b = percent(w, 175);
        j = percent(w, 200);
    }
    m = RoundUpToMinute(m);
    e = RoundUpToMinute(e);
    g = RoundUpToMinute(g);
    s = RoundUpToMinute(s);
    // Rounding would turn -1 into 0 and lose the mark.
    if (b != kTakingPart) b = RoundUpToMinute(b);
    if (j != kTakingPart) j = RoundUpToMinute(j);

    // b comes before j because the branch that marks b marks j too.
    if (b == kTakingPart) return "uB";
    if (j == kTakingPart) return "uJ";
    if (t <= m) return "uM";
    if (t <= e) return "uE";
    if (t <= g) return "uG";
    if (t <= s) return "uS";
    if (t <= b) return "uB";
    if (t <= j) return "uJ";
    return "  ";
}

Text adultBadge(int32_t t, int32_t w, std::string_view d, int16_t table) {
    int32_t g = 0, s = 0, b = 0;
    switch (table) {
        case 11:
            if (!containsAny(d, {"U5", "U4", "U3", "U2", "U1", "DU", "HU", "INS", "C", "M", "LÄTT"_ansi, "B", "A"})) {
                g = tenths(w, 12);
                s = tenths(w, 14);
                b = tenths(w, 15);
            }
            break;
        case 12:
        case 21:
        case 13:
        case 22:
            // C is looked for first, so a class with both C and B gets the C limit alone.
            if (contains(d, "C")) {
                b = tenths(w, 13);
            } else if (contains(d, "B") || contains(d, "M")) {
                s = tenths(w, 12);
                b = tenths(w, 15);
            } else {
                // Categories 13 and 22 leave g at 0, which rules out " G". With w = 3600 in
                // category 12 the limits are 3960, 5040 and 5400.
                if (table == 12 || table == 21) g = tenths(w, 11);
                s = tenths(w, 14);
                b = tenths(w, 15);
            }
            break;
        case 14:
        case 23:
            b = tenths(w, 13);
            break;
        default:
            break;
    }
    g = RoundUpToMinute(g);
    s = RoundUpToMinute(s);
    b = RoundUpToMinute(b);
    if (t <= g) return " G";
    if (t <= s) return " S";
    if (t <= b) return " B";
    return "  ";
}

}  // namespace

const std::array<BadgeCategory, 8>& BadgeCategories() { return kCategories; }

int BadgeCategoryItem(int16_t code) {
    for (std::size_t i = 0; i < kCategories.size(); ++i)
        if (kCategories[i].code == code) return static_cast<int>(i);
    return -1;
}

std::string_view BadgeCategoryText(int16_t code) {
    int i = BadgeCategoryItem(code);
    return i < 0 ? std::string_view{} : kCategories[static_cast<std::size_t>(i)].text;
}

std::string_view BadgeText(int code) {
    if (code < 0 || code >= static_cast<int>(kBadgeTexts.size())) return kBadgeTexts[0];
    return kBadgeTexts[static_cast<std::size_t>(code)];
}

uint8_t BadgeCode(std::string_view text) {
    // Starts at 1, so two blanks give 0 just as an unknown text does.
    for (std::size_t i = 1; i < kBadgeTexts.size(); ++i)
        if (text == kBadgeTexts[i]) return static_cast<uint8_t>(i);
    return 0;
}

int32_t RoundUpToMinute(int32_t t) {
    if (t % 60 == 0) return t;
    if (t < 0) return t - t % 60;  // towards zero is up for a negative time
    // 3601 becomes 3660. For 2147483647 the product would be 2147483700, so it is held.
    return mulHeld(t / 60 + 1, 60);
}

Text BadgeFor(std::string_view current, int32_t runTime, int32_t winnerTime, std::string_view designation,
              int16_t badgeTable) {
    if (badgeTable == 0) return Text(current);
    if (runTime <= 0 || winnerTime <= 0) return Text(current);
    if (designation.starts_with("Ö"_ansi)) return Text(current);

    const int32_t w = RoundUpToMinute(winnerTime);
    const bool youth = containsAny(designation, {"16", "14", "12", "10", "INSKOL", "HU", "DU", "U1", "U2", "U3",
                                                 "U4", "U5"});
    // Unlike the returns above, this one drops `current`: the answer is two blanks even if the
    // entry had a badge.
    if (containsAny(designation, {"P", "08", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "HD"}))
        return "  ";
    return youth ? youthBadge(runTime, w, designation, badgeTable)
                 : adultBadge(runTime, w, designation, badgeTable);
}

}  // namespace tallux
