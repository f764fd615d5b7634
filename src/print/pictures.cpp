/*
 * Turns Windows bitmaps into opaque 32-bit pixels, top row first, and keeps the tables that tie
 * picture numbers to resource names. LoadPicture looks among the built-in pictures first and
 * otherwise reads a file through ReadBmpFile; both ways end in DecodeBmp. Failure is an empty
 * bitmap throughout, and only the file path also tells the user on the status line. DecodeBmp
 * checks sizes and offsets before its pixel loop, which then reads without further checks.
 */
#include "print/pictures.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ui/ui.h"
#include "print/picture_resources.h"
#include "print/utskrinst_layout.h"
#include "store/text.h"

namespace tallux {

using layout::getI16;
using layout::getU32;

namespace {

constexpr std::size_t kFileHeader = 14, kInfoHeader = 40;
constexpr uint16_t kTypeBM = 19778;  // "BM"
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
// A picture file larger than this is not read (the program's pictures are
// a few hundred kilobytes).
constexpr std::size_t kMaxFile = 64u << 20;
// At four bytes a pixel this caps a decoded picture at 160 million bytes.
constexpr int64_t kMaxPixels = 40'000'000;

int32_t getI32(const uint8_t* p, std::size_t off) { return static_cast<int32_t>(getU32(p, off)); }

// The value of a bit-field mask scaled to 0..255.
uint32_t channel(uint32_t v, uint32_t mask) {
    // A zero mask has no set bit, so the search below would never end.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    uint32_t m = mask >> shift, x = (v & mask) >> shift;
    // Scales with rounding: under the mask 0x7C00 a value of 16 out of 31 gives (4080 + 15) / 31 =
    // 132, and 31 gives 255.
    return m == 255 ? x : (x * 255 + m / 2) / m;
}

}  // namespace

Bitmap DecodeBmp(std::span<const uint8_t> file, BitmapDecoder* decoder) {
    Bitmap none;
    // Both headers must be there in full, since the fields below are read without separate checks.
    if (file.size() < kFileHeader + kInfoHeader) return none;
    const uint8_t* f = file.data();
    // Only the 40-byte info header is accepted; files with a longer one give an empty bitmap.
    if (static_cast<uint16_t>(getI16(f, 0)) != kTypeBM || getU32(f, kFileHeader) != kInfoHeader) return none;
    const uint8_t* ih = f + kFileHeader;
    const int32_t width = getI32(ih, 4), rawHeight = getI32(ih, 8);
    const auto planes = static_cast<uint16_t>(getI16(ih, 12)), bits = static_cast<uint16_t>(getI16(ih, 14));
    const uint32_t compression = getU32(ih, 16), used = getU32(ih, 32);
    // A negative height is valid and means the rows are stored top first. INT32_MIN is refused
    // because it has no positive 32-bit counterpart.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || planes != 1) return none;
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    if (static_cast<int64_t>(width) * height > kMaxPixels) return none;

    if (compression != kRgb && compression != kBitFields) {
        // Compressed pixels are left to the decoder, if one was given. Its result is used only
        // when the pixel count matches width times height, so callers can index argb by those
        // sizes.
        if ((compression == kRle8 || compression == kRle4 || compression > kBitFields) && decoder) {
            Bitmap b = decoder->decode(file);
            if (!b.empty() && b.argb.size() == static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height))
                return b;
        }
        return none;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return none;
    if (compression == kBitFields && bits != 16 && bits != 32) return none;

    // Colour table or masks after the info header.
    std::vector<uint32_t> palette;
    uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    const std::size_t tableAt = kFileHeader + kInfoHeader;
    const uint32_t dataAt = getU32(f, 10);
    if (bits <= 8) {
        // A count of 0 in the header stands for the full table, 2 to the power of bits.
        std::size_t count = used ? used : (1u << bits);
        if (count > 256) return none;
        // A table shorter than its bits allow ends where the pixels begin.
        if (dataAt >= tableAt) count = std::min<std::size_t>(count, (dataAt - tableAt) / 4);
        if (tableAt + 4 * count > file.size()) return none;
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* e = f + tableAt + 4 * i;
            // Entries are stored blue, green, red; the fourth byte is ignored and alpha set to
            // opaque.
            palette.push_back(0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0]);
        }
    } else if (compression == kBitFields) {
        if (tableAt + 12 > file.size()) return none;
        for (int i = 0; i < 3; ++i) masks[i] = getU32(f, tableAt + 4 * static_cast<std::size_t>(i));
    } else if (bits == 16) {
        // Plain 16-bit pixels hold five bits for each colour, with the top bit unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    // The offset is checked first so the subtraction can't wrap, and dividing by the stride avoids
    // a product that might overflow.
    if (dataAt >= file.size() || (file.size() - dataAt) / stride < static_cast<std::size_t>(height)) return none;

    Bitmap b;
    b.width = width;
    b.height = static_cast<int>(height);
    b.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int64_t y = 0; y < height; ++y) {
        // Rows are normally stored bottom first: with a height of 3, output row 0 comes from file
        // row 2.
        const int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* row = f + dataAt + static_cast<std::size_t>(fileRow) * stride;
        uint32_t* out = b.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t px = 0;
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    const std::size_t bit = static_cast<std::size_t>(x) * bits;
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit
                    // 12, which is byte 1 with shift 0, its low half.
                    const unsigned v = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                    // An index beyond a shortened colour table becomes opaque black.
                    px = v < palette.size() ? palette[v] : 0xFF000000u;
                    break;
                }
                case 16:
                case 32: {
                    const uint32_t v = bits == 16 ? static_cast<uint16_t>(getI16(row, 2 * static_cast<std::size_t>(x)))
                                                  : getU32(row, 4 * static_cast<std::size_t>(x));
                    // Any alpha in a 32-bit pixel is dropped.
                    px = 0xFF000000u | (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
                    break;
                }
                case 24: {
                    const uint8_t* e = row + 3 * static_cast<std::size_t>(x);
                    px = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
                    break;
                }
            }
            out[x] = px;
        }
    }
    return b;
}

