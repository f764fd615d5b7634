// The settings dialog's widgets are bound to the presenter and the settings.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "../print/fixed_printers.h"
#include "../support/scripted_ui.cpp"
#include "app/konfig.h"
#include "app/settings.h"
#include "konfig_dialog.h"

using namespace tallux;

// Drives the settings dialog through its widgets and compares them with a real Settings object.
// Before a test, init() loads the settings from an empty temporary directory and selects a print
// setting. The test then builds a KonfigDialog on those settings and a window on that presenter,
// and finds the widgets by object name. Changes made in the widgets are read back from settings_.
class TestKonfigDialog : public QObject {
    Q_OBJECT

private slots:
    void init() {
        char buf[4096];
        // Kept so that cleanup() can return to it; "/" is used when getcwd() fails.
        oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
        dir_ = std::make_unique<QTemporaryDir>();  // a new settings file for every test
        QVERIFY(dir_->isValid());
        settings_ = std::make_unique<Settings>(ui_, printers_);
        settings_->LoadSettings(7, true, "RUZU", dir_->path().toStdString());
        // The settings count from 1 and the list rows from 0, so setting 5 shows up as row 4 of
        // c104.
        settings_->SelectPrintSetting(5);
    }
    // The settings go before the directory they were loaded from, which QTemporaryDir deletes when
    // it is destroyed.
    void cleanup() {
        settings_.reset();
        dir_.reset();
        QCOMPARE(chdir(oldCwd_.c_str()), 0);
    }

    void widgetsShowTheSettings() {
        KonfigDialog p(*settings_);
        KonfigDialogWindow w(p, nullptr);
        QCOMPARE(w.windowTitle(), QString("konfiguration:\"VOZ\"-fil"));
        auto* c101 = w.findChild<QLineEdit*>("c101");
        auto* c104 = w.findChild<QListWidget*>("c104");
        auto* c103 = w.findChild<QListWidget*>("c103");
        // QVERIFY leaves the test on failure, so a renamed widget is reported here and not
        // dereferenced as null below.
        QVERIFY(c101 && c104 && c103);
        QCOMPARE(c101->text(), QString("DatorIDejdef"));
        QCOMPARE(c101->maxLength(), 31);
        QCOMPARE(c104->count(), 10);
        QCOMPARE(c103->count(), 10);
        QCOMPARE(c104->item(0)->text(), QString::fromUtf8("bitstream.stående"));
        QCOMPARE(c103->item(3)->text(), QString::fromUtf8("Löpande 2x12 I"));
        QCOMPARE(c104->currentRow(), 4);
        QCOMPARE(c103->currentRow(), 0);
        auto* c107 = w.findChild<QPushButton*>("c107");
        auto* c106 = w.findChild<QPushButton*>("c106");
        auto* c1 = w.findChild<QPushButton*>("c1");
        QVERIFY(c107 && c106 && c1);
        QVERIFY(!c107->isEnabled());
        QVERIFY(!c106->isEnabled());
        QCOMPARE(c107->text(), QString::fromUtf8("Ändra vald"));
        QCOMPARE(c1->text(), QString("&Klart"));
    }

    void choosingAnEntryChangesTheCurrentSetting() {
        KonfigDialog p(*settings_);
        KonfigDialogWindow w(p, nullptr);
        auto* c104 = w.findChild<QListWidget*>("c104");
        auto* c103 = w.findChild<QListWidget*>("c103");
        // Setting the row emits the list's signals just as a click would; row 9 becomes print
        // index 10.
        c104->setCurrentRow(9);
        QCOMPARE(settings_->currentPrintIndex(), 10);
        c103->setCurrentRow(6);
        QCOMPARE(settings_->currentLabelIndex(), 7);
        QCOMPARE(QString::fromStdString(ansiToUtf8(settings_->currentLabelName())), QString::fromUtf8("Löpande 1x8"));
        QCOMPARE(c103->currentRow(), 6);
    }

    void klartStoresTheEditedIdentity() {
        KonfigDialog p(*settings_);
        KonfigDialogWindow w(p, nullptr);
        w.show();
        auto* c101 = w.findChild<QLineEdit*>("c101");
        c101->clear();
        QTest::keyClicks(c101, QString::fromUtf8("Kansliet å"));
        QTest::mouseClick(w.findChild<QPushButton*>("c1"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The settings hold ANSI text: å is the single byte E5, where UTF-8 would have two bytes.
        QCOMPARE(settings_->datorID(), std::string("Kansliet \xE5"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    tallux::test::ScriptedUi ui_;
    tallux::test::FixedPrinters printers_ = tallux::test::FixedPrinters::withDefault("Kansliet");
    std::unique_ptr<Settings> settings_;
    std::string oldCwd_;
};

QTEST_MAIN(TestKonfigDialog)
#include "test_konfig_dialog.moc"
