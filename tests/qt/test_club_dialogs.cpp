/*
 * Drives the club form, the address dialog and the giro text editor as live Qt widgets and checks
 * what reaches the record behind them. A test fills a record, builds a presenter on it and a
 * dialog on the presenter, sends key and mouse events, then reads widgets, status line and record.
 * Widgets are looked up by object name, "c" plus a number. A fee's sums and an accepted address
 * reach the record while the form is open; other fields are read back after the presenter's store
 * call, which the test makes itself once OK has closed the dialog.
 */
#include <QToolTip>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <functional>

#include "address_dialog.h"
#include "club_form_dialog.h"
#include "entry_fields.h"
#include "girotext_dialog.h"
#include "members/club_register.h"
#include "store/records.h"

using namespace tallux;
using namespace tallux::qt;

namespace {

// The club form's own dialogs answered by the test.
struct ScriptedDialogs : ClubDialogs {
    // While this is empty the address dialog is answered with false, as if it had been left
    // without OK. A test that sets it gets the presenter, may change its lines, and returns true
    // to have them taken over.
    std::function<bool(AddressDialog&)> address;
    // Answers at once without showing anything, so no modal loop can hold up a test.
    bool runClubForm(ClubForm&) override { return false; }
    bool runAddress(AddressDialog& d) override { return address ? address(d) : false; }
    bool runGirotext(GirotextDialog&) override { return false; }
};

// The character travels as the event's text under Key_unknown, so Å or Ö needs no key code of its
// own. sendEvent delivers straight to the widget, focused or not, and returns when the event has
// been handled, so the result can be read on the next line.
void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Searches the whole tree below the dialog, so ctl<QLineEdit>(d, 101) finds the line edit named
// "c101" however deep it sits. The result is null when the number or the widget type does not
// match, and callers use it unchecked. The default type serves where any widget will do, as for
// focus or grabbing.
template <class W = QWidget>
W* ctl(QWidget& d, int n) {
    return d.findChild<W*>(QStringLiteral("c%1").arg(n));
}

// A club as the secretary would have it.
InfoRec SampleClub() {
    // The expected values in the tests depend on this record, so a change here has to be followed
    // there. Values that are read but not set here, such as the "ZZ" in field 135, come from
    // BlankClub or the form. BlankClub runs before the setters so that it cannot overwrite them.
    InfoRec c{};
    BlankClub(c);
    // The _ansi suffix goes on literals with letters beyond ASCII, the form in which the record
    // keeps its text. Plain ASCII is the same either way and goes without it.
    c.setKlubbnamn("Östra Göinge OK"_ansi);
    c.setPostgiro("12 34 56-7");
    c.setBankgiro("123-4567");
    // Type 1 is shown by radio button 122; clicking 123 later gives type 2.
    c.setGiroTyp(1);
    c.setKategoriKod(1, "SE");
    c.setKategoriKod(2, "JU");
    SetCategoryFee(c, 1, 100_kr);
    SetCategoryFee(c, 2, 50_kr);
    // Four members in SE do two things: they lock code field 131, and they multiply the fee, so
    // that 150.50 kr gives a sum of 602.00 kr.
    for (int i = 0; i < 4; ++i) CountMemberIn(c, "SE");
    c.setLicenserade(1);
    c.setKlubbadress(1, "Östra Göinge OK"_ansi);
    c.setKlubbadress(2, "Box 17");
    c.setKlubbadress(3, "289 21 Knislinge");
    c.setKlubbkassör(1, "Åsa Öberg"_ansi);
    return c;
}

}  // namespace

// Qt Test runs the private slots in the order declared. They share no record, presenter or dialog,
// so one can be run alone or moved.
class TestClubDialogs : public QObject {
    Q_OBJECT
private slots:
    void clubFormShowsTheRecord();
    void clubFormEditsReachThePresenter();
    void addressButtonShowsTheNewFirstLine();
    void addressDialogBindsItsLines();
    void girotextEditorKeepsNineLinesOf30();
    void girotextReturnGoesToTheNextLine();
    void girotextAFullLineDoesNotWrap();
    void clubFormNeedsANameAndRefusesAComma();
    void clubFormOpensInTheNameWithOkLast();
    void screenshot();
};

