/*
 * Drives a dialog of six entry fields and a button with focus changes, key and mouse events, then
 * checks what the widgets show, what the form behind them stores and what the status line says.
 * The control number ties a field in the dialog to its entry in the form, so both sides must use
 * the same one. Except in the spin control test, the form is built first and the dialog on top of
 * it, so the dialog is destroyed before the form it refers to. The window has to be exposed before
 * keys are sent, because the checks depend on focus.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/entry_screen.h"
#include "entry_fields.h"
#include "entry_screen_dialog.h"

using namespace tallux;
using namespace tallux::qt;

namespace {

// A form like the member form: number, names, a date and a picked field.
class DemoForm : public EntryScreen {
public:
    // The last text of each entry is its help line: when 103 gets the focus, the status line reads
    // "förnamn".
    DemoForm() : EntryScreen("medlem"_ansi) {
        addNumber16(101, "Ange medlemmens anmälningsnummer (enl. soft)"_ansi, 0, 9999);
        addText(103, 14, "förnamn"_ansi);
        addText(104, 18, "efternamn"_ansi);
        // The picture is as long as the capacity of 10: six digits, two separators and two free
        // places, so "95-06-12AB" fills it.
        addPicture(211, "99-99-99!!", 10, "tävlingsdatum"_ansi);
        addPicture(212, "yyyy-mm-dd", 10, "sista ordinarie anmälningsdatum"_ansi);
        addText(105, 66, "adress"_ansi);
    }
    // Log of the callbacks in the order they arrive. The overrides below append to it; tests clear
    // it or look at its last entry.
    std::vector<std::string> events;
    // Logs before calling the base class, so the entry stands ahead of anything the base does in
    // turn.
    void focus(int ctl) override {
        events.push_back("in " + std::to_string(ctl));
        EntryScreen::focus(ctl);
    }
    void leave(int ctl) override { events.push_back("out " + std::to_string(ctl)); }
    void changed(int ctl) override { events.push_back("changed " + std::to_string(ctl)); }
    // Answers a pick without a dialog by storing a fixed name in the control asked for. The
    // right-click test expects "pick 104" as the last entry, so storing the text here must not log
    // anything after it.
    bool valuePick(int ctl) override {
        events.push_back("pick " + std::to_string(ctl));
        setText(ctl, "Öberg"_ansi);
        return true;
    }
};

class DemoDialog : public EntryScreenDialog {
public:
    explicit DemoDialog(DemoForm& f) : EntryScreenDialog(f) {
        auto* lay = new QVBoxLayout(body());
        auto* frame = new ShadeControl(QStringLiteral("medlem"), body());
        auto* inner = new QVBoxLayout(frame);
        // Qt's default Tab order is the order of creation, so Tab runs 101, 103, 104 and on. The
        // tests that press Tab rely on it; do not reorder these lines.
        nr = new NumberField(101, 16, 0, 9999, frame);
        first = new TextField(103, 14, frame);
        last = new TextField(104, 18, frame);
        date = new PictureField(211, "99-99-99!!", false, frame);
        deadline = new PictureField(212, "yyyy-mm-dd", false, frame);
        editor = new EditorField(105, frame);
        // 10 characters per line, 3 lines, 18 characters in all with a line break counted as two.
        // That is below the form's capacity of 66 for 105, so the editor's own limit is the one
        // that is reached.
        editor->setLimits(10, 3, 18);
        // The list type is spelled out because the pointers are of different classes, and a bare
        // braced list would have no common type to deduce.
        for (QWidget* w : std::initializer_list<QWidget*>{nr, first, last, date, deadline, editor}) inner->addWidget(w);
        lay->addWidget(frame);
        // 201 has no entry in DemoForm's constructor, yet its focus still reaches the form, as "in
        // 201".
        dial = addButton(201, QStringLiteral("Ring upp!"));
        lay->addWidget(dial);
    }
    NumberField* nr;
    TextField* first;
    TextField* last;
    PictureField* date;
    PictureField* deadline;
    EditorField* editor;
    QPushButton* dial;
};

// Types characters that QTest::keyClicks cannot (outside Latin-1 ASCII).
void typeText(QWidget* w, const QString& text) {
    // sendEvent delivers at once, so the events may live on the stack and the field is up to date
    // on return. With Key_unknown the field has only the event's text to go by.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

}  // namespace

class TestEntryFields : public QObject {
    Q_OBJECT
private slots:
    void textFieldKeepsCapacityAndAnsi();
    void numberFieldRefusesLettersAndRange();
    void pictureFieldWritesSeparatorsAndRefuses();
    void pictureFieldChecksTheDateOnLeaving();
    void focusNotificationsCarryTheControlNumberInOrder();
    void coloursFollowFocus();
    void okValidatesAndCloses();
    void escapeCancels();
    void rightClickAsksForAValuePick();
    void editorKeepsItsLimits();
    void spinControlSteps();
    void screenshot();
};

// Typing stops at the capacity: of the 18 characters in "Åsa-Britt Kristina" the first 14 stay,
// the other four are refused and the status line says so. The form holds the same text in ANSI.
void TestEntryFields::textFieldKeepsCapacityAndAnsi() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.first->setFocus();
    typeText(d.first, QStringLiteral("Åsa-Britt Kristina"));
    QCOMPARE(d.first->text(), QStringLiteral("Åsa-Britt Kris"));  // 14 characters
    QCOMPARE(form.text(103), Text("Åsa-Britt Kris"_ansi));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Fel vid inmatning"));
    d.last->setFocus();
    typeText(d.last, QString::fromUtf8("Ek\u20ac\u0141"));  // € is in Windows-1252, Ł is not
    QCOMPARE(d.last->text(), QString::fromUtf8("Ek\u20ac"));
    // In Windows-1252 the euro sign is the single byte 0x80, so the stored text is three bytes
    // long.
    QCOMPARE(form.text(104), Text("Ek\x80"));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Fel vid inmatning"));
}

// Characters are checked as they are typed, the range only on leaving. So "a" and "-" never get
// in, while 12345 can be typed but not left. The form's number follows each accepted key: it is 12
// before any Tab.
void TestEntryFields::numberFieldRefusesLettersAndRange() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.nr->setFocus();
    QTest::keyClicks(d.nr, QStringLiteral("12a-"));
    QCOMPARE(d.nr->text(), QStringLiteral("12"));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Ogiltigt nummer"));
    QCOMPARE(form.number(101), 12);
    QTest::keyClicks(d.nr, QStringLiteral("345"));
    QTest::keyClick(d.nr, Qt::Key_Tab);
    // 12345 is above 9999: the field keeps the focus with the range message
    QCOMPARE(QApplication::focusWidget(), d.nr);
    QCOMPARE(d.statusText()->text(), QStringLiteral("Värdet utanför giltiga gränsvärden"));
    // Taking away the 5 leaves 1234, which is within 0 to 9999, so this time Tab moves on.
    QTest::keyClick(d.nr, Qt::Key_Backspace);
    QTest::keyClick(d.nr, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.first);
    QCOMPARE(form.number(101), 1234);
    QCOMPARE(d.statusText()->text(), QStringLiteral("förnamn"));
}

// The field puts in the separators itself, and a free place turns a letter into a capital: the
// seven keys "950612a" give "95-06-12A".
void TestEntryFields::pictureFieldWritesSeparatorsAndRefuses() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.date->setFocus();
    QTest::keyClicks(d.date, QStringLiteral("950612a"));
    QCOMPARE(d.date->text(), QStringLiteral("95-06-12A"));
    QCOMPARE(form.text(211), Text("95-06-12A"));
    // The b takes the tenth and last place as B; the c finds none and is refused.
    QTest::keyClicks(d.date, QStringLiteral("bc"));  // one free place left
    QCOMPARE(d.date->text(), QStringLiteral("95-06-12AB"));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Fel vid inmatning"));

    d.deadline->setFocus();
    // The typed "-" must not end up beside a second one written by the field.
    QTest::keyClicks(d.deadline, QStringLiteral("2024-0"));  // typed separators are taken as written
    QCOMPARE(d.deadline->text(), QStringLiteral("2024-0"));
    QTest::keyClicks(d.deadline, QStringLiteral("x"));
    QCOMPARE(d.deadline->text(), QStringLiteral("2024-0"));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Fel vid inmatning"));
    // A space is refused like the x above, but with a message of its own.
    QTest::keyClicks(d.deadline, QStringLiteral(" "));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Mellanslag ej tillåtna i fältet"));
    QTest::keyClicks(d.deadline, QStringLiteral("517"));
    QCOMPARE(d.deadline->text(), QStringLiteral("2024-05-17"));
    // Two steps back remove the 7 and the 1 and leave the separator before them standing.
    QTest::keyClick(d.deadline, Qt::Key_Backspace);
    QTest::keyClick(d.deadline, Qt::Key_Backspace);
    QCOMPARE(d.deadline->text(), QStringLiteral("2024-05-"));
    // a stored text without separators is shown in the picture
    form.setText(212, "20240000");
    // setText changes only the form; the widget shows the new text after redrawField. Month and
    // day 00 are accepted here, since nothing is being left.
    d.redrawField(212);
    QCOMPARE(d.deadline->text(), QStringLiteral("2024-00-00"));
    // Typing into a filled date from its start types over it.
    d.deadline->setCursorPosition(0);
    // The field is full, so each digit replaces one and the cursor steps over the separators:
    // eight keys rewrite all ten places.
    QTest::keyClicks(d.deadline, QStringLiteral("20260510"));
    QCOMPARE(d.deadline->text(), QStringLiteral("2026-05-10"));
    form.setText(211, "26-00-00");
    d.redrawField(211);
    d.date->setFocus();
    // Position 3 is just behind the first separator, so "0510" replaces month and day and leaves
    // the year 26 alone.
    d.date->setCursorPosition(3);
    QTest::keyClicks(d.date, QStringLiteral("0510"));
    QCOMPARE(d.date->text(), QStringLiteral("26-05-10"));
}

// 2023 is not a leap year, so 29 February can be typed but Tab is refused and the focus stays.
// Changing the 9 to an 8 makes the date valid and lets the focus go.
void TestEntryFields::pictureFieldChecksTheDateOnLeaving() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.deadline->setFocus();
    QTest::keyClicks(d.deadline, QStringLiteral("20230229"));
    QTest::keyClick(d.deadline, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.deadline);
    QCOMPARE(d.statusText()->text(), QStringLiteral("Ogiltigt datum"));
    QTest::keyClick(d.deadline, Qt::Key_Backspace);
    QTest::keyClicks(d.deadline, QStringLiteral("8"));
    QTest::keyClick(d.deadline, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != d.deadline);
    QCOMPARE(form.text(212), Text("2023-02-28"));
}

void TestEntryFields::focusNotificationsCarryTheControlNumberInOrder() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.nr->setFocus();
    // Drops what showing the dialog and the first setFocus have logged, so the list below starts
    // at the Tab.
    form.events.clear();
    QTest::keyClick(d.nr, Qt::Key_Tab);
    QTest::keyClicks(d.first, QStringLiteral("E"));
    QTest::keyClick(d.first, Qt::Key_Tab);
    QTest::keyClick(d.last, Qt::Key_Backtab);
    // A field's "out" comes before the next one's "in", and "changed" comes with the keystroke,
    // not on leaving.
    std::vector<std::string> want{"out 101", "in 103", "changed 103", "out 103", "in 104", "out 104", "in 103"};
    // Prints the real order before QCOMPARE ends the test on a mismatch.
    if (form.events != want) {
        for (auto& e : form.events) qWarning("%s", e.c_str());
    }
    QCOMPARE(form.events, want);
    QCOMPARE(d.statusText()->text(), QStringLiteral("förnamn"));
    // a button's help text too
    d.dial->setFocus();
    QCOMPARE(form.events.back(), std::string("in 201"));
}

// Only the text colour follows the focus: red on yellow with it, blue on yellow without.
void TestEntryFields::coloursFollowFocus() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.first->setFocus();
    QCOMPARE(d.first->palette().color(QPalette::Base), QColor(255, 255, 0));
    QCOMPARE(d.first->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(d.last->palette().color(QPalette::Base), QColor(255, 255, 0));
    QCOMPARE(d.last->palette().color(QPalette::Text), QColor(0, 0, 255));
    QTest::keyClick(d.first, Qt::Key_Tab);
    QCOMPARE(d.first->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(d.last->palette().color(QPalette::Text), QColor(255, 0, 0));
    // and what is painted: a field's pixels are mostly the yellow brush
    QImage img = d.last->grab().toImage();
    // The field is empty here, so no letter can cover the pixel at half width, three rows down.
    QCOMPARE(img.pixelColor(img.width() / 2, 3), QColor(255, 255, 0));
}

// The bad month is stored before the dialog exists, so it is shown without having been typed. OK
// checks fields the user never visited: Enter in 101 finds the 13 in 211, keeps the dialog open
// and moves the focus there.
void TestEntryFields::okValidatesAndCloses() {
    DemoForm form;
    form.setText(211, "95-13-01");
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.date->text(), QStringLiteral("95-13-01"));
    d.nr->setFocus();
    QTest::keyClick(d.nr, Qt::Key_Return);  // Enter is OK
    QVERIFY(d.isVisible());
    QCOMPARE(d.statusText()->text(), QStringLiteral("Ogiltigt datum"));
    QCOMPARE(QApplication::focusWidget(), d.date);
    // With everything selected, the digits replace the old date. The two free places may stay
    // empty.
    d.date->selectAll();
    QTest::keyClicks(d.date, QStringLiteral("951201"));
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(form.text(211), Text("95-12-01"));
}

void TestEntryFields::escapeCancels() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.deadline->setFocus();
    QTest::keyClicks(d.deadline, QStringLiteral("2024"));  // incomplete: Cancel does not care
    QTest::keyClick(d.deadline, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestEntryFields::rightClickAsksForAValuePick() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The event is built by hand and carries the same point twice, in the field's own coordinates
    // and in those of the screen.
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), d.last->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(d.last, &ev);
    QCOMPARE(form.events.back(), std::string("pick 104"));
    QCOMPARE(d.last->text(), QStringLiteral("Öberg"));
}

void TestEntryFields::editorKeepsItsLimits() {
    DemoForm form;
    DemoDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.editor->setFocus();
    // "Storgatan" and the space make 10, so the 1 and the 2 are refused.
    QTest::keyClicks(d.editor, QStringLiteral("Storgatan 12"));  // 10 per line
    QCOMPARE(d.editor->toPlainText(), QStringLiteral("Storgatan "));
    QTest::keyClick(d.editor, Qt::Key_Return);
    QTest::keyClicks(d.editor, QStringLiteral("Ort"));
    QTest::keyClick(d.editor, Qt::Key_Return);
    QTest::keyClicks(d.editor, QStringLiteral("XYZ"));  // 10 + 2 + 3 + 2 + 1 = 18 characters with CR LF
    QCOMPARE(d.editor->toPlainText(), QStringLiteral("Storgatan \nOrt\nX"));
    // Refused on two counts: three lines are in use and all 18 characters are taken.
    QTest::keyClick(d.editor, Qt::Key_Return);  // a fourth line
    QCOMPARE(d.editor->toPlainText(), QStringLiteral("Storgatan \nOrt\nX"));
    // The widget's plain text breaks lines with LF and has 16 characters; the stored form uses CR
    // LF and has 18, which is what the limit counts.
    QCOMPARE(d.editor->ansiText(), Text("Storgatan \r\nOrt\r\nX"));
    QCOMPARE(form.text(105), Text("Storgatan \r\nOrt\r\nX"));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Fel vid inmatning"));
}

// A step is reported as the control number and a direction, +1 or -1. Up key, Down key and a click
// on the "up" child must give +1, -1, +1.
void TestEntryFields::spinControlSteps() {
    SpinControl spin(165);
    QSignalSpy steps(spin.notifier(), &FieldNotifier::stepped);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::mouseClick(spin.findChild<QWidget*>(QStringLiteral("up")), Qt::LeftButton);
    QCOMPARE(steps.count(), 3);
    QCOMPARE(steps.at(0).at(0).toInt(), 165);
    QCOMPARE(steps.at(0).at(1).toInt(), 1);
    QCOMPARE(steps.at(1).at(1).toInt(), -1);
    QCOMPARE(steps.at(2).at(1).toInt(), 1);
}

void TestEntryFields::screenshot() {
    // Set TALLUX_SHOT to a file name to keep a picture of the demo form.
    QByteArray path = qgetenv("TALLUX_SHOT");
    // Skips before any window is made, so a normal run does not pay for the picture.
    if (path.isEmpty()) QSKIP("TALLUX_SHOT not set");
    DemoForm form;
    form.setNumber(101, 42);
    form.setText(103, "Åsa"_ansi);
    form.setText(104, "Öberg"_ansi);
    form.setText(211, "95-06-12");
    form.setText(212, "20240000");
    DemoDialog d(form);
    d.resize(520, 380);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.last->setFocus();
    // Lets the event loop run so that the focus change is painted before the grab.
    QTest::qWait(100);
    QVERIFY(d.grab().save(QString::fromLocal8Bit(path)));
}

// Q_OBJECT is used in this .cpp, so the moc output has to be included here, after the class.
QTEST_MAIN(TestEntryFields)
#include "test_entry_fields.moc"
