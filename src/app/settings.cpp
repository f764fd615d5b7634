/*
 * Keeps the program's configuration in one file of fixed size, with a settings block at its start
 * and numbered label and print settings at offsets of their own. LoadSettings must run first: it
 * settles the directories, the path and the slot that the other calls use, reads or creates the
 * file, and moves the process into the data directory. Memory holds the settings block and just
 * the current label and print setting, so the Select calls write the current one back before they
 * read another, and SaveSettings writes all three. When the file can't be used, image_ takes its
 * place and changes last for this run.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ui/ui.h"
#include "store/text.h"
#include "store/version.h"
#include "print/printer_catalogue.h"
#include "print/utskrinst_layout.h"

namespace tallux {

using namespace layout;

namespace {

// Setting numbers count from 1 and program slots from 0, so kSettingCount is a valid setting
// number while kProgramSlots is already past the last slot.
bool validSetting(int k) { return k >= 1 && k <= kSettingCount; }
bool validSlot(int s) { return s >= 0 && s < kProgramSlots; }

// k isn't reduced by one: name 1 starts one whole step past base, and base itself would be name 0,
// which validSetting rules out. Callers check k before they come here.
std::size_t nameOffset(std::size_t base, int k) {
    return base + SettingsBlock::kNameStep * static_cast<std::size_t>(k);
}

// Every trailing "/" removed, the root directory kept as "/".
std::string withoutTrailingSlash(std::string d) {
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

// Paths are held in UTF-8 for the file system calls while message text is ANSI, so a path is
// converted before it joins a message.
Text inQuotes(std::string_view path) { return "\"" + utf8ToAnsi(path) + "\""; }

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped: 100 bytes of
// which 60 are taken leave 40 to write at offset + 60. A call interrupted by a signal is simply
// repeated. The offset is given each time, so the descriptor's own position plays no part.
bool writeAll(int fd, std::size_t offset, const uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
        offset += static_cast<std::size_t>(w);
    }
    return true;
}

// The end of the file before n bytes counts as a failure, just as an error does. The buffer may
// then be partly filled, so callers must not use it after false.
bool readAll(int fd, std::size_t offset, uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += static_cast<std::size_t>(r);
    }
    return true;
}

// A rename is a change to the directory, so the directory itself has to be flushed before the new
// name is sure to outlast a power failure.
bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The whole file written beside it and renamed into place, so a new file is
// either complete or not there at all.
bool writeWholeFile(const std::string& dir, const std::string& path, const std::vector<uint8_t>& image) {
    // The temporary file lies in the same directory because rename can't move a file between file
    // systems.
    const std::string tmp = path + ".ny";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is flushed before the rename; in the other order a crash could leave the final name
    // on a file whose content never reached the disk.
    bool ok = writeAll(fd, 0, image.data(), image.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released after a failed write
    // too, and an error it reports counts as a failed write.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The result is not used: the complete file is already in place under its name by now.
    syncDirectory(dir);
    return true;
}

// getcwd ends the path with a zero byte inside the large buffer, and the resize cuts the string
// down to the text before it. The result is empty when the directory has been removed or its path
// is too long for the buffer.
std::string currentDirectory() {
    std::string buf(PATH_MAX, '\0');
    if (!::getcwd(buf.data(), buf.size())) return {};
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

}  // namespace

// ---- settings block ----

int16_t SettingsBlock::aktuellKlubb() const { return getI16(bytes_.data(), kAktuellKlubb); }
void SettingsBlock::setAktuellKlubb(int16_t v) { putI16(bytes_.data(), kAktuellKlubb, v); }
Text SettingsBlock::kommandoBibliotek() const { return getZ(bytes_.data(), kKommandoBibliotek, kKommandoWidth); }
Text SettingsBlock::filMask() const { return getZ(bytes_.data(), kFilMask, kFilMaskWidth); }
Text SettingsBlock::datorID() const { return getStr(bytes_.data(), kDatorID, kDatorIDMax); }
void SettingsBlock::setDatorID(std::string_view ansi) { putStr(bytes_.data(), kDatorID, kDatorIDMax, ansi); }
std::string SettingsBlock::backupFolder() const {
    return getZ(bytes_.data(), kBackupFolder, kBackupFolderWidth);
}

// A path as long as the field or longer is refused and the stored one stays, since a path cut to
// fit would name another folder.
bool SettingsBlock::setBackupFolder(std::string_view dir) {
    if (dir.size() >= kBackupFolderWidth) return false;
    putZ(bytes_.data(), kBackupFolder, kBackupFolderWidth, dir);
    return true;
}

Text SettingsBlock::backupMal() const { return getZ(bytes_.data(), kBackupMal, kBackupMalWidth); }
void SettingsBlock::setBackupMal(std::string_view s) { putZ(bytes_.data(), kBackupMal, kBackupMalWidth, s); }
Text SettingsBlock::importExportPath() const {
    return getStr(bytes_.data(), kImportExportPath, kImportExportMax);
}
void SettingsBlock::setImportExportPath(std::string_view s) {
    putStr(bytes_.data(), kImportExportPath, kImportExportMax, s);
}

Text SettingsBlock::databibliotekField() const { return getStr(bytes_.data(), kDatabibliotek, kDirMax); }

Text SettingsBlock::programBibliotekField(int slot) const {
    if (!validSlot(slot)) return {};
    return getStr(bytes_.data(), kProgramBibliotek + kProgramBibliotekStep * static_cast<std::size_t>(slot), kDirMax);
}

void SettingsBlock::setProgramBibliotekField(int slot, std::string_view s) {
    if (!validSlot(slot)) return;
    // A path too long for the field is stored as empty instead of cut. For kProgramSlot an empty
    // field is also the sign that sends programBibliotek to the long field.
    putStr(bytes_.data(), kProgramBibliotek + kProgramBibliotekStep * static_cast<std::size_t>(slot), kDirMax,
           s.size() <= kDirMax ? s : std::string_view());
}

// The short field wins whenever it holds something, so the long one counts only when the short one
// is empty. setDatabibliotek keeps the two in that state.
std::string SettingsBlock::databibliotek() const {
    Text field = databibliotekField();
    if (field.empty()) return getZ(bytes_.data(), kLongDatabibliotek, kLongDirWidth);
    return field;
}

std::string SettingsBlock::programBibliotek(int slot) const {
    Text field = programBibliotekField(slot);
    if (field.empty() && slot == kProgramSlot) return getZ(bytes_.data(), kLongProgramBibliotek, kLongDirWidth);
    return field;
}

// The path goes into one of two fields and the other is emptied: kDirMax bytes still fit the short
// field, one byte more moves the path to the long one. Without the emptying, an old short path
// would hide a new long one. A path over kLongDirMax is refused before either field is touched.
bool SettingsBlock::setDatabibliotek(std::string_view dir) {
    if (dir.size() > kLongDirMax) return false;
    const bool fits = dir.size() <= kDirMax;
    putStr(bytes_.data(), kDatabibliotek, kDirMax, fits ? dir : std::string_view());
    putZ(bytes_.data(), kLongDatabibliotek, kLongDirWidth, fits ? std::string_view() : dir);
    return true;
}

bool SettingsBlock::setProgramBibliotek(int slot, std::string_view dir) {
    if (!validSlot(slot)) return false;
    const bool fits = dir.size() <= kDirMax;
    // Only kProgramSlot has a long field behind it, so the other slots refuse a path over kDirMax
    // and keep what they had.
    if (slot != kProgramSlot) {
        if (!fits) return false;
        setProgramBibliotekField(slot, dir);
        return true;
    }
    if (dir.size() > kLongDirMax) return false;
    setProgramBibliotekField(slot, fits ? dir : std::string_view());
    putZ(bytes_.data(), kLongProgramBibliotek, kLongDirWidth, fits ? std::string_view() : dir);
    return true;
}

// Documents count from 1, and document 1 lies one step past kDokument, as with the setting names.
// A number out of range reads as empty, and the setter ignores it.
Text SettingsBlock::dokument(int i) const {
    if (i < 1 || i > kDokumentCount) return {};
    return getZ(bytes_.data(), kDokument + kDokumentStep * static_cast<std::size_t>(i), kDokumentTextWidth);
}
void SettingsBlock::setDokument(int i, std::string_view ansi) {
    if (i < 1 || i > kDokumentCount) return;
    putZ(bytes_.data(), kDokument + kDokumentStep * static_cast<std::size_t>(i), kDokumentTextWidth, ansi);
}
Text SettingsBlock::programNamn(int slot) const {
    if (!validSlot(slot)) return {};
    return getStr(bytes_.data(), kProgramNamn + kProgramNamnStep * static_cast<std::size_t>(slot), kProgramNamnMax);
}
void SettingsBlock::setProgramNamn(int slot, std::string_view ansi) {
    if (!validSlot(slot)) return;
    putStr(bytes_.data(), kProgramNamn + kProgramNamnStep * static_cast<std::size_t>(slot), kProgramNamnMax, ansi);
}
Text SettingsBlock::kommunikation() const { return getStr(bytes_.data(), kKommunikation, kNameMax); }
void SettingsBlock::setKommunikation(std::string_view ansi) {
    putStr(bytes_.data(), kKommunikation, kNameMax, ansi);
}
Text SettingsBlock::etikettNamn(int k) const {
    if (!validSetting(k)) return {};
    return getStr(bytes_.data(), nameOffset(kEtikettNamn, k), kNameMax);
}
// A number out of range is ignored here and reads as an empty name in the getter, so neither can
// reach bytes outside the name table.
void SettingsBlock::setEtikettNamn(int k, std::string_view ansi) {
    if (validSetting(k)) putStr(bytes_.data(), nameOffset(kEtikettNamn, k), kNameMax, ansi);
}
Text SettingsBlock::utskriftNamn(int k) const {
    if (!validSetting(k)) return {};
    return getStr(bytes_.data(), nameOffset(kUtskriftNamn, k), kNameMax);
}
void SettingsBlock::setUtskriftNamn(int k, std::string_view ansi) {
    if (validSetting(k)) putStr(bytes_.data(), nameOffset(kUtskriftNamn, k), kNameMax, ansi);
}

// ---- print setting block and its presets ----

Text PrintSetting::description() const { return getZ(bytes_.data(), kDescription, kDescriptionWidth); }
Text PrintSetting::fottext() const { return getStr(bytes_.data(), kFottext, kFottextMax); }
void PrintSetting::setFottext(std::string_view ansi) { putStr(bytes_.data(), kFottext, kFottextMax, ansi); }

// Hands out a copy. Changes made to it reach this block only when the caller passes it back
// through setUtskrInst.
UtskrInst PrintSetting::utskrInst() const {
    UtskrInst u;
    std::memcpy(u.bytes().data(), bytes_.data() + kUtskrInst, UtskrInst::kSize);
    return u;
}
void PrintSetting::setUtskrInst(const UtskrInst& u) {
    std::memcpy(bytes_.data() + kUtskrInst, u.bytes().data(), UtskrInst::kSize);
}

std::string_view PresetFottext() { return "Utskriven med TALLUX, medlemsregister för idrottsklubbar"_ansi; }

namespace {

// One row of the preset table. Only the small font has a weight of its own, smallW; buildPreset
// gives the large and medium fonts 700.
struct PrintPreset {
    std::string_view name;
    int16_t orientation;
    int16_t largeH;
    std::string_view largeFace;
    int16_t mediumH;
    std::string_view mediumFace;
    int16_t smallH, smallW;
    std::string_view smallFace;
};

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. Row k - 1 holds preset k, and k must have passed validSetting, as it has in both callers.
const PrintPreset& printPreset(int k) {
    static const PrintPreset kPresets[kSettingCount] = {
        {"bitstream.stående"_ansi, 1, 50, "FormalScrp421 BT", 44, "Swis721 BT", 36, 700, "Palatino"},
        {"bitstream.liggande"_ansi, 2, 66, "FormalScrp421 BT", 64, "Swis721 BT", 50, 700, "Palatino"},
        {"Courier.stående 60,56,44"_ansi, 1, 60, "Courier New", 56, "Courier New", 44, 700, "Courier New"},
        {"Courier.liggande 60,56,44"_ansi, 2, 60, "Courier New", 56, "Courier New", 44, 700, "Courier New"},
        {"Arial.stående,62,52,40"_ansi, 1, 62, "Arial", 52, "Arial", 40, 700, "Arial"},
        {"Arial.liggande,62,52,40"_ansi, 2, 62, "Arial", 52, "Arial", 40, 700, "Arial"},
        {"Proprinter.A3.40,36,16"_ansi, 1, 40, "FormalScrp421 BT", 36, "Dutch801 BT", 20, 400, "Courier New"},
        {"vrenmarksgard"_ansi, 1, 52, "Courier New", 36, "Courier New", 32, 400, "Courier New"},
        {"vrenmarksgard"_ansi, 1, 52, "Courier New", 36, "Courier New", 32, 400, "Courier New"},
        {"vrenmarksgard"_ansi, 1, 52, "Courier New", 36, "Courier New", 32, 400, "Courier New"},
    };
    return kPresets[k - 1];
}

}  // namespace

// Looks the name up in the table alone, without setting up a printer as buildPreset does.
Text PrintSetting::presetName(int k) {
    if (!validSetting(k)) return {};
    return Text(printPreset(k).name);
}

// Builds preset k in out and returns its name, which the caller stores in the settings block. A
// number out of range gives an empty name and leaves out as it was.
Text PrintSetting::buildPreset(int k, PrintSetting& out, PrinterCatalogue& printers, Ui& ui) {
    if (!validSetting(k)) return {};
    const PrintPreset& p = printPreset(k);
    // Cleared first, so that nothing from the setting out held before is left in the bytes that
    // aren't set below. createDefaults depends on this, as it reuses one object for all the
    // presets.
    out.bytes_.fill(0);
    out.setFottext(PresetFottext());
    UtskrInst u;
    // pb and the font descriptors taken from it work on the bytes of u, so what is set through
    // them follows along when u is copied into out at the end.
    PrinterBlock pb = u.printer();
    SetPrinter("", pb, printers, ui);
    pb.setKolumner(1);
    pb.setForhandstitt(false);
    // Set after SetPrinter, so that the preset's orientation is the last one written.
    pb.setOrientation(p.orientation);
    pb.setHarDevMode(true);
    struct F { FontDesc font; int16_t h, w; std::string_view face; };
    F fonts[3] = {{pb.storFont(), p.largeH, 700, p.largeFace},
                  {pb.mellanFont(), p.mediumH, 700, p.mediumFace},
                  {pb.litenFont(), p.smallH, p.smallW, p.smallFace}};
    for (auto& f : fonts) {
        f.font.setHeight(f.h);
        f.font.setWeight(f.w);
        f.font.setItalic(false);
        f.font.setFaceName(f.face);
    }
    for (int i = 1; i <= 21; ++i) u.setAvslutningsbild(i, i == 2);
    u.setBildAktiv(false);
    u.setBildSkala(2);
    out.setUtskrInst(u);
    return Text(p.name);
}

// ---- where the file lives ----

std::string ProgramDirectory() {
    // Linux keeps this link to the running executable, so the answer depends neither on the
    // working directory nor on how the program was started. It is empty when the link can't be
    // read.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return withoutTrailingSlash(exe.parent_path().string());
}

// The match must end where a directory name ends: "/usr/local/bin" counts as installed under
// "/usr", while "/usrdata" doesn't, since the character after the prefix is "d" and not "/".
bool InstalledProgramDirectory(const std::string& programDir) {
    for (const char* system : {"/usr", "/bin", "/sbin"}) {
        const std::size_t n = std::strlen(system);
        if (programDir.compare(0, n, system) == 0 && (programDir.size() == n || programDir[n] == '/')) return true;
    }
    return false;
}

namespace {

// The user's directory of one XDG kind + "/tallux", created when missing:
// $VARIABLE when it is an absolute path, else $HOME + fallback. Empty when
// neither names a directory.
std::string UserDirectory(const char* variable, const char* fallback) {
    std::string base;
    const char* xdg = std::getenv(variable);
    // A relative value is passed over as if the variable were unset, since it would mean different
    // places depending on the working directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        base = std::string(home) + fallback;
    }
    std::string dir = withoutTrailingSlash(base) + "/tallux";
    // An error here isn't reported. The path is returned all the same, and the callers notice when
    // they look for the directory or try to create a file in it.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace

// The program's own directory is used when it is writable and not a system one; otherwise the
// user's configuration directory. The system check comes first, so a program in /usr/bin keeps its
// settings with the user even when root runs it and could write there.
std::string SettingsDirectory(const std::string& programDir) {
    std::error_code ec;
    if (!programDir.empty() && !InstalledProgramDirectory(programDir) &&
        std::filesystem::is_directory(programDir, ec) && ::access(programDir.c_str(), W_OK) == 0)
        return programDir;
    return UserDirectory("XDG_CONFIG_HOME", "/.config");
}

// When the settings lie beside the program, the data does too. The comparison needs settingsDir
// without a trailing slash, which LoadSettings sees to before the call. An empty settingsDir is
// returned as it is.
std::string DefaultDataDirectory(const std::string& settingsDir, const std::string& programDir) {
    if (settingsDir.empty() || settingsDir == withoutTrailingSlash(programDir)) return settingsDir;
    // Earlier versions kept the data beside the settings file: a club
    // database found there stays where it is.
    std::error_code ec;
    if (std::filesystem::exists(settingsDir + "/MedlReda.Dat", ec)) return settingsDir;
    std::string dir = UserDirectory("XDG_DATA_HOME", "/.local/share");
    // When the user's data directory is missing and couldn't be created, the data goes beside the
    // settings after all.
    return !dir.empty() && std::filesystem::is_directory(dir, ec) ? dir : settingsDir;
}

// ---- the settings ----

Settings::Settings(Ui& ui, PrinterCatalogue& printers) : ui_(ui), printers_(printers) {}

// createDefaults must have filled image_ before this call: from here on readAt and writeAt work on
// image_ instead of the file.
void Settings::useMemoryOnly(std::string_view message) {
    memoryOnly_ = true;
    ui_.messageBox(BoxKind::Info, "info", message);
}

// Fills the settings block, the current label and print settings and image_, the picture of a
// whole new file. Nothing is written to disk here; LoadSettings does that.
void Settings::createDefaults() {
    block_ = SettingsBlock();
    block_.setAktuellKlubb(0);
    block_.setAktuellEtikett(1);
    block_.setAktuellUtskrift(1);
    putZ(block_.bytes().data(), SettingsBlock::kKommandoBibliotek, SettingsBlock::kKommandoWidth,
         "c:\\windows\\command");
    putZ(block_.bytes().data(), SettingsBlock::kFilMask, SettingsBlock::kFilMaskWidth, "*.*");
    block_.setDatorID("DatorIDejdef");
    block_.setDatabibliotek(defaultDataDir_);
    block_.setImportFlag(1);
    // A default directory longer than kDirMax is taken by kProgramSlot alone, as
    // setProgramBibliotek refuses it for the other slots.
    for (int s = 0; s < kProgramSlots; ++s) block_.setProgramBibliotek(s, defaultDataDir_);
    // The extra zero keeps the numbers two digits wide: 3 becomes "03" and 10 stays "10".
    for (int k = 1; k <= kSettingCount; ++k) {
        block_.setEtikettNamn(k, Text("Etikettinställning"_ansi) + (k < 10 ? "0" : "") + std::to_string(k) +
                                     " default");
        block_.setUtskriftNamn(k, Text("Utskriftsinställning"_ansi) + (k < 10 ? "0" : "") + std::to_string(k) +
                                      " default");
    }
    block_.setKommunikation("Kommunikationsinställning default"_ansi);

    // The file gets the block as it stands now; memory goes on to the
    // communication defaults and the presets, built from the last to the
    // first so that presets 1 stay in memory.
    image_.assign(kSettingsFileSize, 0);
    std::memcpy(image_.data(), block_.bytes().data(), SettingsBlock::kSize);
    comm_.setDefaults();
    block_.setKommunikation(kCommDefaultText);
    // label_ and print_ serve as work space here: each round builds preset k in them and copies it
    // to its place in image_. The last round leaves number 1, which matches the current numbers
    // set to 1 above.
    for (int k = kSettingCount; k >= 1; --k) {
        block_.setEtikettNamn(k, EtikettInst::buildPreset(k, label_, printers_, ui_));
        std::memcpy(image_.data() + LabelBlockOffset(k), label_.bytes().data(), EtikettInst::kSize);
        block_.setUtskriftNamn(k, PrintSetting::buildPreset(k, print_, printers_, ui_));
        std::memcpy(image_.data() + PrintBlockOffset(k), print_.bytes().data(), PrintSetting::kSize);
    }
}

// Reads from image_ in memory-only mode, where a range past its end fails, and otherwise from the
// file, opened anew for each read. After false the target may be partly filled.
bool Settings::readAt(std::size_t offset, uint8_t* p, std::size_t n) {
    if (memoryOnly_) {
        if (offset + n > image_.size()) return false;
        std::memcpy(p, image_.data() + offset, n);
        return true;
    }
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = readAll(fd, offset, p, n);
    ::close(fd);
    return ok;
}

bool Settings::writeAt(std::size_t offset, const uint8_t* p, std::size_t n, bool tell) {
    if (memoryOnly_) {
        if (offset + n > image_.size()) return false;
        std::memcpy(image_.data() + offset, p, n);
        return true;
    }
    // Opened without O_CREAT: if the file has been removed, the write fails instead of leaving a
    // new file that holds a single block.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    // True means that the bytes were written, flushed and closed without an error. tell decides
    // whether the user hears of a failure.
    bool ok = fd >= 0 && writeAll(fd, offset, p, n) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (!ok && tell)
        ui_.messageBox(BoxKind::Info, "info",
                       Text("Kan ej spara i konfigurationsfilen "_ansi) + inQuotes(path_) +
                           Text(". Ändringarna gäller bara denna körning."_ansi));
    return ok;
}

// The default printer is looked up at the first request and then kept. The flag is set before the
// lookup, so it isn't repeated whatever SetPrinter finds; LoadSettings clears the flag.
PrinterRecord& Settings::defaultPrinter() {
    if (!defaultPrinterKnown_) {
        defaultPrinterKnown_ = true;
        SetPrinter("", defaultPrinter_.printer(), printers_, ui_);
    }
    return defaultPrinter_;
}

// An empty directory means that the usual places are searched; a given one serves both the
// settings and the data. With useFile false an existing file isn't read but replaced by the
// defaults. A slot out of range becomes kProgramSlot.
void Settings::LoadSettings(int programSlot, bool useFile, std::string_view shortName, const std::string& directory) {
    slot_ = validSlot(programSlot) ? programSlot : kProgramSlot;
    memoryOnly_ = false;
    image_.clear();
    defaultPrinterKnown_ = false;

    if (directory.empty()) {
        const std::string programDir = ProgramDirectory();
        dir_ = withoutTrailingSlash(SettingsDirectory(programDir));
        defaultDataDir_ = DefaultDataDirectory(dir_, programDir);
    } else {
        dir_ = withoutTrailingSlash(directory);
        defaultDataDir_ = dir_;
    }
    std::string name(shortName);
    // Without a given name the file is called after the executable: one named klubb.bin gives
    // klubb.VOZ, so a copy under another name has settings of its own. kShortName is used when the
    // link can't be read.
    if (name.empty()) {
        std::error_code ec;
        name = std::filesystem::read_symlink("/proc/self/exe", ec).stem().string();
        if (name.empty()) name = kShortName;
    }
    path_ = (dir_.empty() ? std::string(".") : dir_) + "/" + name + ".VOZ";

    // Stays true when a new file is to be written: none exists, it isn't to be used, or its size
    // is wrong. The branches that have read the file or gone over to memory set it to false.
    bool create = true;
    if (dir_.empty()) {
        createDefaults();
        useMemoryOnly("Hittar ingen plats för konfigurationsfilen. Inställningarna gäller bara denna körning."_ansi);
        create = false;
    } else if (useFile && ::access(path_.c_str(), F_OK) == 0) {
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // The file exists but can't be opened or examined. It is left untouched and the defaults
        // live in memory, so settings that may still be good aren't overwritten.
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            createDefaults();
            useMemoryOnly(Text("Kan ej läsa konfigurationsfilen "_ansi) + inQuotes(path_) +
                          Text(". Inställningarna gäller bara denna körning."_ansi));
            create = false;
        } else if (static_cast<std::size_t>(st.st_size) != kSettingsFileSize) {
            ::close(fd);
            // create is still true here, so after the message the file is replaced by one with the
            // defaults.
            ui_.messageBox(BoxKind::Info, "info",
                           Text("Versionskonflikt av konfigurationsfilen "_ansi) + inQuotes(path_) +
                               Text(" Nollställer. "_ansi));
        } else {
            // The settings block is read first, because the current numbers in it decide which
            // label and print settings are read next.
            bool ok = readAll(fd, 0, block_.bytes().data(), SettingsBlock::kSize);
            // A setting number outside 1..10 would point past the file: the first one is taken.
            if (ok && !validSetting(block_.aktuellEtikett())) block_.setAktuellEtikett(1);
            if (ok && !validSetting(block_.aktuellUtskrift())) block_.setAktuellUtskrift(1);
            ok = ok && readAll(fd, LabelBlockOffset(block_.aktuellEtikett()), label_.bytes().data(), EtikettInst::kSize);
            ok = ok && readAll(fd, PrintBlockOffset(block_.aktuellUtskrift()), print_.bytes().data(), PrintSetting::kSize);
            ::close(fd);
            if (ok) {
                create = false;
            } else {
                // A failed read may have left the blocks half filled, so all of them are built
                // anew, together with the image_ that memory-only mode needs.
                createDefaults();
                useMemoryOnly(Text("Kan ej läsa konfigurationsfilen "_ansi) + inQuotes(path_) +
                              Text(". Inställningarna gäller bara denna körning."_ansi));
                create = false;
            }
        }
    }

    if (create) {
        createDefaults();
        // When the file couldn't be written, image_ has to stay, as it is then the sole copy of
        // the settings that aren't current. After a successful write the file takes over and
        // image_ is emptied.
        if (!writeWholeFile(dir_, path_, image_))
            useMemoryOnly(Text("Kan ej skapa konfigurationsfilen "_ansi) + inQuotes(path_) +
                          Text(". Inställningarna gäller bara denna körning."_ansi));
        else
            image_.clear();
    }

    changeToDataDirectory();
}

// Moves the process into the slot's directory. A failure is shown on the status line and the
// program goes on where it stands.
void Settings::changeToDataDirectory() {
    const std::string dir = block_.programBibliotek(slot_);
    if (dir.empty() || ::chdir(dir.c_str()) != 0)
        ui_.statusLine(Text("Kan ej byta till biblioteket "_ansi) + inQuotes(dir));
    // Asked of the system instead of copied from the setting, so dataDir_ names the directory the
    // process is really in, after a failed change too, with symbolic links resolved.
    dataDir_ = withoutTrailingSlash(currentDirectory());
    // A path too long even for the long field is refused, and the field is then emptied so that it
    // doesn't go on naming an earlier directory.
    if (!block_.setDatabibliotek(dataDir_)) block_.setDatabibliotek("");
}

// Writes the settings block and the current label and print settings in place; the others reached
// the file when the Select calls left them. In memory-only mode it returns false without a
// message, since the user was told when that mode began.
bool Settings::SaveSettings() {
    if (memoryOnly_) return false;
    int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = fd >= 0 && writeAll(fd, 0, block_.bytes().data(), SettingsBlock::kSize) &&
              writeAll(fd, LabelBlockOffset(block_.aktuellEtikett()), label_.bytes().data(), EtikettInst::kSize) &&
              writeAll(fd, PrintBlockOffset(block_.aktuellUtskrift()), print_.bytes().data(), PrintSetting::kSize) &&
              ::fsync(fd) == 0;
    // The descriptor is closed after a failed write as well, and an error from close makes the
    // save a failure.
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (!ok)
        ui_.messageBox(BoxKind::Info, "info",
                       Text("Kan ej spara konfigurationsfilen "_ansi) + inQuotes(path_) +
                           Text(". Inställningarna från denna körning går förlorade."_ansi));
    return ok;
}

bool Settings::ReadLabelSetting(int k, EtikettInst& out) {
    if (!validSetting(k)) return false;
    // The current setting comes from memory, since label_ may hold changes that haven't been
    // written to the file yet.
    if (k == block_.aktuellEtikett()) {
        out = label_;
        return true;
    }
    return readAt(LabelBlockOffset(k), out.bytes().data(), EtikettInst::kSize);
}

// Tries three sources in turn: the current label setting, a stored setting with the giro preset's
// name and a giro layout, and last the preset built anew. note stays empty in the first case and
// otherwise tells the user which setting is used. The current setting isn't changed.
EtikettInst Settings::GiroFormSetup(Text& note) {
    note.clear();
    if (IsGiroFormLayout(label_)) return label_;
    const Text giro = EtikettInst::presetName(EtikettInst::kGiroPreset);
    EtikettInst out;
    bool found = false;
    for (int k = 1; k <= kSettingCount && !found; ++k)
        found = TrimRight(block_.etikettNamn(k)) == giro && ReadLabelSetting(k, out) && IsGiroFormLayout(out);
    // Also replaces whatever a stored setting with the right name but another layout left in out.
    if (!found) EtikettInst::buildPreset(EtikettInst::kGiroPreset, out, printers_, ui_);
    note = Text("Giroblanketterna skrivs med etikettinställningen \""_ansi) + giro + "\"; den aktuella \"" +
           TrimRight(currentLabelName()) + Text("\" är inte gjord för giroblanketter."_ansi);
    return out;
}

// Switches to label setting k. The current one is written back first, or its changes would be lost
// when label_ is replaced; if that write fails, the user is told and the switch goes on.
bool Settings::SelectLabelSetting(int k) {
    if (!validSetting(k)) return false;
    writeAt(LabelBlockOffset(block_.aktuellEtikett()), label_.bytes().data(), EtikettInst::kSize, true);
    // Read into a separate object, so that a failed read leaves label_ and the current number as
    // they were.
    EtikettInst next;
    if (!readAt(LabelBlockOffset(k), next.bytes().data(), EtikettInst::kSize)) {
        ui_.messageBox(BoxKind::Info, "info",
                       Text("Kan ej läsa konfigurationsfilen "_ansi) + inQuotes(path_));
        return false;
    }
    label_ = next;
    block_.setAktuellEtikett(k);
    return true;
}

// Works as SelectLabelSetting does, on the print settings.
bool Settings::SelectPrintSetting(int k) {
    if (!validSetting(k)) return false;
    writeAt(PrintBlockOffset(block_.aktuellUtskrift()), print_.bytes().data(), PrintSetting::kSize, true);
    PrintSetting next;
    if (!readAt(PrintBlockOffset(k), next.bytes().data(), PrintSetting::kSize)) {
        ui_.messageBox(BoxKind::Info, "info",
                       Text("Kan ej läsa konfigurationsfilen "_ansi) + inQuotes(path_));
        return false;
    }
    print_ = next;
    // Changed together with print_, because SaveSettings uses this number to find where print_
    // belongs in the file.
    block_.setAktuellUtskrift(k);
    return true;
}

// Asks for a directory and stores it in the slot. The result is true only when the slot took the
// answer; an empty answer or a path that is too long leaves the slot as it was.
bool Settings::ChooseDataDirectory() {
    bool chosen = false;
    std::string preset = block_.programBibliotek(slot_);
    // The question starts with a path that ends in one slash: "/data" becomes "/data/", "/" stays
    // as it is, and an empty path becomes "/".
    if (preset.empty() || preset.back() != '/') preset += "/";
    std::string answer = ui_.askDirectory("databibliotek", preset);
    if (!answer.empty()) {
        std::string dir = withoutTrailingSlash(answer);
        if (block_.setProgramBibliotek(slot_, dir)) {
            chosen = true;
        } else {
            ui_.messageBox(BoxKind::Info, "info",
                           Text("Biblioteksnamnet är för långt (högst 221 tecken): "_ansi) + inQuotes(dir));
        }
    }
    // Runs whatever the answer was, so dataDir_ and the settings block agree with the slot's
    // stored path afterwards.
    dataDir_ = block_.programBibliotek(slot_);
    if (!block_.setDatabibliotek(dataDir_)) block_.setDatabibliotek("");
    return chosen;
}

// Makes the directory in use the slot's stored one, in memory until SaveSettings writes it. An
// empty dataDir_, as after a failed getcwd, is skipped so that it doesn't erase the stored path.
void Settings::StoreDataDirectoryForSlot() {
    if (!dataDir_.empty()) block_.setProgramBibliotek(slot_, dataDir_);
}

std::string Settings::dataDirectory() const { return dataDir_; }
Text Settings::dataDirectoryText() const { return utf8ToAnsi(dataDir_); }
// The path stored for the slot, which can differ from dataDirectory: if the change of directory
// failed at start, that one names where the process stayed.
std::string Settings::programDataDirectory() const { return block_.programBibliotek(slot_); }
Text Settings::currentPrintName() const { return block_.utskriftNamn(block_.aktuellUtskrift()); }
Text Settings::currentLabelName() const { return block_.etikettNamn(block_.aktuellEtikett()); }

}  // namespace tallux
