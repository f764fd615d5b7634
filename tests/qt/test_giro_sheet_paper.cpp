// The label setup "Giroblanketter" (one form across, three down, 185 x
// 101.8 mm) made new: its printer opens on upright 12-inch fanfold paper,
// and three forms land on one page, every text of them on the paper, both
// on a recording surface of that paper and in a real PDF file.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <memory>

#include "../print/fixed_printers.h"
#include "app/settings.h"
#include "giro/etikettinst.h"
#include "giro/giro_forms.h"
#include "giro/sheet.h"
#include "print/engine.h"
#include "print/recording_surface.h"
#include "print_host.h"
#include "print_surface.h"
#include "qt_club_fixture.h"
#include "store/girorec.h"

using namespace tallux;

namespace {

constexpr int kGiroPreset = 10;

// The print setting a sheet job prints with: the label setup's printer
// block in a print setting, as the sheet printer makes it.
UtskrInst sheetSettings(const EtikettInst& setup) {
    UtskrInst u;
    std::memcpy(u.bytes().data(), setup.bytes().data() + EtikettInst::kPrinter, PrinterBlock::kSize);
    return u;
}

// A recording surface of the paper the settings open, at 300 units an inch.
class PaperHost : public PrintHost {
public:
    std::unique_ptr<Surface> openSurface(const UtskrInst& settings, bool, std::string_view) override {
        const QPageLayout layout = PageLayoutOf(settings);
        QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        if (layout.orientation() == QPageLayout::Landscape) mm.transpose();
        auto s = std::make_unique<RecordingSurface>(int(std::lround(mm.width() / 25.4 * 300)),
                                                    int(std::lround(mm.height() / 25.4 * 300)));
        return s;
    }
    void releaseSurface(std::unique_ptr<Surface> surface, bool) override {
        done.reset(static_cast<RecordingSurface*>(surface.release()));
    }
    std::unique_ptr<RecordingSurface> done;
};

GiroRec sampleForm() {
    GiroRec g{};
    g.setReference("4711");
    g.setMessage("Medlemsavgift 2027\r\nUngdom");
    g.setToAccount("1234567-8");
    g.setRecipient("OK Tallen");
    g.setSender("Anna Ek\r\nBox 12\r\n123 45 Ort");
    g.setOwnAccount("9876543-2");
    g.setAmount("150.00");
    return g;
}

}  // namespace

class TestGiroSheetPaper : public QObject {
    Q_OBJECT

    test::QuietUi ui_;

    static EtikettInst preset() {
        auto printers = test::FixedPrinters::withDefault("Giro");
        test::QuietUi ui;
        EtikettInst e;
        EtikettInst::buildPreset(kGiroPreset, e, printers, ui);
        return e;
    }

private slots:
    void thePresetOpensOnUprightFanfoldPaper() {
        const QPageLayout layout = PageLayoutOf(sheetSettings(preset()));
        QCOMPARE(layout.orientation(), QPageLayout::Portrait);
        QCOMPARE(layout.pageSize().id(), QPageSize::FanFoldGerman);
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        QCOMPARE(qRound(mm.width() * 10), 2159);
        QCOMPARE(qRound(mm.height() * 10), 3048);
        // The driver's own settings are kept beside the paper.
        DriverSettings s;
        QVERIFY(DecodeDriverSettings(preset().printer().devMode(), PrinterBlock::kDevModeSize, s));
        QCOMPARE(s.device, std::string("Giro"));
        QCOMPARE(s.options.size(), std::size_t(1));

        // The three cells go down the paper: 2 mm above its top edge (the
        // top margin is -2 mm) to 303.4 mm, 1.4 mm above its bottom edge.
        const EtikettInst e = preset();
        QCOMPARE(LabelCell(e, 1, 1).top, -20);
        QCOMPARE(LabelCell(e, 3, 1).bottom, 3034);
        QVERIFY(LabelCell(e, 3, 1).bottom <= 3048);
    }

