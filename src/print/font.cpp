/*
 * Converts between the stored font bytes and a FontRequest, field by field at the same offsets in
 * both directions, so a change to one function must be matched in the other.
 */
#include "print/font.h"

#include <cmath>

#include "print/utskrinst_layout.h"

namespace tallux {

using namespace layout;

namespace {
int scaled(int v, double scale) { return static_cast<int>(std::lround(v * scale)); }
}  // namespace

FontRequest FontRequestOf(const FontDesc& desc, double scale) {
    const uint8_t* p = const_cast<FontDesc&>(desc).bytes();
    FontRequest r;
    // The sign survives scaling, and halves round away from zero: -25 at scale 0.5 becomes -13. A
    // small width can round to 0, which asks for the face's own proportions.
    r.height = scaled(getI16(p, 0), scale);
    r.width = scaled(getI16(p, 2), scale);
    r.escapement = getI16(p, 4);
    r.orientation = getI16(p, 6);
    r.weight = getI16(p, 8);
    r.italic = p[10] != 0;
    r.underline = p[11] != 0;
    r.strikeOut = p[12] != 0;
    r.charSet = p[13];
    r.outPrecision = p[14];
    r.clipPrecision = p[15];
    r.quality = p[16];
    r.pitchAndFamily = p[17];
    r.face = desc.faceName();
    return r;
}

void StoreFontRequest(const FontRequest& r, FontDesc desc) {
    uint8_t* p = desc.bytes();
    // Limits instead of wrapping: 40000 is stored as 32767, where a plain cast would give -25536
    // and turn a cell height into a character height.
    auto clamp16 = [](int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    putI16(p, 0, clamp16(r.height));
    putI16(p, 2, clamp16(r.width));
    putI16(p, 4, clamp16(r.escapement));
    putI16(p, 6, clamp16(r.orientation));
    putI16(p, 8, clamp16(r.weight));
    p[10] = r.italic ? 1 : 0;
    p[11] = r.underline ? 1 : 0;
    p[12] = r.strikeOut ? 1 : 0;
    p[13] = r.charSet;
    p[14] = r.outPrecision;
    p[15] = r.clipPrecision;
    p[16] = r.quality;
    p[17] = r.pitchAndFamily;
    desc.setFaceName(r.face);
}

}  // namespace tallux