void TestClubDialogs::clubFormShowsTheRecord() {
    // Declared in the order record, answers, presenter, dialog, and so destroyed the other way
    // round: the dialog goes before the presenter it shows, and the presenter before the record it
    // works on.
    InfoRec c = SampleClub();
    ScriptedDialogs dialogs;
    ClubForm form(c, dialogs);
    ClubFormDialog d(form);
    d.show();
    // show() merely asks the window system for a window. Waiting until it is exposed makes sure
    // that layout and visibility are settled before widgets are read or grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.windowTitle(), QStringLiteral("klubbregister"));
    QCOMPARE(ctl<QLineEdit>(d, 101)->text(), QStringLiteral("Östra Göinge OK"));
    QCOMPARE(ctl<QLineEdit>(d, 111)->text(), QStringLiteral("12 34 56-7"));
    QCOMPARE(ctl<QLineEdit>(d, 112)->text(), QStringLiteral("123-4567"));
    QVERIFY(!ctl<QRadioButton>(d, 121)->isChecked());
    QVERIFY(ctl<QRadioButton>(d, 122)->isChecked());
    QCOMPARE(ctl<QLineEdit>(d, 131)->text(), QStringLiteral("SE"));
    QVERIFY(!ctl<QLineEdit>(d, 131)->isEnabled());  // four members in SE
    // JU has no members, so its code may still be changed; the edit test relies on that.
    QVERIFY(ctl<QLineEdit>(d, 132)->isEnabled());
    // A code in use is seen to be locked: yellow still, its text greyed.
    {
        // Grabbing renders the widget itself, so what is checked is the colour really painted,
        // whether it comes from a palette or a style sheet.
        QImage locked = ctl(d, 131)->grab().toImage();
        // Three pixels in from the right edge at half height, a spot that has to show bare
        // background.
        QCOMPARE(locked.pixel(locked.width() - 3, locked.height() / 2), qRgb(255, 255, 0));
        // Compares without the alpha byte and stops at the first hit. One pixel in the full text
        // colour is enough, since the smoothed edges of letters have mixed colours.
        auto hasColour = [](const QImage& img, QRgb c) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if ((img.pixel(x, y) & 0xffffff) == (c & 0xffffff)) return true;
            return false;
        };
        // No pure blue may be left in the locked field, and the greyed text colour must be found,
        // which also proves that the code is drawn at all.
        QVERIFY(!hasColour(locked, qRgb(0, 0, 255)));
        QVERIFY(hasColour(locked, kShownText));
    }
    QCOMPARE(ctl<QLineEdit>(d, 135)->text(), QStringLiteral("ZZ"));
    QCOMPARE(ctl<QLineEdit>(d, 141)->text(), QStringLiteral("100.00"));
    QCOMPARE(ctl<QLineEdit>(d, 151)->text(), QStringLiteral("100.00"));
    QCOMPARE(ctl<QLineEdit>(d, 152)->text(), QStringLiteral("30.00"));
    QCOMPARE(ctl<QLineEdit>(d, 153)->text(), QStringLiteral("65.00"));
    QCOMPARE(ctl<QLineEdit>(d, 116)->text(), QStringLiteral("10.00"));
    QCOMPARE(ctl<QLineEdit>(d, 117)->text(), QStringLiteral("20.00"));
    QVERIFY(ctl<QCheckBox>(d, 160)->isChecked());
    // Control 165 is made up of several widgets: the child "item" shows the chosen table and the
    // child "down" steps it.
    QCOMPARE(ctl(d, 165)->findChild<QLabel*>(QStringLiteral("item"))->text(),
             QStringLiteral("1.2 Internation.,nordisk,nationell"));
    QCOMPARE(ctl<QLabel>(d, 181)->text(), QStringLiteral("Östra Göinge OK"));
    QCOMPARE(ctl<QLabel>(d, 184)->text(), QStringLiteral("Åsa Öberg"));
    // This asks for no more than that the buttons exist. The number goes along as the message,
    // because a failure inside the loop would not otherwise tell which one is absent.
    for (int n : {115, 171, 172, 173, 174}) QVERIFY2(ctl<QPushButton>(d, n), qPrintable(QString::number(n)));
    QCOMPARE(ctl<QPushButton>(d, 174)->text(), QStringLiteral("Klubbka&ssör"));
}