Bitmap ReadBmpFile(std::string_view path, Ui& ui, BitmapDecoder* decoder) {
    const Text shown(path);
    ui.statusLine(Text("Läser bitmapfilen "_ansi) + shown);
    // The status line shows the ANSI path as given, while opening the file needs it in UTF-8.
    const std::string fsPath = ansiToUtf8(path);
    // The deleter closes the file on each of the early returns below.
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(fsPath.c_str(), "rb"), &std::fclose);
    if (!in) {
        ui.statusLine(Text("Kan ej läsa filen "_ansi) + shown);
        return {};
    }
    // The type is checked on these 14 bytes alone, before memory is taken for the rest.
    std::array<uint8_t, kFileHeader> header{};
    if (std::fread(header.data(), 1, header.size(), in.get()) != header.size() ||
        static_cast<uint16_t>(getI16(header.data(), 0)) != kTypeBM) {
        ui.statusLine(Text("Fel filtyp \"*.BMP\" "_ansi) + shown);
        return {};
    }
    // Stays -1 if the seek fails, and ftell also gives -1 on failure, so one test below catches
    // both.
    long length = -1;
    if (std::fseek(in.get(), 0, SEEK_END) == 0) length = std::ftell(in.get());
    if (length < static_cast<long>(kFileHeader) || std::fseek(in.get(), static_cast<long>(kFileHeader), SEEK_SET) != 0) {
        ui.statusLine(Text("Kan ej läsa fildata "_ansi) + shown);
        return {};
    }
    const std::size_t rest = static_cast<std::size_t>(length) - kFileHeader;
    std::vector<uint8_t> image;
    try {
        // Thrown on purpose, so that a file that is too large ends in the same message as a failed
        // allocation.
        if (rest > kMaxFile) throw std::bad_alloc();
        image.resize(kFileHeader + rest);
    } catch (const std::bad_alloc&) {
        ui.statusLine(Text("Bitmap: Minnesbrist "_ansi) + shown);
        return {};
    }
    std::memcpy(image.data(), header.data(), kFileHeader);
    std::size_t got = 0;
    while (got < rest) {
        const std::size_t piece = std::min<std::size_t>(rest - got, 32768);
        const std::size_t n = std::fread(image.data() + kFileHeader + got, 1, piece, in.get());
        got += n;
        // A short piece means end of file or a read error. got then differs from rest, decoding is
        // skipped and the message below is shown. A rest of 70000 bytes is read as 32768, 32768
        // and 4464.
        if (n < piece) break;
    }
    Bitmap b;
    if (got == rest) b = DecodeBmp(image, decoder);
    if (b.empty()) ui.statusLine(Text("Kan ej läsa fildata "_ansi) + shown);
    return b;
}

