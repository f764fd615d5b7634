// The print settings dialog DLG_PR, the label settings dialog DLG_ETIKETT
// and the settings dialog's "Ändra vald" that opens them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "../print/fixed_printers.h"
#include "app/konfig.h"
#include "app/print_setting_dialog.h"
#include "app/settings.h"
#include "exchange/ixport_file.h"
#include "giro/label_setup_dialog.h"
#include "scripted_ui.h"
#include "testsupport.h"

using namespace tallux;
using tallux::test::FixedPrinters;
using tallux::test::le16;
using tallux::test::ScriptedUi;

namespace {

// Plays the printer choice window. Without act it returns at once with nothing chosen; with act
// the test takes the user's part by changing the choice and calling setup() and ok().
struct NoChoice : PrinterChoiceView {
    std::function<void(PrinterChoice&)> act;
    void run(PrinterChoice& c) override {
        if (act) act(c);
    }
};

// An empty answer means that the user cancelled, and the font is then left alone. Otherwise the
// new face and height are written through font, which is passed by value but refers to the
// caller's bytes, so the change reaches the dialog.
struct Fonts : FontDialog {
    std::optional<int> answer;
    std::optional<int> choose(FontDesc font, bool) override {
        if (answer) {
            font.setFaceName("Liberation Mono");
            font.setHeight(-50);
        }
        return answer;
    }
};

// Gives the prepared answer, empty for a cancelled dialog, and keeps each request in seen so that
// a test can check what was asked for.
struct Files : FileDialog {
    std::optional<Text> answer;
    std::vector<FileDialogSpec> seen;
    std::optional<Text> choose(const FileDialogSpec& s) override {
        seen.push_back(s);
        return answer;
    }
};

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[PATH_MAX];
        oldCwd_ = getcwd(buf, sizeof buf) ? buf : "/";
        // Joined with commas, these three fields form the printer text the tests expect once this
        // printer is chosen.
        printers.installed.push_back({"Arkiv", "CUPS", "usb://arkiv"});
        settings.LoadSettings(7, true, "RUZU", tmp.str());
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd_.c_str()), 0); }
    // The ports refer to the fixture's own objects, so a test may set choice.act or fonts.answer
    // after a dialog is built and the next button press uses it.
    PrinterSettingsPorts ports() { return {printers, choice, fonts, ui}; }

    tallux::test::TempDir tmp;
    ScriptedUi ui;
    FixedPrinters printers = FixedPrinters::withDefault("Kansliet");
    NoChoice choice;
    Fonts fonts;
    Files files;
    Settings settings{ui, printers};
    std::string oldCwd_;
};

}  // namespace

TEST_F(EditorsTest, PrintSettingOpensWithTheCurrentSetting) {
    PrintSettingDialog d(settings, ports(), &files);
    EXPECT_EQ(d.caption(), "Utskriftsinställning"_ansi);
    EXPECT_EQ(d.text(101), "bitstream.stående"_ansi);
    EXPECT_EQ(d.text(119), "Kansliet,CUPS,CUPS");
    EXPECT_EQ(d.text(112), "FormalScrp421 BT, Fet, 50, ");
    EXPECT_EQ(d.text(114), "Palatino, Fet, 36, ");
    EXPECT_EQ(d.text(102), PresetFottext());
    EXPECT_EQ(d.number(107), 1);
    EXPECT_FALSE(d.flag(108));
    // Control 200 + n belongs to avslutningsbild(n), as the storing test shows with 202 and 221.
    EXPECT_TRUE(d.flag(202));  // picture 2 only
    EXPECT_FALSE(d.flag(201));
    EXPECT_EQ(d.number(128), 2);
}

