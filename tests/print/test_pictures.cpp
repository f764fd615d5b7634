/*
 * Checks how bitmap files and built-in pictures become ARGB pixels, and which status lines the
 * user sees on the way. The test files are assembled byte by byte in memory by bmp, damaged where
 * needed by overwriting header fields, and either decoded directly or first saved in a temporary
 * directory by write. A ScriptedUi collects the status lines, so tests that count them start with
 * a fresh one or note the count beforehand. The later tests go from the picture names, through the
 * fallback from a name to a file, to the picture source that remembers what it has read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "print/pictures.h"
#include "print/print_picture.h"
#include "scripted_ui.h"
#include "testsupport.h"

using namespace tallux;
using tallux::test::ScriptedUi;
using tallux::test::TempDir;

namespace {

// Stores the low 16 bits with the low byte first, as bitmap headers want them. It overwrites in
// place, so the vector must already reach past at + 1.
void put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

// A bitmap file image: headers, the colour table (or masks) and the rows as
// given, each row padded to four bytes.
std::vector<uint8_t> bmp(int width, int height, int bits, uint32_t compression, const std::vector<uint32_t>& table,
                         const std::vector<std::vector<uint8_t>>& rows) {
    // Rows are rounded up to whole 32-bit words: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 =
    // 2 words, so 8 bytes.
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes for each
    // table entry; the three 5-6-5 masks put them at 54 + 12 = 66.
    const std::size_t dataAt = 54 + 4 * table.size();
    // The zero fill supplies the row padding and the header fields not set below. The size follows
    // the rows given, not the height, which lets a test claim more rows than it stores.
    std::vector<uint8_t> b(dataAt + stride * rows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(dataAt));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(width));
    put32(b, 22, uint32_t(height));
    put16(b, 26, 1);
    put16(b, 28, uint32_t(bits));
    put32(b, 30, compression);
    for (std::size_t i = 0; i < table.size(); ++i) put32(b, 54 + 4 * i, table[i]);
    // A row may be shorter than the stride but never longer, as the last one would then run past
    // the end of the vector.
    for (std::size_t r = 0; r < rows.size(); ++r)
        std::copy(rows[r].begin(), rows[r].end(), b.begin() + std::ptrdiff_t(dataAt + r * stride));
    return b;
}

// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before the path is returned. An existing file of that name is replaced.
std::string write(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Pixels are 0xAARRGGBB with full alpha.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

}  // namespace

TEST(DecodeBmp, EveryUncompressedKind) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::vector<uint32_t> pixels;  // top row first
    };
    // Pixel bytes are stored blue, green, red, so 0, 0, 255 is red. Packed pixels start at the
    // high end: 0b101 gives indexes 1, 0, 1 and 0x12 gives 1, then 2. The 16-bit value 0x7C00 has
    // all five red bits set and must widen to 255. The fourth byte of a 32-bit pixel is 0 here,
    // yet the result is opaque.
    const Case cases[] = {
        // Bottom-up rows: the first row in the file is the bottom one.
        {"24 bits", bmp(2, 2, 24, 0, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}),
         {kBlue, kWhite, kRed, kGreen}},
        {"top-down", [] {
             auto b = bmp(2, 2, 24, 0, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}});
             // A negative height marks rows stored from the top, so the same bytes as in the case
             // above come out with the two rows swapped.
             put32(b, 22, uint32_t(-2));
             return b;
         }(),
         {kRed, kGreen, kBlue, kWhite}},
        {"1 bit", bmp(3, 1, 1, 0, {0x000000, 0xFFFFFF}, {{0b10100000}}), {kWhite, kBlack, kWhite}},
        {"4 bits", bmp(3, 1, 4, 0, {0x000000, 0xFF0000, 0x00FF00}, {{0x12, 0x00}}), {kRed, kGreen, kBlack}},
        {"8 bits", bmp(2, 1, 8, 0, {0x0000FF, 0x00FF00}, {{1, 0}}), {kGreen, kBlue}},
        {"index outside the table", bmp(1, 1, 8, 0, {0xFFFFFF}, {{7}}), {kBlack}},
        {"32 bits", bmp(1, 1, 32, 0, {}, {{0x10, 0x20, 0x30, 0x00}}), {0xFF302010}},
        {"16 bits 5-5-5", bmp(1, 1, 16, 0, {}, {{0x00, 0x7C}}), {kRed}},
        {"16 bits 5-6-5 bit fields", bmp(2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {{0xE0, 0x07, 0x1F, 0x00}}),
         {kGreen, kBlue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap b = DecodeBmp(c.file);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b.argb, c.pixels);
    }
}

TEST(ReadBmpFile, EveryProblemIsSaidOnTheStatusLine) {
    TempDir dir;
    auto core = bmp(1, 1, 24, 0, {}, {{1, 2, 3}});
    put32(core, 14, 12);  // the old 12-byte header
    // The height promises four rows of 12 bytes, 48 in all, but only two rows, 24 bytes, are
    // present.
    auto shortData = bmp(4, 4, 24, 0, {}, {{0}, {0}});
    put32(shortData, 22, 4);
    // At 24 bits these dimensions would need 300000 * 100000 bytes, more than 32 bits can count,
    // while the file holds a single row of 4.
    auto huge = bmp(1, 1, 24, 0, {}, {{1, 2, 3}});
    put32(huge, 18, 100000);
    put32(huge, 22, 100000);
    auto rle = bmp(1, 1, 8, 1, {0xFFFFFF}, {{1, 0, 0, 1}});
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // A bad signature, or a file too short for its headers even with the right one, gives the file
    // type message; a recognised bitmap that cannot be decoded gives the data message.
    const Case cases[] = {
        {"gif.bmp", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Fel filtyp \"*.BMP\" "},
        {"kort.bmp", {'B', 'M', 0, 0}, "Fel filtyp \"*.BMP\" "},
        {"core.bmp", core, "Kan ej läsa fildata "},
        {"halv.bmp", shortData, "Kan ej läsa fildata "},
        {"jatte.bmp", huge, "Kan ej läsa fildata "},
        {"rle.bmp", rle, "Kan ej läsa fildata "},  // no decoder for run lengths here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedUi ui;
        const std::string path = write(dir, c.file, c.bytes);
        EXPECT_TRUE(ReadBmpFile(path, ui).empty());
        // One line announces the reading and one tells the problem; the count is asserted because
        // both are indexed next.
        ASSERT_EQ(ui.statusLines.size(), 2u);
        EXPECT_EQ(ui.statusLines[0], utf8ToAnsi("Läser bitmapfilen " + path));
        EXPECT_EQ(ui.statusLines[1], utf8ToAnsi(c.message) + path);
    }
    ScriptedUi ui;
    EXPECT_TRUE(ReadBmpFile(dir / "saknas.bmp", ui).empty());
    EXPECT_EQ(ui.statusLines.back(), utf8ToAnsi("Kan ej läsa filen ") + dir / "saknas.bmp");
}

// The file is created under its UTF-8 name but asked for in ANSI, so the reader has to convert the
// path to find it. With a decoder supplied, run-length data is no longer an error and only the
// reading line appears.
TEST(ReadBmpFile, AFileWithAPathInWindowsCharactersAndACompressedKindThroughTheDecoder) {
    TempDir dir;
    const std::string utf8 = write(dir, "logga_ö.bmp", bmp(1, 1, 8, 1, {0xFFFFFF}, {{1, 0, 0, 1}}));
    struct Decoder : BitmapDecoder {
        int calls = 0;
        Bitmap decode(std::span<const uint8_t> file) override {
            ++calls;
            EXPECT_EQ(file[0], 'B');
            return Bitmap{1, 1, {kWhite}};
        }
    } decoder;
    ScriptedUi ui;
    Bitmap b = ReadBmpFile(utf8ToAnsi(utf8), ui, &decoder);
    EXPECT_EQ(decoder.calls, 1);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.argb[0], kWhite);
    EXPECT_EQ(ui.statusLines.size(), 1u);
}

TEST(Pictures, EveryNamedPictureIsBuiltInExceptThoseWithoutOne) {
    for (const ReportPicture& p : ReportPictures()) {
        SCOPED_TRACE(p.name);
        // A negative index or an empty name marks an entry that must have no built-in picture.
        const bool expected = p.index >= 0 && std::string_view(p.name).size() > 0;
        EXPECT_EQ(HasPictureResource(p.name), expected);
        if (expected) {
            Bitmap b = DecodeBmp(PictureResource(p.name));
            EXPECT_GT(b.width, 100);
            EXPECT_GT(b.height, 100);
        }
    }
    for (int i = 0; i < kLabelSheetPictures; ++i) {
        const std::string_view name = LabelSheetPicture(i);
        EXPECT_EQ(HasPictureResource(name), !name.empty() && name != "bitm_sevra") << name;
    }
    EXPECT_TRUE(HasPictureResource("BITM_Soccer"));
    EXPECT_EQ(PictureResourceNames().size(), 18u);
    EXPECT_EQ(ClosingPictureLabel(5), "Älg");
    EXPECT_EQ(ClosingPictureLabel(21), "bild7");
    EXPECT_EQ(ClosingPictureLabel(0), "");
}

TEST(Pictures, ANameThatIsNoPictureIsReadAsAFile) {
    ScriptedUi ui;
    EXPECT_FALSE(LoadPicture("bitm_moose", ui).empty());
    EXPECT_TRUE(ui.statusLines.empty());
    // This name has no built-in picture, so it is tried as a path, which gives the reading line
    // and then the failure.
    EXPECT_TRUE(LoadPicture("bitm_sevra", ui).empty());
    ASSERT_EQ(ui.statusLines.size(), 2u);
    EXPECT_EQ(ui.statusLines[1], std::string("Kan ej läsa filen bitm_sevra"_ansi));
}

// The program's pictures are decoded once a process; a picture file is taken
// again when it has changed, and one that went missing is missed again.
TEST(ProgramPictures, APictureIsDecodedOnceAndAChangedFileIsReadAgain) {
    TempDir dir;
    ScriptedUi ui;
    const PictureSource pictures = ProgramPictures(ui);
    const Bitmap moose = pictures.resource("bitm_moose");
    ASSERT_FALSE(moose.empty());
    // Names are matched without regard to case, so this must find the same picture.
    const Bitmap again = pictures.resource("BITM_MOOSE");
    EXPECT_EQ(again.width, moose.width);
    EXPECT_EQ(again.argb, moose.argb);

    const std::string path = write(dir, "egen.bmp", bmp(1, 1, 24, 0, {}, {{0x00, 0x00, 0xFF}}));
    EXPECT_EQ(pictures.file(path).argb, std::vector<uint32_t>{kRed});
    const std::size_t before = ui.statusLines.size();
    EXPECT_EQ(pictures.file(path).argb, std::vector<uint32_t>{kRed});
    ASSERT_EQ(ui.statusLines.size(), before + 1);  // the same line as when it was read
    EXPECT_EQ(ui.statusLines.back(), std::string("Läser bitmapfilen "_ansi) + path);

    // The new file is 62 bytes where the old one was 58, so it differs in length as well as in
    // content, even if both were written within the same clock tick.
    write(dir, "egen.bmp", bmp(2, 1, 24, 0, {}, {{0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}}));
    EXPECT_EQ(pictures.file(path).argb, (std::vector<uint32_t>{kBlue, kGreen}));
    // The pixels remembered from the last read must not be handed out once the file is gone.
    std::filesystem::remove(path);
    EXPECT_TRUE(pictures.file(path).empty());
    EXPECT_EQ(ui.lastStatus(), std::string("Kan ej läsa filen "_ansi) + path);
}
