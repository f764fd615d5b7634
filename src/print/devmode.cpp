/*
 * Converts driver settings to and from a byte block with a fixed public part and an optional
 * extension, and looks up paper sizes and codes. Encoding clears the block, writes the public
 * part, and adds the extension with as many options as the capacity allows. Decoding takes the
 * public part first and reads the extension only when its size, mark and layout version all agree.
 * Both directions use the same offsets, so a change to one must be made in the other.
 */
#include "print/devmode.h"

#include <cstdlib>
#include <cstring>

#include "print/utskrinst_layout.h"

namespace tallux {

using namespace layout;

namespace {

constexpr std::size_t kPublic = 68;
constexpr std::size_t kDeviceName = 0, kFormatVersion = 32, kDriverVersion = 34, kSize = 36, kDriverExtra = 38;
constexpr std::size_t kFields = 40, kOrientation = 44, kPaperSize = 46, kPaperLength = 48, kPaperWidth = 50;
constexpr std::size_t kScale = 52, kCopies = 54, kPrintQuality = 58, kColor = 60, kDuplex = 62;
constexpr std::size_t kYResolution = 64;
constexpr int16_t kFormat = 0x030A, kDriverLayout = 0x0100;

// These offsets also count from the start of the block, not from the start of the extension.
constexpr std::size_t kMagic = 68, kLayoutVersion = 72, kFlags = 74, kMargins = 76;
constexpr std::size_t kQueue = 92, kQueueWidth = 81, kPaperName = 173, kPaperNameWidth = 41;
constexpr std::size_t kOptionCount = 214, kOptions = 216;
constexpr int16_t kLayout1 = 1;
constexpr uint16_t kFlagMargins = 1, kFlagCollate = 2, kFlagDuplexAuto = 4;
constexpr const char kMagicText[4] = {'T', 'L', 'X', 'D'};

// The two extra bytes are the NULs that end the name and the value.
std::size_t optionBytes(const std::pair<std::string, std::string>& o) { return o.first.size() + o.second.size() + 2; }

// A text up to its NUL, within [p, end); false when it has no NUL there.
bool readZ(const uint8_t*& p, const uint8_t* end, std::string& out) {
    // The search stops at end, and p moves on only when a NUL was found. With p already at end,
    // nothing is searched and the result is false.
    const void* nul = std::memchr(p, 0, static_cast<std::size_t>(end - p));
    if (!nul) return false;
    out.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(nul) - p);
    p = static_cast<const uint8_t*>(nul) + 1;
    return true;
}

}  // namespace

const std::vector<PaperCode>& PaperCodes() {
    static const std::vector<PaperCode> kCodes = {
        {kPaperLetter, "Letter", 2159, 2794}, {kPaperLegal, "Legal", 2159, 3556},
        {kPaperExecutive, "Executive", 1842, 2667}, {kPaperA3, "A3", 2970, 4200},
        {kPaperA4, "A4", 2100, 2970}, {kPaperA5, "A5", 1480, 2100}, {kPaperB5, "B5", 1820, 2570},
        {kPaperFanfoldGerman, "FanFoldGerman", 2159, 3048},
    };
    return kCodes;
}

int16_t PaperCodeForSize(int w, int l) {
    // Puts the shorter side first, as in the table, so a landscape size matches too: 2970 by 2100
    // becomes 2100 by 2970 and gives the A4 code, 9.
    if (w > l) std::swap(w, l);
    for (const auto& p : PaperCodes())
        if (std::abs(p.widthTenthsMm - w) <= 10 && std::abs(p.lengthTenthsMm - l) <= 10) return p.code;
    return 0;
}

const PaperCode* PaperByCode(int16_t code) {
    // The pointer returned goes into the static table, so it stays valid and the caller must not
    // free it.
    for (const auto& p : PaperCodes())
        if (p.code == code) return &p;
    return nullptr;
}

std::size_t EncodedSize(const DriverSettings& s) {
    std::size_t n = kOptions;
    // Counts every option, including those that EncodeDriverSettings would leave out, so the
    // result can exceed what is really written.
    for (const auto& o : s.options) n += optionBytes(o);
    return n;
}

