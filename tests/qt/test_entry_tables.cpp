/*
 * Drives the entry table and team table dialogs with simulated keys and clicks over records held
 * in memory. A table object is built on a record, filled by its Fill call, and then handed to the
 * dialog. What the user would see is read back from the item model and the status label, while the
 * record itself is checked after the matching Store call. Keys go to whichever widget has the
 * focus, so a window has to be exposed before typing starts. Prompts are answered by stubs, so no
 * test waits for a person.
 */
#include <QToolTip>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/ui.h"
#include "competitions/entry_table.h"
#include "competitions/picks.h"
#include "competitions/team_table.h"
#include "entry_fields.h"
#include "entry_table_dialog.h"
#include "members/filter.h"
#include "members/member_source.h"
#include "members/sort_dialog.h"
#include "table_control.h"
#include "team_table_dialog.h"

using namespace tallux;
using namespace tallux::qt;

namespace {

// Answers each prompt at once, so a test cannot hang on a modal box. Message texts are kept in
// boxes instead of being shown.
class QuietUi : public Ui {
public:
    QStringList boxes;
    void statusLine(std::string_view) override {}
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view ansi) override {
        boxes << fromAnsi(ansi);
        return BoxAnswer::Ok;
    }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

// The member pick marks every line it is shown.
class MarkAll : public PickPort {
public:
    bool runValuePick(ValuePick&) override { return false; }
    bool runMultiPick(MultiPick& p) override {
        // Pick lines count from 0, unlike the table rows and entry slots below, which count from
        // 1.
        for (int i = 0; i < p.lineCount(); ++i) p.setMarked(i, true);
        return true;
    }
    bool runFilter(FilterDialog&) override { return true; }
    bool runSort(SortDialog&) override { return true; }
};

// The records hold ANSI text while this source is UTF-8, so names with å, ä or ö pass through
// here. Plain ASCII such as "H21" is the same in both and is set directly.
Text A(const char* utf8) { return utf8ToAnsi(utf8); }

// Four members of a club and a competition with the badge table 1.2.
struct Club {
    // A table is built on these objects and writes back to comp, so a Club has to outlive the
    // tables made from it.
    MemberList members;
    InfoRec club{};
    AnmRec comp{};
    QuietUi ui;
    MarkAll picks;
    Club() {
        BlankClub(club);
        const char* people[][4] = {{"Anna", "Ek", "0001", "H21"},
                                   {"Per", "Åberg", "0002", "H21"},
                                   {"Lisa", "Björk", "0003", "D16"},
                                   {"Olle", "Ström", "0004", "H60"}};
        for (auto& p : people) {
            MedlRec m{};
            BlankMember(m);
            m.setFörnamn(A(p[0]));
            m.setEfternamn(A(p[1]));
            m.setLnr(p[2]);
            m.setKlass(p[3]);
            // These keys would sort as Björk, Ek, Ström, Åberg, yet the button test expects Anna
            // Ek in row 1: the entered rows follow the order of adding.
            m.setSortKey(A(p[1]));
            members.Add(m);
        }
        comp.setFeeElite(100_kr);
        comp.setFeeYouth(50_kr);
        comp.setFeeOther(80_kr);
        comp.setLateFactor("*1.5");
        comp.setBadgeTable(12);
    }
};

// Row and col count from 1 as in CellAddress, the model counts from 0, so cell(t, 1, 1) reads
// index (0, 0).
QString cell(TableControl* t, int row, int col) {
    return t->model()->data(t->model()->index(row - 1, col - 1), Qt::DisplayRole).toString();
}

void type(const QString& text) {
    // The focus widget is looked up again for each character, so the keys follow the focus if one
    // of them moves it. The text must stay within Latin-1 because of toLatin1.
    for (QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

}  // namespace

// QTest runs each private slot as a test of its own. The slots build their own records, so none
// depends on what another left behind.
class TestEntryTables : public QObject {
    Q_OBJECT
private slots:
    void entryTableShowsTheColumnsAndEntersMembersFromTheButton();
    void typingAWinnersTimeFillsTheClassAndGivesTheBadge();
    void okLeavesTheCurrentCellAndCancelRejects();
    void teamTableIsBoundToItsLines();
    void screenshots();
};

void TestEntryTables::entryTableShowsTheColumnsAndEntersMembersFromTheButton() {
    Club c;
    EntryTable t(c.comp, c.members, c.club, c.ui, c.picks);
    t.FillEntryRows();
    EntryTableDialog d(t);
    QCOMPARE(d.windowTitle(), QStringLiteral("anmälningar"));
    QCOMPARE(d.table()->model()->columnCount(), 14);
    QCOMPARE(d.table()->model()->rowCount(), 125);
    QCOMPARE(d.table()->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("ltid"));
    QCOMPARE(d.table()->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("Rad 1"));
    QCOMPARE(d.anmalButton()->text(), QStringLiteral("&Anmäl"));
    QCOMPARE(d.anmalButton()->objectName(), QStringLiteral("c210"));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.statusText()->text(), QStringLiteral("namn anmäld medlem"));

    // The click ends in MarkAll, which marks all four members, so rows 1 to 4 are filled in one
    // go.
    QTest::mouseClick(d.anmalButton(), Qt::LeftButton);
    QCOMPARE(cell(d.table(), 1, 1), QStringLiteral("Anna Ek"));
    QCOMPARE(cell(d.table(), 2, 1), QStringLiteral("Per Åberg"));
    // The fee category follows the member's class: D16 counts as youth, H60 as other.
    QCOMPARE(cell(d.table(), 3, 3), QStringLiteral("ungd"));
    QCOMPARE(cell(d.table(), 4, 3), QStringLiteral("övr."));
    // After the entry the cursor stands on the class of row 1 and the table has the focus again,
    // so the user can type on at once.
    QCOMPARE(t.current(), (CellAddress{1, entrytable::kClass}));
    QCOMPARE(d.statusText()->text(), QStringLiteral("klassbeteckning"));
    QVERIFY(d.table()->hasFocus());
    d.anmalButton()->setFocus();
    QCOMPARE(d.statusText()->text(), QStringLiteral("välj medlemmar för anmälan"));
}

// Both rows are in class H21, so a winner's time typed in row 1 must reach row 2 as well. Only row
// 1 is given a run time.
void TestEntryTables::typingAWinnersTimeFillsTheClassAndGivesTheBadge() {
    Club c;
    for (int i = 1; i <= 2; ++i) {
        EntrySlot s{};
        s.setMemberRecNo(i);
        s.setEntryClass("H21");
        s.setFeeCat(3);
        c.comp.setEntry(i, s);
    }
    EntryTable t(c.comp, c.members, c.club, c.ui, c.picks);
    t.FillEntryRows();
    EntryTableDialog d(t);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    t.goToCell(1, entrytable::kRunTime);
    QCOMPARE(d.statusText()->text(), QStringLiteral("löptid (mmm:ss)"));
    // 46:30 is 2790 seconds and the winner's 45:10 is 2710, a ratio of about 1.03, for which row 1
    // is expected to get " G". One time is typed with a leading zero and one without, and both
    // forms must be taken.
    type(QStringLiteral("046:30"));
    tab();
    type(QStringLiteral("45:10"));
    tab();
    QCOMPARE(t.current(), (CellAddress{1, entrytable::kBadge}));
    QCOMPARE(cell(d.table(), 1, entrytable::kWinnerTime), QStringLiteral("45:10"));
    QCOMPARE(cell(d.table(), 2, entrytable::kWinnerTime), QStringLiteral("45:10"));
    QCOMPARE(cell(d.table(), 1, entrytable::kBadge), QStringLiteral(" G"));
    // Row 2 has the winner's time but no run time, so its badge stays at two blanks.
    QCOMPARE(cell(d.table(), 2, entrytable::kBadge), QStringLiteral("  "));
    // The space bar steps the badge cell: " G" -> "uJ".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(cell(d.table(), 1, entrytable::kBadge), QStringLiteral("uJ"));
}

void TestEntryTables::okLeavesTheCurrentCellAndCancelRejects() {
    Club c;
    EntrySlot s{};
    s.setMemberRecNo(1);
    s.setEntryClass("H21");
    s.setFeeCat(3);
    c.comp.setEntry(1, s);
    {
        EntryTable t(c.comp, c.members, c.club, c.ui, c.picks);
        t.FillEntryRows();
        EntryTableDialog d(t);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        t.goToCell(1, entrytable::kClass);
        // F2 opens the cell and Ctrl+A selects the old H21, so the typed H21E replaces it instead
        // of being added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("H21E"));
        // No Tab comes first: the click on OK must itself take in the cell being edited, or the
        // fee category would still be the one set for H21.
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(t.cellText(1, entrytable::kFeeCat), Text("elit"));
        t.StoreEntryRows();
    }
    QCOMPARE(c.comp.Entry(1).EntryClass(), Text("H21E"));
    // Category 1 is elite. The slot was set up with 3, so the change comes from the retyped class
    // alone.
    QCOMPARE(int(c.comp.Entry(1).FeeCat()), 1);

    EntryTable t(c.comp, c.members, c.club, c.ui, c.picks);
    t.FillEntryRows();
    EntryTableDialog d(t);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestEntryTables::teamTableIsBoundToItsLines() {
    LagRec l{};
    TeamTable t(l);
    t.FillTeamRows();
    TeamTableDialog d(t);
    QCOMPARE(d.windowTitle(), QStringLiteral("laganmälningar"));
    QCOMPARE(d.table()->model()->rowCount(), 10);
    QCOMPARE(d.table()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("lagklass/namn mm"));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.statusText()->text(), QStringLiteral("antal lag"));
    type(QStringLiteral("2"));
    tab();
    // Only the comma is dropped; the characters around it are kept, so H1,50 is stored as H150.
    type(QStringLiteral("H1,50"));
    // The comma is refused where the user looks, at the cell, and on the status line.
    QCOMPARE(d.statusText()->text(),
             QString::fromUtf8("Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"));
    // Polls while events are handled, since the tip need not be up the moment the key press
    // returns.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), d.statusText()->text());
    tab();
    type(QStringLiteral("300"));
    tab();
    QCOMPARE(d.statusText()->text(), QStringLiteral("0=inga, -1=fels, -2=utg, -3=ejs, -4=inställt, -5=fullföljt"));
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    t.StoreTeamRows();
    // Works on the record, so it has to follow StoreTeamRows: 2 teams at 300 kr give 600 kr.
    TeamTotals(l);
    QCOMPARE(int(l.TeamTotal()), 2);
    QCOMPARE(l.FeeTotal(), 600.0_kr);
    QCOMPARE(l.Slot(1).TeamClass(), Text("H150"));
}

void TestEntryTables::screenshots() {
    QByteArray entriesShot = qgetenv("TALLUX_SHOT_ENTRIES"), teamsShot = qgetenv("TALLUX_SHOT_TEAMS");
    // The skip leaves the function, so with only one of the two variables set neither picture is
    // made.
    if (entriesShot.isEmpty() || teamsShot.isEmpty()) QSKIP("TALLUX_SHOT_ENTRIES / TALLUX_SHOT_TEAMS not set");
    Club c;
    // Times are in seconds: a start of 10 * 3600 + 2 * 60 = 36120 is 10:02:00, and a run of 2710
    // is 45:10.
    struct R { const char* cls; int late, extra1, placing, starters; int32_t start, run, win; };
    const R rows[] = {{"H21", 0, 1, 1, 14, 10 * 3600 + 2 * 60, 2710, 2710},
                      {"H21", 1, 0, 5, 14, 10 * 3600 + 20 * 60, 3300, 2710},
                      {"D16", 0, 0, 2, 9, 11 * 3600, 2070, 1800},
                      {"H60", 0, 0, -2, 6, 9 * 3600 + 45 * 60, 0, 2400}};
    for (int i = 0; i < 4; ++i) {
        EntrySlot s{};
        s.setMemberRecNo(i + 1);
        s.setEntryClass(rows[i].cls);
        s.setLate(rows[i].late);
        s.setExtra1(rows[i].extra1);
        // The late flag goes in as 'E' or a blank, and only the category of the result is used.
        s.setFeeCat(ClassFee(rows[i].late ? 'E' : ' ', rows[i].cls, rows[i].cls, FeesOf(c.comp)).category);
        s.setPlacing(static_cast<int16_t>(rows[i].placing));
        s.setStarters(static_cast<int16_t>(rows[i].starters));
        s.setStartTime(rows[i].start);
        s.setRunTime(rows[i].run);
        s.setWinnerTime(rows[i].win);
        c.comp.setEntry(i + 1, s);
    }
    EntryTable t(c.comp, c.members, c.club, c.ui, c.picks);
    t.FillEntryRows();
    EntryTableDialog d(t);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Leaving the time cells computes the badges, as typing them does.
    for (int r = 1; r <= 4; ++r) {
        t.goToCell(r, entrytable::kRunTime);
        t.goToCell(r, entrytable::kWinnerTime);
    }
    // Moving here also leaves the winner's time cell of row 4, where the loop ended, so that row's
    // badge is computed before the picture is taken.
    t.goToCell(2, entrytable::kRunTime);
    QTest::qWait(50);
    QVERIFY(d.grab().save(QString::fromLocal8Bit(entriesShot)));

    LagRec l{};
    const char* classes[] = {"H150 Tälje 1", "D150 Tälje", "H120 Tälje 2"};
    const int teams[] = {2, 1, 1};
    for (int i = 0; i < 3; ++i) {
        TeamSlot s{};
        s.setTeams(static_cast<int16_t>(teams[i]));
        s.setTeamClass(A(classes[i]));
        s.setFee(300_kr);
        s.setPlacing(static_cast<int16_t>(3 + i));
        s.setStarters(25);
        // Gives 9000, 9095 and 9190 seconds, that is 2:30:00, 2:31:35 and 2:33:10, against the
        // winner's 8400, or 2:20:00.
        s.setRunTime(9000 + 95 * i);
        s.setWinnerTime(8400);
        l.setSlot(i + 1, s);
    }
    TeamTable tt(l);
    tt.FillTeamRows();
    TeamTableDialog td(tt);
    td.show();
    QVERIFY(QTest::qWaitForWindowExposed(&td));
    tt.goToCell(1, teamtable::kFee);
    QTest::qWait(50);
    QVERIFY(td.grab().save(QString::fromLocal8Bit(teamsShot)));
}

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included after it.
QTEST_MAIN(TestEntryTables)
#include "test_entry_tables.moc"
