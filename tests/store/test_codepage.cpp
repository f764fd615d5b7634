/*
 * Checks the two byte tables between code page 850, called OEM, and Windows-1252, called ANSI.
 * Fixed Swedish letters, glibc's iconv and a list of look-alikes each cover a part of the tables.
 * Since one byte becomes one byte, texts and record fields can be converted in place without a
 * change of length.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include "store/text.h"

using namespace tallux;

namespace {

// One byte through glibc's converter; nothing when the target lacks it.
std::optional<unsigned char> iconvByte(const char* to, const char* from, unsigned char c) {
    iconv_t cd = iconv_open(to, from);
    // An unknown converter gives no result rather than a failure. The number of comparisons is
    // checked later, so a missing code page cannot pass unnoticed.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(c)};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // The bytes written are the buffer size less what is left in ol. Anything but exactly one byte
    // counts as no counterpart.
    if (r == static_cast<std::size_t>(-1) || sizeof out - ol != 1) return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}

}  // namespace

TEST(CodePage, SwedishLettersHaveTheirCodes) {
    struct Case { unsigned char oem, ansi; };
    const Case cases[] = {{132, 228}, {134, 229}, {148, 246}, {142, 196}, {143, 197}, {153, 214},
                          {129, 252}, {154, 220}, {130, 233}, {144, 201}, {145, 230}, {146, 198}};
    for (auto c : cases) {
        EXPECT_EQ(OemToAnsiChar(c.oem), c.ansi) << int(c.oem);
        EXPECT_EQ(AnsiToOemChar(c.ansi), c.oem) << int(c.ansi);
    }
    EXPECT_EQ(OemToAnsiText("\x8F""sa \x99""stlund"), "Åsa Östlund"_ansi);
    EXPECT_EQ(AnsiToOemText("Tävlingsår"_ansi), "T\x84vlings\x86r");
}

TEST(CodePage, AgreesWithIconvWhereBothHaveTheCharacter) {
    int compared = 0;
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        if (auto a = iconvByte("CP1252", "CP850", u)) {
            EXPECT_EQ(OemToAnsiChar(u), *a) << "OEM " << c;
            ++compared;
        }
        if (auto o = iconvByte("CP850", "CP1252", u)) {
            EXPECT_EQ(AnsiToOemChar(u), *o) << "ANSI " << c;
            ++compared;
        }
    }
    // Every ANSI character but 0x80..0x9F has an OEM counterpart, so both
    // directions must have been checked on most of the table.
    EXPECT_GT(compared, 400);
}

TEST(CodePage, CharactersWithoutCounterpartGetALookAlike) {
    struct Case { unsigned char from, to; };
    // Line-drawing characters become the nearest ASCII sign, a single line - and a double one =.
    // Shades and blocks have none and become question marks.
    const Case oemToAnsi[] = {{0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xCD, '='}, {0xBA, '|'},
                              {0xC9, '+'}, {0xD5, 'i'}, {0xB0, '?'}, {0xDB, '?'}};
    for (auto c : oemToAnsi) EXPECT_EQ(OemToAnsiChar(c.from), c.to) << int(c.from);
    // 0x83 is the exception in this list: code page 850 has that character, at 0x9F.
    const Case ansiToOem[] = {{0x80, 'E'}, {0x91, '\''}, {0x93, '"'}, {0x96, '-'}, {0x97, '-'},
                              {0x8A, 'S'}, {0x9F, 'Y'}, {0x81, '?'}, {0x83, 0x9F}};
    for (auto c : ansiToOem) EXPECT_EQ(AnsiToOemChar(c.from), c.to) << int(c.from);
}

TEST(CodePage, AnsiTextSurvivesTheTripToDiskAndBack) {
    for (int c = 0; c < 256; ++c) {
        // Several of these share one look-alike, as 0x96 and 0x97 both become a hyphen, so the way
        // back cannot restore them.
        if (c >= 0x80 && c < 0xA0 && c != 0x83) continue;  // no OEM counterpart
        const auto u = static_cast<unsigned char>(c);
        EXPECT_EQ(OemToAnsiChar(AnsiToOemChar(u)), u) << c;
    }
}

TEST(CodePage, LengthNeverChangesEvenPastTheShortTextLimit) {
    // 600 is more than a one-byte length can count.
    Text longText(600, '\x84');
    EXPECT_EQ(OemToAnsiText(longText), Text(600, '\xE4'));
    EXPECT_EQ(AnsiToOemText(Text(600, '\x96')), Text(600, '-'));
    // The zero in the middle must not end the work: the length passed in decides, and the 0x94
    // after it is converted too.
    char field[5] = {'\x86', 'r', '\0', '\x94', 'z'};
    OemToAnsiBytes(field, sizeof field);
    EXPECT_EQ(std::string(field, 5), std::string("\xE5r\0\xF6z", 5));
    AnsiToOemBytes(field, sizeof field);
    EXPECT_EQ(std::string(field, 5), std::string("\x86r\0\x94z", 5));
}
