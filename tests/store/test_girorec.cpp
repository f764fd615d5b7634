/*
 * Checks the layout of GiroRec, its zero-terminated texts and the key made from payee and littera,
 * which is cut to 30 characters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "store/girorec.h"
#include "layout_checks.h"

using namespace tallux;

TEST(GiroRecLayout, FieldsAtThePublishedOffsets) {
    tallux::test::ExpectLayout(GiroRecLayout(), 1708,
                               {{"DeletedMark", 0, 4},   {"Message", 4, 1186},   {"Sender", 1190, 317},
                                {"ToAccount", 1507, 31}, {"OwnAccount", 1538, 31}, {"Amount", 1569, 31},
                                {"Recipient", 1600, 31}, {"Reference", 1631, 31}, {"Littera", 1662, 3},
                                {"Reserv1665", 1665, 43}});
    // The empty set means that no field of this record is changed by the code page conversion.
    tallux::test::ExpectConverted(GiroRecLayout(), {});
    static_assert(sizeof(GiroRec) == 1708);
}

TEST(GiroRec, ZeroTerminatedTextsKeepTheirTerminator) {
    GiroRec g;
    // Filled with a non-zero byte, so that a terminator found later must have been written by the
    // setter.
    g.bytes.fill(0x41);
    g.setMessage("Rad 1\r\nRad 2");
    EXPECT_EQ(g.Message(), "Rad 1\r\nRad 2");
    // The text is 5 + 2 + 5 = 12 characters, so its terminator lies 12 bytes into the field.
    EXPECT_EQ(g.bytes[4 + 12], 0);
    EXPECT_EQ(g.bytes[1190], 0x41);  // the sender is untouched
    g.setSender(std::string(400, 'x'));
    EXPECT_EQ(g.Sender().size(), 316u);  // room for the terminator
    EXPECT_EQ(g.bytes[1190 + 316], 0);
    EXPECT_EQ(g.bytes[1507], 0x41);
}

TEST(GiroKey, PayeeAndLittera) {
    // Without a littera the underscore is left out as well.
    EXPECT_EQ(GiroKey("Klubben", ""), "Klubben");
    EXPECT_EQ(GiroKey("Klubben", "A"), "Klubben_A");
    const std::string payee28(28, 'P');
    EXPECT_EQ(GiroKey(payee28, "AB"), payee28 + "_A");  // cut to 30: the last littera letter is lost
    GiroRec g;
    g.setRecipient("XXX");
    g.setLittera("B");
    EXPECT_EQ(GiroKey(g), "XXX_B");
}
