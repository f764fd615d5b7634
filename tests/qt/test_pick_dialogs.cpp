/*
 * Drives the pick, filter and sort dialogs with simulated mouse and keys and checks that view and
 * presenter agree. Each test fills a presenter or club record, builds the Qt view on it, acts on
 * controls found by object name, and then reads the result from the presenter or the record, not
 * just from the screen. Dialogs shown directly are handled in line, while those started through
 * Run block the caller, so a timer set up beforehand plays the user. Text goes into the presenters
 * as ANSI and is compared as Unicode.
 */
#include <QApplication>
#include <QCheckBox>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "copy_pick_dialog.h"
#include "filter_dialog.h"
#include "multi_pick_dialog.h"
#include "sort_dialog.h"

using namespace tallux;

class PickDialogsTest : public QObject {
    Q_OBJECT

    static void members(MultiPick& p, bool toggle = true) {
        p.PickRecords(utf8ToAnsi("Välj medlem(mar)"), 10, 34, toggle);
        // lineCount() is read before the line is added, so record numbers are the row plus one:
        // "Ärlig Bo" in row 3 gets record 4.
        for (const char* n : {"Andersson Eva", "Berg Anna", "Åberg Lisa", "Ärlig Bo", "Öberg Per", "Östlund Åke"})
            p.AddLine(utf8ToAnsi(n), static_cast<int32_t>(p.lineCount() + 1));
    }
    // qFatal ends the run on a missing control, so callers may use the pointer without a null
    // check.
    template <class W>
    static W* child(QWidget& d, const char* name) {
        W* w = d.findChild<W*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }
    // The point is in viewport coordinates, so clicks must be sent to list->viewport() and not to
    // the list itself.
    static QPoint centre(QListWidget* l, int row) { return l->visualItemRect(l->item(row)).center(); }

private slots:
    void multiPickShowsLinesCountAndToggle() {
        MultiPick p;
        members(p);
        // Marked before the view is built, so the dialog has to take over marks that the presenter
        // already holds.
        p.setMarked(2, true);
        MultiPickDialog d(p);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QString::fromUtf8("Välj medlem(mar)"));
        auto* list = child<QListWidget>(d, "c101");
        QCOMPARE(list->count(), 6);
        QCOMPARE(list->item(2)->text(), QString::fromUtf8("Åberg Lisa"));
        QVERIFY(list->item(2)->isSelected());
        auto* count = child<QLabel>(d, "c102");
        // Marked lines, then all lines, each padded to three places.
        QCOMPARE(count->text(), QString("  1 [  6]"));
        auto* toggle = child<QPushButton>(d, "c103");
        QCOMPARE(toggle->text(), QString("&Alla"));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(p.AllMarked());
        QCOMPARE(count->text(), QString("  6 [  6]"));
        // The label names what the next click will do, so it changes to "&Ingen" once all lines
        // are marked.
        QCOMPARE(toggle->text(), QString("&Ingen"));
        for (int i = 0; i < list->count(); ++i) QVERIFY(list->item(i)->isSelected());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(p.MarkedCount() + 0, 0);
        QCOMPARE(count->text(), QString("  0 [  6]"));
        QVERIFY(!list->item(2)->isSelected());
    }

    void clickAndSpaceMarkLines() {
        MultiPick p;
        members(p);
        MultiPickDialog d(p);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* list = child<QListWidget>(d, "c101");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(list, 4));
        QVERIFY(p.marked(4));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(list, 1));
        QVERIFY(p.marked(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(list, 4));
        QVERIFY(!p.marked(4));
        list->setFocus();
        // NoUpdate moves the current row without touching the selection, so the mark that follows
        // can come only from the space key.
        list->setCurrentRow(5, QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(p.marked(5));
        QCOMPARE(child<QLabel>(d, "c102")->text(), QString("  2 [  6]"));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(!p.marked(5));
    }

    // Plays the user on the next modal dialog once it is on screen; a dialog
    // still open afterwards is cancelled so that a failing test cannot hang.
    static void whenModal(std::function<void(QWidget*)> act) {
        // Must be set up before the dialog is run, since Run returns only when the dialog has
        // closed; the dialog's own event loop is what fires the timer.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || !d->isVisible()) return;
            // Stopped before the waiting below, which runs the event loop and would otherwise let
            // the timer fire again and act twice. deleteLater is needed because this code runs
            // inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            QTest::qWait(50);
            act(d);
            if (auto* still = qobject_cast<QDialog*>(QApplication::activeModalWidget())) still->reject();
        });
        timer->start();
    }

    void doubleClickMarksAndClosesEnterAccepts() {
        MultiPick p;
        members(p);
        QtPickPort port;
        whenModal([](QWidget* d) {
            auto* list = d->findChild<QListWidget*>("c101");
            // A real double click: press and release, then the double-click event.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(list, 3));
            // The single click has already marked the line. The double click must leave it marked
            // and close the dialog, not flip it back.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(list, 3));
        });
        QVERIFY(p.Run(port));
        QCOMPARE(p.MarkedCount(), 1);
        QCOMPARE(p.MarkedRecord(0), 4);

        MultiPick q;
        members(q);
        q.setMarked(0, true);
        whenModal([](QWidget* d) { QTest::keyClick(d->findChild<QListWidget*>("c101"), Qt::Key_Return); });
        QVERIFY(q.Run(port));
        QCOMPARE(q.MarkedCount(), 1);

        // The mark from the accepted run is still set when the dialog opens again. Escape makes
        // Run return false and clears it.
        whenModal([](QWidget* d) { QTest::keyClick(d->findChild<QListWidget*>("c101"), Qt::Key_Escape); });
        QVERIFY(!q.Run(port));
        QCOMPARE(q.MarkedCount(), 0);
    }

    void toggleDisabledWhenNotAllowed() {
        MultiPick p;
        members(p, false);
        MultiPickDialog d(p);
        auto* toggle = child<QPushButton>(d, "c103");
        QCOMPARE(toggle->text(), QString("----"));
        QVERIFY(!toggle->isEnabled());
    }

    void valuePickSelectsAndReturns() {
        // The start value joins the two choices, giving three rows. It is preselected in row 1,
        // and "Älvsjö OK" is in row 2 although it was given first.
        ValuePick v(utf8ToAnsi("Skogsfalken"), {utf8ToAnsi("Älvsjö OK"), "Alvik"});
        CopyPickDialog d(v);
        auto* list = child<QListWidget>(d, "c101");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentRow(), 1);
        list->setCurrentRow(2);
        QCOMPARE(ansiToUtf8(v.result()), std::string("Älvsjö OK"));
    }

    void filterViewBindsToThePresenter() {
        InfoRec club;
        BlankClub(club);
        // Only category 1 gets a code here. The "ZZ" on c115 and the tick in c104 are what
        // BlankClub leaves behind.
        club.setKategoriKod(1, "SE");
        club.setFilterFunktionärer(1);
        club.setFilterFödelseår("<50");
        FilterDialog f(club);
        FilterDialogView d(f);
        QCOMPARE(child<QCheckBox>(d, "c111")->text(), QString("SE"));
        QCOMPARE(child<QCheckBox>(d, "c115")->text(), QString("ZZ"));
        QVERIFY(child<QCheckBox>(d, "c103")->isChecked());
        QVERIFY(child<QCheckBox>(d, "c104")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "c101")->isChecked());
        auto* year = child<QLineEdit>(d, "c141");
        QCOMPARE(year->text(), QString("<50"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The hint line follows the focus, so the window has to be on screen before this.
        year->setFocus();
        QCOMPARE(child<QLabel>(d, "c2999")->text(), QString::fromUtf8("Ange t.ex. födelseår =55, <55, >55"));
        year->clear();
        // The field holds three characters, so of ">6012" only ">60" is kept.
        QTest::keyClicks(year, ">6012");
        QCOMPARE(year->text(), QString(">60"));
        child<QCheckBox>(d, "c111")->setChecked(true);
        child<QCheckBox>(d, "c103")->setChecked(false);
        // The record is read only after both steps: the view is accepted first, then the
        // presenter's ok() is called.
        d.accept();
        f.ok();
        QCOMPARE(club.KategoriFilter(1), 1);
        QCOMPARE(club.FilterFunktionärer(), 0);
        QCOMPARE(QString::fromStdString(club.FilterFödelseår()), QString(">60"));
    }

    void sortViewCyclesOnDoubleClickAndSpace() {
        InfoRec club;
        BlankClub(club);
        SortDialog s(club);
        SortDialogView d(s);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* list = child<QTreeWidget>(d, "c100");
        QCOMPARE(list->topLevelItemCount(), 10);
        // The name is padded with blanks to ten characters. The next columns show the direction
        // and the place in the sort order.
        QCOMPARE(list->topLevelItem(1)->text(0), QString::fromUtf8("förnamn   "));
        QCOMPARE(list->topLevelItem(1)->text(1), QString("+"));
        QCOMPARE(list->topLevelItem(1)->text(2), QString("2"));
        const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        // The sign carries the direction and the number the place. Row 1 goes from 2 to -2 and
        // then to 0, which means not sorted.
        QCOMPARE(club.Sortering(2), -2);
        QCOMPARE(list->topLevelItem(1)->text(1), QString("-"));
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(club.Sortering(2), 0);
        QCOMPARE(list->topLevelItem(1)->text(1), QString());
        // With field 2 out of the order, the next row moves up into the free second place.
        QCOMPARE(list->topLevelItem(2)->text(2), QString("2"));
        // The changes above were already visible in the club record, so cancel has to put the old
        // value 2 back.
        s.cancel();
        QCOMPARE(club.Sortering(2), 2);
    }

    // With TALLUX_SHOT set, saves a picture of the multiple pick there.
    void screenshot() {
        const QByteArray path = qgetenv("TALLUX_SHOT");
        if (path.isEmpty()) QSKIP("TALLUX_SHOT not set");
        MultiPick p;
        p.PickRecords(utf8ToAnsi("Välj medlem(mar)"), 40, 34, true);
        const char* names[] = {"Andersson Eva", "Berg Anna", "Dahlström Ulf", "Ek Märta", "Fransson Åsa",
                               "Hägg Lennart", "Lindqvist Örjan", "Nyström Karin", "Sjöberg Pär",
                               "Åberg Lisa", "Åkesson Göran", "Ärlig Bo", "Öberg Per", "Östlund Åke"};
        int n = 0;
        // The condition raises n before either branch reads it, so the records run 1, 2, -3, 4, 5,
        // -6 and so on, with every third one negative.
        for (const char* name : names) p.AddLine(utf8ToAnsi(name), ++n % 3 == 0 ? -n : n);
        MultiPickDialog d(p);
        d.resize(640, 300);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::qWait(200);
        QVERIFY(d.grab().save(QString::fromLocal8Bit(path)));
    }
};

QTEST_MAIN(PickDialogsTest)
#include "test_pick_dialogs.moc"
