// The member form and the member register list on the desktop: the widgets
// bound to the transfer fields, the live sort key while typing, OK refused
// for a duplicate sort key, and the list following a change.
// With TALLUX_SHOT_DIR set, the filled windows are also saved as pictures.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "ui/messages.h"
#include "workspace/session.h"
#include "member_form_dialog.h"
#include "member_register_dialog.h"
#include "workspace/member_store.h"
#include "store/isam.h"
#include "store/text.h"

using namespace tallux;
using namespace tallux::qt;

namespace {

// Tests the member form and the register list against a real store, not a mock. Club sets up a
// store, a session and a member file in a temporary directory, and its add() saves members through
// MemberStore. The tests then open a dialog over that data, type and click in it, and compare the
// widgets, the status text and the records. QuietUi stands in for the user interface: it answers
// Yes to message boxes and never cancels, so no test waits for a person.
class QuietUi final : public Ui {
public:
    std::vector<std::string> statusLines;
    void statusLine(std::string_view ansi) override { statusLines.emplace_back(ansi); }
    BoxAnswer messageBox(BoxKind, std::string_view, std::string_view) override { return BoxAnswer::Yes; }
    bool progressOpen(int, std::string_view, bool) override { return true; }
    void progressLine(int, std::string_view) override {}
    bool progressCancelled() override { return false; }
    void progressClose() override {}
    std::optional<int32_t> askNumber(std::string_view, int32_t) override { return std::nullopt; }
    std::string askDirectory(std::string_view, std::string_view) override { return {}; }
    void textOutput(std::string_view) override {}
};

// A club with an open member file in a temporary directory.
struct Club {
    // Declared first and so destroyed last: the directory is deleted only after the store and the
    // session that use its files are gone.
    QTemporaryDir dir;
    QuietUi ui;
    Store store;
    std::unique_ptr<Session> session;
    std::unique_ptr<MemberStore> members;

