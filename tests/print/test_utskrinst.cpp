/*
 * Pins down the byte layout of the print settings block, the splitting of a printer text into
 * fields, and the choice of printer. Values go in through the setters of UtskrInst and its
 * PrinterBlock and are read back from the raw bytes, so a setter and a getter that agree on a
 * wrong offset still fail. SetPrinter runs against a fixed list of printers and a scripted user
 * interface, and its outcome is read from the same block.
 */
#include <gtest/gtest.h>

#include "fixed_printers.h"
#include "print/printer_catalogue.h"
#include "print/utskrinst.h"
#include "scripted_ui.h"

using namespace tallux;
using tallux::test::FixedPrinters;
using tallux::test::le16;
using tallux::test::ScriptedUi;
using tallux::test::zText;

TEST(UtskrInst, FieldsLieAtTheirOffsets) {
    UtskrInst u;
    // Stops the test at once on another size, since the reads below go through a raw pointer with
    // no bounds check.
    ASSERT_EQ(u.bytes().size(), 1596u);
    // p works on u's own bytes, so what is set through it shows up in u.bytes() below.
    PrinterBlock p = u.printer();
    p.setDriver("CUPS");
    p.setDevice("Kansliet");
    p.setUtenhet("CUPS-ut");
    p.storFont().setHeight(-56);
    p.storFont().setWeight(700);
    p.storFont().setFaceName("Courier New");
    p.mellanFont().setHeight(44);
    p.litenFont().setFaceName("Arial");
    p.litenFont().setItalic(true);
    p.setStorPt(12);
    p.setMellanPt(10);
    p.setLitenPt(-3);
    p.setHarDevMode(true);
    p.setKolumner(3);
    p.setForhandstitt(true);
    u.setAvslutningsbild(1, true);
    u.setAvslutningsbild(21, true);
    u.setAvslutningsbild(22, true);  // outside: ignored
    u.setBildfil(std::string(70, 'x'));
    u.setBildAktiv(true);
    u.setBildSkala(20);

    const uint8_t* b = u.bytes().data();
    EXPECT_EQ(zText(b + 0, 81), "CUPS");
    EXPECT_EQ(zText(b + 81, 81), "Kansliet");
    EXPECT_EQ(zText(b + 162, 81), "CUPS-ut");
    // The three fonts take 50 bytes each, at 243, 293 and 343. The face name starts at 18 within a
    // font and has 32 bytes: 243 + 18 + 32 = 293, where the next font begins.
    EXPECT_EQ(le16(b + 243), -56);
    EXPECT_EQ(le16(b + 243 + 8), 700);
    EXPECT_EQ(zText(b + 243 + 18, 32), "Courier New");
    EXPECT_EQ(le16(b + 293), 44);
    EXPECT_EQ(b[343 + 10], 1);
    EXPECT_EQ(zText(b + 343 + 18, 32), "Arial");
    EXPECT_EQ(le16(b + 393), 12);
    EXPECT_EQ(le16(b + 395), 10);
    EXPECT_EQ(le16(b + 397), -3);
    EXPECT_EQ(b[399], 1);
    EXPECT_EQ(le16(b + 1489), 3);
    EXPECT_EQ(b[1491], 1);
    EXPECT_EQ(b[1492], 1);  // picture 1
    EXPECT_EQ(b[1512], 1);  // picture 21
    EXPECT_EQ(b[1513 + 58], 'x');
    EXPECT_EQ(b[1513 + 59], 0);  // Bildfil holds 59 characters
    EXPECT_EQ(b[1593], 1);
    EXPECT_EQ(le16(b + 1594), 20);
    EXPECT_TRUE(u.avslutningsbild(21));
    // Picture n lies at 1491 + n, so 22 would land on 1513, the first byte of Bildfil. That byte
    // is 'x' by now, so the getter must check the range itself to answer false.
    EXPECT_FALSE(u.avslutningsbild(22));
    EXPECT_EQ(u.bildfil().size(), 59u);
    EXPECT_EQ(p.printerText(), "Kansliet,CUPS,CUPS-ut");
}

