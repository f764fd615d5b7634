// The desktop views of the competition register and the competition dialog:
// their widgets are bound to the presenters and through them to the files.
#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "ui/messages.h"
#include "workspace/session.h"
#include "competition_form_dialog.h"
#include "competition_register_dialog.h"
#include "workspace/competition_store.h"
#include "competitions/counters.h"
#include "entry_fields.h"
#include "qt_club_fixture.h"
#include "workspace/member_store.h"
#include "store/ansi.h"

using namespace tallux;
using namespace tallux::inputa;

namespace {

// Answers the register's request for the competition form with false at once, so no modal dialog
// opens during the register tests.
struct NoDialogs : CompetitionDialogs {
    bool runCompetitionForm(CompetitionForm&) override { return false; }
};

// For texts compared with widgets, which hold Unicode. Texts for the record use the _ansi suffix
// instead.
QString utf8(const char* s) { return QString::fromUtf8(s); }

// Typed text, letters beyond ASCII included.
void typeText(QWidget* w, const QString& text) {
    // Used where the text holds letters such as ö; plain ASCII goes through QTest::keyClicks. The
    // events go straight to the given widget, whether it has the focus or not.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

}  // namespace

// The club, its stores and the session come from the fixture and are shared by all tests here, so
// what one test stores the next one sees. A test that stores a competition therefore has to take
// it away again: the register test counts on finding exactly one line.
class TestCompetitionDialogs : public QObject, public test::QtClubFixture {
    Q_OBJECT

    template <typename W>
    W* ctl(QWidget* d, int n) {
        // Null when no child has that number and type; the tests use the result unchecked.
        return d->findChild<W*>(QStringLiteral("c%1").arg(n));
    }

    // Fills the competition being edited, comps->current, and stores nothing; tests that need it
    // in the register call StoreCompetition afterwards. NewCompetition comes first so that nothing
    // from an earlier test is left in the fields.
    void fillCompetition() {
        comps->NewCompetition();
        AnmRec& a = comps->current;
        a.setCompName("Vårsprinten"_ansi);
        a.setOrganiser("OK Ravinen");
        a.setCompDate("26-05-01");
        a.setCompWeekday("Lördag"_ansi);
        // Weekday and date share one text, with two blanks after the six letters here. The form
        // shows the two parts in separate fields, "Måndag" and "2026-04-20".
        a.setEntryDeadline("Måndag  2026-04-20"_ansi);
        a.setLocalEntryDeadline("Fredag  2026-04-17");
        a.setLateEntryDeadline("Onsdag  2026-04-22");
        a.setOrgBankgiro("5050-1055");
        // Kind 2 makes the form check the bankgiro radio button.
        a.setOrgGiroKind(2);
        // The form shows table 14 as text beginning with "1.4".
        a.setBadgeTable(14);
        a.setExtraFee1(20_kr);
        a.setFeeYouth(50_kr);
        a.setWatchdog(1);
        // The lambda is called on the spot, so the slot is built and handed over in one
        // expression. Its late mark and class H12 make it the one late youth entry whose fee is
        // followed further down.
        a.setEntry(1, [&] {
            EntrySlot e{};
            e.setMemberRecNo(member);
            e.setLate(1);
            e.setFeeCat(2);
            e.setEntryClass("H12");
            return e;
        }());
        // Has to come after setEntry, since the counters are worked out from the entries in the
        // current competition.
        Counters(*s, *comps, *members).RecountEntries(+1);
    }

private slots:
    // If the club cannot be opened Qt Test runs none of the tests, so they need not check the
    // stores for themselves.
    void initTestCase() { QVERIFY(openClub()); }
    void cleanupTestCase() { closeClub(); }

