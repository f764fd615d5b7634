/*
 * Checks the _ansi literal and the UTF-8 conversions against Windows-1252, where a character
 * becomes one byte, or a question mark if the code page lacks it.
 */
#include <gtest/gtest.h>

#include "store/ansi.h"

using namespace tallux;

TEST(AnsiLiteral, SwedishLettersBecomeWindows1252Bytes) {
    constexpr std::string_view s = "åäöÅÄÖ é€"_ansi;
    // Nine characters must give nine bytes, although their UTF-8 form is longer.
    ASSERT_EQ(s.size(), 9u);
    const unsigned char want[] = {229, 228, 246, 197, 196, 214, 32, 233, 0x80};
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(s[i]), want[i]) << i;
}

TEST(AnsiLiteral, RoundTripThroughUtf8) {
    std::string u = "Tävlingsår: Söndag – “citat” ÿ";
    EXPECT_EQ(ansiToUtf8(utf8ToAnsi(u)), u);
    EXPECT_EQ(utf8ToAnsi("日本"), "??");
}
