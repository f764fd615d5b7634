/*
 * Stores a font request in a printer block's font record and reads it back, unscaled and at
 * several scales, to check that no field is lost and neighbouring fonts stay untouched.
 */
#include <gtest/gtest.h>

#include "print/font.h"

using namespace tallux;

TEST(FontDescription, EveryFieldGoesThroughTheFiftyBytesAndTheScaleRounds) {
    FontRequest r;
    r.height = 57;
    r.width = -21;
    r.escapement = 900;
    r.orientation = 900;
    r.weight = 700;
    r.italic = true;
    r.underline = true;
    r.strikeOut = true;
    r.charSet = 0xEE;
    r.outPrecision = 3;
    r.clipPrecision = 2;
    r.quality = 1;
    r.pitchAndFamily = kPitchFixed | kFamilyModern;
    r.face = "Courier New";
    UtskrInst u;
    StoreFontRequest(r, u.printer().litenFont());
    EXPECT_EQ(FontRequestOf(u.printer().litenFont()), r);
    // Nothing spills into the neighbouring fonts.
    EXPECT_EQ(FontRequestOf(u.printer().mellanFont()), FontRequestOf(u.printer().storFont()));
    EXPECT_EQ(u.printer().mellanFont().height(), 0);

    struct Case {
        double scale;
        int height, width;
    };
    // Halves round away from zero: 57 at 0.5 is 28.5 and gives 29, and -21 gives -10.5 and so -11.
    // Height and width follow the scale, while the weight stays 700.
    for (const Case& c : {Case{1.0, 57, -21}, Case{0.5, 29, -11}, Case{1.0 / 3, 19, -7}, Case{0.125, 7, -3}}) {
        const FontRequest s = FontRequestOf(u.printer().litenFont(), c.scale);
        EXPECT_EQ(s.height, c.height) << c.scale;
        EXPECT_EQ(s.width, c.width) << c.scale;
        EXPECT_EQ(s.weight, 700);
    }
}
