/*
 * Prints label sheets to a recording surface and checks where labels land, which font they get,
 * when a new sheet or print job begins and what is left in the setup. A run is `StartSheet`, then
 * `PrintLabel` for each label, then `EndSheet`; in between, the sheet's row, column and number are
 * those of the last cell filled. `LabelCell` gives a cell in the setup's units, and `device` turns
 * it into the surface's units, in which the drawing is recorded. The setup is shared with the
 * sheet, and several tests check its values after the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_fixture.h"

using namespace tallux;
using Op = RecordingSurface::Op;

namespace {

struct Sheet : test::SheetFixture {};

// Rows and columns count from 1. The column pitch here is 703 and the row pitch 360, so row 2,
// column 3 begins at 2 + 2 * 703 = 1408 across and 360 down, and the label adds 600 by 320.
TEST_F(Sheet, PresetTwoCellsAreTheLabelsCentredInTheirPitch) {
    EXPECT_EQ(LabelCell(setup, 1, 1), (SheetRect{2, 0, 602, 320}));
    EXPECT_EQ(LabelCell(setup, 2, 3), (SheetRect{1408, 360, 2008, 680}));
    EXPECT_EQ(LabelCell(setup, 8, 1), (SheetRect{2, 2520, 602, 2840}));
}

TEST_F(Sheet, PresetTwoLabelsLandInTheirCellsRowByRow) {
    ASSERT_TRUE(sheet->StartSheet("test", setup, printSetting));
    for (int i = 1; i <= 6; ++i) sheet->PrintLabel(label("Namn " + std::to_string(i), "Gatan 1", "123 45 Orten"));
    EXPECT_EQ(sheet->row(), 2);
    EXPECT_EQ(sheet->column(), 3);
    EXPECT_EQ(sheet->labelsPrinted(), 6);
    sheet->EndSheet();
    // Label i sits in row (i - 1) / 3 + 1, column (i - 1) % 3 + 1, all its
    // lines inside the cell, centred across it.
    const auto texts = out().pageOps(0, Op::Text);
    ASSERT_EQ(texts.size(), 18u);
    for (int i = 0; i < 6; ++i) {
        const SheetRect d = device(LabelCell(setup, i / 3 + 1, i % 3 + 1));
        for (int line = 0; line < 3; ++line) {
            // Operations come in drawing order, three lines to a label, so line `line` of label
            // `i` is at 3 * i + line.
            const Op& op = *texts[static_cast<std::size_t>(3 * i + line)];
            EXPECT_TRUE(inside(op, d)) << i << " " << op.text << " at " << op.x << "," << op.y;
        }
        const Op& first = *texts[static_cast<std::size_t>(3 * i)];
        EXPECT_EQ(first.text, "Namn " + std::to_string(i + 1));
        EXPECT_EQ(first.fontHeight, 32);  // the large font fits
    }
    // Row 2, column 3 by hand: the cell 1408..2008 x 360..680 is 1663..2372
    // x 425..803 in device units; the longest line (12 characters of 16)
    // is 192 wide, three lines of 32 are 96 high; half the spare room,
    // rounded, goes left and above.
    const Op& last = *texts[15];
    EXPECT_EQ(last.text, "Namn 6");
    // The cell is 709 wide and 378 high. Across, 709 - 192 = 517 is spare, half of it rounded up
    // to 259; down, 378 - 96 = 282 gives 141.
    EXPECT_EQ(last.x, 1663 + 259);
    EXPECT_EQ(last.y, 425 + 141);
    EXPECT_EQ(out().calls.front(), "startdoc TALLUX:test");
}

// The labels are made narrow enough for ten to fit across the page, so the limit of eight is what
// moves the ninth to row 2.
TEST_F(Sheet, MoreThanEightAcrossPrintEightAndTheSetupKeepsEight) {
    useGrid(10, 2);
    setup.setBredd(200);
    setup.setDelningXLed(200);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    for (int i = 0; i < 9; ++i) sheet->PrintLabel(label("x"));
    EXPECT_EQ(sheet->row(), 2);
    EXPECT_EQ(sheet->column(), 1);
    sheet->EndSheet();
    EXPECT_EQ(setup.antalIBredd(), 8);
}

TEST_F(Sheet, CopiesFillConsecutiveCellsAndNoneAsksForThem) {
    useGrid(3, 8);
    setup.setKopiorAvVarje(3);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    sheet->PrintLabel(label("A"));
    sheet->PrintLabel(label("B"));
    sheet->EndSheet();
    std::vector<std::string> t;
    for (const Op* op : out().pageOps(0, Op::Text)) t.push_back(op->text);
    // With three columns the copies of A fill row 1, so operation 3, checked next, is the first
    // copy of B at the start of row 2.
    EXPECT_EQ(t, (std::vector<std::string>{"A", "A", "A", "B", "B", "B"}));
    // Row 2 is 354..709 in device units: 162 (161.5 rounded) above the text.
    EXPECT_EQ(out().pageOps(0, Op::Text)[3]->y, 354 + 162);

    // Zero copies makes `StartSheet` ask for the number.
    setup.setKopiorAvVarje(0);
    ui.numberAnswers.push_back(2);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    EXPECT_EQ(ui.numberPrompts.back(), "Antal kopior:");
    EXPECT_EQ(sheet->copies(), 2);
    sheet->PrintLabel(label("C"));
    EXPECT_EQ(sheet->column(), 2);
    sheet->EndSheet();
    // Neither the 0 nor the answer 2 stays in the setup; the answer holds for that run only.
    EXPECT_EQ(setup.kopiorAvVarje(), 1);
}

// Eight cells to a sheet, so the ninth label opens sheet 2. With 64 more there are 73 labels, nine
// full sheets and one label on the tenth.
TEST_F(Sheet, NewSheetsEjectPagesAndEveryEighthStartsAJob) {
    useGrid(2, 4);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    for (int i = 0; i < 8; ++i) sheet->PrintLabel(label("x"));
    EXPECT_EQ(sheet->sheet(), 1);
    sheet->PrintLabel(label("ninth"));
    EXPECT_EQ(sheet->sheet(), 2);
    EXPECT_EQ(sheet->row(), 1);
    EXPECT_EQ(sheet->column(), 1);
    // The number is padded to two characters, hence two spaces before 2 but one before 10.
    EXPECT_EQ(host.text(PrintEngine::kStatusLine1 + 1), "Ark nr:  2");
    for (int i = 0; i < 8 * 8; ++i) sheet->PrintLabel(label("y"));
    EXPECT_EQ(sheet->sheet(), 10);
    sheet->EndSheet();
    int jobs = 0;
    // `rfind` from position 0 tests for a prefix, and the comparison adds 1 for each match.
    for (const auto& c : out().calls) jobs += c.rfind("startdoc", 0) == 0;
    // Jobs begin at sheets 1, 2 and 10: the first change of sheet starts one, and so does the
    // eighth after it.
    EXPECT_EQ(jobs, 3);
    EXPECT_NE(std::find(out().calls.begin(), out().calls.end(), "startdoc Ark nr:  2"), out().calls.end());
    EXPECT_NE(std::find(out().calls.begin(), out().calls.end(), "startdoc Ark nr: 10"), out().calls.end());
    // The ninth label is at the top left of the second page.
    const auto second = out().pageOps(1, Op::Text);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front()->text, "ninth");
    // Fonts selected during the run must all have been given back by its end.
    EXPECT_EQ(engine->fontDepth(), 0);
    EXPECT_TRUE(boxTexts().empty());
}

// Row 11 would begin 10 * 30 = 300 mm down, and an A4 page is 297 mm high, so the eleventh label
// goes to row 1 of the next sheet.
TEST_F(Sheet, ACellBeyondThePageStartsANewSheet) {
    useGrid(1, 12);  // 12 rows of 30 mm: rows 11 and 12 begin below an A4 page
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    for (int i = 0; i < 11; ++i) sheet->PrintLabel(label("x"));
    EXPECT_EQ(sheet->sheet(), 2);
    EXPECT_EQ(sheet->row(), 1);
    sheet->EndSheet();
}

// A first line of "bitmap", in capitals or not, makes a picture label whose second line names the
// picture. It works with `setBilder(false)`. A file that cannot be read still counts as a printed
// label, but draws no picture and leaves a message.
TEST_F(Sheet, PictureLabelsAreStretchedOverTheCell) {
    setup.setBilder(false);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    sheet->PrintLabel(label("bitmap", "bitm_soccer"));
    sheet->PrintLabel(label("BITMAP", "/nonexistent/LOGGA.BMP"));
    EXPECT_EQ(sheet->labelsPrinted(), 2);
    sheet->EndSheet();
    const auto pics = out().pageOps(0, Op::Picture);
    ASSERT_EQ(pics.size(), 1u);
    const SheetRect d = device(LabelCell(setup, 1, 1));
    EXPECT_EQ(pics[0]->x, d.left + 1);
    EXPECT_EQ(pics[0]->y, d.top + 1);
    EXPECT_EQ(pics[0]->x2 - pics[0]->x, d.right - d.left);
    EXPECT_EQ(pics[0]->y2 - pics[0]->y, d.bottom - d.top);
    EXPECT_NE(std::find(ui.statusLines.begin(), ui.statusLines.end(), utf8ToAnsi("Kan ej läsa filen /nonexistent/LOGGA.BMP")),
              ui.statusLines.end());
}

TEST_F(Sheet, ALabelTooLargeForTheLargeFontIsDrawnSmallerAndCentred) {
    useGrid(1, 2);
    // A cell of 591 x 118 device units and a line of 30 characters: the
    // large font (120 high) is too high; the medium one (60 high, 30 wide)
    // wraps it into two lines, 120 high, too high again; the small one
    // (24 high, 12 wide) fits on one line 360 wide.
    setup.printer().storFont().setHeight(-120);
    setup.printer().mellanFont().setHeight(-60);
    setup.printer().litenFont().setHeight(-24);
    // Height and pitch are equal, so the rows touch; 100 setup units come to the 118 device units
    // above.
    setup.setHojd(100);
    setup.setDelningYLed(100);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    sheet->PrintLabel(label("Aaaaaaaaaaaaa Bbbbbbbbbbbbbbbb"));
    sheet->EndSheet();
    const auto t = out().pageOps(0, Op::Text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->fontHeight, 24);
    const SheetRect d = device(LabelCell(setup, 1, 1));
    // Adding 1 before halving rounds a half upwards: 591 - 360 = 231 gives 116 to the left, and
    // 118 - 24 = 94 gives 47 above.
    EXPECT_EQ(t[0]->x, d.left + ((d.right - d.left) - 360 + 1) / 2);
    EXPECT_EQ(t[0]->y, d.top + ((d.bottom - d.top) - 24 + 1) / 2);
}

TEST_F(Sheet, FreeCellsAndClosingPicturesFillTheLastSheetOnly) {
    useGrid(3, 8);
    setup.setBilder(true);
    printSetting.setAvslutningsbild(5, true);
    printSetting.setAvslutningsbild(6, true);
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    for (int i = 0; i < 10; ++i) sheet->PrintLabel(label("x"));
    EXPECT_EQ(sheet->row(), 4);
    EXPECT_EQ(sheet->column(), 1);
    // Ten labels in 24 cells leave 14. `EndSheet` then draws the closing pictures, starting in the
    // cell after the last label.
    EXPECT_EQ(sheet->FreeCells(), 14);
    sheet->EndSheet();
    const auto pics = out().pageOps(0, Op::Picture);
    ASSERT_EQ(pics.size(), 3u);
    // Cells 11, 12, 13: row 4, columns 2 and 3, then row 5 column 1.
    EXPECT_EQ(pics[0]->x, device(LabelCell(setup, 4, 2)).left + 1);
    EXPECT_EQ(pics[1]->x, device(LabelCell(setup, 4, 3)).left + 1);
    EXPECT_EQ(pics[2]->y, device(LabelCell(setup, 5, 1)).top + 1);
    EXPECT_EQ(out().pages(), 1);

    // A full sheet gets none, and no sheet is started for them.
    ASSERT_TRUE(sheet->StartSheet("t", setup, printSetting));
    // Exactly fills the 3 by 8 grid. The recording now shows this run alone, without the three
    // pictures of the one before.
    for (int i = 0; i < 24; ++i) sheet->PrintLabel(label("x"));
    EXPECT_EQ(sheet->FreeCells(), 0);
    sheet->EndSheet();
    EXPECT_TRUE(out().pageOps(0, Op::Picture).empty());
    EXPECT_EQ(out().pages(), 1);
}

// After a failed start `PrintLabel` and `EndSheet` may still be called and do nothing visible. The
// copies end at 1 as after a normal run, neither the 0 set here nor the scripted 4.
TEST_F(Sheet, APrinterThatCannotBeOpenedPrintsNothingAndRestoresTheSetup) {
    host.failOpen = true;
    setup.setKopiorAvVarje(0);
    ui.numberAnswers.push_back(4);
    EXPECT_FALSE(sheet->StartSheet("t", setup, printSetting));
    sheet->PrintLabel(label("x"));
    sheet->EndSheet();
    EXPECT_EQ(setup.kopiorAvVarje(), 1);
    EXPECT_EQ(sheet->labelsPrinted(), 0);
}

}  // namespace
