// The desktop side of the print settings: the driver settings of a QPrinter,
// the printer catalogue's built-in PDF printer, the font mapping, the picture
// decoder, and the windows DLG_UTENH, DLG_PR and DLG_ETIKETT bound to their
// presenters.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "../print/fixed_printers.h"
#include "../support/scripted_ui.cpp"
#include "app/konfig.h"
#include "app/print_setting_dialog.h"
#include "app/settings.h"
#include "driver_settings_qt.h"
#include "font_pick.h"
#include "konfig_dialog.h"
#include "giro/label_setup_dialog.h"
#include "pictures_qt.h"
#include "print_setting_window.h"
#include "printer_catalogue_qt.h"
#include "printer_choice_dialog.h"

using namespace tallux;

namespace {

// Returns at once and leaves the choice as it was, so a test never waits for a window.
struct NoChoice : PrinterChoiceView {
    void run(PrinterChoice&) override {}
};
// An empty answer is what a user who cancels the font window gives, so the font in question stays
// unchanged.
struct NoFonts : FontDialog {
    std::optional<int> choose(FontDesc, bool) override { return std::nullopt; }
};

}  // namespace

class TestPrintSetup : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the tests, so the address is in place before the first
    // QPrinter or catalogue is made.
    void initTestCase() {
        // No CUPS scheduler answers here: only the built-in printer is installed.
        qputenv("CUPS_SERVER", "127.0.0.1:1");
    }

    // Runs before each test: the settings are loaded afresh from an empty directory of their own,
    // so what one test saves does not reach the next. The working directory is noted first because
    // cleanup goes back to it.
    void init() {
        char buf[4096];
        oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        settings_ = std::make_unique<Settings>(ui_, printers_);
        settings_->LoadSettings(7, true, "RUZU", dir_->path().toStdString());
    }
    void cleanup() {
        // The settings go before the directory they were loaded from, since resetting dir_ deletes
        // it from the disk.
        settings_.reset();
        dir_.reset();
        QCOMPARE(chdir(oldCwd_.c_str()), 0);
    }

    void driverSettingsComeBackOnAnotherPrinter() {
        QPrinter a(QPrinter::HighResolution);
        // With PDF output a QPrinter works without any installed printer behind it.
        a.setOutputFormat(QPrinter::PdfFormat);
        a.setPageSize(QPageSize(QPageSize::A5));
        a.setPageOrientation(QPageLayout::Landscape);
        a.setPageMargins(QMarginsF(12.5, 10, 8, 20), QPageLayout::Millimeter);
        a.setCopyCount(3);
        a.setCollateCopies(true);
        a.setColorMode(QPrinter::GrayScale);
        std::vector<uint8_t> dm(kDevModeMax);
        // The return value is the number of bytes used, which must fit in the room that a stored
        // printer setting has.
        QVERIFY(StoreDriverSettings(a, dm.data(), dm.size()) <= kDevModeMax);

        DriverSettings s;
        QVERIFY(DecodeDriverSettings(dm.data(), dm.size(), s));
        QCOMPARE(s.orientation, int16_t(2));
        QCOMPARE(s.paperCode, kPaperA5);
        QCOMPARE(s.paperName, std::string("A5"));
        QCOMPARE(s.colour, DriverSettings::kMonochrome);

        // A second printer with its own defaults, so the values found on it below can only have
        // come through the bytes.
        QPrinter b(QPrinter::HighResolution);
        b.setOutputFormat(QPrinter::PdfFormat);
        ApplyDriverSettings(b, dm.data(), dm.size());
        QCOMPARE(b.pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(b.pageLayout().orientation(), QPageLayout::Landscape);
        const QMarginsF m = b.pageLayout().margins(QPageLayout::Millimeter);
        // The margin of 12.5 mm is compared in tenths, as 125, and the rounding takes up what is
        // lost in converting between units.
        QCOMPARE(qRound(m.left() * 10), 125);
        QCOMPARE(qRound(m.bottom()), 20);
        QCOMPARE(b.copyCount(), 3);
        QVERIFY(b.collateCopies());
        QCOMPARE(b.colorMode(), QPrinter::GrayScale);

        // Bytes that hold no settings change nothing.
        std::vector<uint8_t> zero(kDevModeMax, 0);
        // b already has the settings from above, so A5 still being there shows that the bytes were
        // passed over and not read as a set of zeros.
        ApplyDriverSettings(b, zero.data(), zero.size());
        QCOMPARE(b.pageLayout().pageSize().id(), QPageSize::A5);
    }

    void theBuiltInPdfPrinterAndItsDriver() {
        // The comma is there on purpose. The printer text is a list split by commas, so one inside
        // the file name has to be written as "%2C": "ut,1.pdf" becomes "ut%2C1.pdf".
        const QString file = dir_->filePath("ut,1.pdf");
        QtPrinterCatalogue catalogue(file);
        const auto list = catalogue.printers();
        QCOMPARE(int(list.size()), 1);  // no CUPS queue answers
        QCOMPARE(QString::fromStdString(PrinterText(list[0])),
                 QString("PDF-fil,PDF,") + QString(file).replace(",", "%2C"));
        // No default queue: the PDF printer is the default.
        QCOMPARE(QString::fromStdString(catalogue.defaultPrinter()), QString::fromStdString(PrinterText(list[0])));

        int error = 0;
        // An unknown driver gives no object and sets error to 2; the caller has to look at the
        // pointer before using it.
        QVERIFY(!catalogue.loadDriver("HPPCL", error));
        QCOMPARE(error, 2);
        auto driver = catalogue.loadDriver(kPdfDriver, error);
        QVERIFY(driver);
        QCOMPARE(driver->settingsSize(kPdfDevice, list[0].output), int(kDevModeMax));
        std::vector<uint8_t> dm(kDevModeMax);
        QVERIFY(driver->copySettings(kPdfDevice, list[0].output, dm.data(), dm.size()));
        DriverSettings s;
        QVERIFY(DecodeDriverSettings(dm.data(), dm.size(), s));
        QCOMPARE(s.paperCode, kPaperA4);
        QCOMPARE(s.orientation, DriverSettings::kPortrait);
        // The same bytes as a QPrinter writing PDF on A4 gives (they are
        // made without one, which would ask CUPS for its default queue).
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            std::vector<uint8_t> viaQt(kDevModeMax);
            StoreDriverSettings(printer, viaQt.data(), viaQt.size());
            // The whole buffers are compared, unused bytes included. Both vectors start out as
            // zeros, so the tail after the settings is equal as well.
            QCOMPARE(dm, viaQt);
        }
        // Without the queues (a print to PDF files only): the PDF printer
        // alone, as the default, and no CUPS queue is a context.
        QtPrinterCatalogue pdfOnly(file, QtPrinterCatalogue::Queues::None);
        QCOMPARE(int(pdfOnly.printers().size()), 1);
        QCOMPARE(QString::fromStdString(pdfOnly.defaultPrinter()), QString::fromStdString(PrinterText(list[0])));

        UtskrInst u;
        u.printer().setDriver(kPdfDriver);
        // For the PDF printer the driver name alone is enough; the device is not filled in. A CUPS
        // printer is looked up by its device, so the unknown name below gives no context.
        QVERIFY(catalogue.printerContext(u.printer()));
        u.printer().setDriver(kCupsDriver);
        u.printer().setDevice("Finns inte");
        QVERIFY(!catalogue.printerContext(u.printer()));
        QVERIFY(catalogue.screenContext());
    }

    void fontDescriptionsAndQtFonts() {
        // FontDesc keeps no data of its own but reads and writes these 50 bytes, so the array has
        // to outlive it.
        std::array<uint8_t, 50> bytes{};
        FontDesc d(bytes.data());
        d.setFaceName("Liberation Serif");
        // A negative height is the size of the letters: 50 / 300 * 72 gives 12 points.
        d.setHeight(-50);  // 12 points at 300 dots an inch
        d.setWeight(700);
        d.setItalic(true);
        QFont f = FontFromDesc(d);
        QCOMPARE(f.family(), QString("Liberation Serif"));
        QCOMPARE(qRound(f.pointSizeF()), 12);
        QCOMPARE(f.weight(), QFont::Bold);
        QVERIFY(f.italic());

        d.setHeight(50);  // a cell height is a little more than the letters
        QVERIFY(FontFromDesc(d).pointSizeF() < 12);

        QFont chosen("Liberation Mono");
        chosen.setPointSizeF(10.5);
        chosen.setUnderline(true);
        // Storing replaces the whole description: the bold and italic set above must be gone
        // afterwards, not mixed with the new font.
        StoreFont(chosen, d);
        // 10.5 points is 10.5 * 300 / 72 = 43.75 dots, rounded to 44 and stored as negative
        // because it is the size of the letters.
        QCOMPARE(int(d.height()), -44);
        QCOMPARE(int(d.weight()), 400);
        QVERIFY(!d.italic());
        QVERIFY(d.underline());
        QCOMPARE(QString::fromStdString(d.faceName()), QString("Liberation Mono"));
    }

    void runLengthBitmapsThroughQImage() {
        // 2 x 1, 8 bits, RLE8: a run of two pixels of colour 1, then the end.
        std::vector<uint8_t> f(54 + 8 + 4, 0);
        auto put32 = [&](std::size_t at, uint32_t v) {
            // BMP numbers are stored with the lowest byte first, whatever the order of the machine
            // that runs the test.
            for (int i = 0; i < 4; ++i) f[at + std::size_t(i)] = uint8_t(v >> (8 * i));
        };
        f[0] = 'B';
        f[1] = 'M';
        put32(2, uint32_t(f.size()));
        // The pixel data starts after the headers and the palette: 54 + 8 = 62.
        put32(10, 62);
        put32(14, 40);
        put32(18, 2);
        put32(22, 1);
        f[26] = 1;
        f[28] = 8;
        put32(30, 1);
        put32(34, 4);
        put32(46, 2);
        // In the file the bytes lie as blue, green, red and a spare one, so 0x00FF0000 puts 255 in
        // the red place.
        put32(58, 0x00FF0000);  // colour 1: red
        f[62] = 2;
        f[63] = 1;
        f[64] = 0;
        f[65] = 1;
        QtBitmapDecoder decoder;
        // Without a decoder to fall back on, a run-length picture comes out empty; the same bytes
        // with QtBitmapDecoder give the pixels.
        QVERIFY(DecodeBmp(f).empty());
        Bitmap b = DecodeBmp(f, &decoder);
        QCOMPARE(b.width, 2);
        QCOMPARE(b.height, 1);
        // The spare byte of the palette entry is 0, yet the pixel must come out opaque, with FF as
        // its alpha.
        QCOMPARE(b.argb[0], 0xFFFF0000u);
        QCOMPARE(b.argb[1], 0xFFFF0000u);
        QCOMPARE(ImageFromBitmap(b).pixel(1, 0), qRgb(255, 0, 0));
    }

    void printerChoiceWindow() {
        // Listed with Kansliet first, while the window shows Arkiv first: the choice sorts the
        // printers, so the row in the window is not the place in this list.
        printers_.installed = {{"Kansliet", "CUPS", "usb://a"}, {"Arkiv", "CUPS", "usb://b"}};
        PrinterBlock pb = settings_->currentPrint().printer();
        pb.setUtenhet("usb://a");
        PrinterChoice choice(pb, printers_, ui_);
        choice.open();
        PrinterChoiceDialog w(choice);
        QCOMPARE(w.windowTitle(), QString("utenhet"));
        auto* list = w.findChild<QListWidget*>("c701");
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("Arkiv,CUPS,usb://b"));
        QCOMPARE(list->currentRow(), 1);  // the block's printer
        list->setCurrentRow(0);
        // Choosing a row changes nothing checked here by itself; it is the click on c1 that closes
        // the window as accepted, after which the block holds the new printer.
        w.findChild<QPushButton*>("c1")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(pb.printerText()), QString("Arkiv,CUPS,usb://b"));
    }

    void printSettingWindowIsBoundToItsFields() {
        NoChoice choice;
        NoFonts fonts;
        PrintSettingDialog p(*settings_, {printers_, choice, fonts, ui_}, nullptr);
        PrintSettingWindow w(p);
        // bind() must come before the fields are looked at, as it ties them to the presenter and
        // fills them with its values.
        w.bind();
        QCOMPARE(w.okButton()->text(), QString("&Klart"));
        auto* name = w.findChild<QLineEdit*>("c101");
        auto* printer = w.findChild<QLineEdit*>("c119");
        auto* columns = w.findChild<QLineEdit*>("c107");
        auto* scale = w.findChild<QLineEdit*>("c128");
        QVERIFY(name && printer && columns && scale);
        QCOMPARE(name->text(), QString::fromUtf8("bitstream.stående"));
        QVERIFY(printer->isReadOnly());
        QCOMPARE(printer->text(), QString("Kansliet,CUPS,CUPS"));
        auto* moose = w.findChild<QCheckBox*>("c205");
        auto* hidden = w.findChild<QCheckBox*>("c218");
        QVERIFY(moose && hidden && w.findChild<QCheckBox*>("c221"));
        QCOMPARE(moose->text(), QString::fromUtf8("Älg"));
        // isHidden tells whether the box itself was hidden. isVisible would be false for all of
        // them, since the window is never shown.
        QVERIFY(hidden->isHidden());
        QVERIFY(w.findChild<QCheckBox*>("c202")->isChecked());

        name->setText("Nytt namn");
        // 9 is above what the setting takes and is stored as 8; the scale of 25 below is likewise
        // brought to 20.
        columns->setText("9");
        scale->setText("25");
        moose->click();
        w.accept();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Read back from the settings and not from the window, so this covers the whole way from
        // the fields through the presenter to what is stored.
        const UtskrInst u = settings_->currentPrint().utskrInst();
        QCOMPARE(int(u.printer().kolumner()), 8);
        QCOMPARE(int(u.bildSkala()), 20);
        QVERIFY(u.avslutningsbild(5));
        QCOMPARE(QString::fromStdString(settings_->currentPrintName()), QString("Nytt namn"));
    }

    void labelSetupWindowIsBoundToItsFields() {
        NoChoice choice;
        NoFonts fonts;
        // The presenter is given a copy of the name and not the settings' own, while the label's
        // values are read back from settings_ below.
        Text name = settings_->currentLabelName();
        LabelSetupDialog p(settings_->currentLabel(), name, {printers_, choice, fonts, ui_});
        LabelSetupWindow w(p);
        w.bind();
        auto* top = w.findChild<QLineEdit*>("c102");
        auto* across = w.findChild<QLineEdit*>("c104");
        auto* pictures = w.findChild<QCheckBox*>("c111");
        auto* preview = w.findChild<QCheckBox*>("c120");
        QVERIFY(top && across && pictures && preview);
        QVERIFY(!preview->isChecked());
        if (const QString dir = qEnvironmentVariable("TALLUX_SHOT_DIR"); !dir.isEmpty()) {
            w.show();
            QTest::qWait(50);
            w.grab().save(dir + "/etikettinstallning.png");
        }
        QCOMPARE(top->text(), QString("110"));
        QVERIFY(pictures->isChecked());
        // A negative margin is valid and is kept as -25, whereas the 12 across is brought down to
        // 8.
        top->setText("-25");
        across->setText("12");
        // A click turns a box over: the pictures were on and go off, the preview was off and goes
        // on.
        pictures->click();
        preview->click();
        w.accept();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(int(settings_->currentLabel().toppmarginal()), -25);
        QCOMPARE(int(settings_->currentLabel().antalIBredd()), 8);
        QVERIFY(!settings_->currentLabel().bilder());
        QVERIFY(settings_->currentLabel().printer().forhandstitt());
    }

    void andraValdOpensTheEditorAndRewritesTheEntry() {
        // Stands in for the user: it types a new name in field 101 and presses OK. What ok() says
        // about closing is passed on as the answer, so an input that was refused would count as
        // not edited.
        struct View : SettingEditorsView {
            bool run(PrintSettingDialog& d) override {
                d.setText(101, "Kansliet A4");
                return d.ok().close;
            }
            bool run(LabelSetupDialog&) override { return false; }
        } view;
        NoChoice choice;
        NoFonts fonts;
        SettingEditors editors{view, {printers_, choice, fonts, ui_}, nullptr};
        // Settings are numbered from 1 but list rows from 0, so setting 2 is row 1 in the checks
        // below.
        settings_->SelectPrintSetting(2);
        KonfigDialog p(*settings_, &editors);
        int edited = 0;
        // The last argument is called after an edit; counting the calls shows that one click gives
        // one report.
        KonfigDialogWindow w(p, nullptr, nullptr, [&edited] { ++edited; });
        auto* c107 = w.findChild<QPushButton*>("c107");
        auto* c106 = w.findChild<QPushButton*>("c106");
        QVERIFY(c107 && c106 && c107->isEnabled() && c106->isEnabled());
        c107->click();
        QCOMPARE(edited, 1);
        QCOMPARE(w.printList()->item(1)->text(), QString("Kansliet A4"));
        QCOMPARE(w.printList()->currentRow(), 1);
        QCOMPARE(settings_->currentPrintIndex(), 2);
    }

private:
    std::string oldCwd_;
    std::unique_ptr<QTemporaryDir> dir_;
    tallux::test::ScriptedUi ui_;
    // ui_ and printers_ are made once with the test object and not by init, so what a test changes
    // in them is still there for the tests after it.
    tallux::test::FixedPrinters printers_ = tallux::test::FixedPrinters::withDefault("Kansliet");
    // Declared last because it is made from ui_ and printers_: members are destroyed in reverse
    // order, so it goes before them.
    std::unique_ptr<Settings> settings_;
};

QTEST_MAIN(TestPrintSetup)
#include "test_print_setup.moc"
