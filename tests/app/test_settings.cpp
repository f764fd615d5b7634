/*
 * Checks the settings file RUZU.VOZ byte by byte against what Settings reports through its
 * methods. The fixture loads a Settings over scripted dialogs and a fixed printer in a temporary
 * directory; a test then changes something, saves or selects, reads the raw bytes, and often loads
 * again as the next start would. Loading also changes the working directory of the process, so the
 * fixture puts it back after each test. Two cases depend on file permissions and need an ordinary
 * user. The last tests do without the fixture and try the choice of directories under changed
 * environment variables.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../print/fixed_printers.h"
#include "app/settings.h"
#include "scripted_ui.h"
#include "testsupport.h"

using namespace tallux;
using tallux::test::FixedPrinters;
using tallux::test::le16;
using tallux::test::lenText;
using tallux::test::ScriptedUi;
using tallux::test::zText;
namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty vector, not an error. The tests therefore assert the
// size before they index into the bytes.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// An old file is cut to nothing first, so the new length is exactly bytes.size(); an empty vector
// leaves a file of 0 bytes.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// settings_ is declared after tmp, ui and printers, which makes it the first of the four to be
// destroyed: the dialogs and printers handed to it outlive it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { oldCwd_ = cwd(); }
    // LoadSettings has moved the process into a directory under tmp. Going back here, before the
    // members are destroyed, keeps the next test from starting in a directory that is gone.
    void TearDown() override { ASSERT_EQ(chdir(oldCwd_.c_str()), 0); }

    // Acts as a new program start. The previous Settings is destroyed before LoadSettings reads
    // the file, so only what was written survives, and a reference from an earlier load dangles
    // after this call.
    Settings& load(const std::string& dir) {
        settings_ = std::make_unique<Settings>(ui, printers);
        // 7 is the slot of this program among the eight program directories, and true means that
        // an existing file is used; WithoutUsingTheFileDefaultsAreBuiltAndWritten passes false.
        settings_->LoadSettings(7, true, "RUZU", dir);
        return *settings_;
    }
    std::string file() const { return tmp / "RUZU.VOZ"; }
    // The two cases are members so that they can use the fixture's state, and void because
    // ASSERT_* returns from the function it stands in. AsOrdinaryUser runs them, perhaps in a
    // child process.
    void readOnlyFileCase();
    void unreadableFileCase();

    tallux::test::TempDir tmp;
    ScriptedUi ui;
    FixedPrinters printers = FixedPrinters::withDefault("Kansliet");
    std::unique_ptr<Settings> settings_;
    std::string oldCwd_;
};

// The number always has two digits: 7 gives "07 default" and 10 gives "10 default". The text is
// turned into ANSI because the file holds one byte per letter, also for ä.
std::string etikettDefault(int k) {
    return utf8ToAnsi("Etikettinställning") + (k < 10 ? "0" : "") + std::to_string(k) + " default";
}
std::string utskriftDefault(int k) {
    return utf8ToAnsi("Utskriftsinställning") + (k < 10 ? "0" : "") + std::to_string(k) + " default";
}

}  // namespace

// A fresh file and the memory differ on purpose here: the file has numbered "default" names, while
// labelName() and printName() already answer with the preset names. The first save brings them
// together, as OneStartAndExitWritesThePresetNames shows.
TEST_F(SettingsTest, NewFileHoldsDefaultNamesWhileMemoryHoldsThePresets) {
    Settings& s = load(tmp.str());
    auto bytes = readFile(file());
    // The size is the sum of the parts: 7587 bytes of head, 10 label blocks of 1646 and 10 print
    // blocks of 1871, or 7587 + 16460 + 18710 = 42757.
    ASSERT_EQ(bytes.size(), 42757u);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(s.fileInUse());

    const uint8_t* b = bytes.data();
    EXPECT_EQ(le16(b + 2), 0);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(zText(b + 6, 136), "c:\\windows\\command");
    EXPECT_EQ(zText(b + 142, 80), "*.*");
    EXPECT_EQ(lenText(b + 222), "DatorIDejdef");
    EXPECT_EQ(zText(b + 254, 136), "");
    EXPECT_EQ(lenText(b + 390), tmp.str());
    EXPECT_EQ(b[488], 1);
    // Each slot takes 33 bytes, a length byte and up to 32 characters. Slot 7, the one load()
    // uses, lies at 551 + 33 * 7 = 782.
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(lenText(b + 551 + 33 * slot), tmp.str());
    EXPECT_EQ(lenText(b + 6597), utf8ToAnsi("Kommunikationsinställning default"));
    // The 21 names lie 41 bytes apart without a gap: the communication name at 6597, labels 1 to
    // 10 from 6638, prints 1 to 10 from 7048. Label 10 is at 6597 + 410 = 7007, which is why the
    // print names count from there with k starting at 1.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(lenText(b + 6597 + 41 * k), etikettDefault(k));
        EXPECT_EQ(lenText(b + 7007 + 41 * k), utskriftDefault(k));
        EXPECT_EQ(s.labelName(k), EtikettInst::presetName(k));
        EXPECT_EQ(s.printName(k), PrintSetting::presetName(k));
    }
    // The unused stretches must be zero. The second one begins where the names end, 7007 + 41 * 11
    // = 7458, and runs up to the first label block at 7587.
    for (std::size_t i = 1260; i < 6597; ++i) ASSERT_EQ(b[i], 0) << i;
    for (std::size_t i = 7458; i < 7587; ++i) ASSERT_EQ(b[i], 0) << i;

    EXPECT_EQ(s.currentPrintName(), utf8ToAnsi("bitstream.stående"));
    EXPECT_EQ(s.currentLabelName(), "Laser 2x7");
    EXPECT_EQ(s.block().kommunikation(), "Com3:96,n,8,1");
    // The port index counts from 0, so Com3 is 2.
    EXPECT_EQ(s.comm().portIndex(), 2);
    EXPECT_EQ(s.comm().bytes()[81], 4);
    EXPECT_EQ(s.comm().bytes()[89], 1);
    EXPECT_EQ(s.datorID(), "DatorIDejdef");
    // The path is compared in canonical form because the working directory is reported with
    // symbolic links resolved, and the temporary directory may be reached through one.
    EXPECT_EQ(s.dataDirectory(), fs::canonical(tmp.path()).string());
    EXPECT_EQ(cwd(), fs::canonical(tmp.path()).string());
    EXPECT_EQ(s.defaultPrinter().printer().device(), "Kansliet");
    // Presets 1 are in memory.
    ScriptedUi quiet;
    // Preset 1 is built a second time, apart from the Settings, and compared as raw bytes. Its own
    // ScriptedUi keeps anything said during the building out of ui.
    EtikettInst e1;
    EtikettInst::buildPreset(1, e1, printers, quiet);
    EXPECT_EQ(s.currentLabel().bytes(), e1.bytes());
}

TEST_F(SettingsTest, EveryPresetLiesAtItsPlaceInTheFile) {
    load(tmp.str());
    auto bytes = readFile(file());
    ASSERT_EQ(bytes.size(), 42757u);
    // One row per print preset, in file order. The face belongs to the large font only; the medium
    // and small fonts can have another, as the three checks after the loop show.
    const struct { int orient, large, medium, small, smallWeight; const char* face; } rows[10] = {
        {1, 50, 44, 36, 700, "FormalScrp421 BT"}, {2, 66, 64, 50, 700, "FormalScrp421 BT"},
        {1, 60, 56, 44, 700, "Courier New"},      {2, 60, 56, 44, 700, "Courier New"},
        {1, 62, 52, 40, 700, "Arial"},            {2, 62, 52, 40, 700, "Arial"},
        {1, 40, 36, 20, 400, "FormalScrp421 BT"}, {1, 52, 36, 32, 400, "Courier New"},
        {1, 52, 36, 32, 400, "Courier New"},      {1, 52, 36, 32, 400, "Courier New"}};
    ScriptedUi quiet;
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EtikettInst e;
        EtikettInst::buildPreset(k, e, printers, quiet);
        // Label block k starts at 7587 + 1646 * (k - 1). For k = 10 that is 22401, and the block
        // ends at 24047, exactly where the print blocks begin.
        const std::size_t lo = 7587 + 1646 * static_cast<std::size_t>(k - 1);
        EXPECT_TRUE(std::equal(e.bytes().begin(), e.bytes().end(), bytes.begin() + static_cast<long>(lo)));

        // Print block k starts at 24047 + 1871 * (k - 1). For k = 10 that is 40886, and the block
        // ends with the file at 42757.
        const uint8_t* p = bytes.data() + 24047 + 1871 * (k - 1);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(zText(p + 1, 80), "");
        EXPECT_EQ(lenText(p + 81), std::string(PresetFottext()));
        // The printer part begins 146 bytes into the print block. Offsets from u are within that
        // part, those from p within the whole block.
        const uint8_t* u = p + 146;
        EXPECT_EQ(zText(u + 81, 81), "Kansliet");
        EXPECT_EQ(le16(u + 400 + 44), rows[k - 1].orient);
        // The three fonts are records of 50 bytes at 243, 293 and 343: the height first, the
        // weight at 8 and the face name in the last 32 bytes from 18.
        EXPECT_EQ(le16(u + 243), rows[k - 1].large);
        EXPECT_EQ(le16(u + 243 + 8), 700);
        EXPECT_EQ(zText(u + 243 + 18, 32), rows[k - 1].face);
        EXPECT_EQ(le16(u + 293), rows[k - 1].medium);
        EXPECT_EQ(le16(u + 293 + 8), 700);
        EXPECT_EQ(le16(u + 343), rows[k - 1].small);
        EXPECT_EQ(le16(u + 343 + 8), rows[k - 1].smallWeight);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(u[243 + 50 * f + 10], 0);
        // This is the number of columns: SelectingASettingWritesTheOldBlockAtOnce sets it with
        // setKolumner(4) and finds 4 at the same offset.
        EXPECT_EQ(le16(u + 1489), 1);
        EXPECT_EQ(u[1491], 0);
        for (int i = 1; i <= 21; ++i) EXPECT_EQ(u[1491 + i], i == 2 ? 1 : 0) << i;
        EXPECT_EQ(u[1593], 0);
        EXPECT_EQ(le16(u + 1594), 2);
        // The field at u + 1594 is the last one: 146 + 1594 + 2 = 1742, and the rest of the 1871
        // bytes is zero.
        for (int i = 1742; i < 1871; ++i) ASSERT_EQ(p[i], 0) << i;
    }
    // 1871 * 6 leads to preset 7. Its medium font has a face other than the large one, which the
    // table can't express.
    EXPECT_EQ(zText(bytes.data() + 24047 + 1871 * 6 + 146 + 293 + 18, 32), "Dutch801 BT");
    EXPECT_EQ(zText(bytes.data() + 24047 + 146 + 293 + 18, 32), "Swis721 BT");
    EXPECT_EQ(zText(bytes.data() + 24047 + 146 + 343 + 18, 32), "Palatino");
}

// The first load leaves the default names in the file; the save at exit replaces them with the
// names in memory, the communication name in slot 0 included.
TEST_F(SettingsTest, OneStartAndExitWritesThePresetNames) {
    load(tmp.str());
    ASSERT_TRUE(settings_->SaveSettings());
    auto bytes = readFile(file());
    ASSERT_EQ(bytes.size(), 42757u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(lenText(bytes.data() + 6597 + 41 * k), EtikettInst::presetName(k));
        EXPECT_EQ(lenText(bytes.data() + 7007 + 41 * k), PrintSetting::presetName(k));
    }
    EXPECT_EQ(lenText(bytes.data() + 6597), "Com3:96,n,8,1");

    // A second start reads them back and keeps the file as it is.
    settings_->setCurrentClub(3);
    // Both values are set after the first save and need the second one, since load() throws the
    // old object away.
    settings_->setDatorID("Kansliet 2");
    ASSERT_TRUE(settings_->SaveSettings());
    ui.boxes.clear();
    Settings& again = load(tmp.str());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(again.currentClub(), 3);
    EXPECT_EQ(again.datorID(), "Kansliet 2");
    EXPECT_EQ(again.labelName(5), utf8ToAnsi("Löpande 2x12 II"));
    EXPECT_EQ(readFile(file()).size(), 42757u);
}

// The exact size is the only sign of the version: one byte too few, one too many and an empty file
// are all refused. The file is then rebuilt like a new one, with default names on disk and preset
// names in memory.
TEST_F(SettingsTest, AnotherSizeIsAVersionConflictAndTheFileIsRebuilt) {
    for (std::size_t size : {42756u, 42758u, 0u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> junk(size, 0x55);
        writeFile(file(), junk);
        // The boxes of the previous size would otherwise be counted in the next round.
        ui.boxes.clear();
        Settings& s = load(tmp.str());
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].kind, BoxKind::Info);
        // The ä is written as the single ANSI byte E4, because the message is not UTF-8.
        EXPECT_EQ(ui.boxes[0].text, "Versionskonflikt av konfigurationsfilen \"" + file() + "\" Nollst" +
                                        std::string(1, '\xE4') + "ller. ");
        auto bytes = readFile(file());
        ASSERT_EQ(bytes.size(), 42757u);
        EXPECT_EQ(lenText(bytes.data() + 7007 + 41), utskriftDefault(1));
        EXPECT_EQ(s.currentPrintName(), PrintSetting::presetName(1));
        // The name with ".ny" added must not be left behind once the rebuilt file is in place.
        EXPECT_FALSE(fs::exists(file() + ".ny"));
    }
}

TEST_F(SettingsTest, SelectingASettingWritesTheOldBlockAtOnce) {
    Settings& s = load(tmp.str());
    s.currentPrint().setFottext("Ny fottext");
    s.currentPrint().printer().setKolumner(4);
    s.currentLabel().setKopiorAvVarje(3);
    // Selecting number 3 has to write block 1 before block 3 takes its place in memory; otherwise
    // the three changes above would be lost.
    ASSERT_TRUE(s.SelectPrintSetting(3));
    ASSERT_TRUE(s.SelectLabelSetting(10));

    // No SaveSettings: the file already holds the changed blocks 1.
    auto bytes = readFile(file());
    EXPECT_EQ(lenText(bytes.data() + 24047 + 81), "Ny fottext");
    EXPECT_EQ(le16(bytes.data() + 24047 + 146 + 1489), 4);
    EXPECT_EQ(le16(bytes.data() + 7587 + 1515), 3);

    EXPECT_EQ(s.currentPrintIndex(), 3);
    EXPECT_EQ(s.currentPrintName(), "Courier.stående 60,56,44"_ansi);
    EXPECT_EQ(s.currentPrint().printer().orientation(), 1);
    EXPECT_EQ(s.currentLabel().antalIHojdled(), 3);  // "Giroblanketter"
    // Valid numbers are 1 to 10. A refused number returns false and leaves the current setting as
    // it was.
    EXPECT_FALSE(s.SelectPrintSetting(0));
    EXPECT_FALSE(s.SelectPrintSetting(11));
    EXPECT_EQ(s.currentPrintIndex(), 3);

    // Back to 1: the changed block comes back from the file.
    ASSERT_TRUE(s.SelectPrintSetting(1));
    EXPECT_EQ(s.currentPrint().fottext(), "Ny fottext");

    // The choice is remembered over a restart.
    ASSERT_TRUE(s.SelectPrintSetting(6));
    ASSERT_TRUE(s.SaveSettings());
    Settings& again = load(tmp.str());
    EXPECT_EQ(again.currentPrintIndex(), 6);
    EXPECT_EQ(again.currentPrint().printer().orientation(), 2);
    EXPECT_EQ(again.currentLabelIndex(), 10);
}

TEST_F(SettingsTest, ASettingNumberOutsideTheRangeInTheFileTakesTheFirst) {
    load(tmp.str());
    auto bytes = readFile(file());
    // Bytes 4 and 5 hold the current setting numbers. 0 lies below the range 1 to 10 and 200 above
    // it, so both ends are tried.
    bytes[4] = 0;
    bytes[5] = 200;
    writeFile(file(), bytes);
    Settings& s = load(tmp.str());
    EXPECT_EQ(s.currentLabelIndex(), 1);
    EXPECT_EQ(s.currentPrintIndex(), 1);
}

TEST_F(SettingsTest, AMissingDataDirectoryIsSaidOnTheStatusLine) {
    Settings& s = load(tmp.str());
    const std::string gone = tmp / "borta";
    // The path goes straight into slot 7 of the block and the directory is never created, so the
    // failure comes at the next load, when the change of directory is tried.
    ASSERT_TRUE(s.block().setProgramBibliotek(7, gone));
    ASSERT_TRUE(s.SaveSettings());
    ui.statusLines.clear();
    Settings& again = load(tmp.str());
    ASSERT_FALSE(ui.statusLines.empty());
    EXPECT_EQ(ui.lastStatus(), "Kan ej byta till biblioteket \"" + gone + "\"");
    EXPECT_EQ(again.dataDirectory(), cwd());  // goes on in the directory that is current
}

TEST_F(SettingsTest, ChooseDataDirectory) {
    Settings& s = load(tmp.str());
    fs::create_directory(tmp.path() / "data");
    // The doubled slash at the end is there to be removed: the stored directory is "data" without
    // any slash, while the prompt's preset gets exactly one added.
    ui.directoryAnswers.push_back(tmp / "data//");
    EXPECT_TRUE(s.ChooseDataDirectory());
    ASSERT_EQ(ui.directoryPrompts.size(), 1u);
    EXPECT_EQ(ui.directoryPrompts[0].title, "databibliotek");
    EXPECT_EQ(ui.directoryPrompts[0].preset, tmp.str() + "/");
    EXPECT_EQ(s.programDataDirectory(), tmp / "data");
    EXPECT_EQ(s.dataDirectory(), tmp / "data");
    EXPECT_EQ(s.block().databibliotekField(), tmp / "data");

    // Cancelled: nothing changes, the data directory is the slot's.
    EXPECT_FALSE(s.ChooseDataDirectory());
    EXPECT_EQ(ui.directoryPrompts[1].preset, (tmp / "data") + "/");
    EXPECT_EQ(s.dataDirectory(), tmp / "data");

    // The next start goes there.
    ASSERT_TRUE(s.SaveSettings());
    load(tmp.str());
    EXPECT_EQ(cwd(), fs::canonical(tmp.path() / "data").string());
}

TEST_F(SettingsTest, ALongDataDirectoryIsKeptWhole) {
    Settings& s = load(tmp.str());
    const std::string longDir = tmp / "en-mycket-lang-katalog/med-flera-nivaer/klubbens-data";
    // Guards the test itself: the path must be longer than the 32 characters a slot can hold, or
    // the long form would not be used at all.
    ASSERT_GT(longDir.size(), 32u);
    fs::create_directories(longDir);
    ui.directoryAnswers.push_back(longDir + "/");
    ASSERT_TRUE(s.ChooseDataDirectory());
    EXPECT_EQ(s.dataDirectory(), longDir);
    ASSERT_TRUE(s.SaveSettings());

    auto bytes = readFile(file());
    // Byte 782 is the length byte of slot 7 and byte 390 that of the data directory field. Zero
    // means empty; the whole path lies in the two fields of 222 bytes at 815 and 1037 instead.
    EXPECT_EQ(bytes[782], 0);  // the string[32] never holds a cut directory
    EXPECT_EQ(bytes[390], 0);
    EXPECT_EQ(zText(bytes.data() + 815, 222), longDir);
    EXPECT_EQ(zText(bytes.data() + 1037, 222), longDir);

    Settings& again = load(tmp.str());
    // A load may say other things on the status line; only the message about a failed change of
    // directory counts as a failure.
    EXPECT_TRUE(ui.statusLines.empty() || ui.lastStatus().find("Kan ej byta") == std::string::npos);
    EXPECT_EQ(cwd(), fs::canonical(longDir).string());
    EXPECT_EQ(again.programDataDirectory(), longDir);

    // A short directory again clears the long form.
    ui.directoryAnswers.push_back(tmp.str());
    // Going back to a path that fits must empty both long fields, or the file would hold two
    // different directories for the same program.
    ASSERT_TRUE(again.ChooseDataDirectory());
    ASSERT_TRUE(again.SaveSettings());
    bytes = readFile(file());
    EXPECT_EQ(lenText(bytes.data() + 782), tmp.str());
    EXPECT_EQ(bytes[815], 0);
    EXPECT_EQ(bytes[1037], 0);
}

TEST_F(SettingsTest, ATooLongDataDirectoryIsRefused) {
    Settings& s = load(tmp.str());
    // The path has 231 characters, more than the 222 bytes of the long field. The refusal must
    // leave both the stored and the current directory unchanged.
    const std::string tooLong = "/" + std::string(230, 'a');
    ui.directoryAnswers.push_back(tooLong);
    EXPECT_FALSE(s.ChooseDataDirectory());
    ASSERT_EQ(ui.boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message and leaves its ending free.
    EXPECT_EQ(ui.boxes[0].text.rfind(utf8ToAnsi("Biblioteksnamnet är för långt"), 0), 0u);
    EXPECT_EQ(s.programDataDirectory(), tmp.str());
    EXPECT_EQ(s.dataDirectory(), tmp.str());
}

TEST_F(SettingsTest, AnUnwritableLocationKeepsTheSettingsInMemory) {
    // /proc/self takes no new files, not even for the superuser.
    Settings& s = load("/proc/self");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, utf8ToAnsi("Kan ej skapa konfigurationsfilen \"/proc/self/RUZU.VOZ\". "
                                           "Inställningarna gäller bara denna körning."));
    EXPECT_FALSE(s.fileInUse());
    EXPECT_EQ(s.currentPrintName(), PrintSetting::presetName(1));
    s.currentPrint().setFottext("minne");
    // With no file to write to, the blocks are kept in memory: going to 2 and back to 1 must still
    // find the text "minne".
    EXPECT_TRUE(s.SelectPrintSetting(2));
    EXPECT_EQ(s.currentPrint().printer().orientation(), 2);
    EXPECT_TRUE(s.SelectPrintSetting(1));
    EXPECT_EQ(s.currentPrint().fottext(), "minne");
    EXPECT_FALSE(s.SaveSettings());
    EXPECT_EQ(ui.boxes.size(), 1u);  // told once
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeReplacedIsLeftAlone) {
    // A directory in the file's place: of another size, and no new file can take its place.
    fs::create_directory(file());
    // The entry inside makes the directory non-empty, so it can't be deleted as an empty one
    // either. It also shows afterwards that nothing was removed.
    fs::create_directory(fs::path(file()) / "inne");
    Settings& s = load(tmp.str());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text.rfind("Versionskonflikt", 0), 0u);
    EXPECT_EQ(ui.boxes[1].text.rfind("Kan ej skapa konfigurationsfilen", 0), 0u);
    EXPECT_FALSE(s.fileInUse());
    EXPECT_TRUE(fs::is_directory(fs::path(file()) / "inne"));
    EXPECT_FALSE(fs::exists(file() + ".ny"));
}

namespace {

// The superuser reads and writes every file, which is just what the next two
// tests are about: when they run as root (as CI does), their body runs in a
// child that has given up its rights.
template <typename Body>
void AsOrdinaryUser(const std::string& dir, Body body) {
    // An ordinary user is already bound by the permissions, so no child is needed and failures are
    // reported directly.
    if (geteuid() != 0) {
        body();
        return;
    }
    // The child runs under another user id and must be able to create the settings file in this
    // directory.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to go first: after setuid the process no longer has the right to change
        // its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        body();
        // A failed expectation in the child is recorded only in the child's memory, so the exit
        // status has to carry it over. _exit also skips the destructors, which leaves the
        // temporary directory for the parent to remove.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so that is ruled out before the status is
    // read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (3: it could not give up its rights)";
}

}  // namespace

TEST_F(SettingsTest, AReadOnlyFileIsReadAndTheFailedWritesAreTold) {
    AsOrdinaryUser(tmp.str(), [&] { readOnlyFileCase(); });
}

void SettingsTest::readOnlyFileCase() {
    // The file is made by the same user who then changes its mode, because chmod is allowed only
    // to the owner or the superuser.
    load(tmp.str());
    ASSERT_EQ(chmod(file().c_str(), 0444), 0);
    const auto before = readFile(file());
    Settings& s = load(tmp.str());
    EXPECT_TRUE(ui.boxes.empty());
    // The choice takes effect in memory even though the old block can't be written. Each failed
    // write gives its own box here, one for the selection and one for the save, unlike the
    // location that takes no file at all.
    EXPECT_TRUE(s.SelectPrintSetting(2));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind("Kan ej spara i konfigurationsfilen", 0), 0u);
    EXPECT_EQ(s.currentPrintIndex(), 2);
    EXPECT_FALSE(s.SaveSettings());
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(SettingsTest, AnUnreadableFileIsNeverOverwritten) {
    AsOrdinaryUser(tmp.str(), [&] { unreadableFileCase(); });
}

void SettingsTest::unreadableFileCase() {
    load(tmp.str());
    // Mode 0200 allows writing but not reading. Writing would succeed, so it is Settings that must
    // hold back: it can't know what it would destroy.
    ASSERT_EQ(chmod(file().c_str(), 0200), 0);
    Settings& s = load(tmp.str());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind(utf8ToAnsi("Kan ej läsa konfigurationsfilen"), 0), 0u);
    EXPECT_FALSE(s.SaveSettings());
    // Reading is allowed again only so that the test can look at the size.
    ASSERT_EQ(chmod(file().c_str(), 0600), 0);
    EXPECT_EQ(readFile(file()).size(), 42757u);
}

TEST_F(SettingsTest, WithoutUsingTheFileDefaultsAreBuiltAndWritten) {
    load(tmp.str());
    settings_->setDatorID("annan");
    settings_->SaveSettings();
    settings_ = std::make_unique<Settings>(ui, printers);
    // With false the saved "annan" is passed over and the default identity comes back, without any
    // box about the file that was there.
    settings_->LoadSettings(7, false, "RUZU", tmp.str());
    EXPECT_EQ(settings_->datorID(), "DatorIDejdef");
    EXPECT_TRUE(ui.boxes.empty());
}

// Tries the order of the choices: the program's directory if it can be written to, then
// XDG_CONFIG_HOME, then .config under HOME. A directory that doesn't exist counts as not writable.
TEST(SettingsDirectory, ProgramDirectoryWhenWritableElseTheUsersConfiguration) {
    tallux::test::TempDir tmp;
    EXPECT_EQ(SettingsDirectory(tmp.str()), tmp.str());

    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because the pointers from getenv may become invalid at the next
    // setenv. The environment is shared by the whole test program, so it is restored at the end.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", (tmp / "xdg").c_str(), 1);
    EXPECT_EQ(SettingsDirectory("/proc/self"), tmp / "xdg/tallux");
    EXPECT_TRUE(fs::is_directory(tmp / "xdg/tallux"));
    EXPECT_EQ(SettingsDirectory(tmp / "saknas"), tmp / "xdg/tallux");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", tmp.str().c_str(), 1);
    EXPECT_EQ(SettingsDirectory("/proc/self"), tmp / ".config/tallux");
    if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");

    const std::string exeDir = ProgramDirectory();
    EXPECT_FALSE(exeDir.empty());
    EXPECT_TRUE(fs::exists(fs::path(exeDir) / "tallux_tests"));
}

TEST(SettingsDirectory, AnInstalledProgramsDirectoryIsNeverTheSettingsDirectory) {
    struct Case {
        const char* dir;
        bool installed;
    };
    // The match is on whole path components from the root: "/usr" and what lies under it count,
    // while "/usrx/bin" and "/opt/usr/bin" only look alike. An empty path is not an installed one.
    for (const Case& c : {Case{"/usr/bin", true}, Case{"/usr", true}, Case{"/usr/libexec/tallux", true},
                          Case{"/bin", true}, Case{"/sbin", true}, Case{"/usrx/bin", false},
                          Case{"/home/anna/tallux", false}, Case{"/opt/usr/bin", false}, Case{"", false}})
        EXPECT_EQ(InstalledProgramDirectory(c.dir), c.installed) << c.dir;

    // Root may write into /usr/bin; the settings still go to the user's directory.
    tallux::test::TempDir tmp;
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", (tmp / "xdg").c_str(), 1);
    EXPECT_EQ(SettingsDirectory("/usr/bin"), tmp / "xdg/tallux");
    if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsDirectory, TheProposedDataDirectoryLiesInTheUsersDataDirectory) {
    tallux::test::TempDir tmp;
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedData = oldData ? oldData : "", savedHome = oldHome ? oldHome : "";
    const std::string config = tmp / "config/tallux";
    fs::create_directories(config);

    // Beside the program, the data stay beside it.
    EXPECT_EQ(DefaultDataDirectory(tmp / "prog", tmp / "prog/"), tmp / "prog");
    setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    // When the settings lie apart from the program, the data go to XDG_DATA_HOME, or to
    // .local/share under HOME without it, and the directory is created by the call.
    EXPECT_EQ(DefaultDataDirectory(config, "/usr/bin"), tmp / "data/tallux");
    EXPECT_TRUE(fs::is_directory(tmp / "data/tallux"));
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", tmp.str().c_str(), 1);
    EXPECT_EQ(DefaultDataDirectory(config, "/usr/bin"), tmp / ".local/share/tallux");
    // A club database of an earlier version beside the settings file stays in use.
    { std::ofstream(config + "/MedlReda.Dat") << "x"; }
    EXPECT_EQ(DefaultDataDirectory(config, "/usr/bin"), config);
    // No home to make it in: the settings directory.
    unsetenv("HOME");
    // The database has to go first, or its presence alone would explain the answer and the missing
    // HOME would not be tested.
    fs::remove(config + "/MedlReda.Dat");
    EXPECT_EQ(DefaultDataDirectory(config, "/usr/bin"), config);

    if (oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}
