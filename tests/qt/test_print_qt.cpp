// The desktop's printing: report fonts as QFonts, the PDF and preview
// surfaces, the preview window and the progress window's Cancel.
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>

#include <csignal>

#include "../support/scripted_ui.cpp"
#include "font_qt.h"
#include "preview_window.h"
#include "print/engine.h"
#include "print/printer_catalogue.h"
#include "print_host.h"
#include "print_surface.h"
#include "store/ansi.h"

using namespace tallux;

namespace {

// PrinterBlock and FontDesc are views onto the bytes inside u, so what is set through p and the
// fonts array is already in u when it is returned. No driver or device is chosen here; a test that
// needs one sets it on the result. The three heights run from large to small, all in weight 700,
// and preview sets the flag that sends the print to the preview.
UtskrInst courier(bool preview = false) {
    UtskrInst u;
    PrinterBlock p = u.printer();
    FontDesc fonts[3] = {p.storFont(), p.mellanFont(), p.litenFont()};
    const int16_t heights[3] = {60, 56, 44};
    for (int i = 0; i < 3; ++i) {
        fonts[i].setHeight(heights[i]);
        fonts[i].setWeight(700);
        fonts[i].setFaceName("Courier New");
    }
    p.setKolumner(1);
    p.setForhandstitt(preview);
    return u;
}

// The number is cut from the line that pdfinfo labels "Pages:". Skipping the six characters of the
// label, stopping at the line end and trimming turns "Pages:   30" into 30. Without that label, as
// when the tool could not be started, the answer is -1, which no expected count equals.
int pdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const int at = out.indexOf("Pages:");
    return at < 0 ? -1 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}

// "-layout" keeps the fields where they stand on the page and "-" sends the text to standard
// output. A tool that could not run gives an empty string, so a search for a text in it fails.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes lines until the report has the given number of pages.
void writePages(PrintEngine& pr, int pages) {
    // The heavier font is in force for the heading alone: prfontpop takes it off again before the
    // lines that fill the pages.
    pr.prfont('B');
    pr.prlines("", 1);
    pr.prline("Provsida åäö ÅÄÖ"_ansi);
    pr.prfontpop();
    // The engine breaks the pages itself, so the loop asks for its page number and does not count
    // lines. It stops as soon as the wanted page is reached, so the report ends on that page.
    while (pr.page() < pages) {
        pr.prlines("prov", 1);
        pr.prline("rad");
    }
}

// With TALLUX_SHOT_DIR set, the window is kept there as a picture.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("TALLUX_SHOT_DIR");
    if (dir.isEmpty()) return;
    // The event loop runs for a moment so that the window has been laid out and painted before it
    // is grabbed.
    QTest::qWait(50);
    w->grab().save(dir + "/" + name + ".png");
}

}  // namespace

class TestPrintQt : public QObject {
    Q_OBJECT

private slots:
    void windowsFacesResolveToTheirMetricTwins() {
        const std::pair<const char*, const char*> faces[] = {
            {"Courier New", "Liberation Mono"},
            {"Arial", "Liberation Sans"},
            {"Times New Roman", "Liberation Serif"},
            {"Swis721 BT", "Liberation Sans"},
            {"Dutch801 BT", "Liberation Serif"},
        };
        for (const auto& [face, twin] : faces) {
            FontRequest r;
            r.height = 56;
            r.weight = 700;
            r.face = face;
            const QFont f = QFontFor(r);
            // QFontInfo tells which font the system really matched; the QFont itself would just
            // repeat the name that was asked for. The Liberation fonts must therefore be installed
            // for this test to pass.
            QCOMPARE(QFontInfo(f).family(), QString(twin));
            QVERIFY2(QFontInfo(f).bold(), face);
            // The stored height is the character cell: ascent plus descent.
            const QFontMetricsF fm(f);
            QVERIFY2(std::abs(fm.ascent() + fm.descent() - 56) <= 1.0, face);
        }
        FontRequest em;
        // A negative height is the size of the letters and not of the cell, so -40 becomes a pixel
        // size of exactly 40, while the 56 above had to be shared between ascent and descent.
        em.height = -40;
        em.italic = true;
        em.underline = true;
        em.face = "Arial";
        const QFont f = QFontFor(em);
        QCOMPARE(f.pixelSize(), 40);
        QVERIFY(f.italic());
        QVERIFY(f.underline());
        // A face without a name takes the family of its pitch.
        FontRequest fixed;
        fixed.height = 44;
        fixed.pitchAndFamily = kPitchFixed | kFamilyModern;
        QVERIFY(QFontInfo(QFontFor(fixed)).fixedPitch());
    }

