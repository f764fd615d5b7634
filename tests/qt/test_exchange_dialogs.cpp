// The import's file pick dialog and its log list window, driven as a user
// drives them: clicks, double-clicks and the buttons.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QListView>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "exchange/import.h"
#include "file_dialog_qt.h"
#include "file_pick_dialog.h"
#include "import_log_window.h"
#include "store/ansi.h"

using namespace tallux;

// Each test arms whenModal first and then makes the call that opens the dialog. That call blocks
// in the dialog's own event loop, where the armed function runs, clicks and closes it. Checks on
// the outcome come after the call has returned. Arming later would leave the dialog open with
// nobody to close it.
class ExchangeDialogsTest : public QObject {
    Q_OBJECT

    template <class W>
    static W* child(QWidget* d, const char* name) {
        W* w = d->findChild<W*>(name);
        // Stops the program instead of using QVERIFY, which leaves with a bare return and so does
        // not fit a function that returns a pointer.
        if (!w) qFatal("no control %s", name);
        return w;
    }
    // The point is in viewport coordinates, so clicks must go to l->viewport() and not to the list
    // itself. The row must exist, since item() gives null for any other.
    static QPoint centre(QListWidget* l, int row) { return l->visualItemRect(l->item(row)).center(); }
    // The whole text has to match. The first such row is returned, or -1, which must not be passed
    // on to centre.
    static int rowOf(QListWidget* l, const QString& text) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == text) return i;
        return -1;
    }
    // Runs fn on the modal dialog (other than `under`) once it is up.
    static void whenModal(std::function<void(QWidget*)> fn, QWidget* under = nullptr) {
        // A zero timer fires as soon as an event loop runs, here that of the dialog opened next.
        // fn is captured by value because the caller's temporary is gone by then. What fn itself
        // refers to must still be alive, which holds while the caller is blocked in the dialog.
        QTimer::singleShot(0, [fn, under] {
            QWidget* w = nullptr;
            // Makes up to 200 waits of 10 ms, about two seconds. qWait handles events, so the
            // dialog can come up in the meantime.
            for (int i = 0; i < 200; ++i) {
                w = QApplication::activeModalWidget();
                if (w && w != under) break;
                // Forgets a match with under, so that w is null when the time runs out and does
                // not point at the window below.
                w = nullptr;
                QTest::qWait(10);
            }
            if (!w) qFatal("no dialog came up");
            fn(w);
        });
    }
    // The tests go by names and paths, so one short line is enough content.
    static void touch(const std::filesystem::path& path) { std::ofstream(path) << ";\r\n"; }

