// The platform's logical font as the print settings store it (the 50-byte
// font description) and as a drawing surface is asked for it.
#pragma once

#include <cstdint>
#include <string>

#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

// Pitch and family byte: the low two bits are the pitch, the high four the family.
inline constexpr uint8_t kPitchDefault = 0, kPitchFixed = 1, kPitchVariable = 2;
inline constexpr uint8_t kFamilyDontCare = 0x00, kFamilyRoman = 0x10, kFamilySwiss = 0x20,
                         kFamilyModern = 0x30, kFamilyScript = 0x40, kFamilyDecorative = 0x50;

// A font request in device units. height > 0 is the character cell height
// (ascent + descent), height < 0 the character height alone (the em), 0 the
// surface's default; width 0 keeps the face's own proportions, otherwise it
// is the average character width wanted.
struct FontRequest {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;  // 100..900, 0 = normal
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    Text face;  // ANSI, up to 31 characters

    bool operator==(const FontRequest&) const = default;
};

// Reads a stored font description; the height and width are multiplied by
// scale and rounded (the report engine's scale of 1 / columns).
FontRequest FontRequestOf(const FontDesc& desc, double scale = 1.0);
// Writes a request back into a stored font description (all 50 bytes).
void StoreFontRequest(const FontRequest& request, FontDesc desc);

}  // namespace tallux