    void aFontComesBackAsTheRequestItWasMadeFrom() {
        FontRequest r;
        r.height = 52;
        r.weight = 700;
        r.italic = true;
        r.face = "Liberation Mono";
        r.pitchAndFamily = kPitchFixed | kFamilyModern;
        // The way back measures the font that was made, so the cell height may differ by one from
        // the 52 asked for.
        const FontRequest back = FontRequestFor(QFontFor(r));
        QVERIFY(std::abs(back.height - 52) <= 1);
        QCOMPARE(back.weight, 700);
        QVERIFY(back.italic);
        QCOMPARE(QString::fromStdString(back.face), QString("Liberation Mono"));
        // The low two bits hold the pitch. The mask keeps the family bits, which share the same
        // byte, out of the comparison.
        QCOMPARE(back.pitchAndFamily & 0x03, int(kPitchFixed));
        // Through the stored 50 bytes and back.
        UtskrInst u;
        // storFont() hands out a view, so StoreQFont writes straight into u, and the fresh views
        // taken below read the same bytes.
        StoreQFont(QFontFor(r), u.printer().storFont());
        QCOMPARE(u.printer().storFont().weight(), int16_t(700));
        QVERIFY(u.printer().storFont().italic());
        QCOMPARE(QFontInfo(QFontOf(u.printer().storFont())).family(), QString("Liberation Mono"));
        // A width asks for narrower characters of the same height.
        r.width = 20;
        // r still asks for height 52, bold and italic; the width is the one thing that changes. It
        // is compared with the average character width, with some room because the narrowing does
        // not hit it exactly.
        const QFont narrow = QFontFor(r);
        QVERIFY(std::abs(QFontMetricsF(narrow).averageCharWidth() - 20) <= 1.5);
    }

    void aLongReportIsOnePdfFileAndTheOldPartsGo() {
        QTemporaryDir dir;
        // Parts an earlier version wrote for a longer run: ours go, a file
        // of someone else's stays.
        auto fake = [&](const QString& name, const QByteArray& creator) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n" + creator + "\n%%EOF\n");
        };
        // Parts 2 and 3 follow prov.pdf without a gap and are removed. Number 4 does not exist, so
        // the row ends there and prov_5.pdf is not reached.
        fake("prov_2.pdf", "/Creator (TALLUX)");
        fake("prov_3.pdf", "/Creator (TALLUX)");
        fake("prov_5.pdf", "/Creator (TALLUX)");  // not next in line: left alone
        // This one carries the same creator mark as the others, so it is the name alone that keeps
        // it: it is not a part of prov.pdf.
        fake("annan_2.pdf", "/Creator (TALLUX)");
        test::ScriptedUi ui;
        QtPrintHost host;
        // The host is told to write a PDF file here, which is why courier() can be used without a
        // driver or an output of its own.
        host.setPdfOutput(dir.filePath("prov.pdf"));
        PrintEngine pr(ui, host);
        pr.setFootText("Fot");
        QVERIFY(pr.prinit("prov", courier()));
        writePages(pr, 30);
        pr.prexit(false);
        // A long report used to be spread over parts; the list must now hold one name, and that
        // one file must have all 30 pages.
        QCOMPARE(host.pdfFiles(), QStringList({dir.filePath("prov.pdf")}));
        QCOMPARE(pdfPages(dir.filePath("prov.pdf")), 30);
        const QString all = pdfText(dir.filePath("prov.pdf"));
        // pdftotext lays the blanks out by position: count them loosely.
        QVERIFY2(all.contains(QRegularExpression("forts\\.\\. \"prov\" sida: +30")), qPrintable(all.left(300)));
        QVERIFY(all.contains(QString::fromUtf8("Provsida åäö ÅÄÖ")));
        QVERIFY(!QFile::exists(dir.filePath("prov_2.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("prov_3.pdf")));
        QVERIFY(QFile::exists(dir.filePath("prov_5.pdf")));
        QVERIFY(QFile::exists(dir.filePath("annan_2.pdf")));
        QVERIFY(ui.boxes.empty());
        QVERIFY(!host.failed());
    }

    void aPdfCutShortIsAFailureAndLeavesNoFile() {
        // A file-size limit of 4 KB (the process ignores SIGXFSZ, as the
        // program does): the writes fail with EFBIG.
        QTemporaryDir dir;
        const QString file = dir.filePath("kort.pdf");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The known content lets the end of the test tell a file that was left alone from one
            // that was overwritten or cut short.
            old.write("den gamla filen");
        }
        // The default action of SIGXFSZ would end the whole test process at the first write past
        // the limit, before the error could be seen.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // Just the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        rlimit small = before;
        small.rlim_cur = 4096;
        test::ScriptedUi ui;
        // The preview's pages, to be saved under the limit too.
        std::shared_ptr<PreviewDocument> pages;
        {
            QtPrintHost preview;
            // The shared pointer is moved out to the test, so the pages live on when this host and
            // its engine go at the end of the block. They have to be made before the limit is set,
            // because it is the saving that is to fail and not the making.
            preview.showPreview = [&](std::shared_ptr<PreviewDocument> doc) { pages = std::move(doc); };
            PrintEngine pr(ui, preview);
            UtskrInst u = courier();
            u.printer().setForhandstitt(true);
            QVERIFY(pr.prinit("kort", u));
            writePages(pr, 30);
            pr.prexit(false);
        }
        QVERIFY(pages);
        QtPrintHost host;
        host.setUi(&ui);
        host.setPdfOutput(file);
        // Starts as true, so the check below can pass only if WritePreviewPdf really ran and
        // reported the failure.
        bool previewSaved = true;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        {
            PrintEngine pr(ui, host);
            QVERIFY(pr.prinit("kort", courier()));
            writePages(pr, 30);
            pr.prexit(false);
            // The result is kept and checked later, once the limit is lifted. This second writer
            // aims at the same file, so it too must leave the old content alone.
            previewSaved = WritePreviewPdf(*pages, file);
        }
        // The limit holds for the whole process, the test log and the later tests included, so it
        // is put back before the results are checked.
        setrlimit(RLIMIT_FSIZE, &before);
        QVERIFY(!previewSaved);
        QVERIFY(host.failed());
        QVERIFY(host.pdfFiles().isEmpty());
        QStringList shown;
        // The boxes hold their text in the ANSI code page. It is converted to UTF-8 first, as the
        // Swedish letters would not match otherwise.
        for (const auto& b : ui.boxes) shown << QString::fromStdString(ansiToUtf8(b.text));
        // The first message is looked for as a piece of the joined texts, since it stands within a
        // longer one; the second must be the whole text of a box.
        QVERIFY2(shown.join("|").contains(QString::fromUtf8("kunde inte skrivas hel")), qPrintable(shown.join("|")));
        QVERIFY2(shown.contains(QString::fromUtf8("Diskutrymmet för litet skrivarfel")), qPrintable(shown.join("|")));
        // The older file is as it was, and no part of the new one is left.
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("den gamla filen"));
        // Hidden files are listed too, so a temporary file left under a dot name would show up
        // here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kort.pdf"}));
    }

