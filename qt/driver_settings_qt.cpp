/*
 * Converts between a QPrinter's state and DriverSettings, the record that is encoded to and
 * decoded from the stored device mode bytes. Reading goes through settingsOf, which
 * DriverSettingsOf extends with the driver's own options and resolution; ApplyDriverSettings goes
 * the other way. Texts in the record are ANSI, paper sizes tenths of a millimetre and margins
 * hundredths, so a change of unit or field has to be made in both directions.
 */
#include "driver_settings_qt.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include "store/ansi.h"

namespace tallux {

namespace {

// The print engine property under which Qt's CUPS engine keeps the options
// of the printer's own driver (name, value, name, value, ...).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QString q(const std::string& ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
std::string ansi(const QString& s) { return utf8ToAnsi(s.toStdString()); }

int16_t resolutionOf(const QString& value) {
    // "600dpi", "600x600dpi", "300x600dpi": the first number.
    int n = 0, i = 0;
    while (i < value.size() && value.at(i).isDigit() && n < 10000) n = n * 10 + value.at(i++).digitValue();
    // A value without a leading digit, such as "draft", gives 0, which DriverSettingsOf takes as
    // no resolution known.
    return static_cast<int16_t>(i > 0 ? n : 0);
}

}  // namespace

namespace {

// Takes plain values and not a printer, so that the PDF settings can be made without one.
DriverSettings settingsOf(const QString& device, const QPageLayout& layout, int copies, bool collate,
                          QPrinter::ColorMode colour, QPrinter::DuplexMode duplex) {
    DriverSettings s;
    s.device = ansi(device);
    const QPageSize page = layout.pageSize();
    const QSizeF mm = page.size(QPageSize::Millimeter);
    // The flags say which values the record carries. Duplex is added below when it has a value,
    // and the resolution flags in DriverSettingsOf.
    s.fields = DriverSettings::kDmOrientation | DriverSettings::kDmPaperSize | DriverSettings::kDmPaperLength |
               DriverSettings::kDmPaperWidth | DriverSettings::kDmCopies | DriverSettings::kDmColor;
    s.orientation = layout.orientation() == QPageLayout::Landscape ? DriverSettings::kLandscape
                                                                   : DriverSettings::kPortrait;
    // Tenths of a millimetre: A4, 210 x 297 mm, becomes 2100 and 2970. The paper code is looked up
    // from these two numbers, so they must be set first.
    s.paperWidth = static_cast<int16_t>(qRound(mm.width() * 10));
    s.paperLength = static_cast<int16_t>(qRound(mm.height() * 10));
    s.paperCode = PaperCodeForSize(s.paperWidth, s.paperLength);
    s.paperName = ansi(page.key());
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.hasMargins = true;
    // Hundredths of a millimetre in the order left, top, right, bottom, which ApplyDriverSettings
    // relies on when it divides by 100.
    s.margins[0] = qRound(m.left() * 100);
    s.margins[1] = qRound(m.top() * 100);
    s.margins[2] = qRound(m.right() * 100);
    s.margins[3] = qRound(m.bottom() * 100);
    // Kept within 1 to 999: 0 copies becomes 1 and 1200 becomes 999.
    s.copies = static_cast<int16_t>(qBound(1, copies, 999));
    s.collate = collate;
    s.colour = colour == QPrinter::Color ? DriverSettings::kColour : DriverSettings::kMonochrome;
    switch (duplex) {
        case QPrinter::DuplexNone: s.duplex = DriverSettings::kSimplex; break;
        case QPrinter::DuplexLongSide: s.duplex = DriverSettings::kDuplexLongEdge; break;
        case QPrinter::DuplexShortSide: s.duplex = DriverSettings::kDuplexShortEdge; break;
        // Automatic duplex has no value of its own in s.duplex and travels in a separate flag,
        // which ApplyDriverSettings tests before the duplex field.
        case QPrinter::DuplexAuto: s.duplexAuto = true; break;
    }
    if (s.duplex) s.fields |= DriverSettings::kDmDuplex;
    return s;
}

}  // namespace

// A4 portrait in colour, one-sided, with an empty device name. The margins are given in points: 10
// points are 3.53 mm and end up as 353 in the record.
DriverSettings PdfPrinterSettings() {
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Point);
    return settingsOf(QString(), layout, 1, true, QPrinter::Color, QPrinter::DuplexNone);
}

