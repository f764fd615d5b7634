// Performance badges ("märken"): the badge categories of the national
// federation's table, the badge codes of an entry and the computation of the
// badge that a run earns from the running time, the winner's time, the class
// and the competition's badge category.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "store/ansi.h"

namespace tallux {

struct BadgeCategory {
    int16_t code;
    std::string_view text;  // ANSI
};

// The eight badge categories in the order the competition dialog steps
// through them (item 0 .. 7).
const std::array<BadgeCategory, 8>& BadgeCategories();
// The item (0..7) of a category code, or -1 for a code that is not in the list.
int BadgeCategoryItem(int16_t code);
// The text of a category code; the empty text for a code not in the list.
std::string_view BadgeCategoryText(int16_t code);

// The two-character text of a badge code 0..9 ("  ", " B", " S", " G", "uJ",
// "uB", "uS", "uG", "uE", "uM"); "  " for any other code.
std::string_view BadgeText(int code);
// The code (1..9) whose text equals `text`, else 0.
uint8_t BadgeCode(std::string_view text);

// A time in seconds rounded up to a whole minute; a time past the largest
// 32-bit value is held there.
int32_t RoundUpToMinute(int32_t t);

// The badge a run earns. `current` is the badge the entry has now (it is
// returned unchanged when the run is not judged: no badge category, a time of
// 0 or less, a class beginning with "Ö"). Times are whole seconds, `badgeTable`
// the competition's badge category code.
Text BadgeFor(std::string_view current, int32_t runTime, int32_t winnerTime, std::string_view designation,
              int16_t badgeTable);

}  // namespace tallux
