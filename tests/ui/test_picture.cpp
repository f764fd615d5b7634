/*
 * Checks entry pictures such as "yyyy-mm-dd" and "99-99-99!!" at three levels: a whole text, a
 * single character position, and the layout of a stored text. The whole-text check runs as a
 * parameterised test over a table, where an expected error of 0 means the text is accepted; the
 * other two are checked call by call.
 */
#include <gtest/gtest.h>

#include "ui/entry_screen.h"
#include "ui/picture.h"

using namespace tallux;

namespace {

struct Case {
    const char* picture;
    const char* text;
    bool required;
    int error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. It
// makes a failing parameter readable instead of a dump of bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.picture << " \"" << c.text << "\" -> " << c.error; }

class PictureCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(PictureCheckTest, GivesTheValidationNumber) {
    const Case& c = GetParam();
    EXPECT_EQ(PictureCheck(c.picture, c.text, c.required), c.error) << c.picture << " \"" << c.text << "\"";
}

// The table pins down some choices. Month and day may both be 00, but one of them alone is a wrong
// date. 2000 and the two-digit 00 have a 29 February, 1900 has not. A text that is too short gives
// kErrDate, one that is too long kErrInput. A blank in place of a digit gives kErrBlank rather
// than kErrInput.
INSTANTIATE_TEST_SUITE_P(
    Dates, PictureCheckTest,
    ::testing::Values(
        // valid dates, with and without the free characters
        Case{"yyyy-mm-dd", "2024-02-29", false, 0}, Case{"yyyy-mm-dd", "2000-02-29", false, 0},
        Case{"yyyy-mm-dd", "1999-12-31", false, 0}, Case{"yyyy-mm-dd", "2024-01-01   ", false, 0},
        Case{"99-99-99!!", "95-06-12", false, 0}, Case{"99-99-99!!", "95-06-12A", false, 0},
        Case{"99-99-99!!", "95-06-12:2", false, 0}, Case{"99-99-99!!", "00-02-29", false, 0},
        Case{"99-99-99!!", "96-02-29", false, 0}, Case{"99-99-99!!", "95-06-12 B", false, 0},
        // the "not yet known" date of a new competition
        Case{"99-99-99!!", "99-00-00", false, 0}, Case{"yyyy-mm-dd", "2024-00-00", false, 0},
        // empty fields
        Case{"yyyy-mm-dd", "", false, 0}, Case{"yyyy-mm-dd", "          ", false, 0},
        Case{"yyyy-mm-dd", "", true, kErrRequired}, Case{"99-99-99!!", "   ", true, kErrRequired},
        // wrong month or day
        Case{"yyyy-mm-dd", "2024-13-01", false, kErrDate}, Case{"yyyy-mm-dd", "2024-00-10", false, kErrDate},
        Case{"yyyy-mm-dd", "2024-04-31", false, kErrDate}, Case{"yyyy-mm-dd", "2023-02-29", false, kErrDate},
        Case{"yyyy-mm-dd", "1900-02-29", false, kErrDate}, Case{"yyyy-mm-dd", "2024-05-00", false, kErrDate},
        Case{"yyyy-mm-dd", "0000-05-01", false, kErrDate}, Case{"99-99-99!!", "95-02-29", false, kErrDate},
        Case{"99-99-99!!", "95-13-01", false, kErrDate}, Case{"99-99-99!!", "95-06-32", false, kErrDate},
        // wrong length
        Case{"yyyy-mm-dd", "2024-05", false, kErrDate}, Case{"99-99-99!!", "95-06-1", false, kErrDate},
        Case{"yyyy-mm-dd", "2024-05-011", false, kErrInput}, Case{"99-99-99!!", "95-06-12ABC", false, kErrInput},
        // letters, blanks and wrong separators
        Case{"yyyy-mm-dd", "2024-0A-01", false, kErrInput}, Case{"99-99-99!!", "9x-06-12", false, kErrInput},
        Case{"yyyy-mm-dd", "2024/05/01", false, kErrInput}, Case{"yyyy-mm-dd", "20240501", false, kErrInput},
        Case{"yyyy-mm-dd", "2024-05- 1", false, kErrBlank}, Case{"99-99-99!!", " 5-06-12", false, kErrBlank}));

TEST(PictureChars, EachPositionTakesItsCharacters) {
    std::string_view p = "99-99-99!!";
    EXPECT_EQ(PictureCharCheck(p, 0, '7'), 0);
    EXPECT_EQ(PictureCharCheck(p, 0, 'a'), kErrInput);
    EXPECT_EQ(PictureCharCheck(p, 1, ' '), kErrBlank);
    EXPECT_EQ(PictureCharCheck(p, 2, '-'), 0);
    EXPECT_EQ(PictureCharCheck(p, 2, '5'), kErrInput);
    EXPECT_EQ(PictureCharCheck(p, 8, 'b'), 0);
    // The cast keeps the value at 0xE5; where char is signed, the plain literal would be negative.
    EXPECT_EQ(PictureCharCheck(p, 9, static_cast<unsigned char>('\xE5')), 0);  // å
    EXPECT_EQ(PictureCharCheck(p, 10, '1'), kErrInput);                       // beyond the picture
    EXPECT_TRUE(PictureIsLiteral(p, 5));
    EXPECT_FALSE(PictureIsLiteral(p, 8));
    EXPECT_EQ(PictureStoredChar(p, 8, 'b'), 'B');
    EXPECT_EQ(PictureStoredChar(p, 9, 0xE5), 0xC5);  // å -> Å
    EXPECT_EQ(PictureStoredChar(p, 0, '4'), '4');
}

TEST(PictureFormat, LaysStoredTextsIntoThePicture) {
    // Eight bare digits take their separators from the picture, and a month and day of 00 are laid
    // out like other digits.
    EXPECT_EQ(PictureFormat("yyyy-mm-dd", "20240000"), "2024-00-00");
    EXPECT_EQ(PictureFormat("yyyy-mm-dd", "2024-05-17"), "2024-05-17");
    EXPECT_EQ(PictureFormat("99-99-99!!", "950612a"), "95-06-12A");
    EXPECT_EQ(PictureFormat("99-99-99!!", "95-06-12  "), "95-06-12");
    EXPECT_EQ(PictureFormat("yyyy-mm-dd", ""), "");
    // Ten digits meet a picture with room for eight, so the last two fall away.
    EXPECT_EQ(PictureFormat("yyyy-mm-dd", "2024051799"), "2024-05-17");
}

}  // namespace