    void aPartIsNamedAfterItsCompetition() {
        // The competition's name goes in before the extension. Letters lose their rings and dots,
        // and a run of blanks and slashes becomes a single hyphen: "3-dagars / etapp 1" gives
        // "3-dagars-etapp-1".
        QCOMPARE(PartPdfFile("/tmp/a/anmalan.pdf", utf8ToAnsi("26-04-18 Vårsprinten")),
                 QString("/tmp/a/anmalan-26-04-18-Varsprinten.pdf"));
        QCOMPARE(PartPdfFile("/tmp/a/brev.pdf", utf8ToAnsi("27-01-01AA Skåne 3-dagars / etapp 1")),
                 QString("/tmp/a/brev-27-01-01AA-Skane-3-dagars-etapp-1.pdf"));
        // The "TALLUX:" in front of the document name is dropped, the letters are folded in the
        // same way (ä to a) and ".pdf" is added.
        QCOMPARE(ReportPdfName(utf8ToAnsi("TALLUX:anmälan")), QString("anmalan.pdf"));
        QCOMPARE(ReportPdfName(utf8ToAnsi("TALLUX:medlemsrapport")), QString("medlemsrapport.pdf"));
    }

    void reportsOfOneCommandOnThePdfPrinterEachGetAFile() {
        // One letter per competition: the second must not write over the first.
        QTemporaryDir dir;
        test::ScriptedUi ui;
        QtPrintHost host;
        UtskrInst u = courier();
        // Here the file comes from the printer block, with the PDF driver and the path as its
        // output, and not from setPdfOutput as in the tests above.
        u.printer().setDriver(kPdfDriver);
        u.printer().setUtenhet(dir.filePath("brev.pdf").toStdString());
        // Both prints go through the same host, but each has an engine of its own that is gone
        // before the next one starts.
        for (const char* doc : {"ettan", "tvaan"}) {
            PrintEngine pr(ui, host);
            QVERIFY(pr.prinit(doc, u));
            pr.prfont('B');
            pr.prlines("", 1);
            pr.prline(doc);
            pr.prfontpop();
            pr.prexit(false);
        }
        QVERIFY(pdfText(dir.filePath("brev.pdf")).contains("ettan"));
        // The second file gets a hyphen and a number before the extension, unlike the underscore
        // in the names of the old parts such as prov_2.pdf.
        QVERIFY(pdfText(dir.filePath("brev-2.pdf")).contains("tvaan"));
        QVERIFY(ui.boxes.empty());
    }

