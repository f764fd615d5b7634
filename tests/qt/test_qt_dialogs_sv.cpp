// Qt's own dialogs that the print commands open, in Swedish: the print
// dialog (the preview's "Skriv ut..." and a CUPS printer's "Inställning"),
// its printer properties, the page setup (the PDF printer's "Inställning"),
// the font dialog ("Stor", "Mellan", "Liten") and the save dialog. With
// TALLUX_SHOT_DIR set, each is saved there as a picture.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "qt_translations.h"

namespace {

// Every text a user reads in the dialog: labels, buttons, group titles, tabs, the title.
QStringList textsOf(QWidget* w) {
    // findChildren walks the whole tree below w and returns hidden widgets too, so texts on parts
    // that are still folded away are in the list. Each text is one entry with its mnemonic
    // ampersand, and a lookup in the list therefore compares whole texts.
    QStringList out{w->windowTitle()};
    for (auto* l : w->findChildren<QLabel*>()) out << l->text();
    for (auto* b : w->findChildren<QAbstractButton*>()) out << b->text();
    for (auto* g : w->findChildren<QGroupBox*>()) out << g->title();
    for (auto* t : w->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
    return out;
}

// Does nothing unless the variable is set, so a plain test run writes no pictures. The folder is
// created first, because save() would not create it.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TALLUX_SHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + ".png"));
}

}  // namespace

// Qt Test runs initTestCase first and then the other private slots in the order they are declared.
// Each test builds its own dialog, shows it without blocking, reads its texts and rejects it, so
// the tests share nothing but the installed translations.
class TestQtDialogsSv : public QObject {
    Q_OBJECT

private slots:
    // Installed before any dialog exists, because the dialogs look up their texts while they are
    // built. If this check fails, Qt Test skips the test functions.
    void initTestCase() { QVERIFY(tallux::qt::InstallSwedishQtTexts()); }

    void thePrintDialogIsSwedish() {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog d(&printer);
        d.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        d.show();
        // show() returns at once; the wait runs the event loop so that the dialog is laid out
        // before it is read.
        QTest::qWait(50);
        const QStringList t = textsOf(&d);
        for (const char* sv : {"Skriv ut", "&Namn:", "&Egenskaper", "Avbryt", "Skrivare"})
            QVERIFY2(t.contains(QString::fromUtf8(sv)), qPrintable(sv + QString(" saknas i ") + t.join(" | ")));
        for (const char* en : {"Print", "&Name:", "P&roperties", "Cancel", "Printer", "Copies", "Options"})
            QVERIFY2(!t.contains(en), qPrintable(QString(en) + " i " + t.join(" | ")));
        shot(&d, "qt-utskriftsdialog");
        // Alternativ >>: copies, page range and the options.
        QAbstractButton* more = nullptr;
        // The button is found by its translated text, so the search must come before the click,
        // which turns >> into <<.
        for (auto* b : d.findChildren<QAbstractButton*>())
            if (b->text() == "&Alternativ >>") more = b;
        QVERIFY(more);
        {
            more->click();
            QTest::qWait(50);
            const QStringList all = textsOf(&d);
            for (const char* sv : {"Kopior", "Utskriftsintervall", "&Alternativ <<", "Sortera"})
                QVERIFY2(all.contains(QString::fromUtf8(sv)), qPrintable(sv + QString(" saknas i ") + all.join(" | ")));
            shot(&d, "qt-utskriftsdialog-alternativ");
        }
        // Egenskaper: the printer's page and its options.
        QString properties;
        // Armed before the click, since the properties dialog is modal and click() does not return
        // until it has closed. The timer fires in that dialog's own event loop, reads its texts
        // there and closes it so that the test can go on.
        QTimer::singleShot(100, [&] {
            QWidget* p = QApplication::activeModalWidget();
            if (!p) return;
            properties = textsOf(p).join(" | ");
            shot(p, "qt-skrivarens-egenskaper");
            p->close();
        });
        if (auto* button = d.findChild<QAbstractButton*>("properties"); button && button->isEnabled()) {
            button->click();
            QVERIFY2(properties.contains(QString::fromUtf8("Skrivarens egenskaper")), qPrintable(properties));
            // The texts are one joined string here, so contains looks for parts and not for whole
            // texts. "Papper" does not contain "Paper", so the two conditions do not clash.
            QVERIFY2(properties.contains("Papper") && !properties.contains("Paper"), qPrintable(properties));
        }
        d.reject();
    }

    void thePageSetupIsSwedish() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QPageSetupDialog d(&printer);
        d.show();
        QTest::qWait(50);
        const QStringList t = textsOf(&d);
        for (const char* sv : {"Papper", "Orientering", "Stående", "Liggande", "Marginaler", "Sidlayout", "Avbryt",
                               "Utskriftsformat"})
            QVERIFY2(t.contains(QString::fromUtf8(sv)), qPrintable(QString::fromUtf8(sv) + " saknas i " + t.join(" | ")));
        for (const char* en : {"Paper", "Orientation", "Margins", "Page Layout", "Cancel"})
            QVERIFY2(!t.contains(en), qPrintable(QString(en) + " i " + t.join(" | ")));
        shot(&d, "qt-utskriftsformat");
        d.reject();
    }

    void theFontDialogIsSwedish() {
        QFontDialog d;
        // A platform dialog would bring texts of its own, which the installed translations do not
        // govern.
        d.setOption(QFontDialog::DontUseNativeDialog);
        d.show();
        QTest::qWait(50);
        const QStringList t = textsOf(&d);
        for (const char* sv : {"&Typsnitt", "T&ypsnittsstil", "&Storlek", "Effekter", "Avbryt", "Välj typsnitt"})
            QVERIFY2(t.contains(QString::fromUtf8(sv)), qPrintable(QString::fromUtf8(sv) + " saknas i " + t.join(" | ")));
        QVERIFY(!t.contains("Cancel"));
        shot(&d, "qt-typsnitt");
        d.reject();
    }

    void theSaveDialogIsSwedish() {
        // The title and the filter are handed over in Swedish already and prove nothing; the
        // checks rest on the buttons, which Qt labels itself.
        QFileDialog d(nullptr, "Spara utskriften som PDF", QDir::tempPath(), "PDF-filer (*.pdf)");
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.selectFile("medlemsrapport.pdf");
        d.show();
        QTest::qWait(50);
        const QStringList t = textsOf(&d);
        for (const char* sv : {"&Spara", "Avbryt"})
            QVERIFY2(t.contains(QString::fromUtf8(sv)), qPrintable(QString::fromUtf8(sv) + " saknas i " + t.join(" | ")));
        QVERIFY(!t.contains("Cancel"));
        shot(&d, "qt-spara-som-pdf");
        d.reject();
    }
};

// Creates the QApplication that widgets need and then runs the slots. The .moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestQtDialogsSv)
#include "test_qt_dialogs_sv.moc"
