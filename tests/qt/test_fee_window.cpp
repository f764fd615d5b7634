// Register ▸ Medlemsavgifter walked as a treasurer does: the setup saved,
// the invoices printed (to PDF), the bank's file read, a payment without a
// matching reference assigned by hand, every member's state in the status
// list, the SIE file written. With TALLUX_SHOTS set, each tab is saved there
// as a picture.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include "../support/bgmax_builder.h"
#include "app/settings.h"
#include "fee_window.h"
#include "printer_catalogue_qt.h"
#include "print/engine.h"
#include "print_host.h"
#include "qt_club_fixture.h"
#include "store/text.h"
#include "workspace/workspace.h"

using namespace tallux;
namespace bg = tallux::test::bgmax;

// The whole round is one slot because each step works on what the earlier ones stored: the status
// list and the SIE file at the end reflect the invoices, the import and the hand assignment before
// them. Moving a step changes the results expected further down.
class TestFeeWindow : public QObject {
    Q_OBJECT

    void shot(QWidget& w, const char* name) {
        const QByteArray dir = qgetenv("TALLUX_SHOTS");
        // Without the variable this does nothing, so the calls cost a normal run no files.
        if (dir.isEmpty()) return;
        w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }

private slots:
    void aTreasurersRound() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::QuietUi ui;
        Workspace ws(ui);
        QVERIFY(ws.open(dir.path().toStdString()));
        Session& s = ws.session;
        // The temporary directory starts out empty, so the block is created here before the
        // OpenClubDb call.
        ws.store.CreateFileBlock(s.blockPath("MedlReda"), 7892, 0, blocks::NoKeys());
        s.OpenClubDb();
        BlankClub(s.club);
        s.club.setKlubbnamn("OK Tälje"_ansi);
        // The bank file below writes this number as 0050501234: no hyphen, and filled up with
        // zeros to ten digits.
        s.club.setBankgiro("5050-1234");
        s.club.setKategoriKod(1, "A");
        // Category A costs 200 kr and U 75 kr, so Anna, Björn and David fall under the first and
        // Cecilia under the second.
        s.club.setKategoriAvgift(1, Money::Kronor(200));
        s.club.setKategoriKod(2, "U");
        s.club.setKategoriAvgift(2, Money::Kronor(75));
        s.club.setKlubbadress(1, "Box 12");
        s.club.setKlubbadress(2, "151 21 Södertälje"_ansi);
        int32_t n = 0;
        s.WriteClub(true, n);
        s.CreateMemberFile();
        QVERIFY(s.membersOpen());
        const char* people[][4] = {{"Andersson", "Anna", "A", "0001"}, {"Berg", "Björn", "A", "0002"},
                                   {"Ceder", "Cecilia", "U", "0003"}, {"Dahl", "David", "A", ""}};
        for (auto& p : people) {
            // current is one record used again for each person, and Blank clears what the previous
            // one left in it.
            ws.members.Blank();
            ws.members.current.setEfternamn(utf8ToAnsi(p[0]));
            ws.members.current.setFörnamn(utf8ToAnsi(p[1]));
            ws.members.current.setAv(p[2]);
            ws.members.current.setLnr(p[3]);
            ws.members.current.setAdress("Storgatan 1");
            ws.members.current.setPostnr("151 30");
            ws.members.current.setAdrort(utf8ToAnsi("Södertälje"));
            int32_t r = 0;
            QVERIFY(ws.members.SaveMember(true, r));
        }

        const QString pdf = dir.filePath("fakturor.pdf"), se = dir.filePath("avgifter.se");
        QString asked;
        auto print = [&](const qt::FeeWindow::Report& report) {
            QtPrintHost host;
            // Sends the pages to a file, so the test needs no printer.
            host.setPdfOutput(pdf);
            PrintEngine engine(ui, host);
            // Has to come before the report runs, which is given the utskrInst of this setting.
            PrintSetting::buildPreset(1, setting, catalogue, ui);
            return report(engine, setting.utskrInst());
        };
        // asked is captured by reference and gets its path further down, so an open request is
        // answered with the value it has at that time.
        auto askFile = [&](bool save, const QString&, const QString&) { return save ? se : asked; };
        qt::FeeWindow w(ws, print, askFile);
        // Looking creates no file; the first change does.
        QVERIFY(!w.opened());
        QVERIFY(!QFile::exists(dir.filePath("Avg01.Dat")));
        w.show();

        // Inställning: a Swish number with blanks, a due date.
        w.swishEdit()->setText("123 123 45 67");
        w.dueEdit()->setText("2027-03-31");
        QVERIFY(w.saveSetup());
        QVERIFY(w.opened());
        QCOMPARE(w.swishEdit()->text(), QString("1231234567"));
        // There is no month 13, so the save must be refused with the expected form in the message.
        // The good date is put back and saved afterwards for the steps that follow.
        w.dueEdit()->setText("2027-13-01");
        QVERIFY(!w.saveSetup());
        QVERIFY(w.message().contains("ÅÅÅÅ-MM-DD"));
        w.dueEdit()->setText("2027-03-31");
        QVERIFY(w.saveSetup());
        shot(w, "1-installning");