    // The steps build on each other: the data directory is set before blockPath() is asked for a
    // path, the MedlReda file is created before OpenClubDb(), and MemberStore comes last, once the
    // member file exists.
    Club() {
        store.InitIsam(0, 200);
        session = std::make_unique<Session>(store, ui);
        session->setDataDirectory(dir.path().toStdString());
        store.CreateFileBlock(session->blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        session->OpenClubDb();
        // Blanked first, so that the club written below has only its name filled in.
        BlankClub(session->club);
        session->club.setKlubbnamn("OK Tälje"_ansi);
        int32_t n = 0;
        session->WriteClub(true, n);
        session->CreateMemberFile();
        members = std::make_unique<MemberStore>(*session);
    }
    // Takes things down in the reverse order of the constructor: the member store refers to the
    // session and the session to the store, so ExitIsam() has to wait for both.
    ~Club() {
        members.reset();
        session.reset();
        store.ExitIsam();
    }
    // Saves one member and returns its record number, which a test can later compare with what the
    // register reports. The arguments are UTF-8, as in this source, and are converted to the ANSI
    // text of the record.
    int32_t add(const char* efternamn, const char* förnamn, const char* klass, const char* adress = "",
                const char* persnr = "") {
        // Clears what the previous add() left in current, so that fields not set here do not carry
        // over.
        members->Blank();
        auto& m = members->current;
        m.setEfternamn(utf8ToAnsi(efternamn));
        m.setFörnamn(utf8ToAnsi(förnamn));
        m.setKlass(utf8ToAnsi(klass));
        m.setAdress(utf8ToAnsi(adress));
        m.setPersnr(utf8ToAnsi(persnr));
        int32_t recNo = 0;
        members->SaveMember(true, recNo);
        return recNo;
    }
};

QString fieldText(QWidget* root, int ctl) {
    auto* e = root->findChild<QLineEdit*>(QStringLiteral("c%1").arg(ctl));
    return e ? e->text() : QStringLiteral("<none>");
}

// Types a text the way a keyboard does, letters such as å, ä and ö included.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        // The character travels in the event's text, so no key code is needed for it. sendEvent()
        // delivers at once, and the field has changed when the loop ends.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Does nothing unless the variable is set, so ordinary runs write no pictures. Pending events are
// handled first, to let layout and painting catch up before the window is grabbed.
void shot(QWidget* w, const char* name) {
    QByteArray dir = qgetenv("TALLUX_SHOT_DIR");
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

// Fills the fields with distinct values, so that a widget bound to the wrong field shows up. Texts
// with Swedish letters need _ansi; plain ASCII is the same in both encodings.
void fillSwedishMember(MedlRec& m) {
    BlankMember(m);
    m.setLnr("0042");
    m.setEfternamn("Sjöberg"_ansi);
    m.setFörnamn("Åsa"_ansi);
    m.setAdress("Ängsvägen 12"_ansi);
    m.setPostnr("151 38");
    m.setAdrort("Södertälje"_ansi);
    m.setTelefon("08-550 123 45");
    m.setPersnr("680412-1234");
    m.setBrickSI(412345);
    m.setBrickEM(98765);
    m.setKlass("D55");
    m.setRanking(117);
    m.setFunkt("KASSÖR"_ansi);
    m.setUt("S1");
    m.setAv("ZZ");
}

}  // namespace

// A test makes its own Club, so members saved in one are not seen in another.
class TestMemberDialogs : public QObject {
    Q_OBJECT

private slots:
    // Follows a record the whole way round: MemberToForm() fills the transfer fields, the dialog
    // shows them, OK writes the widgets back, and FormToMember() makes a record of them again.
    void widgetsAreBoundToTheTransferFields() {
        Club club;
        fillSwedishMember(club.members->current);
        MemberForm form(*club.session, *club.members);
        form.MemberToForm(club.members->current);
        MemberFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("medlem"));
        // The record holds "0042"; the form drops the leading zeros, and they are back when the
        // record is read at the end.
        QCOMPARE(fieldText(&d, 101), QStringLiteral("42"));
        QCOMPARE(fieldText(&d, 103), QStringLiteral("Åsa"));
        QCOMPARE(fieldText(&d, 104), QStringLiteral("Sjöberg"));
        QCOMPARE(fieldText(&d, 105), QStringLiteral("Ängsvägen 12"));
        QCOMPARE(fieldText(&d, 106), QStringLiteral("151 38"));
        QCOMPARE(fieldText(&d, 107), QStringLiteral("Södertälje"));
        QCOMPARE(fieldText(&d, 108), QStringLiteral("08-550 123 45"));
        QCOMPARE(fieldText(&d, 109), QStringLiteral("680412-1234"));
        QCOMPARE(fieldText(&d, 110), QStringLiteral("D55"));
        QCOMPARE(fieldText(&d, 111), QStringLiteral("117"));
        QCOMPARE(fieldText(&d, 112), QStringLiteral("KASSÖR"));
        QCOMPARE(fieldText(&d, 113), QStringLiteral("S1"));
        QCOMPARE(fieldText(&d, 114), QStringLiteral("ZZ"));
        QCOMPARE(fieldText(&d, 115), QStringLiteral("412345"));
        QCOMPARE(fieldText(&d, 116), QStringLiteral("98765"));
        // c102 shows the sort key, which is worked out from other fields and so cannot be typed
        // in.
        QVERIFY(!d.findChild<QLineEdit*>("c102")->isEnabled());
        QCOMPARE(d.findChild<QPushButton*>("c201")->text(), QStringLiteral("Ring upp!"));
        // Tab goes from the telephone number to "Ring upp!" and on to Personnr.
        QCOMPARE(d.findChild<QWidget*>("c108")->nextInFocusChain(), d.findChild<QWidget*>("c201"));
        QCOMPARE(d.findChild<QWidget*>("c201")->nextInFocusChain(), d.findChild<QWidget*>("c109"));

        // Focus on a field shows its help text.
        d.findChild<QLineEdit*>("c110")->setFocus();
        // Retried, since the focus change may need a turn of the event loop before the help text
        // appears.
        QTRY_COMPARE(d.statusText()->text(), QStringLiteral("klasstillhörighet för aktiv"));

        // Typing a surname in lower case shows it capitalised in the key at once.
        auto* last = d.findChild<QLineEdit*>("c104");
        last->setFocus();
        last->selectAll();
        type(last, QStringLiteral("östlund"));
        // The key is the surname padded with blanks, five characters of the first name ("Åsa" and
        // two blanks), five of the address ("Ängsv") and the first two of Personnr ("68").
        QCOMPARE(fieldText(&d, 102), QStringLiteral("Östlund           Åsa  Ängsv68"));
        // Only the key is capitalised; the field keeps what was typed, and so does the record
        // below.
        QCOMPARE(last->text(), QStringLiteral("östlund"));
        shot(&d, "member_form.png");

        // OK writes the widgets back through the transfer buffer.
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        MedlRec back;
        // Starts from a blank record, so the values compared can only have come from the form.
        BlankMember(back);
        form.FormToMember(back);
        QCOMPARE(ansiToUtf8(back.Efternamn()), std::string("östlund"));
        QCOMPARE(back.Lnr(), std::string("0042"));
        QCOMPARE(back.BrickSI(), 412345);
    }