// Compares without regard to case and returns a view of the built-in bytes, which the caller must
// not free. An unknown name gives an empty span.
std::span<const uint8_t> PictureResource(std::string_view name) {
    const Text key = UpperText(name);
    for (const auto& r : EmbeddedPictures())
        if (UpperText(r.name) == key) return {r.data, r.size};
    return {};
}

bool HasPictureResource(std::string_view name) { return !name.empty() && !PictureResource(name).empty(); }

std::span<const char* const> PictureResourceNames() {
    // Built at the first call and kept, so the returned span stays valid; the pointers are those
    // of the built-in table.
    static const std::vector<const char*> names = [] {
        std::vector<const char*> v;
        for (const auto& r : EmbeddedPictures()) v.push_back(r.name);
        return v;
    }();
    return names;
}

Bitmap LoadPicture(std::string_view name, Ui& ui, BitmapDecoder* decoder) {
    std::span<const uint8_t> res = PictureResource(name);
    // A built-in picture that can't be decoded gives an empty bitmap; no file of the same name is
    // tried.
    if (!res.empty()) return DecodeBmp(res, decoder);
    return ReadBmpFile(name, ui, decoder);
}

// The numbers start at -1, so an entry's place in the table is not its index; search by index
// instead. The last field is how many fit across a column in prpictures, which also passes over
// entries without a resource name.
std::span<const ReportPicture> ReportPictures() {
    static const ReportPicture kTable[] = {
        {-1, "bitm_mainw_color", "", 4}, {0, "bitm_mainw", "", 4},
        {1, "bitm_kvk3dg", "3- dagars", 2}, {2, "bitm_kvarnby", "vrenmarksgard", 4},
        {3, "bitm_kvklogo", "KVK", 4}, {4, "bitm_lumlogo", "LUMlogo", 3},
        {5, "bitm_moose", "Älg", 3}, {6, "bitm_sports", "Sports", 4},
        {7, "bitm_hurtig", "Hurtigt.", 3}, {8, "bitm_korpen", "Korpen", 4},
        {9, "bitm_badminton", "Badminton", 8}, {10, "bitm_cykel", "Cykel", 4},
        {11, "bitm_jogger", "Joggare", 4}, {12, "bitm_mbike", "Mount.b.", 4},
        {13, "bitm_skier1", "Skidor", 4}, {14, "bitm_skier2", "Skidor", 6},
        {15, "bitm_tennis", "Tennis", 4}, {16, "bitm_pingpong", "Bordtennis", 4},
        {17, "bitm_soccer", "Fotboll", 4}, {18, "", "bild4", 4},
        {19, "", "bild5", 4}, {20, "", "bild6", 4}, {21, "", "bild7", 4},
    };
    return kTable;
}

std::string_view ClosingPictureLabel(int i) {
    for (const auto& p : ReportPictures())
        if (p.index == i && i >= 1) return p.label;
    return {};
}

// Label sheets number their pictures differently from ReportPictures: 2 is bitm_lumlogo here but
// bitm_kvarnby there. Numbers outside the table and the blank places at its end both give an empty
// name.
std::string_view LabelSheetPicture(int index) {
    static const char* const kNames[kLabelSheetPictures] = {
        "bitm_mainw", "bitm_kvk3dg", "bitm_lumlogo", "bitm_kvklogo", "bitm_sevra", "bitm_moose",
        "bitm_sports", "bitm_hurtig", "bitm_korpen", "bitm_badminton", "bitm_cykel", "bitm_jogger",
        "bitm_mbike", "bitm_skier1", "bitm_skier2", "bitm_tennis", "bitm_pingpong", "bitm_soccer",
        "", "", "", ""};
    if (index < 0 || index >= kLabelSheetPictures) return {};
    return kNames[index];
}

}  // namespace tallux