    // The fields of a line that share font and baseline go to the file as
    // one run: every glyph must land where the field drawn alone puts it,
    // what is drawn after a field must still cover it, and underlined and
    // narrowed fonts keep their own way. The preview's PDF, which draws each
    // text by itself, is the measure, pixel for pixel; a second file (the
    // next letter), laid out from what the first one laid out, too.
    void theFieldsOfALineLandWhereEachAloneLands() {
        QTemporaryDir dir;
        const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        // Taking the base class lets the same calls run on the PDF surface and on the preview
        // surface, so a difference in the pictures comes from the surfaces and not from the input.
        auto draw = [](Surface& s) {
            FontRequest arial;
            arial.height = 50;
            arial.face = "Arial";
            FontRequest under = arial;
            under.underline = true;
            FontRequest narrow;
            narrow.height = 44;
            narrow.width = 17;
            narrow.face = "Courier New";
            const int a = s.createFont(arial), u = s.createFont(under), n = s.createFont(narrow);
            QCOMPARE(s.startDoc("rader"), PrintError::None);
            // Two pages with the same content show that nothing held back from the first page is
            // carried into the second. newFrame ends a page, so it is called after the last one as
            // well, before endDoc.
            for (int page = 0; page < 2; ++page) {
                s.selectFont(a);
                // Four fields of one font on one baseline, with uneven gaps. The second starts at
                // 333, inside the rectangle drawn from 320 to 600, so it would lie on top of the
                // rectangle if the run were written out too late.
                s.text(100, 100, "Åsa"_ansi);
                s.text(333, 100, "Öberg-Ärlebäck"_ansi);
                s.text(1001, 100, "12,50");
                s.text(1500, 100, "W");
                s.rectangle(320, 90, 600, 170);  // over the second field
                s.text(100, 300, "ensam"_ansi);
                s.selectFont(u);
                // Joined into one run, these two would have their underline drawn across the gap
                // between them.
                s.text(100, 400, "under");
                s.text(700, 400, "struken");
                s.selectFont(n);
                s.text(100, 500, "0001");
                s.text(333, 500, "Efternamn");
                s.selectFont(a);
                s.text(100, 600, "fler");
                // The line comes between two fields of the same font and baseline, so both must
                // land right even when something else is drawn in the middle.
                s.line(90, 640, 1200, 640);
                s.text(400, 600, "efter linjen");
                QCOMPARE(s.newFrame(), PrintError::None);
            }
            QCOMPARE(s.endDoc(), PrintError::None);
        };
        {
            PdfSurface pdf(dir.filePath("run.pdf"), layout);
            draw(pdf);
        }
        // This surface is still alive when its file is read further down, so endDoc has to have
        // completed the file by then.
        PdfSurface next(dir.filePath("next.pdf"), layout);
        draw(next);
        PreviewSurface preview(layout, "rader");
        draw(preview);
        QVERIFY(WritePreviewPdf(*preview.document(), dir.filePath("alone.pdf")));
        for (const char* name : {"run", "next", "alone"}) {
            QProcess p;
            // pdftoppm adds the page number to the given name, so run.pdf gives run-1.pgm and
            // run-2.pgm, which the loops below put together again.
            p.start("pdftoppm", {"-r", "150", "-gray", dir.filePath(QString(name) + ".pdf"), dir.filePath(name)});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
        }
        for (const char* name : {"run", "next"})
            for (const char* page : {"-1.pgm", "-2.pgm"}) {
                QFile run(dir.filePath(QString(name) + page)), alone(dir.filePath(QString("alone") + page));
                QVERIFY(run.open(QIODevice::ReadOnly) && alone.open(QIODevice::ReadOnly));
                const QByteArray r = run.readAll(), a = alone.readAll();
                // Two empty pictures would also be equal. A grey A4 page at 150 dots an inch is
                // about two million bytes, so a thousand is a low bar that rules that out.
                QVERIFY(r.size() > 1000);
                QVERIFY2(r == a, (QString(name) + page).toUtf8().constData());
            }
        QCOMPARE(pdfText(dir.filePath("run.pdf")), pdfText(dir.filePath("alone.pdf")));
        QCOMPARE(pdfText(dir.filePath("next.pdf")), pdfText(dir.filePath("alone.pdf")));
    }

