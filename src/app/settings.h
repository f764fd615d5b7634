// The settings file "RUZU.VOZ" (42757 bytes) and the settings held in memory.
//
//   offset                         length  content
//        0                           7587  settings block
//     7587 + 1646 * (k - 1), k=1..10  1646  label setting k (EtikettInst)
//    24047 + 1871 * (k - 1), k=1..10  1871  print setting k
//
// Texts in the file are stored as they are held in memory (Windows-1252);
// directories are stored as the file system spells them (bytes, "/").
//
// The settings file lives in the program's directory when that directory is
// writable and not an installed program's (/usr), otherwise in
// $XDG_CONFIG_HOME/tallux (or ~/.config/tallux); the default data directory
// is the program's directory in the first case, $XDG_DATA_HOME/tallux (or
// ~/.local/share/tallux) in the second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/commblock.h"
#include "giro/etikettinst.h"
#include "print/utskrinst.h"
#include "store/ansi.h"

namespace tallux {

class PrinterCatalogue;
class Ui;

inline constexpr std::size_t kSettingsFileSize = 42757;
inline constexpr int kSettingCount = 10;  // label and print settings
inline constexpr int kProgramSlots = 8;
inline constexpr int kDokumentCount = 8;

// The settings block: 7587 bytes.
class SettingsBlock {
public:
    static constexpr std::size_t kSize = 7587;
    static constexpr std::size_t kAktuellKlubb = 2, kAktuellEtikett = 4, kAktuellUtskrift = 5;
    static constexpr std::size_t kKommandoBibliotek = 6, kKommandoWidth = 136;
    static constexpr std::size_t kFilMask = 142, kFilMaskWidth = 80;
    static constexpr std::size_t kDatorID = 222, kDatorIDMax = 31;
    static constexpr std::size_t kBackupMal = 254, kBackupMalWidth = 136;
    static constexpr std::size_t kDatabibliotek = 390, kDirMax = 32;
    static constexpr std::size_t kImportExportPath = 423, kImportExportMax = 64;
    static constexpr std::size_t kImportFlag = 488;
    static constexpr std::size_t kProgramBibliotek = 551, kProgramBibliotekStep = 33;
    // Inside the reserved area from 815: the full directory when it is longer
    // than a string[32] holds (the string[32] is then empty), zero-terminated.
    static constexpr std::size_t kLongProgramBibliotek = 815, kLongDatabibliotek = 1037;
    static constexpr std::size_t kLongDirWidth = 222, kLongDirMax = 221;
    static constexpr std::size_t kDokument = 1260, kDokumentStep = 593, kDokumentTextWidth = 80;
    // In the otherwise unused bytes from 1260 before ProgramNamn: the folder
    // of the backups, zero-terminated (empty: the default folder).
    static constexpr std::size_t kBackupFolder = 1260, kBackupFolderWidth = 314;
    // In the reserved bytes at the end: how many automatic backups are kept
    // (0: the default, 10).
    static constexpr std::size_t kKeptBackups = 7458;
    static constexpr std::size_t kProgramNamn = 1574, kProgramNamnStep = 9, kProgramNamnMax = 8;
    static constexpr std::size_t kKommunikation = 6597, kNameMax = 40, kNameStep = 41;
    static constexpr std::size_t kEtikettNamn = 6597, kUtskriftNamn = 7007;  // + 41 * k

    SettingsBlock() { bytes_.fill(0); }

    int16_t aktuellKlubb() const;
    void setAktuellKlubb(int16_t v);
    int aktuellEtikett() const { return bytes_[kAktuellEtikett]; }
    void setAktuellEtikett(int k) { bytes_[kAktuellEtikett] = static_cast<uint8_t>(k); }
    int aktuellUtskrift() const { return bytes_[kAktuellUtskrift]; }
    void setAktuellUtskrift(int k) { bytes_[kAktuellUtskrift] = static_cast<uint8_t>(k); }

    Text kommandoBibliotek() const;
    Text filMask() const;
    Text datorID() const;
    void setDatorID(std::string_view ansi);
    Text backupMal() const;
    void setBackupMal(std::string_view s);
    Text importExportPath() const;
    void setImportExportPath(std::string_view s);
    uint8_t importFlag() const { return bytes_[kImportFlag]; }
    void setImportFlag(uint8_t v) { bytes_[kImportFlag] = v; }

