// Amounts typed on a Swedish desktop: the program runs under sv_SE.UTF-8,
// where the C library's numbers take a decimal comma. An amount with öre,
// typed with a comma or a point, reaches the stored record whole in every
// kind of amount field: the club form's fees, the competition form's fees
// (and through them the entry counters), and the team table's fee column.
#include <QtTest>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <clocale>
#include <memory>

#include "club_form_dialog.h"
#include "competition_form_dialog.h"
#include "competitions/counters.h"
#include "competitions/picks.h"
#include "competitions/team_table.h"
#include "entry_fields.h"
#include "members/club_register.h"
#include "qt_club_fixture.h"
#include "store/real48.h"
#include "team_table_dialog.h"

using namespace tallux;
using namespace tallux::inputa;

namespace {

struct NoClubDialogs : ClubDialogs {
    bool runClubForm(ClubForm&) override { return false; }
    bool runAddress(AddressDialog&) override { return false; }
    bool runGirotext(GirotextDialog&) override { return false; }
};

// The value pick chooses the text it is told to.
struct ChoosingPicks : PickPort {
    std::vector<Text> offered;
    Text choose;
    bool runValuePick(ValuePick& p) override {
        offered = p.items();
        for (std::size_t i = 0; i < p.items().size(); ++i)
            if (p.items()[i] == choose) p.select(static_cast<int>(i));
        return true;
    }
    bool runMultiPick(MultiPick&) override { return false; }
    bool runFilter(FilterDialog&) override { return false; }
    bool runSort(SortDialog&) override { return false; }
};

template <typename W = QLineEdit>
W* ctl(QWidget& d, int n) {
    return d.findChild<W*>(QStringLiteral("c%1").arg(n));
}

// Replaces a field's text the way a person does: into the field, select
// all, type, and leave it.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// With TALLUX_SHOT_AMOUNTS set to a directory, the dialog as the user sees it.
void shot(QWidget& d, const char* name) {
    const QByteArray dir = qgetenv("TALLUX_SHOT_AMOUNTS");
    if (!dir.isEmpty()) QVERIFY(d.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
}

// The two ways of writing öre, taken in turn over the fields.
QString typed(int i) { return i % 2 ? QStringLiteral("150.50") : QStringLiteral("150,50"); }

}  // namespace

namespace tallux {
// What QCOMPARE shows of an amount.
char* toString(const Money& m) { return qstrdup(m.text().c_str()); }
}  // namespace tallux

class TestAmountsSv : public QObject, public test::QtClubFixture {
    Q_OBJECT

private slots:
    void initTestCase() {
        // What the desktop program's QApplication did: the C library's
        // numbers follow the environment, here the Swedish one.
        const lconv* lc = std::localeconv();
        if (!lc || std::string_view(lc->decimal_point) != ",")
            QSKIP("sv_SE.UTF-8 is not installed (scripts/test.sh generates it)");
        QVERIFY(openClub());
    }
    void cleanupTestCase() { closeClub(); }

    void clubFormFeesKeepTheirOre() {
        InfoRec c{};
        BlankClub(c);
        c.setKlubbnamn("OK Tall");  // a club must have a name
        c.setKategoriKod(1, "SE");
        for (int i = 0; i < 2; ++i) CountMemberIn(c, "SE");
        NoClubDialogs dialogs;
        ClubForm form(c, dialogs);
        qt::ClubFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const int fields[] = {ClubForm::kFee1, ClubForm::kFeeElite, ClubForm::kFeeYouth, ClubForm::kFeeOther,
                              ClubForm::kListFee, ClubForm::kResultFee};
        for (std::size_t i = 0; i < std::size(fields); ++i) typeInto(ctl(d, fields[i]), typed(static_cast<int>(i)));
        ctl(d, ClubForm::kName)->setFocus(Qt::TabFocusReason);
        QCOMPARE(ctl(d, ClubForm::kFee1)->text(), QStringLiteral("150.50"));
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        form.storeIntoRecord();
        const uint8_t* rec = c.data();
        QCOMPARE(ReadReal48(rec + info::kFeeRowBase + feerow::kSize + feerow::Avgift.offset), 150.5);
        QCOMPARE(ReadReal48(rec + info::kFeeRowBase + feerow::kSize + feerow::Summa.offset), 301.0);
        for (const Field& f : {info::AnmAvgiftElit, info::AnmAvgiftUngdom, info::AnmAvgiftÖvriga,
                               info::Startlisteavgift, info::Resultatlisteavgift})
            QCOMPARE(GetReal(rec, f), 150.5);
    }

