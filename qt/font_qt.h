// The report fonts on the desktop: a font request (the stored 50-byte font
// description, heights in device units of 300 per inch) as a QFont and back.
// Faces resolve through fontconfig, which gives the Windows faces their
// metric twins: Courier New -> Liberation Mono, Arial -> Liberation Sans,
// Times New Roman -> Liberation Serif.
#pragma once

#include <QFont>

#include "print/font.h"

namespace tallux {

inline constexpr int kPrintDpi = 300;

// The faces of the print presets that fontconfig has no rule for, mapped to
// the nearest installed family; done once.
void InstallFontSubstitutions();

// The QFont for a request, with its pixel size chosen so that ascent plus
// descent equal a positive height (the character cell), or the em equals a
// negative one. Unhinted, so that every surface measures alike.
QFont QFontFor(const FontRequest& request);

// The request for a QFont: a positive height (the cell) in device units of
// 300 per inch, weight, italic, underline, strike-out, pitch and family and
// the face name.
FontRequest FontRequestFor(const QFont& font);

// The same straight from and to a stored 50-byte font description.
QFont QFontOf(const FontDesc& desc);
void StoreQFont(const QFont& font, FontDesc desc);

}  // namespace tallux
