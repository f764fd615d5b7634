// The preview of the members read from a sheet: what the user reads before
// anything is written, and when the import may be pressed.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "exchange/member_import.h"
#include "member_import_dialog.h"
#include "store/ansi.h"

using namespace tallux;

namespace {

// Checks what the import preview shows for a plan built by hand, with no sheet read and no member
// store opened. Both tests start from the same plan: one existing member with two changed fields,
// and one new member with two filled in. The first test reads the table, summary and labels of a
// dialog built on it; the second adds a problem first and checks that importing is then blocked.
MemberImportPlan planWithChanges() {
    MemberImportPlan plan;
    plan.file = "/hem/medlemmar.xlsx";
    plan.kind = "Excel-fil (.xlsx), bladet \"Medlemmar\"";
    plan.used = {"A Medlemsnr", "G Mobil → Telefon"};
    plan.left = {"R Anteckning"};
    PlannedMember berg;
    berg.row = 2;
    berg.recNo = 5;
    BlankMember(berg.before);
    berg.before.setLnr("0008");
    berg.before.setEfternamn("Berg");
    // The record takes ANSI text, while the change list below holds UTF-8.
    berg.before.setFörnamn(utf8ToAnsi("Åsa"));
    // The two records stay equal, so the old and new telephone numbers the test expects can come
    // only from the change list.
    berg.after = berg.before;
    berg.changes = {{"Telefon", "0701234567", "0709999999"}, {"Ort", "", "Åby"}};
    PlannedMember ny;
    ny.row = 3;
    BlankMember(ny.after);
    ny.after.setLnr("0043");
    ny.after.setEfternamn("Lind");
    ny.after.setFörnamn("Li");
    ny.changes = {{"Medlemsnr", "", "0043"}, {"Efternamn", "", "Lind"}};
    plan.members = {berg, ny};
    plan.unchanged = 12;
    return plan;
}

}  // namespace

class MemberImportDialogTest : public QObject {
    Q_OBJECT
private slots:
    void everyChangeIsARowAndImportIsOffered() {
        const MemberImportPlan plan = planWithChanges();
        MemberImportDialog d(plan);
        QTableWidget* t = d.changes();
        // One row per changed field, not per member: 2 for Berg and 2 for Lind, so row 2 is Lind's
        // first. The 12 unchanged members appear only in the summary.
        QCOMPARE(t->rowCount(), 4);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("2"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("0008 Berg Åsa"));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("Telefon"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("0701234567"));
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("0709999999"));
        QCOMPARE(t->item(2, 1)->text(), QStringLiteral("ny: 0043 Lind Li"));
        QVERIFY(d.importButton()->isEnabled());
        // The dialog is never shown, so isVisible() would be false for every child; isHidden()
        // tells whether the table itself was hidden.
        QVERIFY(d.problems()->isHidden());
        QCOMPARE(d.summary()->text(),
                 QStringLiteral("Ändrade medlemmar: 1 (2 fält), nya medlemmar: 1, oförändrade: 12, fel: 0"));
        bool usedShown = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Kolumner som används: A Medlemsnr, G Mobil → Telefon")) usedShown = true;
        QVERIFY(usedShown);
    }

    void aSheetWithProblemsCanOnlyBeClosed() {
        MemberImportPlan plan = planWithChanges();
        // The valid changes stay in the plan, so this one problem is enough to disable the import.
        plan.problems = {{4, "C (Förnamn)", "\"Annabella Kristina Maria\" är för långt för fältet (högst 14 tecken, här 24)"}};
        MemberImportDialog d(plan);
        QVERIFY(!d.importButton()->isEnabled());
        QVERIFY(!d.problems()->isHidden());
        QCOMPARE(d.problems()->rowCount(), 1);
        QCOMPARE(d.problems()->item(0, 1)->text(), QStringLiteral("C (Förnamn)"));
        bool close = false;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Stäng")) close = true;
        QVERIFY(close);
    }
};

QTEST_MAIN(MemberImportDialogTest)
#include "test_member_import_dialog.moc"
