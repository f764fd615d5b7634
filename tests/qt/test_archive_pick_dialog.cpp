/*
 * Checks how the archive dialog turns a list of ArchiveInfo into rows and how the current row
 * decides the answer. One readable and one damaged archive are shown; the test then moves the
 * selection and watches chosen() and the OK button follow it.
 */
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "archive_pick_dialog.h"

using namespace tallux;

class TestArchivePickDialog : public QObject {
    Q_OBJECT
private slots:
    void rowsShowDateKindClubsAndFiles() {
        ArchiveInfo good;
        good.readable = true;
        good.created = "2026-12-22 05:30:12";
        good.automatic = true;
        good.reason = "import";
        good.clubs = {"1 OK Kvistra", "2 IK Ymer"};
        good.files = {{"MedlReda.Dat", 1, ""}, {"Medl01.Dat", 1, ""}};
        good.fileName = "tallux-20261222-053012-auto.tar.gz";
        // Only the name and the problem are filled in. The row then says "skadat" as its kind and
        // has the problem text in the clubs column.
        ArchiveInfo bad;
        bad.fileName = "tallux-20261221-100000.tar.gz";
        bad.problem = "arkivet är skadat";
        ArchivePickDialog dlg("/home/k/backups", {good, bad});
        QTreeWidget* list = dlg.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        auto* row = list->topLevelItem(0);
        QCOMPARE(row->text(0), QString("2026-12-22 05:30:12"));
        QCOMPARE(row->text(1), QString("automatisk (import)"));
        QCOMPARE(row->text(2), QString("1 OK Kvistra, 2 IK Ymer"));
        QCOMPARE(row->text(3), QString("2"));
        QCOMPARE(row->text(4), QString("tallux-20261222-053012-auto.tar.gz"));
        QCOMPARE(list->topLevelItem(1)->text(1), QString("skadat"));
        QCOMPARE(list->topLevelItem(1)->text(2), QString("arkivet är skadat"));
        // The newest is chosen from the start; another row can be chosen.
        QCOMPARE(dlg.chosen(), 0);
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(dlg.chosen(), 1);
        auto* ok = dlg.findChild<QPushButton*>("c1");
        QVERIFY(ok && ok->isEnabled());
        QCOMPARE(ok->text(), QString("&Återställ"));
        // With no current row chosen() gives -1, which is no index into the archives, so OK has to
        // be disabled too.
        list->setCurrentItem(nullptr);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(dlg.chosen(), -1);
    }
};

QTEST_MAIN(TestArchivePickDialog)
#include "test_archive_pick_dialog.moc"