TEST_F(EditorsTest, KlartClampsAndStoresEverythingAndSaysTheName) {
    const struct {
        int columns, scale, wantColumns, wantScale;
    } cases[] = {{0, 25, 1, 20}, {9, 0, 8, 1}, {-3, 20, 1, 20}, {4, 7, 4, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        // All four cases edit the same setting, and both expected numbers differ from those of the
        // case before, so a number that was not stored would show up as the previous value.
        PrintSettingDialog d(settings, ports(), &files);
        d.setText(101, "Kansliet, liggande");
        d.setText(102, "Orienteringsklubben");
        d.setNumber(107, c.columns);
        d.setNumber(128, c.scale);
        d.setFlag(108, true);
        d.setFlag(202, false);
        d.setFlag(221, true);
        d.setText(127, "/home/klubb/logga.bmp");
        d.setFlag(129, true);
        EXPECT_TRUE(d.ok().close);
        const UtskrInst u = settings.currentPrint().utskrInst();
        EXPECT_EQ(u.printer().kolumner(), c.wantColumns);
        EXPECT_EQ(u.bildSkala(), c.wantScale);
        EXPECT_TRUE(u.printer().forhandstitt());
        EXPECT_FALSE(u.avslutningsbild(2));
        EXPECT_TRUE(u.avslutningsbild(21));
        EXPECT_EQ(u.bildfil(), "/home/klubb/logga.bmp");
        EXPECT_TRUE(u.bildAktiv());
        EXPECT_EQ(settings.currentPrint().fottext(), "Orienteringsklubben");
        EXPECT_EQ(settings.currentPrintName(), "Kansliet, liggande");
        EXPECT_EQ(ui.statusLines.back(), "KonfigNamn: \"Kansliet, liggande\"");
    }
}

// The dialog edits a copy of its own. The first one changes printer, font and columns and is
// dropped without ok(), so the stored bytes have to be the same as before; the second goes through
// ok() and has to store its changes.
TEST_F(EditorsTest, NothingChangesUntilKlart) {
    const auto before = settings.currentPrint().bytes();
    {
        PrintSettingDialog d(settings, ports(), &files);
        choice.act = [](PrinterChoice& c) {
            c.selected = 0;  // Arkiv
            c.setup();
            c.ok();
        };
        d.button(118);
        EXPECT_EQ(d.text(119), "Arkiv,CUPS,usb://arkiv");
        // The answer is a size in tenths of a point. 105 is shown as 10 here and 115 is stored as
        // 12 below, so a half goes to the even number.
        fonts.answer = 105;
        d.button(115);
        EXPECT_EQ(d.text(112), "Liberation Mono, Fet, 10, ");
        d.setNumber(107, 3);
    }  // closed without Klart
    EXPECT_EQ(settings.currentPrint().bytes(), before);

    PrintSettingDialog d(settings, ports(), &files);
    // choice.act is still set from the first dialog, so this press picks Arkiv again.
    d.button(118);
    fonts.answer = 115;
    d.button(116);
    fonts.answer = std::nullopt;
    d.button(117);  // cancelled: its size becomes 0 and the height is shown
    EXPECT_EQ(d.text(114), "Palatino, Fet, 36, ");
    ASSERT_TRUE(d.ok().close);
    PrinterBlock pb = settings.currentPrint().printer();
    EXPECT_EQ(pb.printerText(), "Arkiv,CUPS,usb://arkiv");
    EXPECT_EQ(pb.mellanPt(), 12);
    EXPECT_EQ(pb.litenPt(), 0);
    EXPECT_EQ(pb.mellanFont().faceName(), "Liberation Mono");
    EXPECT_EQ(pb.orientation(), 2);  // what the driver's dialog chose
}

// The weight counts as bold only above 500: 501 with italic gives F-Kursiv, 500 gives Normal. The
// size fills at least two places, hence the extra blank before 8, and a size of 0 is replaced by
// the font's height, here -56.
TEST_F(EditorsTest, FontTextsByWeightAndSlant) {
    std::array<uint8_t, 50> bytes{};
    // The font is read and written directly in bytes, so the array has to outlive f.
    FontDesc f(bytes.data());
    f.setFaceName("Arial");
    f.setHeight(-56);
    const struct {
        int weight;
        bool italic;
        int16_t points;
        const char* text;
    } cases[] = {{700, false, 12, "Arial, Fet, 12, "},     {501, true, 8, "Arial, F-Kursiv,  8, "},
                 {500, false, 0, "Arial, Normal, -56, "}, {400, true, 24, "Arial, Kursiv, 24, "}};
    for (const auto& c : cases) {
        f.setWeight(int16_t(c.weight));
        f.setItalic(c.italic);
        EXPECT_EQ(PrinterSettingsDialog::FontText(f, c.points), c.text);
    }
}

TEST_F(EditorsTest, ThePictureFileIsChosenWithTheOpenDialog) {
    PrintSettingDialog d(settings, ports(), &files);
    d.setText(127, "/home/klubb/bilder/gammal.bmp");
    d.button(126);  // cancelled
    ASSERT_EQ(files.seen.size(), 1u);
    EXPECT_EQ(files.seen[0].kind, FileDialogKind::Open);
    EXPECT_TRUE(files.seen[0].mustExist);
    EXPECT_EQ(files.seen[0].title, "Välj filnamn"_ansi);
    // The start directory is the current path up to and including its last slash. The old file
    // name is not carried over; a pattern takes its place.
    EXPECT_EQ(files.seen[0].directory, "/home/klubb/bilder/");
    EXPECT_EQ(files.seen[0].fileName, "*.BMP");
    ASSERT_EQ(files.seen[0].filters.size(), 1u);
    EXPECT_EQ(files.seen[0].filters[0].name, "Windows Bitmap");
    EXPECT_EQ(files.seen[0].filters[0].patterns, "*.bmp;*.BMP");
    EXPECT_EQ(d.text(127), "/home/klubb/bilder/gammal.bmp");

    files.answer = "/home/klubb/bilder/älg.bmp"_ansi;
    d.button(126);
    EXPECT_EQ(d.text(127), "/home/klubb/bilder/älg.bmp"_ansi);
}

// Help is found by keyword or by context number. Picture box 215 shares the keyword of the file
// name field 127, while 107 has a context and an empty keyword.
TEST_F(EditorsTest, PrintSettingHelp) {
    PrintSettingDialog d(settings, ports(), &files);
    EXPECT_EQ(d.helpFor(101).context, 0);
    EXPECT_EQ(d.helpFor(102).context, 0);
    EXPECT_EQ(d.helpFor(118).keyword, "välj"_ansi);
    EXPECT_EQ(d.helpFor(127).keyword, "avslutningsbilder");
    EXPECT_EQ(d.helpFor(215).keyword, "avslutningsbilder");
    EXPECT_EQ(d.helpFor(107).context, 41002);
    EXPECT_EQ(d.helpFor(107).keyword, "");
}

// The width 12345 does not fit its field, so reading all fields back would damage it; ok() leaves
// an unedited field as it was stored. Negative margins and 0 copies are kept as entered, but 10
// across becomes 8.
TEST_F(EditorsTest, LabelSetupStoresOnlyWhatTheUserChanged) {
    EtikettInst& e = settings.currentLabel();
    e.setBredd(12345);  // more than the four characters of its field
    // A local copy, unlike e, which refers to the setting itself. The new name is therefore
    // checked in name and not in settings.
    Text name = settings.currentLabelName();
    LabelSetupDialog d(e, name, ports());
    EXPECT_EQ(d.caption(), "Etikettinställning"_ansi);
    EXPECT_EQ(d.number(102), 110);
    EXPECT_EQ(d.number(106), 20);
    EXPECT_EQ(d.number(104), 2);
    EXPECT_TRUE(d.flag(111));
    d.setNumber(102, -40);
    d.setNumber(106, -150);
    d.setNumber(104, 10);
    d.setNumber(110, 0);
    d.setFlag(111, false);
    d.setText(101, "Laser 2x7 kansliet");
    ASSERT_TRUE(d.ok().close);
    EXPECT_EQ(e.toppmarginal(), -40);
    EXPECT_EQ(e.vanstermarginal(), -150);
    EXPECT_EQ(e.antalIBredd(), 8);  // at most 8 across
    EXPECT_EQ(e.kopiorAvVarje(), 0);
    EXPECT_EQ(e.bredd(), 12345);  // left as it was
    EXPECT_FALSE(e.bilder());
    EXPECT_EQ(name, "Laser 2x7 kansliet");
    EXPECT_EQ(ui.statusLines.back(), "KonfigNamn: \"Laser 2x7 kansliet\"");
}

// Nothing is edited here, yet ok() stores the values shown, because the setup was blank. Controls
// 102 to 110 match indexes 0 to 8 of BlankValues(): the top margin 50 is index 0 and the 1 copy is
// index 8.
TEST_F(EditorsTest, ABlankLabelSetupStartsFromTheDialogsOwnValues) {
    EtikettInst e;
    Text name;
    LabelSetupDialog d(e, name, ports());
    const auto blank = LabelSetupDialog::BlankValues();
    for (int ctl = 102; ctl <= 110; ++ctl) EXPECT_EQ(d.number(ctl), blank[std::size_t(ctl - 102)]) << ctl;
    ASSERT_TRUE(d.ok().close);
    EXPECT_EQ(e.toppmarginal(), 50);
    EXPECT_EQ(e.antalIBredd(), 3);
    EXPECT_EQ(e.kopiorAvVarje(), 1);
}

TEST_F(EditorsTest, AndraValdOpensTheEditorsAndRenamesTheListEntry) {
    struct View : SettingEditorsView {
        // False plays the Avbryt button: the && in run then skips d.ok(), so the typed name is
        // dropped with the dialog.
        bool klart = true;
        std::vector<std::string> opened;
        bool run(PrintSettingDialog& d) override {
            opened.push_back("DLG_PR");
            d.setText(101, "Ny utskrift");
            return klart && d.ok().close;
        }
        bool run(LabelSetupDialog& d) override {
            opened.push_back("DLG_ETIKETT");
            d.setText(101, "Ny etikett");
            return klart && d.ok().close;
        }
    } view;
    // k gets the address of editors, so editors has to outlive it. Having editors is also what
    // enables the two change buttons checked below.
    SettingEditors editors{view, ports(), &files};
    settings.SelectPrintSetting(3);
    KonfigDialog k(settings, &editors);
    k.open();
    EXPECT_TRUE(k.enabled(KonfigDialog::kAndraUtskrift));
    EXPECT_TRUE(k.enabled(KonfigDialog::kAndraEtikett));
    EXPECT_TRUE(k.editPrint());
    // The entry is renamed in the open dialog's list as well as in the settings, with no new
    // open(). Row 2 is setting 3, selected above.
    EXPECT_EQ(k.printNames[2], "Ny utskrift");
    EXPECT_EQ(k.printRow, 2);
    EXPECT_EQ(settings.currentPrintName(), "Ny utskrift");
    EXPECT_TRUE(k.editLabel());
    EXPECT_EQ(k.labelNames[0], "Ny etikett");
    EXPECT_EQ(settings.currentLabelName(), "Ny etikett");

    view.klart = false;  // Avbryt: the name stays
    EXPECT_FALSE(k.editLabel());
    EXPECT_EQ(settings.currentLabelName(), "Ny etikett");
    // Three entries, because the editor that was cancelled had been opened too.
    EXPECT_EQ(view.opened, (std::vector<std::string>{"DLG_PR", "DLG_ETIKETT", "DLG_ETIKETT"}));

    // The edited setting reaches the file when another one becomes current.
    settings.SelectPrintSetting(4);
    std::ifstream in(tmp / "RUZU.VOZ", std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    // The edited setting is number 3, so 2 * 1871 steps over settings 1 and 2.
    EXPECT_EQ(le16(file.data() + 24047 + 2 * 1871 + 146 + 1489), 1);
}