// The fee is followed key by key, with its sums read from the record while the dialog is open.
// Name, code, giro type, licence and badge table are compared after OK and storeIntoRecord().
void TestClubDialogs::clubFormEditsReachThePresenter() {
    InfoRec c = SampleClub();
    ScriptedDialogs dialogs;
    ClubForm form(c, dialogs);
    ClubFormDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* fee = ctl<QLineEdit>(d, 141);
    // Focus alone puts the field's help text on the status line.
    fee->setFocus();
    QCOMPARE(d.statusText()->text(), QStringLiteral("Avgift för medlemskategorin"));
    QTest::keyClick(fee, Qt::Key_End);
    // "100.00" is six characters, so six backspaces from the end leave the field empty.
    for (int i = 0; i < 6; ++i) QTest::keyClick(fee, Qt::Key_Backspace);
    // The comma is taken as decimal sign and the x is refused, which leaves "150,5" in the field
    // and the error on the status line.
    QTest::keyClicks(fee, QStringLiteral("150,5x"));
    QCOMPARE(fee->text(), QStringLiteral("150,5"));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Ogiltigt nummer"));
    // The row and the total follow the fee as it is typed.
    QCOMPARE(c.KategoriSumma(1), 602.0_kr);
    // Index 0 is the total over the categories. SE gives 4 × 150.50 = 602.00 and JU, with no
    // members, adds nothing, so row and total agree.
    QCOMPARE(c.KategoriSumma(0), 602.0_kr);

    ctl<QRadioButton>(d, 123)->click();
    // The sample club has this box checked, so one click clears it and Licenserade is expected to
    // be 0.
    ctl<QCheckBox>(d, 160)->click();
    QTest::mouseClick(ctl(d, 165)->findChild<QToolButton*>(QStringLiteral("down")), Qt::LeftButton);
    QCOMPARE(d.statusText()->text(), QStringLiteral("Märkestabell enligt SOFT."));
    auto* name = ctl<QLineEdit>(d, 101);
    name->setFocus();
    // With everything selected, the first typed character replaces the old name instead of adding
    // to it.
    name->selectAll();
    typeText(name, QStringLiteral("Älmhults SK"));
    auto* code = ctl<QLineEdit>(d, 132);
    code->setFocus();
    code->selectAll();
    typeText(code, QStringLiteral("UN"));
    // click() runs the button's slot before it returns, so the result can be compared at once.
    // Storing is a separate step, done by the call to storeIntoRecord() below.
    d.okButton()->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    form.storeIntoRecord();
    QCOMPARE(c.Klubbnamn(), Text("Älmhults SK"_ansi));
    QCOMPARE(c.KategoriKod(2), Text("UN"));
    // Category 1 was not touched by the code edit and must keep its locked code, while its fee,
    // typed as "150,5", is stored as 150.50 kr.
    QCOMPARE(c.KategoriKod(1), Text("SE"));
    QCOMPARE(c.KategoriAvgift(1), 150.5_kr);
    QCOMPARE(c.GiroTyp(), 2);
    QCOMPARE(c.Licenserade(), 0);
    QCOMPARE(c.Märkestabell(), 11);
}