    void anAmountWithThreeDecimalsIsRefused() {
        InfoRec c{};
        BlankClub(c);
        NoClubDialogs dialogs;
        ClubForm form(c, dialogs);
        qt::ClubFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLineEdit* fee = ctl(d, ClubForm::kFeeElite);
        typeInto(fee, QStringLiteral("150,505"));
        QTest::keyClick(fee, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fee));
        QCOMPARE(d.statusText()->text(), QStringLiteral("Ogiltigt nummer"));
        QCOMPARE(fee->text(), QStringLiteral("150,505"));
        QTest::keyClick(fee, Qt::Key_Backspace);
        QTest::keyClick(fee, Qt::Key_Tab);
        QCOMPARE(fee->text(), QStringLiteral("150.50"));
        QCOMPARE(form.amount(ClubForm::kFeeElite), 150.5_kr);
        d.reject();
    }

    void competitionFormFeesKeepTheirOreAndTheCountersFollow() {
        comps->NewCompetition();
        AnmRec& a = comps->current;
        a.setCompName("Vårsprinten"_ansi);
        a.setCompDate("26-05-01");
        a.setLateFactor("*1.5");
        EntrySlot e{};
        e.setMemberRecNo(member);
        e.setLate(1);
        e.setFeeCat(2);  // ungd
        e.setEntryClass("H12");
        a.setEntry(1, e);
        Counters(*s, *comps, *members).RecountEntries(+1);

        CompetitionForm form(*s, *comps, *members);
        qt::CompetitionFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const int fields[] = {kFeeYouth, kFeeElite, kFeeOther, kStartListFee, kResultListFee,
                              kExtra1,   kExtra2,   kExtra3};
        for (std::size_t i = 0; i < std::size(fields); ++i) typeInto(ctl(d, fields[i]), typed(static_cast<int>(i)));
        ctl(d, kName)->setFocus(Qt::TabFocusReason);
        QVERIFY(!form.feesOut());
        QCOMPARE(ctl(d, kFeeYouth)->text(), QStringLiteral("150.50"));
        // The late youth entry pays 1.5 times the youth fee.
        QCOMPARE(comps->current.SumLateYouth(), 225.75_kr);
        QCOMPARE(GetReal(comps->current.data(), anm::SumLateYouth), 225.75);
        shot(d, "competition");
        d.okButton()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        for (const Field& f : {anm::FeeElite, anm::FeeYouth, anm::FeeOther, anm::StartListFee, anm::ResultListFee,
                               anm::ExtraFee1, anm::ExtraFee2, anm::ExtraFee3})
            QCOMPARE(GetReal(comps->current.data(), f), 150.5);
    }

    void aFeePickedFromAnEarlierCompetitionIsTaken() {
        // An earlier competition in the ring charged 120.00 for elite classes.
        AnmRec earlier{};
        earlier.setFeeElite(120_kr);
        comps->ring.reset();
        comps->ring.put(7, earlier);
        comps->NewCompetition();
        comps->current.setFeeElite(100_kr);
        ChoosingPicks picks;
        picks.choose = "120.00";
        CompetitionForm form(*s, *comps, *members, nullptr, &picks);
        qt::CompetitionFormDialog d(form);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLineEdit* fee = ctl(d, kFeeElite);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), fee->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(fee, &click);
        QCOMPARE(picks.offered, (std::vector<Text>{"100.00", "120.00"}));
        QCOMPARE(fee->text(), QStringLiteral("120.00"));
        QCOMPARE(form.amount(kFeeElite), 120_kr);
        d.okButton()->click();
        QCOMPARE(GetReal(comps->current.data(), anm::FeeElite), 120.0);
    }

    void teamTableFeesKeepTheirOre() {
        LagRec l{};
        TeamTable t(l);
        t.FillTeamRows();
        qt::TeamTableDialog d(t);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        for (int row = 1; row <= 2; ++row) {
            t.goToCell(row, teamtable::kTeams);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
            tab();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("H150"));
            tab();
            QTest::keyClicks(QApplication::focusWidget(), typed(row - 1));
            tab();
        }
        QCOMPARE(t.cellText(1, teamtable::kFee), Text("150.50"));
        shot(d, "teams");
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        t.StoreTeamRows();
        TeamTotals(l);
        for (int row = 1; row <= 2; ++row) QCOMPARE(GetReal(l.Slot(row).data(), team::Fee), 150.5);
        QCOMPARE(GetReal(l.data(), lag::FeeTotal), 602.0);
    }
};

int main(int argc, char** argv) {
    // Set before QApplication, which takes the locale from the environment.
    qputenv("LANG", "sv_SE.UTF-8");
    qputenv("LC_ALL", "sv_SE.UTF-8");
    QApplication app(argc, argv);
    TestAmountsSv t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_amounts_sv.moc"
