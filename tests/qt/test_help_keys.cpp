// F1 and Hjälp: every window opens the help page of the window in front, and
// the help window opens wholly on the screen, frame and all.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "help_window.h"
#include "member_form_dialog.h"
#include "member_register_dialog.h"
#include "qt_club_fixture.h"

using namespace tallux;
using namespace tallux::qt;

namespace {

void pressF1(QWidget* w) {
    QApplication::setActiveWindow(w->window());
    QWidget* target = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(target, Qt::Key_F1);
}

}  // namespace

class TestHelpKeys : public QObject {
    Q_OBJECT
private slots:
    // The member list has a Hjälp button, and F1 there opens the same page;
    // a window without a page of its own, opened over it, opens its page
    // too; a lone one opens the contents, the help window the help on help.
    void f1AndHjalpOpenThePageOfTheWindowInFront() {
        HelpWindow help;
        help.installF1();
        test::QtClubFixture club;
        QVERIFY(club.openClub());
        QtMemberDialogs dialogs(nullptr);
        MemberRegister reg(*club.s, *club.members, club.ui, dialogs);
        MemberRegisterDialog view(reg);
        view.show();
        reg.Fill();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.helpButton() && view.helpButton()->isVisible());
        QCOMPARE(view.helpButton()->text(), QStringLiteral("&Hjälp"));
        QTest::mouseClick(view.helpButton(), Qt::LeftButton);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/medlemmar.html"));
        help.close();
        if (help.formHelp()) help.formHelp()->close();

        pressF1(&view);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/medlemmar.html"));

        QDialog over(&view);
        auto* field = new QLineEdit(&over);
        (new QVBoxLayout(&over))->addWidget(field);
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        field->setFocus();
        pressF1(&over);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/medlemmar.html"));
        over.close();
        view.close();

        QDialog lone;
        lone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lone));
        pressF1(&lone);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/index.html"));
        lone.close();

        QVERIFY(help.isVisible());
        pressF1(&help);
        QCOMPARE(help.currentPage(), QStringLiteral("qrc:/help/hjalp_om_hjalp.html"));
        help.close();
    }

    // A form's F1 is its Hjälp button: the form's own page, over the form.
    void f1InAFormPressesItsHjalp() {
        HelpWindow help;
        help.installF1();
        qt::EntryScreenDialog::SetFormHelp(&help);
        test::QtClubFixture club;
        QVERIFY(club.openClub());
        QtMemberDialogs dialogs(nullptr);
        MemberRegister reg(*club.s, *club.members, club.ui, dialogs);
        MemberRegisterDialog view(reg);
        view.show();
        reg.Fill();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QWidget* form = QApplication::activeModalWidget();
            QVERIFY(form);
            QVERIFY(QTest::qWaitForWindowExposed(form));
            pressF1(form);
            QVERIFY(help.formHelp() && help.formHelp()->isVisible());
            shown = help.currentPage().startsWith(QStringLiteral("qrc:/help/medlemmar.html"));
            static_cast<QDialog*>(form)->reject();
        });
        reg.button(MemberRegister::kInsert);
        QVERIFY2(shown, qPrintable(help.currentPage()));
        qt::EntryScreenDialog::SetFormHelp(nullptr);
    }

    // However it was left (larger than the screen, moved half off it), the
    // help window opens wholly on the screen.
    void theHelpWindowOpensWhollyOnTheScreen() {
        HelpWindow help;
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        help.showKeyword("TALLUX.hlp", "MEDLEMMAR");
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QVERIFY2(avail.contains(help.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(help.frameGeometry().x())
                                                                      .arg(help.frameGeometry().y())
                                                                      .arg(help.frameGeometry().width())
                                                                      .arg(help.frameGeometry().height())));
        help.close();
        help.resize(avail.width() + 100, avail.height() + 15);
        help.move(avail.left() + 200, avail.top() + avail.height() / 2);
        help.showKeyword("TALLUX.hlp", "GIRO");
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTest::qWait(20);
        QVERIFY(avail.contains(help.frameGeometry()));
        QVERIFY(help.height() <= avail.height());
        // Shown again where it fits, it stays where the user put it.
        help.close();
        help.resize(300, 200);
        help.move(avail.left() + 40, avail.top() + 50);
        help.showKeyword("TALLUX.hlp", "GIRO");
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QCOMPARE(help.pos(), QPoint(avail.left() + 40, avail.top() + 50));
        help.close();
    }
};

QTEST_MAIN(TestHelpKeys)
#include "test_help_keys.moc"