std::size_t EncodeDriverSettings(const DriverSettings& s, uint8_t* dm, std::size_t capacity) {
    if (capacity < kPublic) return 0;
    // Clearing first matters later: fields not written read as 0, and the NULs between options are
    // already in place.
    std::memset(dm, 0, capacity);
    putZ(dm, kDeviceName, 32, s.device);
    putI16(dm, kFormatVersion, kFormat);
    putI16(dm, kDriverVersion, kDriverLayout);
    putI16(dm, kSize, static_cast<int16_t>(kPublic));
    putU32(dm, kFields, s.fields);
    putI16(dm, kOrientation, s.orientation);
    putI16(dm, kPaperSize, s.paperCode);
    putI16(dm, kPaperLength, s.paperLength);
    putI16(dm, kPaperWidth, s.paperWidth);
    putI16(dm, kScale, 100);
    putI16(dm, kCopies, s.copies);
    putI16(dm, kPrintQuality, s.resolution);
    putI16(dm, kColor, s.colour);
    putI16(dm, kDuplex, s.duplex);
    putI16(dm, kYResolution, s.resolution);
    // The driver extra field is still 0 here, so the decoder will not look for an extension.
    if (capacity < kOptions) return kPublic;  // room for the public part only

    std::memcpy(dm + kMagic, kMagicText, 4);
    putI16(dm, kLayoutVersion, kLayout1);
    uint16_t flags = 0;
    if (s.hasMargins) flags |= kFlagMargins;
    if (s.collate) flags |= kFlagCollate;
    if (s.duplexAuto) flags |= kFlagDuplexAuto;
    putI16(dm, kFlags, static_cast<int16_t>(flags));
    for (int i = 0; i < 4; ++i)
        putU32(dm, kMargins + 4 * static_cast<std::size_t>(i), static_cast<uint32_t>(s.hasMargins ? s.margins[i] : 0));
    putZ(dm, kQueue, kQueueWidth, s.device);
    putZ(dm, kPaperName, kPaperNameWidth, s.paperName);
    std::size_t at = kOptions;
    int16_t count = 0;
    for (const auto& o : s.options) {
        // A name or value with a NUL inside could not be read back.
        if (o.first.empty() || o.first.find('\0') != std::string::npos || o.second.find('\0') != std::string::npos)
            continue;
        // Skips just this option instead of stopping, as a shorter one further on may still fit.
        if (at + optionBytes(o) > capacity) continue;
        std::memcpy(dm + at, o.first.data(), o.first.size());
        // Steps over one zero byte left by the clearing, which becomes the NUL after the name.
        at += o.first.size() + 1;
        std::memcpy(dm + at, o.second.data(), o.second.size());
        at += o.second.size() + 1;
        ++count;
    }
    putI16(dm, kOptionCount, count);
    // Written last, when the length is known. One option "Tray" with value "2" takes 7 bytes, so
    // at is 223 and the extra size 155; the decoder gets back 68 + 155 = 223.
    putI16(dm, kDriverExtra, static_cast<int16_t>(at - kPublic));
    return at;
}

bool DecodeDriverSettings(const uint8_t* dm, std::size_t len, DriverSettings& out) {
    // The length is tested first, so the size field is read only when the whole public part is
    // there.
    if (len < kPublic || getI16(dm, kSize) != static_cast<int16_t>(kPublic)) return false;
    DriverSettings s;
    s.fields = getU32(dm, kFields);
    s.device = getZ(dm, kDeviceName, 32);
    s.orientation = getI16(dm, kOrientation);
    s.paperCode = getI16(dm, kPaperSize);
    s.paperLength = getI16(dm, kPaperLength);
    s.paperWidth = getI16(dm, kPaperWidth);
    s.copies = getI16(dm, kCopies);
    s.resolution = getI16(dm, kPrintQuality);
    s.colour = getI16(dm, kColor);
    s.duplex = getI16(dm, kDuplex);

    const int16_t extra = getI16(dm, kDriverExtra);
    // A negative extra size counts as no extension, which leaves end at 68.
    const std::size_t end = kPublic + static_cast<std::size_t>(extra > 0 ? extra : 0);
    // The order of the tests matters: the block must reach from 68 past the fixed extension fields
    // and lie within len before the mark and version are read. When any test fails, the public
    // part is still returned.
    if (extra > 0 && end <= len && end >= kOptions && std::memcmp(dm + kMagic, kMagicText, 4) == 0 &&
        getI16(dm, kLayoutVersion) == kLayout1) {
        s.extended = true;
        const auto flags = static_cast<uint16_t>(getI16(dm, kFlags));
        s.hasMargins = flags & kFlagMargins;
        s.collate = flags & kFlagCollate;
        s.duplexAuto = flags & kFlagDuplexAuto;
        for (int i = 0; i < 4; ++i)
            s.margins[i] = static_cast<int32_t>(getU32(dm, kMargins + 4 * static_cast<std::size_t>(i)));
        // Replaces the device name from the public part, which has 32 bytes, with the one from the
        // 81-byte field, where a longer name survives.
        s.device = getZ(dm, kQueue, kQueueWidth);
        s.paperName = getZ(dm, kPaperName, kPaperNameWidth);
        const int16_t count = getI16(dm, kOptionCount);
        const uint8_t* p = dm + kOptions;
        const uint8_t* stop = dm + end;
        // A count of zero or less reads no options, and a count that is too high ends at the first
        // text without a NUL before stop.
        for (int16_t i = 0; i < count; ++i) {
            std::pair<std::string, std::string> o;
            // The pair is stored only when both texts were read, so a name without its value is
            // dropped while earlier options are kept.
            if (!readZ(p, stop, o.first) || !readZ(p, stop, o.second)) break;  // a torn list ends here
            s.options.push_back(std::move(o));
        }
    }
    out = std::move(s);
    return true;
}

}  // namespace tallux