void TestClubDialogs::addressButtonShowsTheNewFirstLine() {
    InfoRec c = SampleClub();
    ScriptedDialogs dialogs;
    Text caption;
    // Runs inside the click on button 173, in place of a visible address dialog. It catches the
    // caption the form passed and changes the name line; the captures by reference hold because
    // the click ends before the locals do.
    dialogs.address = [&](AddressDialog& a) {
        caption = a.caption();
        a.setText(AddressDialog::kName, "Resultatservice AB");
        return true;
    };
    ClubForm form(c, dialogs);
    ClubFormDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ctl<QPushButton>(d, 173)->click();
    // The caption shows which of the form's addresses the button opened. It would still be empty
    // if the scripted answer had not been asked.
    QCOMPARE(caption, Text("resultatlistemottagare"));
    QCOMPARE(ctl<QLabel>(d, 183)->text(), QStringLiteral("Resultatservice AB"));
    // Read without storeIntoRecord(): an accepted address is already in the record when the click
    // returns.
    QCOMPARE(c.Resultatlistemottagare(1), Text("Resultatservice AB"));
}

void TestClubDialogs::addressDialogBindsItsLines() {
    uint8_t block[address::kSize] = {};
    SetAddressLine(block, 1, "OK Ravinen");
    SetAddressLine(block, 3, "123 45 Åmål"_ansi);
    AddressDialog a("startlistemottagare", block);
    AddressDialogView v(a);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v.windowTitle(), QStringLiteral("startlistemottagare"));
    QCOMPARE(v.line(1)->text(), QStringLiteral("OK Ravinen"));
    QCOMPARE(v.line(3)->text(), QStringLiteral("123 45 Åmål"));
    QCOMPARE(v.dialButton()->objectName(), QStringLiteral("c201"));
    v.line(4)->setFocus();
    QCOMPARE(v.statusText()->text(), QStringLiteral("Telefon/fax"));
    // 25 characters are sent to a line that holds 22. The last three, "ill", are refused and the
    // rest stays as typed.
    typeText(v.line(4), QStringLiteral("0532-123 45 och lite till"));
    QCOMPARE(v.line(4)->text(), QStringLiteral("0532-123 45 och lite t"));  // 22 characters
    v.okButton()->click();
    a.storeInto(block);
    QCOMPARE(GetAddressLine(block, 4), Text("0532-123 45 och lite t"));
    QCOMPARE(GetAddressLine(block, 3), Text("123 45 Åmål"_ansi));
}

void TestClubDialogs::girotextEditorKeepsNineLinesOf30() {
    InfoRec c{};
    c.setGirotext(1, "Medlemsavgift 2024");
    c.setGirotext(9, "Sista raden");
    GirotextDialog g(c);
    GirotextDialogView v(g);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v.windowTitle(), QStringLiteral("girotext"));
    QCOMPARE(v.editor()->objectName(), QStringLiteral("c101"));
    // Nine lines are joined by eight line breaks, with the seven unset ones between the first and
    // the last shown as empty lines.
    QCOMPARE(v.editor()->toPlainText(), QStringLiteral("Medlemsavgift 2024\n\n\n\n\n\n\n\nSista raden"));
    v.editor()->setFocus();
    QTextCursor cur = v.editor()->textCursor();
    cur.setPosition(0);
    v.editor()->setTextCursor(cur);
    typeText(v.editor(), QStringLiteral("Årets "));
    QCOMPARE(v.editor()->document()->firstBlock().text(), QStringLiteral("Årets Medlemsavgift 2024"));
    typeText(v.editor(), QStringLiteral("1234567"));  // the 31st character is refused
    QCOMPARE(v.editor()->document()->firstBlock().text(), QStringLiteral("Årets 123456Medlemsavgift 2024"));
    QTest::keyClick(v.editor(), Qt::Key_Return);  // a tenth line is refused
    QCOMPARE(v.editor()->document()->blockCount(), 9);
    v.okButton()->click();
    QCOMPARE(v.result(), int(QDialog::Accepted));
    g.storeInto(c);
    QCOMPARE(c.Girotext(1), Text("Årets 123456Medlemsavgift 2024"_ansi));
    QCOMPARE(c.Girotext(9), Text("Sista raden"));
}

