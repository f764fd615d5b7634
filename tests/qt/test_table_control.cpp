/*
 * Drives a Qt table widget with simulated keys and mouse clicks and checks what arrives in the
 * table model behind it. A key sent to the widget moves the cursor, steps a cell or opens an
 * editor; the editor's text goes to the model's byte buffer, and the model gets cellLeft and
 * cellEntered as the cursor moves. The model counts rows and columns from 1, while the Qt indexes
 * count from 0, so index(1, 6) is cell 2,7. Tests that type first show the window and set the
 * focus, since keys follow it.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <cstring>

#include "ui/table_model.h"
#include "table_control.h"

using namespace tallux;
using namespace tallux::qt;

namespace {

// An entry table in small: name, class, category, late mark, placing, time,
// fee and the delete mark; 44-byte rows, six rows.
class DemoTable : public TableModel {
public:
    // The number after the two texts is the column's byte offset in the row, and the columns lie
    // end to end: the name has a length byte and 12 characters (bytes 0 to 12), so the class
    // starts at 13, and the step of length 0 at 27 takes a single byte. Changing one length means
    // moving the offsets after it and the row size of 44.
    DemoTable()
        : TableModel({TextColumn("namn", "namn anmäld medlem"_ansi, 0, 12), TextColumn("klass", "klassbeteckning", 13, 8),
                      StepColumn("avg.", "avgiftskategori", 22, 4, {"", "elit", "ungd", Text("övr."_ansi)}),
                      StepColumn("e", "markera för efteranmäld"_ansi, 27, 0, {" ", "X"}),
                      NumberColumn("plac", "0=inga, -1=fels", 28), TimeColumn("ltid", "löptid (mmm:ss)"_ansi, 30, 6),
                      AmountColumn("avg", "startavgift", 37),
                      StepColumn("-", "Ange minus <-> för att radera anmälan"_ansi, 43, 0, {" ", "-"})},
                     44, 6, "Rad") {}
    // One entry per cursor report in call order, so comparing the whole vector also catches a
    // surplus or missing report.
    std::vector<std::string> log;

protected:
    void cellEntered(int r, int c) override { log.push_back("in " + std::to_string(r) + "," + std::to_string(c)); }
    void cellLeft(int r, int c) override {
        log.push_back("out " + std::to_string(r) + "," + std::to_string(c));
        // like the entry table: leaving a class cell sets the category again
        if (c == 2) {
            // An empty class is not H21 either, so leaving a blank class cell sets the category to
            // "ungd".
            setCellText(r, 3, cellText(r, 2).starts_with("H21") ? "elit" : "ungd");
            redrawCell(r, 3);
        }
    }
};

// Types as a person does: each key goes to whatever has the focus (the
// table first, then the cell editor the first key opened).
void type(const QString& text) {
    // The focus is looked up again for each character; a pointer kept from before the loop would
    // go on addressing the table after the editor has opened. toLatin1 gives 0 for a character
    // outside Latin-1, so the text must stay within it.
    for (QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

}  // namespace

// QTest runs the private slots in this order. Each one builds its own table and control, the table
// first so that it is destroyed after the control made from it.
class TestTableControl : public QObject {
    Q_OBJECT
private slots:
    void headersShowColumnAndRowTexts();
    void editorsWriteTheTransferBuffer();
    void editorsRefuseWhatTheCellCannotHold();
    void stepCellsCycleWithSpaceDoubleClickAndLetters();
    void cursorMovesReportLeaveThenEnter();
    void goToCellMovesTheCursorAndRedrawShowsNewValues();
    void screenshot();
};

void TestTableControl::headersShowColumnAndRowTexts() {
    DemoTable m;
    TableControl t(m);
    QCOMPARE(t.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("namn"));
    QCOMPARE(t.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("avg."));
    QCOMPARE(t.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("Rad 1"));
    QCOMPARE(t.model()->rowCount(), 6);
    QCOMPARE(t.model()->columnCount(), 8);
}

void TestTableControl::editorsWriteTheTransferBuffer() {
    DemoTable m;
    TableControl t(m);
    t.resize(900, 300);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.setFocus();
    m.goToCell(2, 1);
    type(QStringLiteral("Eva Ek"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellText(2, 1), Text("Eva Ek"));
    QCOMPARE(m.buffer()[44], 6);  // the length byte of row 2's name
    QCOMPARE(m.current(), (CellAddress{2, 2}));

    type(QStringLiteral("H21"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter writes and moves down
    QCOMPARE(m.cellText(2, 2), Text("H21"));
    QCOMPARE(m.current(), (CellAddress{3, 2}));
    // "elit" shows that the editor's text is in the buffer before cellLeft reads it: with the
    // class still empty the category would be "ungd".
    QCOMPARE(m.cellText(2, 3), Text("elit"));  // set when the class cell was left

    m.goToCell(2, 5);
    type(QStringLiteral("-3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellNumber(2, 5), -3);
    type(QStringLiteral("45:30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellText(2, 6), Text("45:30"));
    // The comma is taken as the decimal sign, while the display below uses a point and two
    // decimals: 300,5 is stored as 300.5 and shown as 300.50.
    type(QStringLiteral("300,5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellAmount(2, 7), 300.5_kr);
    QCOMPARE(t.model()->index(1, 6).data().toString(), QStringLiteral("300.50"));
}

void TestTableControl::editorsRefuseWhatTheCellCannotHold() {
    DemoTable m;
    TableControl t(m);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.setFocus();
    m.goToCell(1, 5);
    // Only the x is refused. The 2 after it is accepted without clearing the error, and Tab then
    // stores 12.
    type(QStringLiteral("1x2"));
    QCOMPARE(m.lastError(), kErrNumber);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellNumber(1, 5), 12);
    type(QStringLiteral("4a"));
    QCOMPARE(m.lastError(), kErrTime);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellText(1, 6), Text("4"));
    m.goToCell(1, 2);
    type(QStringLiteral("D21 lang klass"));  // 8 characters at most
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellText(1, 2), Text("D21 lang"));
    // 70000 does not fit a 16-bit placing: refused, the cell keeps 12
    m.goToCell(1, 5);
    // The entry is dropped as a whole, not cut to the 7000 that would fit, so the 12 stored
    // earlier in this test remains.
    type(QStringLiteral("70000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m.cellNumber(1, 5), 12);
    QCOMPARE(m.lastError(), kErrRange);
}

void TestTableControl::stepCellsCycleWithSpaceDoubleClickAndLetters() {
    DemoTable m;
    TableControl t(m);
    t.resize(900, 300);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.setFocus();
    m.goToCell(3, 3);
    QTest::keyClick(&t, Qt::Key_Space);
    QCOMPARE(m.cellText(3, 3), Text("elit"));
    QTest::keyClick(&t, Qt::Key_Space);
    QTest::keyClick(&t, Qt::Key_Space);
    QCOMPARE(m.cellText(3, 3), Text("övr."_ansi));
    QTest::keyClick(&t, Qt::Key_Space);
    QCOMPARE(m.cellText(3, 3), Text(""));
    // A letter jumps to the step beginning with it: from the empty text, U gives "ungd" without
    // passing "elit".
    QTest::keyClick(&t, Qt::Key_U);
    QCOMPARE(m.cellText(3, 3), Text("ungd"));
    QCOMPARE(t.model()->index(2, 2).data().toString(), QStringLiteral("ungd"));
    // the delete mark: typing '-' sets it, space toggles it off
    m.goToCell(3, 8);
    type(QStringLiteral("-"));
    QCOMPARE(m.cellText(3, 8), Text("-"));
    // Row 3 starts at 2 * 44 = 88 and the mark lies 43 bytes in, so this is byte 131. It holds the
    // bare character, with no length byte before it.
    QCOMPARE(m.buffer()[2 * 44 + 43], '-');
    QTest::keyClick(&t, Qt::Key_Space);
    QCOMPARE(m.cellText(3, 8), Text(" "));
    // a double click on the late mark toggles it
    QRect r = t.visualRect(t.model()->index(0, 3));
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // table widget itself.
    QTest::mouseDClick(t.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(m.cellText(1, 4), Text("X"));
    QCOMPARE(m.current(), (CellAddress{1, 4}));
    // step cells take no typed text
    QVERIFY(!(t.model()->flags(t.model()->index(0, 3)) & Qt::ItemIsEditable));
}

void TestTableControl::cursorMovesReportLeaveThenEnter() {
    DemoTable m;
    TableControl t(m);
    t.resize(900, 300);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.setFocus();
    QCOMPARE(m.current(), (CellAddress{1, 1}));
    m.log.clear();
    QTest::keyClick(&t, Qt::Key_Right);
    QTest::keyClick(&t, Qt::Key_Down);
    QTest::keyClick(&t, Qt::Key_Tab);
    QTest::keyClick(&t, Qt::Key_Backtab);
    QTest::keyClick(&t, Qt::Key_Return);
    // The five keys take the cursor 1,1 to 1,2 to 2,2 to 2,3 to 2,2 to 3,2, and each move gives
    // one leave followed by one enter. Return moves down even with no editor open.
    std::vector<std::string> want{"out 1,1", "in 1,2", "out 1,2", "in 2,2", "out 2,2", "in 2,3",
                                  "out 2,3", "in 2,2", "out 2,2", "in 3,2"};
    QCOMPARE(m.log, want);
    // Tab at the end of a row goes on to the next row
    m.goToCell(1, 8);
    m.log.clear();
    QTest::keyClick(&t, Qt::Key_Tab);
    QCOMPARE(m.current(), (CellAddress{2, 1}));
    QCOMPARE(m.log, (std::vector<std::string>{"out 1,8", "in 2,1"}));
    // a mouse click on a cell
    m.log.clear();
    QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::NoModifier, t.visualRect(t.model()->index(4, 5)).center());
    QCOMPARE(m.log, (std::vector<std::string>{"out 2,1", "in 5,6"}));
}

void TestTableControl::goToCellMovesTheCursorAndRedrawShowsNewValues() {
    DemoTable m;
    TableControl t(m);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.setFocus();
    m.log.clear();
    QVERIFY(m.goToCell(5, 2));
    QCOMPARE(t.currentIndex(), t.model()->index(4, 1));
    QCOMPARE(m.log, (std::vector<std::string>{"out 1,1", "in 5,2"}));
    QCOMPARE(m.currentRow(), 5);
    // an open editor writes its text before the cursor moves on
    type(QStringLiteral("D10"));
    QVERIFY(m.goToCell(6, 2));
    QCOMPARE(m.cellText(5, 2), Text("D10"));
    QCOMPARE(m.cellText(5, 3), Text("ungd"));
    // the presenter writes a cell directly and asks for a redraw
    m.setCellText(4, 1, "Per Ås"_ansi);
    m.redrawRow(4);
    QCOMPARE(t.model()->index(3, 0).data().toString(), QStringLiteral("Per Ås"));
    QVERIFY(!m.goToCell(7, 1));
}

void TestTableControl::screenshot() {
    QByteArray path = qgetenv("TALLUX_SHOT_TABLE");
    // QSKIP ends the test here, so a run without the variable writes no picture.
    if (path.isEmpty()) QSKIP("TALLUX_SHOT_TABLE not set");
    DemoTable m;
    m.setCellText(1, 1, "Eva Ek");
    m.setCellText(1, 2, "D21");
    m.setCellText(1, 3, "elit");
    m.setCellText(1, 5, "3");
    m.setCellText(1, 6, "045:30");
    m.setCellAmount(1, 7, 120_kr);
    m.setCellText(2, 1, "Per Ås"_ansi);
    m.setCellText(2, 2, "H21");
    m.setCellText(2, 4, "X");
    m.setCellText(2, 8, "-");
    TableControl t(m);
    t.resize(760, 260);
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    t.setFocus();
    m.goToCell(2, 6);
    QTest::qWait(100);
    QVERIFY(t.grab().save(QString::fromLocal8Bit(path)));
}

// Supplies main with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestTableControl)
#include "test_table_control.moc"
