/*
 * Checks the choice of a printer, the driver's settings, the font dialog and the coding of ports,
 * against a fake set of installed printers that records the calls made to it. A choice is opened
 * first, which fills the list and preselects the current printer; then the selection may be
 * changed before OK or setup writes to the printer block. That block lives inside the settings
 * record of each test, so results are read back from there. Printers are written as device, driver
 * and port separated by commas, which is why a port may not contain a comma of its own.
 */
#include <gtest/gtest.h>

#include "fixed_printers.h"
#include "print/devmode.h"
#include "print/printer_choice.h"
#include "scripted_ui.h"

using namespace tallux;
using tallux::test::FixedPrinters;
using tallux::test::ScriptedUi;

namespace {

struct ChoiceTest : ::testing::Test {
    FixedPrinters printers;
    ScriptedUi ui;
    UtskrInst u;
    // The block is returned by value but refers to the storage in u, so a setter called on this
    // temporary changes the record that the tests read afterwards.
    PrinterBlock block() { return u.printer(); }
    void use(const char* device, const char* driver, const char* port) {
        block().setDevice(device);
        block().setDriver(driver);
        block().setUtenhet(port);
    }
};

}  // namespace

TEST_F(ChoiceTest, ListsEveryPortSortedWithoutNoneAndPreselectsTheCurrentPrinter) {
    // Listed in unsorted order on purpose. Of the six, three remain: the two on ports or devices
    // containing "none" and the one without a driver are dropped, while the second port of
    // Kansliet keeps an entry of its own.
    printers.installed = {
        {"Kansliet", "CUPS", "ipp://skrivare/printers/kansli"},
        {"Arkiv", "CUPS", "usb://HP/LaserJet"},
        {"Kansliet", "CUPS", "socket://10.0.0.5"},  // the same printer on a second port
        {"Fax", "CUPS", "none"},                      // a port named None in any case
        {"Nonesuch", "CUPS", "lpd://host/q"},         // the four letters anywhere
        {"Trasig", "", "usb://x"},                    // no driver: not listed
    };
    use("kansliet", "cups", "SOCKET://10.0.0.5");
    PrinterChoice choice(block(), printers, ui);
    choice.open();
    EXPECT_EQ(PrinterChoice::caption(), "utenhet");
    ASSERT_EQ(choice.entries, (std::vector<Text>{"Arkiv,CUPS,usb://HP/LaserJet",
                                                 "Kansliet,CUPS,ipp://skrivare/printers/kansli",
                                                 "Kansliet,CUPS,socket://10.0.0.5"}));
    EXPECT_EQ(choice.selected, 2);  // letters compared without regard to case
    // The current text keeps the spelling in the block, not that of the list entry it was matched
    // with.
    EXPECT_EQ(choice.currentText(), "kansliet,cups,SOCKET://10.0.0.5");
    EXPECT_EQ(u.printer().device(), "kansliet");  // listing changes nothing
}

TEST_F(ChoiceTest, OnlyTheFirstTwentyPrintersAreListed) {
    for (int i = 0; i < 25; ++i) {
        // The leading zero keeps the sorted order equal to the numeric one, so that P19 is the
        // twentieth printer.
        const Text name = "P" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        printers.installed.push_back({name, "CUPS", "usb://a"});
        if (i == 3) printers.installed.push_back({name, "CUPS", "usb://b"});  // a second port counts once
    }
    PrinterChoice choice(block(), printers, ui);
    choice.open();
    // The limit counts printers and not entries: P00 to P19 are twenty, and the second port of P03
    // makes 21.
    ASSERT_EQ(choice.entries.size(), 21u);
    EXPECT_EQ(choice.entries.back(), "P19,CUPS,usb://a");
    // The block names no printer, so no entry matches and nothing is preselected.
    EXPECT_EQ(choice.selected, -1);
}

TEST_F(ChoiceTest, OkWithNothingListedOrSelectedSetsThePrinterAgain) {
    use("Kansliet", "CUPS", "usb://x");
    block().setHarDevMode(true);
    // A marker byte inside the stored driver settings, to show that OK leaves their contents alone
    // and not just the flag.
    block().devMode()[100] = 7;
    PrinterChoice choice(block(), printers, ui);
    choice.open();
    EXPECT_TRUE(choice.entries.empty());
    choice.ok();
    EXPECT_EQ(u.printer().printerText(), "Kansliet,CUPS,usb://x");
    EXPECT_TRUE(u.printer().harDevMode());  // OK keeps the driver settings
    EXPECT_EQ(u.printer().devMode()[100], 7);
    // OK asks nothing of the driver.
    EXPECT_TRUE(printers.calls.empty());
}