// The editor holds its nine lines from the start, even for an empty record, so Return moves the
// caret down to the next line and inserts none.
void TestClubDialogs::girotextReturnGoesToTheNextLine() {
    InfoRec c{};
    GirotextDialog g(c);
    GirotextDialogView v(g);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.editor()->setFocus();
    typeText(v.editor(), QStringLiteral("Medlemsavgift för år 2025"));
    QTest::keyClick(v.editor(), Qt::Key_Return);
    typeText(v.editor(), QStringLiteral("Välkommen åter!"));
    QCOMPARE(v.statusText()->text(), QStringLiteral("Girotext, nio rader om högst 30 tecken"));
    QCOMPARE(v.editor()->document()->blockCount(), 9);
    // Blocks count from 0 and Girotext from 1, so block 1 here is Girotext(2) further down.
    QCOMPARE(v.editor()->document()->findBlockByNumber(1).text(), QStringLiteral("Välkommen åter!"));
    // On the last line there is no line left to push down.
    QTextCursor cur = v.editor()->textCursor();
    // The end of the document lies on the ninth line, the one place where Return has nowhere to
    // go.
    cur.movePosition(QTextCursor::End);
    v.editor()->setTextCursor(cur);
    QTest::keyClick(v.editor(), Qt::Key_Return);
    QCOMPARE(v.editor()->document()->blockCount(), 9);
    QCOMPARE(v.statusText()->text(), QStringLiteral("Fel vid inmatning"));
    v.okButton()->click();
    g.storeInto(c);
    QCOMPARE(c.Girotext(1), Text("Medlemsavgift för år 2025"_ansi));
    QCOMPARE(c.Girotext(2), Text("Välkommen åter!"_ansi));
    QCOMPARE(c.Girotext(3), Text());
}

// Typing on past a full line does not go on to the next line: each further
// character is refused where it is typed, Return then gives the next line and
// the full line keeps every letter.
void TestClubDialogs::girotextAFullLineDoesNotWrap() {
    InfoRec c{};
    GirotextDialog g(c);
    GirotextDialogView v(g);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.editor()->setFocus();
    const QString full = QStringLiteral("Medlemsavgift för år 2027 till");  // 30
    // Guards the test's own text: the checks below mean something only if the line is exactly
    // full.
    QCOMPARE(full.size(), 30);
    typeText(v.editor(), full + QStringLiteral(" bankgiro"));
    QCOMPARE(v.statusText()->text(), QStringLiteral("Fel vid inmatning"));
    QCOMPARE(v.editor()->textCursor().blockNumber(), 0);
    QCOMPARE(v.editor()->document()->findBlockByNumber(1).text(), QString());
    QTest::keyClick(v.editor(), Qt::Key_Return);
    typeText(v.editor(), QStringLiteral("Tack"));
    QCOMPARE(v.editor()->document()->blockCount(), 9);
    v.okButton()->click();
    QCOMPARE(v.result(), int(QDialog::Accepted));
    g.storeInto(c);
    QCOMPARE(c.Girotext(1), Text("Medlemsavgift för år 2027 till"_ansi));
    QCOMPARE(c.Girotext(2), Text("Tack"));
}

