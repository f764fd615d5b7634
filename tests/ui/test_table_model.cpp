/*
 * Exercises a table whose cells lie in one byte buffer of fixed-size rows, with columns that say
 * where a cell lies and how it is shown, parsed and stepped. Texts from an editor go through
 * setCellText, which converts them into the buffer or returns an error code, and the getters read
 * the same bytes back. A recording subclass is both model and view and logs its notifications in
 * one list, so their order can be checked. Rows and columns of cells count from 1, and header 0
 * belongs to the row titles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/real48.h"
#include "ui/table_model.h"

using namespace tallux;

namespace {

// A table shaped like the entry tables: name, category step, late toggle,
// placing and time, 20-byte rows.
std::vector<TableColumn> columns() {
    // namn takes a length byte and 6 characters (bytes 0 to 6), avg. bytes 7 to 11, the toggle the
    // single byte 12 without a length, plac 13 and 14, ltid 15 to 18. Byte 19 is free. Columns
    // must not overlap or reach past the row.
    return {TextColumn("namn", "namn anmäld medlem"_ansi, 0, 6),
            StepColumn("avg.", "avgiftskategori", 7, 4, {"", "elit", "ungd", Text("övr."_ansi)}),
            StepColumn("e", "markera för efteranmäld"_ansi, 12, 0, {" ", "X"}),
            NumberColumn("plac", "", 13),
            TimeColumn("ltid", "", 15, 3)};
}

class RecordingTable : public TableModel, public TableView {
public:
    // Members are constructed before the constructor body runs, so the log exists by the time the
    // view is attached.
    RecordingTable() : TableModel(columns(), 20, 5, "Rad") { attach(this); }
    std::vector<std::string> log;
    void redrawCell(int r, int c) override { log.push_back("redraw " + std::to_string(r) + "," + std::to_string(c)); }
    void redrawRow(int r) override { log.push_back("row " + std::to_string(r)); }
    void commitEdit() override { log.push_back("commit"); }
    void showCell(int r, int c) override { log.push_back("show " + std::to_string(r) + "," + std::to_string(c)); }

protected:
    void cellEntered(int r, int c) override { log.push_back("in " + std::to_string(r) + "," + std::to_string(c)); }
    void cellLeft(int r, int c) override { log.push_back("out " + std::to_string(r) + "," + std::to_string(c)); }
};

TEST(TableModel, HeadersAndSizes) {
    RecordingTable t;
    EXPECT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.columnCount(), 5);
    EXPECT_EQ(t.headerText(0), "Rad");
    EXPECT_EQ(t.headerText(1), "namn");
    EXPECT_EQ(t.headerText(6), "");
    EXPECT_EQ(t.rowHeaderText(3), "Rad 3");
    EXPECT_EQ(t.helpText(1), Text("namn anmäld medlem"_ansi));
    EXPECT_EQ(t.buffer().size(), 100u);
}

TEST(TableModel, CellAddressesAreInTheRowBuffer) {
    RecordingTable t;
    EXPECT_EQ(t.cellAddress(1, 1), t.buffer().data());
    // Row 2 starts at byte 20 and column 4 at byte 13 of its row.
    EXPECT_EQ(t.cellAddress(2, 4), t.buffer().data() + 20 + 13);
    EXPECT_EQ(t.cellAddress(0, 1), nullptr);
    EXPECT_EQ(t.cellAddress(6, 1), nullptr);
    EXPECT_EQ(t.cellAddress(1, 6), nullptr);
    // character cells start blank
    EXPECT_EQ(t.cellText(5, 3), " ");
}

TEST(TableModel, EditorTextsAreWrittenIntoTheBuffer) {
    RecordingTable t;
    EXPECT_EQ(t.setCellText(2, 1, "Gunnarsson"), 0);
    EXPECT_EQ(t.cellText(2, 1), "Gunnar");  // cut to the width
    // The first byte of row 2 is the length of its name, 6 after the cut.
    EXPECT_EQ(t.buffer()[20], 6);
    EXPECT_EQ(t.setCellText(2, 4, "-3"), 0);
    EXPECT_EQ(t.cellNumber(2, 4), -3);
    // -3 is 0xFFFD in 16 bits, stored low byte first.
    EXPECT_EQ(t.buffer()[20 + 13], 0xFD);
    EXPECT_EQ(t.buffer()[20 + 14], 0xFF);

    struct Bad { int col; const char* text; int error; };
    // Text that is no number and a number that does not fit give different errors. 40000 is above
    // the 32767 of a two-byte cell, and the twenty digits must be caught as too large instead of
    // wrapping round.
    const Bad bad[] = {{4, "12a", kErrNumber}, {4, "40000", kErrRange}, {4, "-", kErrNumber},
                       {4, "99999999999999999999", kErrRange}, {5, "4a5", kErrTime}};
    for (const auto& b : bad) {
        EXPECT_EQ(t.setCellText(2, b.col, b.text), b.error) << b.text;
    }
    EXPECT_EQ(t.cellNumber(2, 4), -3);  // a refused text leaves the cell as it was
    // An empty text is valid and sets the number to 0.
    EXPECT_EQ(t.setCellText(2, 4, ""), 0);
    EXPECT_EQ(t.cellNumber(2, 4), 0);
    EXPECT_EQ(t.setCellText(2, 5, "45:"), 0);
    EXPECT_EQ(t.cellText(2, 5), "45:");
}

TEST(TableModel, StepCyclesAndTogglesAndLeavesUnknownTextAlone) {
    RecordingTable t;
    std::vector<Text> seen;
    // Five steps through four values show the wrap: the blank cell counts as the first value, and
    // the fifth step reaches elit again.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(t.stepCell(1, 2));
        seen.push_back(t.cellText(1, 2));
    }
    EXPECT_EQ(seen, (std::vector<Text>{"elit", "ungd", Text("övr."_ansi), "", "elit"}));
    EXPECT_TRUE(t.stepCell(1, 2, -1));
    EXPECT_EQ(t.cellText(1, 2), "");
    EXPECT_TRUE(t.stepCell(1, 3));
    EXPECT_EQ(t.cellText(1, 3), "X");
    EXPECT_TRUE(t.stepCell(1, 3));
    EXPECT_EQ(t.cellText(1, 3), " ");
    // setCellText takes a text outside the list, but a step then has no place to start from and
    // returns false.
    t.setCellText(1, 2, "abc");
    EXPECT_FALSE(t.stepCell(1, 2));
    EXPECT_EQ(t.cellText(1, 2), "abc");
    EXPECT_FALSE(t.stepCell(1, 1));  // a text cell has no step
    // The last entry is still the toggle's, so neither the refused steps nor setCellText asked for
    // a redraw.
    EXPECT_EQ(t.log.back(), "redraw 1,3");
    // typing a character picks the value that starts with it
    EXPECT_TRUE(t.stepToChar(1, 2, 'u'));
    EXPECT_EQ(t.cellText(1, 2), "ungd");
    // Case is ignored: a small x picks the value X.
    EXPECT_TRUE(t.stepToChar(1, 3, 'x'));
    EXPECT_EQ(t.cellText(1, 3), "X");
    EXPECT_FALSE(t.stepToChar(1, 3, 'q'));
}

TEST(TableModel, GoToCellLeavesThenEntersAndMovesTheCursor) {
    RecordingTable t;
    // The first move has no cell to leave, so no "out" is logged. An open edit is committed before
    // the cell changes, while it still belongs to the old one.
    EXPECT_TRUE(t.goToCell(1, 1));
    EXPECT_TRUE(t.goToCell(3, 4));
    EXPECT_EQ(t.currentRow(), 3);
    EXPECT_EQ(t.current(), (CellAddress{3, 4}));
    EXPECT_EQ(t.log, (std::vector<std::string>{"commit", "in 1,1", "show 1,1", "commit", "out 1,1", "in 3,4", "show 3,4"}));
    t.log.clear();
    EXPECT_TRUE(t.goToCell(3, 4));  // already there: no notifications
    EXPECT_EQ(t.log, (std::vector<std::string>{"show 3,4"}));
    // A target outside the table is refused and the current cell stays.
    EXPECT_FALSE(t.goToCell(9, 1));
    EXPECT_FALSE(t.goToCell(1, 0));
    EXPECT_EQ(t.currentRow(), 3);
}

TEST(TableModel, AmountCellsHoldTheStoredReal) {
    TableModel t({AmountColumn("avg.", "startavgift", 2)}, 8, 10);
    // A decimal comma is accepted, but the text comes back with a point and two decimals.
    EXPECT_EQ(t.setCellText(4, 1, "300,50"), 0);
    EXPECT_EQ(t.cellAmount(4, 1), 300.5_kr);
    EXPECT_EQ(ReadReal48(t.cellAddress(4, 1)), 300.5);
    EXPECT_EQ(t.cellText(4, 1), "300.50");
    EXPECT_EQ(t.setCellText(4, 1, "3x"), kErrNumber);
    EXPECT_EQ(t.setCellText(4, 1, "1.2.3"), kErrNumber);
    EXPECT_EQ(t.cellAmount(4, 1), 300.5_kr);
    EXPECT_EQ(t.rowHeaderText(4), "4");
}

TEST(TableModel, ColumnOutsideTheRowIsRefused) {
    // The text would need bytes 4 to 12 and the four-byte number below bytes 9 to 12, both beyond
    // a 10-byte row.
    EXPECT_THROW(TableModel({TextColumn("x", "", 4, 8)}, 10, 2), std::invalid_argument);
    EXPECT_THROW(TableModel({NumberColumn("x", "", 9, CellStore::Int32)}, 10, 2), std::invalid_argument);
    // a time text of width 6 takes bytes 0..6: an amount at 4 would overwrite it
    EXPECT_THROW(TableModel({TimeColumn("ltid", "", 0, 6), AmountColumn("avg", "", 4)}, 12, 2),
                 std::invalid_argument);
    // Both edges touch without overlap: the amount starts right after byte 6 and its six bytes end
    // at 12, the last of the row.
    EXPECT_NO_THROW(TableModel({TimeColumn("ltid", "", 0, 6), AmountColumn("avg", "", 7)}, 13, 2));
}

}  // namespace
