/*
 * Drives the settings dialog without a window: the fixture loads a Settings object in a temporary
 * directory, and the tests call what a list or button would call, then look at the dialog, the
 * settings or the file RUZU.VOZ. Settings count from 1 and list rows from 0, so setting 4 is row
 * 3. open() fills the dialog's fields and comes before they are read or edited.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <vector>

#include "../print/fixed_printers.h"
#include "app/konfig.h"
#include "ui/main_view.h"
#include "app/settings.h"
#include "scripted_ui.h"
#include "testsupport.h"

using namespace tallux;
using tallux::test::FixedPrinters;
using tallux::test::lenText;
using tallux::test::ScriptedUi;

namespace {

// Writes each call as one string, with # before a context number and ? before a keyword, so one
// vector checks kind, file, value and order.
class RecordingHelp : public Help {
public:
    std::vector<std::string> calls;
    void showContext(std::string_view file, int context) override {
        calls.push_back(std::string(file) + "#" + std::to_string(context));
    }
    void showKeyword(std::string_view file, std::string_view keyword) override {
        calls.push_back(std::string(file) + "?" + std::string(keyword));
    }
    void quit() override {}
};

class KonfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[PATH_MAX];
        oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
        settings.LoadSettings(7, true, "RUZU", tmp.str());
    }
    // Runs before the members are destroyed, so the process is back in its old directory before
    // tmp goes.
    void TearDown() override { ASSERT_EQ(chdir(oldCwd_.c_str()), 0); }

    // Reads the file anew on each call, so it shows what has been written so far; a missing file
    // gives an empty vector.
    std::vector<uint8_t> file() {
        std::ifstream in(tmp / "RUZU.VOZ", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    tallux::test::TempDir tmp;
    ScriptedUi ui;
    FixedPrinters printers = FixedPrinters::withDefault("Kansliet");
    // Built from ui and printers, so it has to stay declared after them.
    Settings settings{ui, printers};
    std::string oldCwd_;
};

}  // namespace

TEST_F(KonfigTest, OpeningShowsTheSettingsWithTheCurrentOnesSelected) {
    settings.SelectPrintSetting(4);
    settings.SelectLabelSetting(2);
    KonfigDialog d(settings);
    d.open();
    EXPECT_EQ(KonfigDialog::caption(), "konfiguration:\"VOZ\"-fil");
    EXPECT_EQ(d.datorID, "DatorIDejdef");
    ASSERT_EQ(d.printNames.size(), 10u);
    ASSERT_EQ(d.labelNames.size(), 10u);
    EXPECT_EQ(d.printNames[0], "bitstream.stående"_ansi);
    EXPECT_EQ(d.labelNames[9], "Giroblanketter");
    EXPECT_EQ(d.printRow, 3);
    EXPECT_EQ(d.labelRow, 1);
    // This dialog was made without editors, which leaves both change buttons disabled.
    EXPECT_FALSE(d.enabled(KonfigDialog::kAndraUtskrift));
    EXPECT_FALSE(d.enabled(KonfigDialog::kAndraEtikett));
    EXPECT_TRUE(d.enabled(KonfigDialog::kKlart));
}

TEST_F(KonfigTest, SelectingAnEntryMakesItCurrentAndWritesTheOldOne) {
    KonfigDialog d(settings);
    d.open();
    settings.currentPrint().setFottext("sparad direkt");
    EXPECT_TRUE(d.selectPrint(2, d.printNames[2]));
    EXPECT_EQ(settings.currentPrintIndex(), 3);
    EXPECT_EQ(d.printRow, 2);
    // selectPrint has written the setting it left. The pointer is valid only within this
    // statement, since file() returns a temporary.
    EXPECT_EQ(lenText(file().data() + 24047 + 81), "sparad direkt");

    // Text up to the first "(" decides when the row does not match.
    EXPECT_TRUE(d.selectLabel(-1, "Laser 3x8(A4)"));
    EXPECT_EQ(settings.currentLabelIndex(), 2);
    EXPECT_EQ(d.labelRow, 1);

    // No name matches: nothing changes, the selection returns to the current one.
    EXPECT_FALSE(d.selectLabel(-1, "finns inte"));
    EXPECT_EQ(settings.currentLabelIndex(), 2);
    EXPECT_EQ(d.labelRow, 1);

    // The three settings named alike can each be chosen.
    EXPECT_TRUE(d.selectPrint(8, d.printNames[8]));
    EXPECT_EQ(settings.currentPrintIndex(), 9);
    EXPECT_TRUE(d.selectPrint(9, d.printNames[9]));
    EXPECT_EQ(settings.currentPrintIndex(), 10);
    // The name search stops at setting 8 although 10 is current; only a row can reach 9 or 10.
    EXPECT_TRUE(d.selectPrint(-1, "vrenmarksgard"));  // by name alone: the first of them
    EXPECT_EQ(settings.currentPrintIndex(), 8);
}

// klart compares the field with the value open() put there, not with the stored identity. The
// field is untouched in the first half, so the identity set meanwhile survives.
TEST_F(KonfigTest, KlartStoresTheComputerIdentityOnlyWhenChanged) {
    KonfigDialog d(settings);
    d.open();
    settings.setDatorID("ändrad under tiden"_ansi);
    EXPECT_TRUE(d.klart());
    EXPECT_EQ(settings.datorID(), "ändrad under tiden"_ansi);

    d.open();
    d.datorID = "Klubbstugan, dator 2 med ett mycket långt namn"_ansi;
    EXPECT_TRUE(d.klart());
    // Cut to 31 characters, the identity becomes "Klubbstugan, dator 2 med ett my".
    EXPECT_EQ(settings.datorID(), Text("Klubbstugan, dator 2 med ett mycket långt namn"_ansi).substr(0, 31));
}

// Seven controls give four calls, so three of them ask for no help.
TEST(KonfigHelp, ContextsPerControl) {
    RecordingHelp help;
    for (int c : {101, 104, 103, 106, 107, 1, 2}) KonfigDialog::showHelp(c, help);
    const std::vector<std::string> want = {"TALLUX.hlp?datorid", "TALLUX.hlp#41005", "TALLUX.hlp#41002",
                                           "TALLUX.hlp#41002"};
    EXPECT_EQ(help.calls, want);
    EXPECT_EQ(KonfigDialog::helpFor(101).context, 41002);
}
