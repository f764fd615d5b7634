/*
 * Checks the line-based import/export file from its parsers up to whole files on disk: cutting
 * fields, recognising section headers, reading numbers and amounts, building the dialog request,
 * then opening, writing, reading and closing. The file tests open first, move lines and close
 * last, because the close hands out the counts and writes the closing status line. Text is ANSI in
 * memory and code page 850 on disk, which is why file contents are compared as raw bytes and
 * messages as UTF-8.
 */
#include <gtest/gtest.h>

#include "exchange_fixture.h"
#include "exchange/ixport_file.h"

using namespace tallux;
using tallux::test::U;

TEST(IxportField, FieldsAreCutAtCommasWithTrailingBlanksRemovedAndLeadingKept) {
    struct Case {
        const char* line;
        int n;
        const char* want;
    } cases[] = {
        {"a,b,c", 1, "a"},          {"a,b,c", 3, "c"},       {"a,b,c", 4, ""},
        {"a,b,c", 5, ""},           {" Andersson  ,x", 1, " Andersson"},
        {"a,,c", 2, ""},            {"a,b,", 3, ""},         {"", 1, ""},
        {"x", 0, ""},               {"a, b ,c", 2, " b"},
    };
    // Fields are numbered from 1. Number 0 and numbers past the last field give an empty text,
    // just as a field that is present but empty does, so the result alone cannot tell them apart.
    for (const auto& c : cases) EXPECT_EQ(IxportField(c.line, c.n), c.want) << c.line << " #" << c.n;
}

