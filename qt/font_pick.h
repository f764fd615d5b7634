// The font choice of the print settings: Qt's font dialog over a 50-byte
// font description, whose height is in the printer's units (300 dots an
// inch; negative: the character height, positive: the cell height).
#pragma once

#include <QFont>

#include "print/printer_choice.h"

class QWidget;

namespace tallux {

// Units of the stored font heights: the printer's 300 dots an inch.
inline constexpr double kFontUnitsPerInch = 300.0;

// The font a description gives, at its size in points.
QFont FontFromDesc(FontDesc desc);
// The description of a font; the height as the character height.
void StoreFont(const QFont& font, FontDesc desc);

class QtFontDialog : public FontDialog {
public:
    explicit QtFontDialog(QWidget* owner = nullptr) : owner_(owner) {}
    std::optional<int> choose(FontDesc font, bool printerFonts) override;

private:
    QWidget* owner_;
};

}  // namespace tallux