TEST_F(ChoiceTest, OkTakesTheSelectedEntryCutToEightyCharacters) {
    const Text port = "ipp://" + std::string(90, 'h');
    printers.installed = {{"Kansliet", "CUPS", port}};
    PrinterChoice choice(block(), printers, ui);
    choice.open();
    choice.selected = 0;
    choice.ok();
    EXPECT_EQ(u.printer().device(), "Kansliet");
    EXPECT_EQ(u.printer().utenhet(), Text("ipp://") + std::string(80 - 20, 'h'));
}

TEST_F(ChoiceTest, SetupStartsFromTheDriversSettingsThenFromThoseStored) {
    printers.installed = {{"Kansliet", "CUPS", "usb://a"}, {"Arkiv", "CUPS", "usb://b"}};
    use("Arkiv", "CUPS", "usb://b");
    block().setHarDevMode(true);  // settings of the old printer
    PrinterChoice choice(block(), printers, ui);
    choice.open();
    // Sorted, Arkiv is 0 and Kansliet 1. The stored settings belong to Arkiv and must not be fed
    // to the dialog of another printer.
    choice.selected = 1;  // Kansliet: another printer
    choice.setup();
    // The order matters: the driver is loaded, then asked how much room its settings need, and
    // only then is the dialog shown.
    EXPECT_EQ(printers.calls, (std::vector<std::string>{"load CUPS", "size", "dialog 6"}));
    ASSERT_TRUE(u.printer().harDevMode());
    // Decodes the stored bytes to make sure that they now belong to Kansliet, with the orientation
    // that came from the dialog.
    DriverSettings s;
    ASSERT_TRUE(DecodeDriverSettings(u.printer().devMode(), PrinterBlock::kDevModeSize, s));
    EXPECT_EQ(s.device, "Kansliet");
    EXPECT_EQ(s.orientation, 2);

    printers.calls.clear();
    choice.setup();  // the same entry again: from the settings just stored
    // The dialog's number goes from 6 to 14, now that there are stored settings of the same
    // printer to start from.
    EXPECT_EQ(printers.calls, (std::vector<std::string>{"load CUPS", "size", "dialog 14"}));
    EXPECT_EQ(choice.currentText(), "Kansliet,CUPS,usb://a");
}

TEST_F(ChoiceTest, SetupCancelledOrTooLargeOrWithoutDriver) {
    printers.installed = {{"Kansliet", "CUPS", "usb://a"}, {"Gammal", "HPPCL", "LPT1:"}};
    use("Kansliet", "CUPS", "usb://a");
    block().fillDevMode("Kansliet");
    block().setHarDevMode(true);
    // A copy of the bytes, since the block itself would show any change on both sides of the
    // comparison.
    const std::vector<uint8_t> before(u.printer().devMode(), u.printer().devMode() + PrinterBlock::kDevModeSize);

    PrinterChoice choice(block(), printers, ui);
    choice.open();
    ASSERT_EQ(choice.selected, 1);
    printers.confirm = false;
    choice.setup();
    // A cancelled dialog leaves both the flag and every byte of the earlier settings in place.
    EXPECT_TRUE(u.printer().harDevMode());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), u.printer().devMode()));

    // One byte above the largest size that is accepted. Setup stops after asking for the size, and
    // the flag is cleared, so the old settings no longer count.
    printers.settingsBytes = 1090;
    printers.calls.clear();
    choice.setup();
    EXPECT_EQ(printers.calls, (std::vector<std::string>{"load CUPS", "size"}));  // no dialog
    EXPECT_FALSE(u.printer().harDevMode());

    choice.selected = 0;  // Gammal: its driver is not on this system
    choice.setup();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Error! Kan ej ladda drivern \"HPPCL\" fel: 2");
    // Setup stores the selected printer before it loads the driver, so a failed load still leaves
    // the new printer in the block.
    EXPECT_EQ(u.printer().printerText(), "Gammal,HPPCL,LPT1:");  // the printer is already set
}

TEST_F(ChoiceTest, CancelRightAfterOpeningLeavesThePrinterAsItWas) {
    printers.installed = {{"Kansliet", "CUPS", "usb://a"}};
    use("Arkiv", "CUPS", "usb://b");
    struct CancelView : PrinterChoiceView {
        // Returns at once without calling OK, which is how a cancel looks to the caller.
        void run(PrinterChoice&) override {}
    } view;
    ChoosePrinter(view, block(), printers, ui);
    // Arkiv is not among the installed printers, and yet opening the list neither clears it nor
    // replaces it with the one that is.
    EXPECT_EQ(u.printer().printerText(), "Arkiv,CUPS,usb://b");
}