    // The new member differs from the saved one in letter case and house number, yet gets the same
    // key: "byvägen 1" and "Byvägen 9" both give "Byväg".
    void okIsRefusedForADuplicateSortKey() {
        Club club;
        club.add("Nilsson", "Karin", "D21", "Byvägen 9", "80");
        // The form must start from a blank member, not from the one add() left in current.
        club.members->Blank();
        MemberForm form(*club.session, *club.members);
        form.MemberToForm(club.members->current);
        MemberFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        struct Typing {
            int ctl;
            const char* text;
        };
        for (auto t : {Typing{103, "karin"}, Typing{104, "nilsson"}, Typing{105, "byvägen 1"}, Typing{109, "80"}}) {
            auto* e = d.findChild<QLineEdit*>(QStringLiteral("c%1").arg(t.ctl));
            e->setFocus();
            type(e, QString::fromUtf8(t.text));
        }
        d.okButton()->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.statusText()->text(),
                 QStringLiteral("Sorteringen finns redan registrerad. \"Nilsson           KarinByväg80\" Måste vara unik."));
        auto* persnr = d.findChild<QLineEdit*>("c109");
        persnr->setFocus();
        // Selected so that 81 replaces 80. Added after it, the field would read 8081, whose first
        // two digits still give the old key.
        persnr->selectAll();
        type(persnr, QStringLiteral("81"));
        d.okButton()->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The members are added out of order, to show that the list sorts them the Swedish way, with Å
    // and Ö after Z.
    void theListShowsTheMembersAndFollowsAChange() {
        Club club;
        club.add("Öberg", "Olle", "H21");
        // Remembered to recognise the same record after its surname, and with it its place in the
        // list, has changed.
        int32_t anna = club.add("Andersson", "Anna", "D35");
        club.add("Åberg", "Åsa", "D21E");
        club.add("Ekström", "Erik", "H16");
        club.add("Zetterberg", "Zeke", "");
        QtMemberDialogs dialogs(nullptr);
        MemberRegister reg(*club.session, *club.members, club.ui, dialogs);
        MemberRegisterDialog view(reg);
        view.show();
        reg.Fill();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.windowTitle(), QStringLiteral("medlemmar"));
        QTreeWidget* list = view.list();
        QCOMPARE(view.focusWidget(), list);
        QCOMPARE(list->topLevelItemCount(), 5);
        QStringList names;
        for (int i = 0; i < 5; ++i) names << list->topLevelItem(i)->text(0);
        QCOMPARE(names, (QStringList{"Andersson Anna", "Ekström Erik", "Zetterberg Zeke", "Åberg Åsa", "Öberg Olle"}));
        QCOMPARE(list->topLevelItem(3)->text(1), QStringLiteral("D21E"));
        QCOMPARE(view.button(105)->text(), QStringLiteral("&Ändra"));
        QCOMPARE(view.button(103)->text(), QStringLiteral("&Insert"));
        QCOMPARE(view.button(104)->text(), QStringLiteral("&Radera"));
        shot(&view, "member_register.png");

        // Enter on the first line opens the form; the surname is changed there.
        bool shown = false;
        dialogs.onShown = [&](MemberFormDialog& d) {
            // The flag proves that the form was opened; without it the checks in here could be
            // skipped and the test still pass.
            shown = true;
            QCOMPARE(fieldText(&d, 104), QStringLiteral("Andersson"));
            auto* last = d.findChild<QLineEdit*>("c104");
            last->setFocus();
            last->selectAll();
            type(last, QStringLiteral("Wallin"));
            d.okButton()->click();
        };
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(shown);
        QCOMPARE(list->topLevelItemCount(), 5);
        // Wallin sorts between Ekström and Zetterberg, so the line moves from row 0 to row 1 and
        // the selection goes with it.
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Wallin Anna"));
        QCOMPARE(list->currentItem(), list->topLevelItem(1));
        // Same record number as before: the member was changed in place and not saved as a new
        // one.
        QCOMPARE(reg.recordNumber(1), anna);

        // The Insert key in the list opens a blank form, as "&Insert" does.
        shown = false;
        dialogs.onShown = [&](MemberFormDialog& d) {
            shown = true;
            QCOMPARE(fieldText(&d, 104), QString());
            // Cancel must save nothing, so the count below is still 5.
            d.cancelButton()->click();
        };
        QTest::keyClick(list, Qt::Key_Insert);
        QVERIFY(shown);
        QCOMPARE(list->topLevelItemCount(), 5);

        // Delete the selected line with the button.
        list->setCurrentItem(list->topLevelItem(1));
        // Row 1 is Wallin Anna. If the register asks before deleting, QuietUi answers Yes.
        view.button(104)->click();
        QCOMPARE(list->topLevelItemCount(), 4);
        QCOMPARE(view.statusText()->text(), QStringLiteral("raderad"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TestMemberDialogs)
#include "test_member_dialogs.moc"