private slots:
    void doubleClicksAddFilesAndEnterDirectories() {
        QTemporaryDir tmp;
        const std::filesystem::path dir = tmp.path().toStdString();
        touch(dir / "klubb.txt");
        touch(dir / "medlemmar.txt");
        std::filesystem::create_directory(dir / "Äldre");
        touch(dir / "Äldre/tävlingar.txt");
        // The presenter takes and returns ANSI paths, hence the conversion here and the ansiToUtf8
        // around chosen() at the end.
        FilePickPresenter p("Import", utf8ToAnsi(dir.string()));
        QtFilePickView view;
        // Set on the last line of drive, so it stays false when a check returned early, and the
        // dialog is then closed as Rejected.
        bool checked = false;
        // A failed check returns from drive; the dialog is closed either way.
        auto drive = [&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("Import"));
            auto* name = child<QLineEdit>(d, "c100");
            auto* files = child<QListWidget>(d, "c102");
            auto* dirs = child<QListWidget>(d, "c103");
            auto* chosen = child<QListWidget>(d, "c111");
            QCOMPARE(name->text(), QString("*.*"));
            // One click puts the name into the field; a double-click adds it.
            const int m = rowOf(files, "medlemmar.txt");
            QVERIFY(m >= 0);
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre(files, m));
            QCOMPARE(name->text(), QString("medlemmar.txt"));
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre(files, rowOf(files, "klubb.txt")));
            QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, centre(files, rowOf(files, "klubb.txt")));
            QCOMPARE(chosen->count(), 1);
            // The file list shows bare names, but the chosen list holds full paths, so files from
            // several directories can stand in it together.
            QCOMPARE(chosen->item(0)->text(), QString::fromStdString((dir / "klubb.txt").string()));
            // A double-click on a directory lists it.
            const int sub = rowOf(dirs, QString::fromUtf8("[Äldre]"));
            QVERIFY(sub >= 0);
            QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, centre(dirs, sub));
            QCOMPARE(name->text(), QString::fromUtf8("Äldre/*.*"));
            QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, centre(dirs, sub));
            QVERIFY(child<QLabel>(d, "c101")->text().endsWith(QString::fromUtf8("/Äldre")));
            // The file list now belongs to Äldre, so row 0 can only be tävlingar.txt and needs no
            // search.
            QCOMPARE(files->count(), 1);
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, centre(files, 0));
            QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, centre(files, 0));
            QCOMPARE(chosen->count(), 2);
            QVERIFY(chosen->item(1)->text().endsWith(QString::fromUtf8("/Äldre/tävlingar.txt")));
            // Radera takes out the selected entry.
            chosen->setCurrentRow(0);
            QTest::mouseClick(child<QPushButton>(d, "c109"), Qt::LeftButton);
            // klubb.txt was row 0 and is gone. The entry left over is checked through the
            // presenter once the dialog has closed.
            QCOMPARE(chosen->count(), 1);
            checked = true;
        };
        whenModal([&](QWidget* d) {
            drive(d);
            static_cast<QDialog*>(d)->done(checked ? QDialog::Accepted : QDialog::Rejected);
        });
        QVERIFY(view.run(p));
        QVERIFY(checked);
        QCOMPARE(p.chosen().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(ansiToUtf8(p.chosen()[0])),
                 QString::fromStdString((dir / "Äldre" / "tävlingar.txt").string()));
    }

    // What is typed into the name field is what Addera takes: a full path of
    // an exchange file elsewhere, a pattern (its files, never the pattern
    // itself), and a name of no file is refused in the dialog's status line.
    void adderaTakesWhatWasTyped() {
        // Two directories keep the place where the dialog opens apart from the place where the
        // files are, so the first typed path has to reach outside the starting directory.
        QTemporaryDir program, exchange;
        const std::filesystem::path bin = program.path().toStdString();
        const std::filesystem::path ex = exchange.path().toStdString();
        touch(bin / "tallux");
        touch(bin / "tallux-cli");
        touch(ex / "klubb.txt");
        touch(ex / "tävlingar.txt");
        FilePickPresenter p("Import", utf8ToAnsi(bin.string()));
        QtFilePickView view;
        bool checked = false;
        auto drive = [&](QWidget* d) {
            auto* name = child<QLineEdit>(d, "c100");
            auto* chosen = child<QListWidget>(d, "c111");
            auto* add = child<QPushButton>(d, "c108");
            auto* status = child<QLabel>(d, "c1001");
            name->setFocus();
            // Selects what the field already holds, so that typing replaces it instead of adding
            // to it.
            name->selectAll();
            QTest::keyClicks(name, QString::fromStdString((ex / "klubb.txt").string()));
            QTest::mouseClick(add, Qt::LeftButton);
            QCOMPARE(chosen->count(), 1);
            QCOMPARE(chosen->item(0)->text(), QString::fromStdString((ex / "klubb.txt").string()));
            // Adding a file by its full path also moves the dialog to that file's directory. The
            // pattern and the name typed next carry no directory and are looked up in this one.
            QVERIFY(child<QLabel>(d, "c101")->text() == QString::fromStdString(ex.string()));
            name->selectAll();
            QTest::keyClicks(name, QString::fromUtf8("t*.txt"));
            QTest::mouseClick(add, Qt::LeftButton);
            // t*.txt matches tävlingar.txt but not klubb.txt, so the count goes from 1 to 2.
            QCOMPARE(chosen->count(), 2);
            QCOMPARE(chosen->item(1)->text(), QString::fromStdString((ex / "tävlingar.txt").string()));
            for (int i = 0; i < chosen->count(); ++i) QVERIFY(!chosen->item(i)->text().contains('*'));
            name->selectAll();
            QTest::keyClicks(name, QString::fromUtf8("saknas.txt"));
            QTest::mouseClick(add, Qt::LeftButton);
            QCOMPARE(chosen->count(), 2);
            // The message gives the full path under ex, which shows where the bare name was looked
            // for.
            QCOMPARE(status->text(), QString::fromUtf8("Filen \"") + QString::fromStdString((ex / "saknas.txt").string()) +
                                         QString::fromUtf8("\" finns inte."));
            QVERIFY(status->isVisible());
            checked = true;
        };
        whenModal([&](QWidget* d) {
            drive(d);
            static_cast<QDialog*>(d)->done(checked ? QDialog::Accepted : QDialog::Rejected);
        });
        QVERIFY(view.run(p));
        QVERIFY(checked);
        QCOMPARE(p.chosen().size(), std::size_t(2));
        // OK remembers the folder the files came from.
        QCOMPARE(QString::fromStdString(ansiToUtf8(p.directory())), QString::fromStdString(ex.string()));
    }

    // The save dialog of the exports: the program's labels, with their
    // mnemonics shown as mnemonics (no "&" in the text on screen).
    void saveDialogShowsTheProgramsLabels() {
        QTemporaryDir tmp;
        const FileDialogSpec spec =
            BuildFileDialogSpec(FileDialogKind::Save, false, utf8ToAnsi(tmp.path().toStdString()),
                                "import/export|*.*|", "Spara fil som...");
        QtFileDialog dialog;
        QString title;
        QStringList shown;
        // The title and labels are gathered while the dialog is up, because choose returns only
        // after it has closed. Rejecting it is what makes choose return false.
        whenModal([&](QWidget* d) {
            title = d->windowTitle();
            // In a label with a buddy Qt draws "&" as an underline, so the sign is removed before
            // comparing. A label without a buddy shows the sign itself, so its text is kept as it
            // is and would fail the checks below.
            for (auto* l : d->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty()) shown << (l->buddy() ? l->text().remove('&') : l->text());
            static_cast<QDialog*>(d)->reject();
        });
        QVERIFY(!dialog.choose(spec));
        QCOMPARE(title, QString("Spara fil som..."));
        QVERIFY2(shown.contains("Filnamn:"), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains("Kataloger:"), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains("Filformat:"), qPrintable(shown.join('|')));
    }

    // The log list where no printer is installed: a window with the lines,
    // saved as PDF through the program's Swedish save dialog.
    void logWindowShowsLinesAndSavesPdf() {
        QTemporaryDir tmp;
        const QString pdf = tmp.path() + "/logg.pdf", txt = tmp.path() + "/logg.txt";
        // The empty second entry checks that blank lines survive. The 120 repeated lines added
        // next make the log longer than one printed page.
        std::vector<Text> lines{Text("LOGGLISTA IMPORT"), Text(), Text("  klubb  1 OK Älgen Åre"_ansi)};
        for (int i = 0; i < 120; ++i) lines.push_back("importerar \"*Personer\"");
        lines.push_back("IMPORT KLAR!");
        QString shown, saveTitle;
        QStringList saveLabels;
        whenModal([&](QWidget* w) {
            const QAbstractItemModel* m = w->findChild<QListView*>("logText")->model();
            // Each row gets a newline, the last one too, so that shown can be compared as a whole
            // with the saved text file.
            for (int r = 0; r < m->rowCount(); ++r) shown += m->index(r, 0).data().toString() + "\n";
            QPushButton* save = nullptr;
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == QString("Spara som &PDF...")) save = b;
            if (!save) qFatal("no PDF button");
            // Armed before the click, because the click opens the save dialog and does not return
            // until that is closed. Passing w keeps the driver from taking the log window, which
            // is already modal, for the save dialog.
            whenModal(
                [&](QWidget* f) {
                    saveTitle = f->windowTitle();
                    for (auto* l : f->findChildren<QLabel*>())
                        if (l->isVisible() && !l->text().isEmpty()) saveLabels << l->text();
                    // Button texts join the label texts, and here "&" is left in, which is why
                    // "&Kataloger:" is looked for below.
                    for (auto* b : f->findChildren<QPushButton*>())
                        if (b->isVisible()) saveLabels << b->text();
                    auto* fd = static_cast<QFileDialog*>(f);
                    fd->selectFile(pdf);
                    // QFileDialog makes accept protected while QDialog has it public, hence the
                    // cast. The call is virtual, so the file dialog's own version still runs and
                    // takes the selected file.
                    static_cast<QDialog*>(f)->accept();
                },
                w);
            QTest::mouseClick(save, Qt::LeftButton);
            // Saved as text: every line, in UTF-8.
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == QString("Spara som &text...")) save = b;
            whenModal(
                [&](QWidget* f) {
                    static_cast<QFileDialog*>(f)->selectFile(txt);
                    static_cast<QDialog*>(f)->accept();
                },
                w);
            QTest::mouseClick(save, Qt::LeftButton);
            // The second save dialog has closed by now, so the log window can be accepted, which
            // lets ShowWindow return.
            static_cast<QDialog*>(w)->accept();
        });
        // Blocks until the driver accepts the window, so what was gathered inside can be checked
        // from here on.
        QtLogList::ShowWindow(nullptr, "importlogg", lines);
        QVERIFY(shown.startsWith("LOGGLISTA IMPORT\n\n  klubb  1 OK " + QString::fromUtf8("Älgen Åre")));
        QVERIFY(shown.endsWith("IMPORT KLAR!\n"));
        QFile saved(txt);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file was opened without text translation, so line ends and the final newline have to
        // match as well.
        QCOMPARE(QString::fromUtf8(saved.readAll()), shown);
        QCOMPARE(saveTitle, QString("Spara fil som..."));
        QVERIFY2(saveLabels.contains("&Kataloger:") && saveLabels.contains("Avbryt"),
                 qPrintable(saveLabels.join('|')));
        // Finding "Cancel" or "Look in:" would mean that Qt's own English texts show through.
        QVERIFY2(!saveLabels.contains("Cancel") && !saveLabels.contains("Look in:"), qPrintable(saveLabels.join('|')));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A page object is marked "/Type /Page", but the same text also begins "/Type /Pages",
        // which marks the page tree. Subtracting the second count leaves the pages: two pages and
        // one tree node give 3 - 1 = 2.
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // 123 lines do not fit on one A4 page in the log font.
        QVERIFY(bytes.count("/Type /Page") - bytes.count("/Type /Pages") >= 2);
    }
};

QTEST_MAIN(ExchangeDialogsTest)
#include "test_exchange_dialogs.moc"