DriverSettings DriverSettingsOf(const QPrinter& printer) {
    DriverSettings s = settingsOf(printer.printerName(), printer.pageLayout(), printer.copyCount(),
                                  printer.collateCopies(), printer.colorMode(), printer.duplex());
    // The option list is a property of the native print engine, so a printer set to PDF output is
    // left without options.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printEngine()) {
        const QStringList options = printer.printEngine()->property(kCupsOptions).toStringList();
        // Names and values alternate; the test on i + 1 drops a last name that has no value.
        for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
            s.options.emplace_back(ansi(options.at(i)), ansi(options.at(i + 1)));
            if (options.at(i) == QLatin1String("Resolution")) s.resolution = resolutionOf(options.at(i + 1));
        }
    }
    // Both flags are set together, and just when a "Resolution" option gave a number.
    if (s.resolution) s.fields |= DriverSettings::kDmPrintQuality | DriverSettings::kDmYResolution;
    return s;
}

// Orientation, copies, colour and duplex are set when their flag is there, and otherwise the
// printer keeps what it has; collation is set in any case. The paper is tried by name, then by its
// measurements, then by its code, and the first that gives a valid page wins.
void ApplyDriverSettings(QPrinter& printer, const DriverSettings& s) {
    if (s.fields & DriverSettings::kDmOrientation)
        printer.setPageOrientation(s.orientation == DriverSettings::kLandscape ? QPageLayout::Landscape
                                                                               : QPageLayout::Portrait);
    QPageSize page;
    if (!s.paperName.empty()) {
        // The printer's own name of the paper, when it knows it; else by size.
        const QString key = q(s.paperName);
        // Compares with the key of each standard size and stops at the first match. A name that is
        // not among them leaves page invalid for the next step.
        for (int id = 0; id <= QPageSize::LastPageSize && !page.isValid(); ++id)
            if (QPageSize::key(QPageSize::PageSizeId(id)) == key) page = QPageSize(QPageSize::PageSizeId(id));
    }
    // 2100 and 2970 are turned back into 210.0 and 297.0 mm. The fuzzy match lets a size that is
    // off by a rounding error still become the standard one.
    if (!page.isValid() && s.paperWidth > 0 && s.paperLength > 0)
        page = QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0), QPageSize::Millimeter, q(s.paperName),
                         QPageSize::FuzzyMatch);
    // Last resort for a record that has a paper code but neither a known name nor measurements.
    if (!page.isValid() && s.paperCode) {
        if (const PaperCode* c = PaperByCode(s.paperCode))
            page = QPageSize(QSizeF(c->widthTenthsMm / 10.0, c->lengthTenthsMm / 10.0), QPageSize::Millimeter, {},
                             QPageSize::FuzzyMatch);
    }
    if (page.isValid()) printer.setPageSize(page);
    // Set after orientation and paper, because Qt checks margins against the page that is current
    // at the time.
    if (s.hasMargins)
        printer.setPageMargins(QMarginsF(s.margins[0] / 100.0, s.margins[1] / 100.0, s.margins[2] / 100.0,
                                         s.margins[3] / 100.0),
                               QPageLayout::Millimeter);
    if (s.fields & DriverSettings::kDmCopies && s.copies > 0) printer.setCopyCount(s.copies);
    printer.setCollateCopies(s.collate);
    if (s.fields & DriverSettings::kDmColor && s.colour)
        printer.setColorMode(s.colour == DriverSettings::kColour ? QPrinter::Color : QPrinter::GrayScale);
    if (s.duplexAuto)
        printer.setDuplex(QPrinter::DuplexAuto);
    else if (s.fields & DriverSettings::kDmDuplex)
        printer.setDuplex(s.duplex == DriverSettings::kDuplexLongEdge    ? QPrinter::DuplexLongSide
                          : s.duplex == DriverSettings::kDuplexShortEdge ? QPrinter::DuplexShortSide
                                                                         : QPrinter::DuplexNone);
    // The options are names and values of one printer's driver, so they are handed back just to
    // the printer they were read from; another one gets the general settings above without them.
    if (!s.options.empty() && printer.outputFormat() == QPrinter::NativeFormat && printer.printEngine() &&
        q(s.device) == printer.printerName()) {
        QStringList options;
        for (const auto& [name, value] : s.options) options << q(name) << q(value);
        printer.printEngine()->setProperty(kCupsOptions, options);
    }
}

// Null or undecodable bytes leave the printer as it was.
void ApplyDriverSettings(QPrinter& printer, const uint8_t* devMode, size_t len) {
    DriverSettings s;
    if (devMode && DecodeDriverSettings(devMode, len, s)) ApplyDriverSettings(printer, s);
}

// The counterpart of the overload above: the bytes written here are in the form that
// DecodeDriverSettings reads there.
size_t StoreDriverSettings(const QPrinter& printer, uint8_t* devMode, size_t capacity) {
    return EncodeDriverSettings(DriverSettingsOf(printer), devMode, capacity);
}

}  // namespace tallux