        // Fakturor for 2027: three pages, David has no member number.
        w.tabs()->setCurrentIndex(1);
        w.yearBox()->setValue(2027);
        QVERIFY(w.printInvoices(false));
        // Three of the four members are invoiced, and the message also has to name David, who was
        // left out.
        QVERIFY2(w.message().contains("3 fakturor"), qPrintable(w.message()));
        QVERIFY(w.message().contains("David Dahl"));
        QVERIFY(QFile::exists(pdf));
        shot(w, "2-fakturor");

        // Betalningar: Anna pays in full, Björn with a wrong reference.
        const std::string file = bg::start() + bg::opening("0050501234") +
                                 bg::payment("20", "0000991234", "202700019", 20000, '2', "000000000021") +
                                 bg::name("Anna Andersson") +
                                 bg::payment("20", "0000991235", "202700028", 20000, '5', "000000000022") +
                                 bg::name("Bj\xF6rn Berg") /* ISO-8859-1, as the bank writes it */ + bg::deposit("20270210", "4", 40000, 2) +
                                 bg::end(2, 0, 0, 1);
        asked = dir.filePath("bgmax.txt");
        std::ofstream(asked.toStdString(), std::ios::binary) << file;
        w.tabs()->setCurrentIndex(2);
        QVERIFY(w.importFile(asked, false));
        // Anna's reference 202700019 is the year 2027, member 0001 and the check digit 9: the Luhn
        // sum of 20270001 is 11, and 9 brings it to 20. For member 0002 the sum is 13, which calls
        // for 7, but the file has 8, so Björn's payment waits for review.
        QCOMPARE(w.reviewTable()->rowCount(), 1);
        QCOMPARE(w.reviewTable()->item(0, 4)->text(), QString("Björn Berg"));
        QVERIFY(w.log()->toPlainText().contains("att granska"));
        shot(w, "3-betalningar");
        // Read again: nothing twice.
        QVERIFY(w.importFile(asked, false));
        // Both payments count as already read, the one still waiting for review included.
        QVERIFY2(w.message().contains("redan inlästa: 2"), qPrintable(w.message()));
        // A test file: refused when the treasurer says no.
        std::string testFile = file;
        // Offset 44, counted from 0, lies in the opening record and holds the test mark. The rest
        // is the same as in the file read before.
        testFile[44] = 'T';
        const QString t = dir.filePath("test.txt");
        std::ofstream(t.toStdString(), std::ios::binary) << testFile;
        // Says no only to a reason that mentions testfil and yes to any other, so the refusal
        // below has to come from the test mark.
        w.askForce = [](const QString& why) { return !why.contains("testfil"); };
        QVERIFY(!w.importFile(t, false));
        QVERIFY(w.message().contains("testfil"));

        // Björn's payment assigned by hand.
        w.reviewTable()->selectRow(0);
        // Works on the selected row, so selectRow must come first. The number is given without
        // leading zeros, and the status list below shows 0002 as paid.
        QVERIFY(w.assignSelected("2"));
        QCOMPARE(w.reviewTable()->rowCount(), 0);
        shot(w, "4-tilldelad");

        // Status: Anna and Björn paid, Cecilia unpaid, David not invoiced.
        w.tabs()->setCurrentIndex(3);
        QTableWidget* st = w.statusTable();
        QCOMPARE(st->rowCount(), 4);
        QStringList states;
        // Joins column 0, the member number, with column 5, the state. David has no number, so his
        // part starts with the colon.
        for (int r = 0; r < st->rowCount(); ++r) states << st->item(r, 0)->text() + ":" + st->item(r, 5)->text();
        QCOMPARE(states.join(" "), QString("0001:betald 0002:betald 0003:obetald :ej fakturerad"));
        shot(w, "5-status");

        QVERIFY(w.exportSie(se));
        QFile sie(se);
        QVERIFY(sie.open(QIODevice::ReadOnly));
        const QByteArray bytes = sie.readAll();
        // The amount is the two payments of 20000 öre, 200.00 kr each. Cecilia has paid nothing
        // and the refused test file adds nothing.
        QVERIFY(bytes.contains("#TRANS 1930 {} 400.00"));
        // SIE files use code page 437, where ä is the byte 0x84.
        QVERIFY(bytes.contains("#FNAMN \"OK T\x84lje\""));
    }

private:
    PrintSetting setting;
    QtPrinterCatalogue catalogue;
};

QTEST_MAIN(TestFeeWindow)
#include "test_fee_window.moc"