    void formWidgetsAreBoundToTheForm() {
        fillCompetition();
        // The form reads the current competition, so fillCompetition() must have run before it is
        // built.
        CompetitionForm form(*s, *comps, *members);
        qt::CompetitionFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), utf8("tävlingsregister"));
        QCOMPARE(ctl<QLineEdit>(&d, kName)->text(), utf8("Vårsprinten"));
        // It opens in the competition's name, whatever bound it before.
        QCOMPARE(d.focusWidget(), ctl<QLineEdit>(&d, kName));
        QCOMPARE(ctl<QLineEdit>(&d, kCompDate)->text().trimmed(), QStringLiteral("26-05-01"));
        QCOMPARE(ctl<QLineEdit>(&d, kEntryWeekday)->text(), utf8("Måndag"));
        QCOMPARE(ctl<QLineEdit>(&d, kEntryDate)->text(), QStringLiteral("2026-04-20"));
        QCOMPARE(ctl<QLineEdit>(&d, kBadgeTable)->text(), utf8("1.4 När-, klubbmatch, föreningstäv"));
        QVERIFY(ctl<QRadioButton>(&d, kUsesBankgiro)->isChecked());
        QVERIFY(ctl<QCheckBox>(&d, kWatchdog)->isChecked());
        QCOMPARE(ctl<QLineEdit>(&d, kFeeYouth)->text(), QStringLiteral("50.00"));
        // No entry tables given: their buttons are off; the entries are shown.
        QVERIFY(!ctl<QPushButton>(&d, kEntries)->isEnabled());
        QVERIFY(!ctl<QPushButton>(&d, kTeams)->isEnabled());
        QVERIFY(ctl<QPushButton>(&d, kAddress)->isEnabled() == false);
        QVERIFY(ctl<QToolButton>(&d, kEnteredPicture)->isVisible());
        QVERIFY(!ctl<QPushButton>(&d, kLetter)->isVisible());

        // The weekday spin steps the field.
        auto* spin = ctl<QWidget>(&d, kEntryWeekday + kSpinOffset);
        // A spin's number is its field's number plus kSpinOffset. Giving it the focus puts its
        // row's help text on the status line, and Up goes one day forward, from Monday to Tuesday.
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        // The stepped weekday carries a trailing blank. It is compared exactly here, while the
        // weekday test trims its texts.
        QCOMPARE(ctl<QLineEdit>(&d, kEntryWeekday)->text(), QStringLiteral("Tisdag "));
        QCOMPARE(d.statusText()->text(), utf8("sista ordinarie anmälningsdag"));

        // A youth fee typed in: leaving the field recounts the late youth entry.
        auto* fee = ctl<QLineEdit>(&d, kFeeYouth);
        // Enters the field as the Tab key would, which starts the fee edit: feesOut() is true from
        // here until the field is left.
        fee->setFocus(Qt::TabFocusReason);
        QCOMPARE(d.statusText()->text(), utf8("anmälningsavgift ungdom"));
        QVERIFY(form.feesOut());
        fee->selectAll();
        QTest::keyClicks(fee, "40,5");
        // Moving the focus away is what ends the fee edit. The sums are recounted and the typed
        // "40,5" is rewritten as "40.50", so both checks have to come after this.
        ctl<QLineEdit>(&d, kName)->setFocus(Qt::TabFocusReason);
        QVERIFY(!form.feesOut());
        // One late entry at a youth fee of 40.50 is counted at one and a half times the fee: 40.50
        // × 1.5 = 60.75. The extra fee of 20 kr is not part of this sum.
        QCOMPARE(comps->current.SumLateYouth(), 60.75_kr);
        QCOMPARE(fee->text(), QStringLiteral("40.50"));  // shown as an amount once left