    // The string[32] fields as stored.
    Text databibliotekField() const;
    Text programBibliotekField(int slot) const;  // slot 0..7
    void setProgramBibliotekField(int slot, std::string_view s);
    // The full directories: the long form when the string[32] is empty and
    // a long form is present, else the string[32].
    std::string databibliotek() const;
    std::string programBibliotek(int slot) const;  // long form for slot 7 only
    // False (and nothing changed) when the directory is longer than
    // kLongDirMax bytes. Directories of up to 32 bytes go into the
    // string[32] and clear the long form.
    bool setDatabibliotek(std::string_view dir);
    bool setProgramBibliotek(int slot, std::string_view dir);

    std::string backupFolder() const;  // file-system bytes
    // False (nothing changed) when the folder is longer than 313 bytes.
    bool setBackupFolder(std::string_view dir);
    int keptBackups() const { return bytes_[kKeptBackups]; }
    void setKeptBackups(int n) { bytes_[kKeptBackups] = static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n); }

    Text dokument(int i) const;  // i = 1..8, up to 79 characters
    void setDokument(int i, std::string_view ansi);
    Text programNamn(int slot) const;  // slot 0..7, string[8]
    void setProgramNamn(int slot, std::string_view ansi);
    Text kommunikation() const;
    void setKommunikation(std::string_view ansi);
    Text etikettNamn(int k) const;  // k = 1..10
    void setEtikettNamn(int k, std::string_view ansi);
    Text utskriftNamn(int k) const;  // k = 1..10
    void setUtskriftNamn(int k, std::string_view ansi);

    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_;
};

// A print setting block: 1871 bytes.
class PrintSetting {
public:
    static constexpr std::size_t kSize = 1871;
    static constexpr std::size_t kDescription = 1, kDescriptionWidth = 80;
    static constexpr std::size_t kFottext = 81, kFottextMax = 64;
    static constexpr std::size_t kUtskrInst = 146;

    PrintSetting() { bytes_.fill(0); }
    Text description() const;
    Text fottext() const;
    void setFottext(std::string_view ansi);
    // A copy of the UtskrInst at 146 and its write-back.
    UtskrInst utskrInst() const;
    void setUtskrInst(const UtskrInst& u);
    // Direct view of the printer part of the UtskrInst at 146.
    PrinterBlock printer() { return PrinterBlock(bytes_.data() + kUtskrInst); }

    std::array<uint8_t, kSize>& bytes() { return bytes_; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

    // The print preset k (1..10) on the system's default printer; returns its name.
    static Text presetName(int k);
    static Text buildPreset(int k, PrintSetting& out, PrinterCatalogue& printers, Ui& ui);

private:
    std::array<uint8_t, kSize> bytes_;
};

// The footer every print preset carries.
std::string_view PresetFottext();

// The directory of the running program (from /proc/self/exe), without a
// trailing "/"; empty when it cannot be read.
std::string ProgramDirectory();
// True for a program installed under /usr (or /bin, /sbin): its directory
// belongs to the system's packages and is never written, even by root.
bool InstalledProgramDirectory(const std::string& programDir);
// Where the settings file lives: programDir when it is a writable directory
// of a program that is not installed, otherwise the user's configuration
// directory + "/tallux" (created when missing). The environment is read
// for XDG_CONFIG_HOME and HOME.
std::string SettingsDirectory(const std::string& programDir);
// The data directory a new settings file proposes: the settings directory
// when that is the program's own or already holds a club database (where
// earlier versions kept the data), otherwise the user's data directory +
// "/tallux" ($XDG_DATA_HOME/tallux or ~/.local/share/tallux, created when
// missing; the settings directory when it cannot be made).
std::string DefaultDataDirectory(const std::string& settingsDir, const std::string& programDir);

class Settings {
public:
    Settings(Ui& ui, PrinterCatalogue& printers);