    void thePreviewHoldsThePagesThePrinterGets() {
        QTemporaryDir dir;
        test::ScriptedUi ui;
        QtPrintHost host;
        std::shared_ptr<PreviewDocument> doc;
        host.showPreview = [&](std::shared_ptr<PreviewDocument> d) { doc = std::move(d); };
        PrintEngine pr(ui, host);
        QVERIFY(pr.prinit("prov", courier(true)));
        writePages(pr, 3);
        pr.prexit(false);
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 3);
        // The document name is the one given to prinit with "TALLUX:" in front, the same form that
        // ReportPdfName takes apart.
        QCOMPARE(doc->name, QString("TALLUX:prov"));
        // A4 at 300 dots an inch: 210 / 25.4 * 300 is 2480 and 297 / 25.4 * 300 is 3508.
        QCOMPARE(doc->size, QSize(2480, 3508));

        PreviewWindow w(doc);
        w.show();
        shot(&w, "forhandstitt");
        QCOMPARE(w.pageText(), QString("Sida 1 av 3"));
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.pageText(), QString("Sida 2 av 3"));
        // Pages are counted from 0 here but from 1 in the text. The window stood on page 1, so the
        // answer 2 shows that a number that is too high goes to the last page and is not ignored.
        w.showPage(9);
        QCOMPARE(w.page(), 2);
        // setZoom takes the place in the list of zoom steps and not a percentage.
        w.setZoom(4);  // 100 %
        const double full = w.scale();
        w.setZoom(2);  // 50 %
        QVERIFY(std::abs(w.scale() * 2 - full) < 1e-9);
        QVERIFY(w.saveTo(dir.filePath("ur-forhandstitt.pdf")));
        QCOMPARE(pdfPages(dir.filePath("ur-forhandstitt.pdf")), 3);
        QVERIFY(pdfText(dir.filePath("ur-forhandstitt.pdf")).contains(QRegularExpression("forts\\.\\. \"prov\" sida: +3")));
    }

    void cancelInTheProgressWindowStopsThePrint() {
        QTemporaryDir dir;
        test::ScriptedUi ui;
        QWidget parent;
        parent.show();
        DesktopPrintHost host(&parent);
        host.setPdfOutput(dir.filePath("avbruten.pdf"));
        PrintEngine pr(ui, host);
        QVERIFY(pr.prinit("avbryt", courier()));
        // The parent is locked while the progress window is up, and Cancel must unlock it again,
        // as checked below.
        QVERIFY(!parent.isEnabled());
        // The host owns the window and lets go of it on Cancel, so d must not be used after the
        // click.
        PrinterDialog* d = host.dialog();
        QVERIFY(d && d->isVisible());
        pr.prstatus(1, "avbryt");
        shot(d, "utskrift-forloppsfonster");
        QCOMPARE(d->windowTitle(), QString("Utskrift"));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(d->findChild<QLabel*>("c502")->text(), QString("TALLUX:avbryt"));
        pr.prprogress(1, 10);
        // Both numbers are padded to four places, which keeps the text from moving as the count
        // grows.
        QCOMPARE(d->findChild<QLabel*>("c503")->text(), QString("   1 [  10]"));
        // mouseClick delivers the press and release before it returns, so the effect can be
        // checked at once without running the event loop.
        QTest::mouseClick(d->findChild<QPushButton*>("c2"), Qt::LeftButton);
        QVERIFY(pr.praborted());
        QVERIFY(parent.isEnabled());
        QVERIFY(!host.dialog());
        // prexit is called after a cancelled print too. It must leave the cancel message in the
        // status line and no file behind.
        pr.prexit(false);
        QCOMPARE(QString::fromStdString(ui.lastStatus()), QString("Applikationen har avbrutit utskriften"));
        QVERIFY(!QFile::exists(dir.filePath("avbruten.pdf")));
    }

    void aPrinterThatIsNotInstalledGivesTheMessage() {
        test::ScriptedUi ui;
        QtPrintHost host;
        PrintEngine pr(ui, host);
        UtskrInst u = courier();
        u.printer().setDevice("ingen-sadan-skrivare");
        u.printer().setUtenhet("CUPS");
        QVERIFY(!pr.prinit("x", u));
        // Called although prinit failed. The count of boxes is taken after it, so it must not add
        // a second message to the first.
        pr.prexit(false);
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(ui.boxes[0].text), QString("Kan ej skapa device context"));
    }
};

QTEST_MAIN(TestPrintQt)
#include "test_print_qt.moc"