        // The bankgiro radio changes to postgiro in the transfer buffer.
        ctl<QRadioButton>(&d, kUsesPostgiro)->click();
        // Asks the form and not the buttons, so it proves that the click got through and that
        // setting one giro kind clears the other.
        QVERIFY(form.flag(kUsesPostgiro));
        QVERIFY(!form.flag(kUsesBankgiro));
        d.reject();
    }

    // A new user starts typing at once: the form opens on the competition's
    // name, and a typed blank does not press OK.
    void opensOnTheNameField() {
        // Starts from an empty competition, so the name field holds nothing but what is typed
        // here.
        comps->NewCompetition();
        CompetitionForm form(*s, *comps, *members);
        qt::CompetitionFormDialog d(form);
        d.show();
        // The application's focus widget can be trusted only while the window is active, so the
        // window is activated and waited for before the focus is read.
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* name = ctl<QLineEdit>(&d, kName);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
        // The keys go to whatever widget has the focus, not to the name field by name, so the text
        // arriving there proves where the form opened. The last blank would press a button that
        // had the focus.
        QTest::keyClicks(QApplication::focusWidget(), "Tjejsprinten ");
        QVERIFY(d.isVisible());
        QCOMPARE(name->text(), QStringLiteral("Tjejsprinten "));
        QCOMPARE(d.statusText()->text(), utf8("tävlingens namn"));
        d.reject();
    }

    // A typed date sets its row's weekday (the spin still changes it); Tab
    // goes weekday, date, next row; a comma in the name is refused as typed.
    void weekdaysFollowTheDatesAndTabGoesRowByRow() {
        comps->NewCompetition();
        CompetitionForm form(*s, *comps, *members);
        qt::CompetitionFormDialog d(form);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* name = ctl<QLineEdit>(&d, kName);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
        // The comma is left out and the blank after it stays, so the words are still apart:
        // "Hösttrimmen medeldistans".
        typeText(name, utf8("Hösttrimmen, medeldistans"));
        QCOMPARE(name->text(), utf8("Hösttrimmen medeldistans"));
        QCOMPARE(d.statusText()->text(), utf8("Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"));

        auto* date = ctl<QLineEdit>(&d, kCompDate);
        date->setFocus(Qt::TabFocusReason);
        date->selectAll();
        // The competition date is typed as six digits with a two-figure year, the deadlines below
        // as eight digits. The weekday is read before the field is left, so it must follow the
        // typing itself.
        QTest::keyClicks(date, "260825");  // a Tuesday
        QCOMPARE(ctl<QLineEdit>(&d, kCompWeekday)->text().trimmed(), QStringLiteral("Tisdag"));
        auto* late = ctl<QLineEdit>(&d, kLateDate);
        late->setFocus(Qt::TabFocusReason);
        late->selectAll();
        QTest::keyClicks(late, "20260821");  // a Friday
        QCOMPARE(ctl<QLineEdit>(&d, kLateWeekday)->text().trimmed(), QStringLiteral("Fredag"));
        // Up in the weekday field itself goes one day on, from Friday to Saturday: a weekday set
        // from the date can still be changed by hand.
        QTest::keyClick(ctl<QLineEdit>(&d, kLateWeekday), Qt::Key_Up);  // steps as the spin does
        QCOMPARE(ctl<QLineEdit>(&d, kLateWeekday)->text().trimmed(), utf8("Lördag"));

        // The focus chain: weekday, date, the next row's weekday.
        QWidget* w = ctl<QWidget>(&d, kCompWeekday);
        std::vector<int> order;
        for (int i = 0; i < 8; ++i) {
            // Drops the leading "c" of the object name, so "c" plus a number becomes the number
            // that the expected list is written in.
            order.push_back(w->objectName().mid(1).toInt());
            // Moves on as the Tab key does, past widgets that are hidden, disabled or do not take
            // Tab. The spins are not in the expected list, so they must be among those passed
            // over.
            do w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled());
        }
        QCOMPARE(order, (std::vector<int>{kCompWeekday, kCompDate, kEntryWeekday, kEntryDate, kLocalWeekday, kLocalDate,
                                          kLateWeekday, kLateDate}));
        d.reject();
    }

    // Stores a competition on 26-05-01, then tries to accept a new one on the same date. Dates
    // must be unique, so OK has to leave the dialog open with a message and let the user correct
    // the date.
    void okRefusesADateAlreadyRegistered() {
        fillCompetition();
        int32_t rec = 0;
        // rec receives the number of the stored record, which the removal at the end needs.
        QVERIFY(comps->StoreCompetition(true, rec));
        comps->NewCompetition();
        CompetitionForm form(*s, *comps, *members);
        qt::CompetitionFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* date = ctl<QLineEdit>(&d, kCompDate);
        date->setFocus(Qt::TabFocusReason);
        date->selectAll();
        // The digits 260501 stand for the stored date, which the message quotes in its written
        // form, "26-05-01".
        QTest::keyClicks(date, "260501");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(d.isVisible());
        QCOMPARE(d.statusText()->text(),
                 utf8("Tävlingen finns redan registrerad. \"26-05-01\" Måste vara unik."));
        // The refused date is still in the field and is selected again, so that the new digits
        // replace it.
        date->selectAll();
        QTest::keyClicks(date, "260502");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Takes the stored competition away so that the register is empty again for the tests that
        // follow.
        QVERIFY(comps->RemoveCompetition(true, true, rec, ""));
    }

    void registerListAndHelpLine() {
        fillCompetition();
        int32_t rec = 0;
        QVERIFY(comps->StoreCompetition(true, rec));
        NoDialogs dialogs;
        CompetitionRegister reg(*s, *comps, *members, dialogs);
        // The register is opened after the competition was stored, and before the dialog is built
        // on it, so the list has its line from the start.
        reg.open();
        qt::CompetitionRegisterDialog d(reg);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.list()->count(), 1);
        QCOMPARE(d.list()->item(0)->text(), QStringLiteral("26-05-01    X OK Ravinen"));
        // Nothing is pressed here; the focus alone makes the help line name what the button does.
        d.button(CompetitionRegister::kInsert)->setFocus();
        QCOMPARE(d.helpLine()->text(), QStringLiteral("Addera"));
        d.button(CompetitionRegister::kChange)->setFocus();
        QCOMPARE(d.helpLine()->text(), utf8("Ändra"));
        // Delete with entries asks (the quiet user answers yes) and removes the line.
        d.list()->setCurrentRow(0);
        QTest::mouseClick(d.button(CompetitionRegister::kDelete), Qt::LeftButton);
        QCOMPARE(d.list()->count(), 0);
        QCOMPARE(d.helpLine()->text(), QStringLiteral("raderad"));
    }

    // A menu button below the register's own runs its items (the IOF lists hang there).
    void registerMenuButton() {
        NoDialogs dialogs;
        CompetitionRegister reg(*s, *comps, *members, dialogs);
        reg.open();
        qt::CompetitionRegisterDialog d(reg);
        // The two items add 1 and 10, so the total tells which ran: 10 means the second item once
        // and the first not at all.
        int ran = 0;
        QPushButton* b = d.addMenuButton(105, QStringLiteral("I&OF XML"),
                                         {{QStringLiteral("Resultat från IOF XML..."), [&] { ran += 1; }},
                                          {QStringLiteral("Starttider från IOF XML..."), [&] { ran += 10; }}});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The number given to addMenuButton also finds the button through button(), just as it
        // does for the register's own buttons.
        QCOMPARE(d.button(105), b);
        QVERIFY(b->menu());
        QCOMPARE(b->menu()->actions().size(), 2);
        // Positions are compared after the window has been shown, since the layout places the
        // buttons then.
        QVERIFY(b->geometry().top() > d.button(CompetitionRegister::kDelete)->geometry().bottom());
        // Triggers the action directly. Opening the menu would start a loop of its own that waits
        // for the user.
        b->menu()->actions().at(1)->trigger();
        QCOMPARE(ran, 10);
    }

    // With TALLUX_SCREENSHOT set, the filled-in dialog is written there as a picture.
    void screenshot() {
        QByteArray path = qgetenv("TALLUX_SCREENSHOT");
        if (path.isEmpty()) QSKIP("no TALLUX_SCREENSHOT");
        fillCompetition();
        CompetitionForm form(*s, *comps, *members);
        qt::CompetitionFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ctl<QLineEdit>(&d, kFeeElite)->setFocus(Qt::TabFocusReason);
        // Gives the focus change and the status line time to be painted before the window is
        // grabbed.
        QTest::qWait(200);
        QVERIFY(d.grab().save(QString::fromLocal8Bit(path)));
    }
};

QTEST_MAIN(TestCompetitionDialogs)
#include "test_competition_dialogs.moc"