TEST(UtskrInst, TextFieldsKeepTheirTerminator) {
    UtskrInst u;
    u.printer().setDevice(std::string(100, 'd'));
    u.printer().storFont().setFaceName(std::string(40, 'f'));
    EXPECT_EQ(u.printer().device().size(), 80u);
    EXPECT_EQ(u.bytes()[81 + 80], 0);
    EXPECT_EQ(u.printer().storFont().faceName().size(), 31u);
    EXPECT_EQ(u.printer().driver(), "");  // the neighbour is untouched
}

TEST(UtskrInst, OrientationLivesInTheDriverSettings) {
    UtskrInst u;
    EXPECT_EQ(u.printer().orientation(), 0);
    u.printer().setOrientation(2);
    const uint8_t* dm = u.bytes().data() + 400;
    // The offsets are those of the Windows DEVMODE with one-byte characters: size at 36, field
    // flags at 40, orientation at 44. Setting the orientation must also raise its flag bit, as the
    // value does not count without it.
    EXPECT_EQ(le16(dm + 44), 2);
    EXPECT_EQ(dm[40] & 1, 1);
    EXPECT_EQ(le16(dm + 36), 68);
    EXPECT_EQ(u.printer().orientation(), 2);
}

TEST(NextField, TakesUpToTheFirstComma) {
    Text text = "HP Laser,CUPS,,usb";
    Text field = "old";
    EXPECT_TRUE(NextField(text, field));
    EXPECT_EQ(field, "HP Laser");
    EXPECT_TRUE(NextField(text, field));
    EXPECT_EQ(field, "CUPS");
    // The comma is consumed although the answer is false, so the next call goes on with "usb".
    // False also means that the text is used up, but then the field keeps its old value, as the
    // last check shows.
    EXPECT_FALSE(NextField(text, field));  // empty field
    EXPECT_EQ(field, "");
    EXPECT_TRUE(NextField(text, field));
    EXPECT_EQ(field, "usb");
    EXPECT_EQ(text, "");
    field = "kept";
    EXPECT_FALSE(NextField(text, field));
    EXPECT_EQ(field, "kept");
}

TEST(SetPrinter, Cases) {
    struct Case {
        const char* text;
        const char* defaultText;
        bool result;
        const char* device;
        const char* driver;
        const char* output;
        bool devMode;
    };
    // An empty or one-character text gives the default printer. Parsing stops at the first missing
    // field, and the fields not reached hold the words device, driver and output: "Pdf,,CUPS"
    // leaves both driver and output so. Blanks around a name are kept. Pdf is not among the
    // installed printers, so it is accepted without driver settings.
    const Case cases[] = {
        {"", "Kansliet,CUPS,CUPS", true, "Kansliet", "CUPS", "CUPS", true},
        {"x", "Kansliet,CUPS,CUPS", true, "Kansliet", "CUPS", "CUPS", true},
        {"", "", false, "device", "driver", "output", false},
        {"Pdf, CUPS ,CUPS", "Kansliet,CUPS,CUPS", true, "Pdf", " CUPS ", "CUPS", false},
        {"Pdf,CUPS", "Kansliet,CUPS,CUPS", false, "Pdf", "CUPS", "output", false},
        {"Pdf,,CUPS", "", false, "Pdf", "driver", "output", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FixedPrinters printers;
        printers.defaultText = c.defaultText;
        printers.installed.push_back({"Kansliet", "CUPS", "CUPS"});
        ScriptedUi ui;
        UtskrInst u;
        EXPECT_EQ(SetPrinter(c.text, u.printer(), printers, ui), c.result);
        EXPECT_EQ(u.printer().device(), c.device);
        EXPECT_EQ(u.printer().driver(), c.driver);
        EXPECT_EQ(u.printer().utenhet(), c.output);
        EXPECT_EQ(u.printer().harDevMode(), c.devMode);
        if (c.devMode) {
            EXPECT_EQ(zText(u.bytes().data() + 400, 32), "Kansliet");
            EXPECT_EQ(u.printer().orientation(), 1);
        }
    }
}

TEST(SetPrinter, NoDefaultPrinterIsSaidOnTheStatusLine) {
    FixedPrinters printers;
    ScriptedUi ui;
    UtskrInst u;
    EXPECT_FALSE(SetPrinter("", u.printer(), printers, ui));
    ASSERT_EQ(ui.statusLines.size(), 1u);
    EXPECT_EQ(ui.statusLines[0], std::string("Ingen device funnen för \"\""_ansi));
}