    // Reads the settings file of the program's directory at start (creating
    // it with defaults and presets when it is missing or of another size)
    // and makes the slot's data directory current. shortName gives the file
    // name shortName + ".VOZ" ("RUZU" in this program); an empty one takes
    // the program's own file name. With useFile false nothing is read and
    // the defaults are created as for a missing file. The directory may be
    // given; empty means SettingsDirectory(ProgramDirectory()).
    void LoadSettings(int programSlot, bool useFile, std::string_view shortName,
                      const std::string& directory = {});
    // Writes the settings block and the current label and print settings
    // back. False when the file could not be written (the user is told).
    bool SaveSettings();
    // Make setting k (1..10) current, writing the old one to the file first.
    // False for k outside 1..10.
    bool SelectLabelSetting(int k);
    // Label setting k as stored, without making it current (the current one
    // as it stands); false when it cannot be read.
    bool ReadLabelSetting(int k, EtikettInst& out);
    // The label setting giro forms print into: the current one when it is a
    // giro-form layout, otherwise the setting named "Giroblanketter" (or
    // that preset when none is named so); `note` then says so for the
    // status line, and is empty when the current one is taken.
    EtikettInst GiroFormSetup(Text& note);
    bool SelectPrintSetting(int k);
    // The directory chooser of button "Databibliotek": true when a directory
    // was chosen. In every case the data directory becomes the slot's.
    bool ChooseDataDirectory();
    // At exit: the current data directory becomes the slot's data directory.
    void StoreDataDirectoryForSlot();

    // The data directory in use (file-system bytes, no trailing "/"), and
    // the same as an ANSI text for showing (main window row 1).
    std::string dataDirectory() const;
    Text dataDirectoryText() const;
    std::string programDataDirectory() const;  // ProgramBibliotek [slot]
    int programSlot() const { return slot_; }

    int currentPrintIndex() const { return block_.aktuellUtskrift(); }
    int currentLabelIndex() const { return block_.aktuellEtikett(); }
    Text currentPrintName() const;  // main window row 2
    Text currentLabelName() const;  // main window row 3
    Text printName(int k) const { return block_.utskriftNamn(k); }
    Text labelName(int k) const { return block_.etikettNamn(k); }
    void setPrintName(int k, std::string_view ansi) { block_.setUtskriftNamn(k, ansi); }
    void setLabelName(int k, std::string_view ansi) { block_.setEtikettNamn(k, ansi); }

    int16_t currentClub() const { return block_.aktuellKlubb(); }
    void setCurrentClub(int16_t n) { block_.setAktuellKlubb(n); }
    Text datorID() const { return block_.datorID(); }
    void setDatorID(std::string_view ansi) { block_.setDatorID(ansi); }
    Text programNamn() const { return block_.programNamn(slot_); }  // the information box
    Text dokument(int i) const { return block_.dokument(i); }     // i = 1..8

    SettingsBlock& block() { return block_; }
    const SettingsBlock& block() const { return block_; }
    EtikettInst& currentLabel() { return label_; }
    PrintSetting& currentPrint() { return print_; }
    CommBlock& comm() { return comm_; }
    // The system's default printer with its driver settings, asked for when
    // first needed (the printer system is not contacted at start).
    PrinterRecord& defaultPrinter();

    // The full name of the settings file; whether this run reads and writes
    // it (false: the settings live in memory only, the user was told why).
    const std::string& filePath() const { return path_; }
    bool fileInUse() const { return !memoryOnly_; }

private:
    void createDefaults();
    bool writeAt(std::size_t offset, const uint8_t* p, std::size_t n, bool tell);
    bool readAt(std::size_t offset, uint8_t* p, std::size_t n);
    void changeToDataDirectory();
    void useMemoryOnly(std::string_view message);

    Ui& ui_;
    PrinterCatalogue& printers_;
    int slot_ = 7;
    std::string dir_;
    std::string defaultDataDir_;
    std::string path_;
    std::string dataDir_;
    bool memoryOnly_ = false;
    // When the file cannot be used, its whole image lives here.
    std::vector<uint8_t> image_;
    SettingsBlock block_;
    EtikettInst label_;
    PrintSetting print_;
    CommBlock comm_;
    PrinterRecord defaultPrinter_;
    bool defaultPrinterKnown_ = false;
};

// Offsets of label and print setting k in the file.
inline constexpr std::size_t LabelBlockOffset(int k) {
    return SettingsBlock::kSize + EtikettInst::kSize * static_cast<std::size_t>(k - 1);
}
inline constexpr std::size_t PrintBlockOffset(int k) {
    return 24047 + PrintSetting::kSize * static_cast<std::size_t>(k - 1);
}
static_assert(LabelBlockOffset(11) == PrintBlockOffset(1));
static_assert(PrintBlockOffset(11) == kSettingsFileSize);

}  // namespace tallux
