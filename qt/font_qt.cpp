/*
 * Turns font requests with heights in 300ths of an inch into QFonts and back. QFontFor() has
 * baseFont() make the font at a 1000-pixel reference size, measures it there and scales the result
 * to the requested height and width. FontRequestFor() goes the other way by measuring the font's
 * cell. QFontOf() and StoreQFont() chain these two with the conversions of a stored FontDesc.
 */
#include "font_qt.h"

#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>

#include "store/ansi.h"

namespace tallux {

namespace {

constexpr int kReferencePixels = 1000;

QString fromAnsiText(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }

// The high four bits give the family and the low two the pitch. The pitch decides only when no
// family case matches, so a fixed font of no family still becomes Monospace.
QFont::StyleHint hintFor(uint8_t pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
        case kFamilyRoman: return QFont::Serif;
        case kFamilySwiss: return QFont::SansSerif;
        case kFamilyModern: return QFont::Monospace;
        case kFamilyScript: return QFont::Cursive;
        case kFamilyDecorative: return QFont::Decorative;
        default: break;
    }
    return (pitchAndFamily & 0x03) == kPitchFixed ? QFont::Monospace : QFont::AnyStyle;
}

// The font as asked for, at the reference size.
QFont baseFont(const FontRequest& r) {
    // Must come before any measuring, or a replaced face could be measured without its substitute.
    InstallFontSubstitutions();
    QFont f;
    const QFont::StyleHint hint = hintFor(r.pitchAndFamily);
    if (r.face.empty()) {
        f.setFamily(hint == QFont::Monospace ? "monospace" : hint == QFont::Serif ? "serif" : "sans-serif");
    } else {
        f.setFamily(fromAnsiText(r.face));
    }
    f.setStyleHint(hint, QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferMatch));
    if ((r.pitchAndFamily & 0x03) == kPitchFixed) f.setFixedPitch(true);
    // Zero or less means normal, 400; other weights are held to 100 to 900, so 50 becomes 100.
    f.setWeight(static_cast<QFont::Weight>(r.weight <= 0 ? 400 : std::clamp(r.weight, 100, 900)));
    f.setItalic(r.italic);
    f.setUnderline(r.underline);
    f.setStrikeOut(r.strikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(kReferencePixels);
    return f;
}

}  // namespace

void InstallFontSubstitutions() {
    static bool done = false;
    if (done) return;
    done = true;
    QFont::insertSubstitutions("Swis721 BT", {"Liberation Sans", "Arial"});
    QFont::insertSubstitutions("Dutch801 BT", {"Liberation Serif", "Times New Roman"});
    QFont::insertSubstitutions("FormalScrp421 BT", {"Liberation Serif", "Times New Roman"});
    QFont::insertSubstitutions("Palatino", {"P052", "TeX Gyre Pagella", "Liberation Serif"});
}

QFont QFontFor(const FontRequest& r) {
    QFont f = baseFont(r);
    const QFontMetricsF ref(f);
    int pixels = 50;  // 12 points at 300 per inch
    if (r.height > 0) {
        // With a cell of 1250 at the reference size, height 50 gives 50 * 1000 / 1250 = 40 pixels.
        const double cell = ref.ascent() + ref.descent();
        pixels = cell > 0 ? static_cast<int>(std::lround(r.height * kReferencePixels / cell)) : r.height;
    } else if (r.height < 0) {
        pixels = -r.height;
    }
    if (r.width > 0 && ref.averageCharWidth() > 0) {
        // Stretch is a percentage of the natural width at the final size: an average of 500 at
        // 1000 pixels is 20 at 40 pixels, so width 25 gives 125.
        const double natural = ref.averageCharWidth() * pixels / kReferencePixels;
        f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * r.width / natural)), 1, 4000));
    }
    f.setPixelSize(std::max(1, pixels));
    return f;
}

FontRequest FontRequestFor(const QFont& font) {
    FontRequest r;
    QFont f = font;
    // A font set in points reports pixel size -1; 12 points become 12 * 300 / 72 = 50 pixels.
    if (f.pixelSize() <= 0) f.setPixelSize(static_cast<int>(std::lround(f.pointSizeF() * kPrintDpi / 72.0)));
    f.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF fm(f);
    r.height = static_cast<int>(std::lround(fm.ascent() + fm.descent()));
    r.weight = f.weight();
    r.italic = f.italic();
    r.underline = f.underline();
    r.strikeOut = f.strikeOut();
    const bool fixed = f.fixedPitch() || f.styleHint() == QFont::Monospace || f.styleHint() == QFont::TypeWriter;
    uint8_t family = kFamilyDontCare;
    switch (f.styleHint()) {
        case QFont::Serif: family = kFamilyRoman; break;
        case QFont::SansSerif: family = kFamilySwiss; break;
        case QFont::Monospace:
        case QFont::TypeWriter: family = kFamilyModern; break;
        case QFont::Cursive: family = kFamilyScript; break;
        case QFont::Decorative: family = kFamilyDecorative; break;
        default: break;
    }
    r.pitchAndFamily = static_cast<uint8_t>(family | (fixed ? kPitchFixed : kPitchVariable));
    // Cut after the conversion, so the 31 counts ANSI bytes, not UTF-8 ones.
    r.face = utf8ToAnsi(f.family().toStdString()).substr(0, 31);
    return r;
}

QFont QFontOf(const FontDesc& desc) { return QFontFor(FontRequestOf(desc)); }

void StoreQFont(const QFont& font, FontDesc desc) { StoreFontRequest(FontRequestFor(font), desc); }

}  // namespace tallux