// Enter on an empty name does not store a club without a name; the field has
// its label; a comma in the name is refused as typed.
void TestClubDialogs::clubFormNeedsANameAndRefusesAComma() {
    InfoRec c{};
    BlankClub(c);
    ScriptedDialogs dialogs;
    ClubForm form(c, dialogs);
    ClubFormDialog d(form);
    d.show();
    d.activateWindow();
    // Exposure is not enough here. QApplication::focusWidget() answers for the active window, so
    // the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* name = ctl<QLineEdit>(d, ClubForm::kName);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
    bool labelled = false;
    // The buddy link ties the caption to the field, so the text is checked together with the
    // widget it belongs to.
    for (auto* l : d.findChildren<QLabel*>())
        if (l->buddy() == name && l->text() == QStringLiteral("Klubbnamn:")) labelled = true;
    QVERIFY(labelled);
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(d.statusText()->text(), QStringLiteral("Fältet måste anges"));
    // The comma is dropped and typing goes on, which gives "Östra Göinge OK". The message stays on
    // the status line although the characters after the comma were accepted.
    typeText(name, QStringLiteral("Östra Göinge, OK"));
    QCOMPARE(name->text(), QStringLiteral("Östra Göinge OK"));
    QCOMPARE(d.statusText()->text(),
             QStringLiteral("Tecknet \",\" kan inte användas i fältet: det skiljer fälten i exportfilen"));
    // Said at the field too, where the user looks while typing.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), d.statusText()->text());
    // The same key that was refused on the empty name now closes the form, since the name is
    // filled in.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestClubDialogs::clubFormOpensInTheNameWithOkLast() {
    InfoRec c = SampleClub();
    ScriptedDialogs dialogs;
    ClubForm form(c, dialogs);
    ClubFormDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // A blank typed at once goes into the name, it does not press OK.
    QCOMPARE(d.focusWidget(), ctl(d, 101));
    QCOMPARE(d.statusText()->text(), QStringLiteral("Ange klubbens/föreningens namn"));
    // A space presses a button that has the focus, so the form would have closed here if it had
    // opened on OK.
    QTest::keyClick(d.focusWidget(), Qt::Key_Space);
    QVERIFY(d.isVisible());
    // Tab goes through the form and reaches OK, Hjälp and Avbryt last.
    QWidget* w = ctl(d, 101);
    QList<QWidget*> order;
    do {
        w = w->nextInFocusChain();
        // The chain also links widgets that Tab passes over, so the policy bit sorts them out. The
        // chain is a ring: the walk ends when it is back at the name field, and the limit of 100
        // stops it if it does not come back.
        if (w->focusPolicy() & Qt::TabFocus) order << w;
    } while (w != ctl(d, 101) && order.size() < 100);
    int ok = order.indexOf(d.okButton());
    // indexOf gives -1 for a button that is not in the list, so the check also fails if OK cannot
    // be reached with Tab.
    QVERIFY(ok > order.indexOf(ctl(d, 174)));
    // value() returns null past the end of the list, so a shorter chain gives a failed comparison
    // and no crash.
    QCOMPARE(order.value(ok + 1), d.helpButton());
    QCOMPARE(order.value(ok + 2), d.cancelButton());
}

void TestClubDialogs::screenshot() {
    // Set TALLUX_SHOT to a file name to keep a picture of the club form.
    QByteArray path = qgetenv("TALLUX_SHOT");
    if (path.isEmpty()) QSKIP("TALLUX_SHOT not set");
    InfoRec c = SampleClub();
    // A third category with a fee but no members, so the picture shows locked and open code fields
    // side by side.
    c.setKategoriKod(3, "FA");
    SetCategoryFee(c, 3, 175_kr);
    c.setStartlistemottagare(1, "Skånes OF, tävlingar"_ansi);
    c.setResultatlistemottagare(1, "Resultatservice AB");
    ScriptedDialogs dialogs;
    ClubForm form(c, dialogs);
    ClubFormDialog d(form);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    ctl(d, 142)->setFocus();
    // Lets the event loop run so that focus and status line are painted before the picture is
    // taken.
    QTest::qWait(150);
    // The picture format follows from the file name's suffix; a suffix Qt cannot write makes
    // save() return false and the test fail.
    QVERIFY(d.grab().save(QString::fromLocal8Bit(path)));
}

QTEST_MAIN(TestClubDialogs)
#include "test_club_dialogs.moc"
