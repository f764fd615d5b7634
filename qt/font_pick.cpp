#include "font_pick.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetricsF>

#include "store/ansi.h"

namespace tallux {

QFont FontFromDesc(FontDesc desc) {
    QFont f(QString::fromStdString(ansiToUtf8(desc.faceName())));
    const int w = desc.weight();
    f.setWeight(w <= 0 ? QFont::Normal : QFont::Weight(qBound(1, w, 1000)));
    f.setItalic(desc.italic());
    f.setUnderline(desc.underline());
    f.setStrikeOut(desc.strikeOut());
    double units = desc.height();
    if (units > 0) {
        // A cell height: the character height is the cell less the room
        // above the letters that the face keeps.
        QFont probe = f;
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        if (m.ascent() + m.descent() > 0) units = units * 1000.0 / (m.ascent() + m.descent());
    }
    units = units < 0 ? -units : units;
    f.setPointSizeF(units > 0 ? units * 72.0 / kFontUnitsPerInch : 10.0);
    return f;
}

void StoreFont(const QFont& font, FontDesc desc) {
    desc.setHeight(static_cast<int16_t>(-qRound(font.pointSizeF() * kFontUnitsPerInch / 72.0)));
    desc.setWidth(0);
    desc.setWeight(static_cast<int16_t>(font.weight()));
    desc.setItalic(font.italic());
    desc.setUnderline(font.underline());
    desc.setStrikeOut(font.strikeOut());
    desc.setFaceName(utf8ToAnsi(font.family().toStdString()));
}

std::optional<int> QtFontDialog::choose(FontDesc font, bool printerFonts) {
    // A face this system lacks starts the dialog at the face that stands in for it.
    QFont start = FontFromDesc(font);
    start.setFamily(QFontInfo(start).family());
    QFontDialog dialog(start, owner_ ? owner_ : QApplication::activeModalWidget());
    // Every scalable font prints: CUPS gets the fonts embedded in the job.
    if (printerFonts) dialog.setOption(QFontDialog::ScalableFonts);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    StoreFont(chosen, font);
    return qRound(chosen.pointSizeF() * 10);
}

}  // namespace tallux