TEST(IxportSections, HeadersAreFoundByUpperCasedSubstringInTableOrder) {
    EXPECT_EQ(FindIxportSection("*MedlAnm"), kSectionMedlanm);
    EXPECT_EQ(FindIxportSection("*MEDLANM"), kSectionMedlanm);
    EXPECT_EQ(FindIxportSection("*Personer 1999"), kSectionPersoner);
    EXPECT_EQ(FindIxportSection("*personer"), kSectionPersoner);
    EXPECT_EQ(FindIxportSection(utf8ToAnsi("*TÄVLING")), kSectionTavling);
    EXPECT_EQ(FindIxportSection("*Laganm"), kSectionLaganm);
    EXPECT_EQ(FindIxportSection("*AnmVal"), kSectionAnmVal);
    EXPECT_EQ(FindIxportSection("*Bas"), kSectionBas);
    EXPECT_EQ(FindIxportSection("*Klubb"), kSectionUnknown);
    // "*Bas" comes first in the table, so a header holding both is a *Bas header.
    EXPECT_EQ(FindIxportSection("*Personer*Bas"), kSectionBas);
    // The lines values of the first six sections in table order. That order also decides which
    // section wins when a header matches two, so moving an entry changes more than this check.
    int lines[] = {14, 1, 5, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(IxportSections()[static_cast<std::size_t>(i)].lines, lines[i]);
}

TEST(IxportNumbers, InvalidTextReadsAsZeroAndOverflowIsSeen) {
    EXPECT_EQ(ParseIxportInteger("  -12").value, -12);
    EXPECT_EQ(ParseIxportInteger("+7").value, 7);
    EXPECT_FALSE(ParseIxportInteger("").valid);
    EXPECT_FALSE(ParseIxportInteger("12a").valid);
    // One stray character makes the whole field invalid; the leading 12 is not kept.
    EXPECT_EQ(ParseIxportInteger("12a").value, 0);
    EXPECT_TRUE(ParseIxportInteger("99999999999999999999999").overflow);
    struct Case {
        const char* field;
        Money want;
        bool valid;
    };
    // Halves of an öre round away from zero: 12.345 gives 12.35 and -0.005 gives -0.01, while
    // 12.3449 stays at 12.34. The largest amount accepted is 10 to the power 15 kronor; one krona
    // more is invalid and reads as 0.
    const Case amounts[] = {
        {"100.00", 100_kr, true}, {" -5.50", -5.5_kr, true}, {"65", 65_kr, true},    {"+7.5", 7.5_kr, true},
        {".25", 0.25_kr, true},   {"3.", 3_kr, true},        {"12.345", 12.35_kr, true},  // to the nearest öre
        {"12.3449", 12.34_kr, true}, {"-0.005", -0.01_kr, true}, {"1000000000000000", 1'000'000'000'000'000_kr, true},
        {"1,5", 0_kr, false},     {"x", 0_kr, false},        {"", 0_kr, false},     {"1.2.3", 0_kr, false},
        {"1e5", 0_kr, false},     {"1000000000000001", 0_kr, false},  // beyond what an amount field holds
    };
    for (const auto& c : amounts) {
        // Starts as the opposite of the wanted answer, so the check below fails if the parser
        // leaves the flag untouched.
        bool valid = !c.valid;
        EXPECT_EQ(ParseIxportAmount(c.field, &valid), c.want) << '"' << c.field << '"';
        EXPECT_EQ(valid, c.valid) << '"' << c.field << '"';
    }
}

TEST(FileDialogSpec, AnExtensionIsAddedToTheFilterAndThePathIsSplit) {
    // The path is cut after its last slash, and the extension of "klubb.txt" ends up in two
    // places: as "*.txt" behind the given pattern and as the default extension.
    auto s = BuildFileDialogSpec(FileDialogKind::Open, true, "/home/k/exp/klubb.txt", "import/export|*.*|", "T");
    ASSERT_EQ(s.filters.size(), 1u);
    EXPECT_EQ(s.filters[0].name, "import/export");
    EXPECT_EQ(s.filters[0].patterns, "*.*;*.txt");
    EXPECT_EQ(s.directory, "/home/k/exp/");
    EXPECT_EQ(s.fileName, "klubb.txt");
    EXPECT_EQ(s.defaultExtension, "txt");
    EXPECT_EQ(U(s.caption), "Öppna");
    EXPECT_EQ(s.fileNameLabel, "Fil&namn:");
    EXPECT_EQ(s.directoriesLabel, "&Kataloger:");
    EXPECT_EQ(s.formatLabel, "&Filformat:");
    EXPECT_EQ(s.drivesLabel, "&Enheter:");
    EXPECT_EQ(U(s.helpButton), "&Hjälp");
    // A path that ends in a slash has no file name to offer, and the filter stays as it was given.
    auto d = BuildFileDialogSpec(FileDialogKind::Save, false, "/home/k/exp/", "import/export|*.*|", "T");
    EXPECT_EQ(d.filters[0].patterns, "*.*");
    EXPECT_EQ(d.fileName, "");
}

namespace {
struct CancelDialog : FileDialog {
    std::vector<FileDialogSpec> seen;
    std::optional<Text> choose(const FileDialogSpec& s) override {
        seen.push_back(s);
        return std::nullopt;
    }
};
}  // namespace

TEST(IxportFileOps, WritingGivesCodePage850WithCrLfAndTheStatusLineCountsLines) {
    test::Installation inst(false);
    std::string path = inst.dir / "ut.txt";
    FixedFileDialog dialog(utf8ToAnsi(path));
    IxportFile f(inst.ui, &dialog);
    Text dirPath = utf8ToAnsi(inst.dir.str());
    // 'C' creates a file through the save dialog; 'O', used in the next test, asks for a file that
    // must already exist.
    ASSERT_TRUE(f.OpenIxportFile('C', 3, dirPath));
    EXPECT_EQ(U(dialog.lastSpec.title), "Spara fil som...");
    EXPECT_EQ(dialog.lastSpec.directory, utf8ToAnsi(inst.dir.str()) + "/");
    EXPECT_EQ(dirPath, utf8ToAnsi(inst.dir.str()));  // the chosen file's directory
    EXPECT_TRUE(f.WriteIxportLine(utf8ToAnsi("Åsa Öberg")));
    EXPECT_TRUE(f.WriteIxportLine(""));
    // One item is logged for two written lines, so the close below gives a = 1 and l = 2; the
    // empty line counts as a line.
    f.LogExported("x", 1, 230);
    EXPECT_EQ(inst.ui.progressLines.size() >= 1, true);
    int32_t a, m, l;
    f.CloseIxportFile(a, m, l);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(a, 1);
    // In code page 850 Å is 8F and Ö is 99. The literal is split after \x99 because the b and e of
    // "berg" are hex digits and would be read as part of the escape. The empty line leaves only
    // its CR LF.
    EXPECT_EQ(test::readBytes(path), std::string("\x8F" "sa \x99" "berg\r\n\r\n"));
    // rfind from position 0 tests the beginning only, so whatever follows "000" on the status line
    // is left open.
    EXPECT_EQ(inst.ui.lastStatus().rfind("Import/export av    2 rader 000", 0), 0u) << inst.ui.lastStatus();
}

TEST(IxportFileOps, ACancelledDialogReportsNoLinesAndLeavesThePath) {
    test::Installation inst(false);
    CancelDialog dialog;
    IxportFile f(inst.ui, &dialog);
    Text p = "/tmp/somewhere";
    EXPECT_FALSE(f.OpenIxportFile('O', 4, p));
    ASSERT_EQ(dialog.seen.size(), 1u);
    EXPECT_EQ(U(dialog.seen[0].title), "Välj filnamn");
    EXPECT_TRUE(dialog.seen[0].mustExist);
    EXPECT_EQ(dialog.seen[0].directory, "/tmp/somewhere/");
    // Closing is allowed after an open that was cancelled; it still writes the status line, with 0
    // lines.
    f.CloseIxportFile();
    EXPECT_EQ(p, "/tmp/somewhere");
    EXPECT_EQ(inst.ui.lastStatus(), "Import/export av    0 rader 000");
}

TEST(IxportFileOps, AFileThatCannotBeCreatedOrOpenedIsNamedOnTheStatusLine) {
    test::Installation inst(false);
    // The directory "nope" is never made, so creating a file in it has to fail although the dialog
    // itself gave an answer.
    FixedFileDialog dialog(utf8ToAnsi(inst.dir / "nope/x.txt"));
    IxportFile f(inst.ui, &dialog);
    Text p = utf8ToAnsi(inst.dir.str());
    EXPECT_FALSE(f.OpenIxportFile('C', 3, p));
    // The / binds tighter than the +, so the path is joined first and then put between the quotes.
    EXPECT_EQ(U(inst.ui.lastStatus()), "Kan ej öppna/skapa ixportfilen \"" + inst.dir / "nope/x.txt" + "\"");
    f.CloseIxportFile();
    // No dialog is handed over here: OpenImportFile gets its path from the caller and does not ask
    // for one.
    IxportFile g(inst.ui);
    EXPECT_FALSE(g.OpenImportFile(utf8ToAnsi(inst.dir / "saknas.txt"), 4));
    EXPECT_EQ(U(inst.ui.lastStatus()), "Kan ej öppna IxportFile: \"" + inst.dir / "saknas.txt" + "\" Hittar ej filen");
    g.Abandon();
}

TEST(IxportFileOps, ReadingCutsLongLinesAcceptsBareLfAndKeepsBlankLines) {
    test::Installation inst(false);
    // 255 characters is the limit for a line. One line goes far beyond it and one meets it
    // exactly, to catch a cut that is one character off.
    const std::string longLine(10000, 'x');
    const std::string exact(255, 'y');
    std::string path = inst.writeRaw("in.txt", longLine + "\r\nnext\n" + exact + "\r\n   \r\n\x8F" + "ke");
    IxportFile f(inst.ui);
    ASSERT_TRUE(f.OpenImportFile(utf8ToAnsi(path), 0));
    EXPECT_EQ(U(inst.ui.lastStatus()), "IxportFile " + path + " öppen..");
    Text line;
    std::vector<Text> got;
    while (f.ReadIxportLine(line)) got.push_back(line);
    // The 9745 characters cut from the first line do not come back as a line of their own, and the
    // last line counts although no line end follows it.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], std::string(255, 'x'));
    EXPECT_EQ(got[1], "next");
    EXPECT_EQ(got[2], exact);
    EXPECT_EQ(got[3], "   ");
    EXPECT_EQ(U(got[4]), "Åke");
    EXPECT_TRUE(f.IxportEof());
    EXPECT_EQ(f.lines(), 5);
    f.CloseIxportFile();
}

namespace {
// A run whose progress lines reach nobody (tallux-cli --quiet).
struct UnseenProgressUi : test::ScriptedUi {
    bool progressShown() const override { return false; }
};
}  // namespace

// An item counts as written once its lines are in the file: at once while
// the progress is shown, else when the gathered lines go out (at the close
// here), and never when that write fails.
TEST(IxportFileOps, AnExportedItemCountsOnceItsLinesReachedTheFile) {
    test::Installation inst(false);
    // On Linux /dev/full can be opened but refuses each write for lack of space, so the open
    // succeeds and the failure shows only when the gathered lines are written.
    struct Case {
        bool shown;
        std::string path;
        int32_t counted;
    } cases[] = {{true, inst.dir / "shown.txt", 2}, {false, inst.dir / "unseen.txt", 2}, {false, "/dev/full", 0}};
    for (const auto& c : cases) {
        test::ScriptedUi shownUi;
        UnseenProgressUi unseenUi;
        // Both choices are objects that outlive f, and the reference keeps the override of
        // progressShown in force; a copy into a ScriptedUi would lose it.
        test::ScriptedUi& ui = c.shown ? shownUi : unseenUi;
        FixedFileDialog dialog(utf8ToAnsi(c.path));
        IxportFile f(ui, &dialog);
        Text dirPath = utf8ToAnsi(inst.dir.str());
        ASSERT_TRUE(f.OpenIxportFile('C', 3, dirPath)) << c.path;
        EXPECT_EQ(f.showsProgress(), c.shown);
        for (const char* l : {"Erik", "Åsa"}) {
            EXPECT_TRUE(f.WriteIxportLine(utf8ToAnsi(l)));
            f.LogExported(c.shown ? utf8ToAnsi(l) : Text(), 1, 2);
        }
        if (c.shown) {
            EXPECT_EQ(f.added(), 2);
            // Read while f is still open, which proves that the lines went through to the disk and
            // were not waiting in a buffer.
            EXPECT_EQ(test::readBytes(c.path), "Erik\r\n\x8Fsa\r\n");  // before the close
            EXPECT_FALSE(ui.progressLines.empty());
        } else {
            // Both items have been logged, but their lines are still held back, so neither counts
            // yet.
            EXPECT_EQ(f.added(), 0);
            EXPECT_TRUE(ui.progressLines.empty());
        }
        int32_t a, m, l;
        f.CloseIxportFile(a, m, l);
        EXPECT_EQ(a, c.counted) << c.path;
        // Lines are counted as they are handed over, so this is 2 even for the failed write, where
        // the item count a is 0.
        EXPECT_EQ(l, 2);
        EXPECT_EQ(f.writeFailed(), c.counted == 0) << c.path;
        if (c.counted > 0) EXPECT_EQ(test::readBytes(c.path), "Erik\r\n\x8Fsa\r\n");
        else {
            // The user must be told of a failed write in a message box, since the writes before
            // the close all returned true.
            ASSERT_FALSE(ui.boxes.empty());
            EXPECT_NE(ansiToUtf8(ui.boxes.back().text).find("kunde inte skrivas klart"), std::string::npos);
        }
    }
}