TEST(ReadDriverSettings, DriverThatCannotBeLoadedIsToldAndNothingChanges) {
    FixedPrinters printers;
    ScriptedUi ui;
    UtskrInst u;
    u.printer().setDriver("HPPCL");
    u.printer().setDevice("Gammal");
    EXPECT_FALSE(ReadDriverSettings(u.printer(), printers, ui));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Info);
    // This path names the driver with the ending ".drv" and gives no error number, unlike the
    // message from setup.
    EXPECT_EQ(ui.boxes[0].text, "Error! Kan ej ladda drivern \"HPPCL.drv\"");
    EXPECT_FALSE(u.printer().harDevMode());

    printers.installed = {{"Kansliet", "CUPS", "usb://a"}};
    u.printer().setDriver("CUPS");
    u.printer().setDevice("Kansliet");
    // Zero, a negative size and one that is too large are all refused, and none of them may set
    // the flag. The largest size accepted is 1089, tried below.
    for (int size : {0, -1, 1090}) {
        printers.settingsBytes = size;
        EXPECT_FALSE(ReadDriverSettings(u.printer(), printers, ui)) << size;
        EXPECT_FALSE(u.printer().harDevMode());
    }
    printers.settingsBytes = 1089;
    EXPECT_TRUE(ReadDriverSettings(u.printer(), printers, ui));
    EXPECT_TRUE(u.printer().harDevMode());
}

TEST(PickFont, PointSizeIsRoundedHalvesToEven) {
    // 105 is 10.5 points and goes down to 10, while 115 is 11.5 and goes up to 12, the even
    // neighbour each time. 5 is half a point and becomes 0. Values off the half, such as 106, go
    // to the nearest.
    const std::pair<int, int> cases[] = {{105, 10}, {115, 12}, {104, 10}, {106, 11}, {100, 10}, {125, 12}, {5, 0}};
    for (auto [tenths, points] : cases) EXPECT_EQ(PointsFromTenths(tenths), points) << tenths;
}

TEST(PickFont, OkCancelAndTheScreenInsteadOfThePrinter) {
    struct Dialog : FontDialog {
        std::optional<int> answer;
        std::vector<bool> printerFonts;
        // Answers in tenths of a point and, like a real dialog, changes the font only when it is
        // accepted. Each call notes whether printer fonts were asked for. The font is passed by
        // value but refers to the printer's own font record, so the new face is seen there.
        std::optional<int> choose(FontDesc font, bool printer) override {
            printerFonts.push_back(printer);
            if (answer) font.setFaceName("Liberation Serif");
            return answer;
        }
    } dialog;
    FixedPrinters printers;
    printers.installed = {{"Kansliet", "CUPS", "usb://a"}};
    ScriptedUi ui;
    UtskrInst u;
    u.printer().setDriver("CUPS");
    u.printer().setDevice("Kansliet");
    u.printer().storFont().setFaceName("Arial");

    dialog.answer = std::nullopt;
    // A cancel returns 0 points and leaves the face name as it was.
    EXPECT_EQ(PickFont(dialog, u.printer(), u.printer().storFont(), printers, ui), 0);
    EXPECT_EQ(u.printer().storFont().faceName(), "Arial");

    dialog.answer = 115;
    EXPECT_EQ(PickFont(dialog, u.printer(), u.printer().storFont(), printers, ui), 12);
    EXPECT_EQ(u.printer().storFont().faceName(), "Liberation Serif");
    EXPECT_TRUE(ui.boxes.empty());

    // Without the printer, the box names the driver and the screen is tried instead. That fails
    // here too and is told on the status line, yet the dialog is still shown, now for screen
    // fonts.
    u.printer().setDevice("Borta");  // no such printer: the screen's fonts
    printers.screenContextWorks = false;
    EXPECT_EQ(PickFont(dialog, u.printer(), u.printer().storFont(), printers, ui), 12);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::string("Kan ej skapa device context för utenheten CUPS"_ansi));
    ASSERT_FALSE(ui.statusLines.empty());
    EXPECT_EQ(ui.statusLines.back(), std::string("Kan ej skapa device context för skärmen"_ansi));
    EXPECT_EQ(dialog.printerFonts, (std::vector<bool>{true, true, false}));
}

TEST(PortFromUri, CommasCannotSplitAPrinterText) {
    const Text port = PortFromUri("file:///home/klubb/ut,1,a.pdf");
    EXPECT_EQ(port, "file:///home/klubb/ut%2C1%2Ca.pdf");
    Text text = "PDF-fil,PDF," + port, field;
    // Each call takes the next field off the front of the text, so after the third one the field
    // holds the port. A bare comma in the port would have ended it at "ut".
    NextField(text, field);
    NextField(text, field);
    NextField(text, field);
    EXPECT_EQ(UriFromPort(field), "file:///home/klubb/ut,1,a.pdf");
    // Only the upper-case form, the one written when coding, is turned back into a comma; "%2c"
    // stays as it is.
    EXPECT_EQ(UriFromPort("a%2Cb%2c"), "a,b%2c");
}