    // Three forms of each kind on one page, every text inside the paper,
    // one payee in each of the three cells.
    void threeFormsLandOnOnePage_data() {
        QTest::addColumn<char>("kind");
        QTest::newRow("P") << 'P';
        QTest::newRow("B") << 'B';
        QTest::newRow("N") << 'N';
    }
    void threeFormsLandOnOnePage() {
        QFETCH(char, kind);
        EtikettInst setup = preset();
        PaperHost host;
        PrintEngine engine(ui_, host);
        SheetPrinter sheet(engine, ui_, PictureSource{});
        QVERIFY(giro::PrintSingleGiro(sheet, setup, UtskrInst{}, sampleForm(), kind, 3));
        QVERIFY(host.done);
        const RecordingSurface& r = *host.done;
        QCOMPARE(r.pages(), 1);
        int payees = 0;
        for (const auto& op : r.ops) {
            QCOMPARE(op.page, 0);
            if (op.kind != RecordingSurface::Op::Text) continue;
            QVERIFY2(op.x >= 0 && op.x < r.width() && op.y >= 0 && op.y < r.height(), op.text.c_str());
            if (op.text == "OK Tallen") {
                // In the cell of its form: row 1, 2, 3.
                const SheetRect cell = LabelCell(setup, ++payees, 1);
                QVERIFY(op.y > SheetToDevice(cell.top) && op.y < SheetToDevice(cell.bottom));
            }
        }
        QCOMPARE(payees, 3);
        QCOMPARE(r.width(), 2550);
        QCOMPARE(r.height(), 3600);
    }

    // A settings file made before keeps its Giroblanketter setup as it was
    // stored, landscape included: only presets made new are upright.
    void aStoredSetupIsNotChanged() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cwd = QDir::currentPath();
        auto printers = test::FixedPrinters::withDefault("Giro");
        const std::string path = dir.filePath("RUZU.VOZ").toStdString();
        const std::size_t orientation = LabelBlockOffset(kGiroPreset) + EtikettInst::kPrinter + 400 + 44;
        {
            Settings made(ui_, printers);
            made.LoadSettings(7, true, "RUZU", dir.path().toStdString());
            QVERIFY(made.fileInUse());
        }
        QFile f(QString::fromStdString(path));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        QCOMPARE(int(bytes[int(orientation)]), 1);  // made new: portrait
        bytes[int(orientation)] = 2;
        QVERIFY(f.seek(0) && f.write(bytes) == bytes.size());
        f.close();

        Settings stored(ui_, printers);
        stored.LoadSettings(7, true, "RUZU", dir.path().toStdString());
        QVERIFY(stored.SelectLabelSetting(kGiroPreset));
        QCOMPARE(stored.currentLabel().printer().orientation(), DriverSettings::kLandscape);
        QVERIFY(stored.SaveSettings());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(int(f.readAll()[int(orientation)]), 2);
        QDir::setCurrent(cwd);
    }

    // The same three forms in a PDF file: one page of 8.5 x 12 inches.
    void thePdfHasOneFanfoldPage() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath("giro.pdf");
        EtikettInst setup = preset();
        QtPrintHost host;
        host.setPdfOutput(pdf);
        PrintEngine engine(ui_, host);
        SheetPrinter sheet(engine, ui_, PictureSource{});
        QVERIFY(giro::PrintSingleGiro(sheet, setup, UtskrInst{}, sampleForm(), 'P', 3));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
        const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        const auto m = box.match(QString::fromLatin1(bytes));
        QVERIFY(m.hasMatch());
        QCOMPARE(qRound(m.captured(1).toDouble()), 612);
        QCOMPARE(qRound(m.captured(2).toDouble()), 864);
    }
};

QTEST_MAIN(TestGiroSheetPaper)
#include "test_giro_sheet_paper.moc"
