/*
 * Checks the message, progress, number prompt and info box functions against a scripted Ui. The
 * style number chooses between the status line and the kinds of box, and the text passes through
 * MessageText, shared state kept in OEM, so a test that depends on an older text sets it first.
 * Progress calls go through a ProgressStack, which decides which of them reach the Ui.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/messages.h"
#include "store/version.h"
#include "scripted_ui.h"
#include "store/text.h"

using namespace tallux;
using tallux::test::ScriptedUi;

namespace {

std::string u(std::string_view ansi) { return ansiToUtf8(ansi); }
// Goes by way of ANSI, where the conversion to OEM starts; MessageText holds its text in the
// resulting form.
std::string oem(std::string_view utf8) { return AnsiToOemText(utf8ToAnsi(utf8)); }

// Records the line numbers the progress window was given, and can refuse to
// create a window.
struct ProgressUi : ScriptedUi {
    bool refuse = false;
    std::vector<int> lineNumbers;
    int opens = 0, closes = 0;
    bool progressOpen(int lines, std::string_view title, bool cancel) override {
        // The attempt is counted even when refused, while the depth and titles kept by ScriptedUi
        // stay untouched.
        ++opens;
        if (refuse) return false;
        return ScriptedUi::progressOpen(lines, title, cancel);
    }
    void progressLine(int line, std::string_view ansi) override {
        lineNumbers.push_back(line);
        ScriptedUi::progressLine(line, ansi);
    }
    void progressClose() override {
        ++closes;
        ScriptedUi::progressClose();
    }
};

}  // namespace

TEST(ShowMessage, KindsCaptionsAndResults) {
    struct Case {
        int style;
        std::deque<BoxAnswer> answer;
        bool result;
        const char* caption;  // empty: the status line
        BoxKind kind;
    };
    // No, Abort and Cancel come back as false, while Ignore counts as true just as Retry does. The
    // empty queue of the first case is not drawn on, as style 0 puts up no box.
    const std::vector<Case> cases = {
        {0, {}, true, "", BoxKind::Info},
        {100, {BoxAnswer::Yes}, true, "??", BoxKind::YesNo},
        {100, {BoxAnswer::No}, false, "??", BoxKind::YesNo},
        {200, {BoxAnswer::Ok}, true, "info", BoxKind::Info},
        {300, {BoxAnswer::Abort}, false, "error", BoxKind::AbortRetryIgnore},
        {300, {BoxAnswer::Retry}, true, "error", BoxKind::AbortRetryIgnore},
        {300, {BoxAnswer::Ignore}, true, "error", BoxKind::AbortRetryIgnore},
        {200, {BoxAnswer::Cancel}, false, "info", BoxKind::Info},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ScriptedUi ui;
        ui.boxAnswers = c.answer;
        EXPECT_EQ(ShowMessage(ui, c.style, "Klart"), c.result);
        if (*c.caption == 0) {
            ASSERT_EQ(ui.statusLines.size(), 1u);
            EXPECT_EQ(ui.statusLines[0], "Klart");
            EXPECT_TRUE(ui.boxes.empty());
        } else {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].caption, c.caption);
            EXPECT_EQ(ui.boxes[0].kind, c.kind);
            EXPECT_EQ(ui.boxes[0].text, "Klart");
        }
    }
}

TEST(ShowMessage, CatalogueDetailsAndTheSharedText) {
    struct Case {
        int style;
        const char* shown;
    };
    // Styles 0 and 34 must show nothing even though an older text is waiting in MessageText. Style
    // 239 is the one box here: 200 for the info box plus detail 39.
    const std::vector<Case> cases = {
        {7, "Datafiler saknas/ ej i aktuellt bibliotek"},
        {31, "Filerna öppna...."},
        {33, "Filerna stängda.."},
        {36, "Printerutskriften klar..!"},
        {239, "Databas ej vald/ datafiler saknas!"},
        {0, ""},
        {34, ""},
        {12, "kvar från förut"},  // other details show MessageText as it stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ScriptedUi ui;
        MessageText() = oem("kvar från förut");
        EXPECT_TRUE(ShowMessage(ui, c.style));
        std::string shown = c.style < 100 ? ui.lastStatus() : ui.boxes.at(0).text;
        EXPECT_EQ(u(shown), c.shown);
    }
    EXPECT_EQ(CatalogueNumberForDetail(31), 325);
    EXPECT_EQ(CatalogueNumberForDetail(39), 330);
    EXPECT_EQ(CatalogueNumberForDetail(8), 0);
}

TEST(ShowMessage, OemTextIsShownInAnsiAndCutAt160) {
    ScriptedUi ui;
    // "Tävlingsår" in code page 850: ä = 0x84, å = 0x86.
    ShowMessage(ui, 0, "T\x84vlings\x86r");
    EXPECT_EQ(u(ui.lastStatus()), "Tävlingsår");
    // The shared text stays in OEM; the conversion applies to what is shown.
    EXPECT_EQ(MessageText(), "T\x84vlings\x86r");

    ShowMessage(ui, 0, std::string(200, 'x'));
    EXPECT_EQ(ui.lastStatus(), std::string(160, 'x'));
    // The cut reaches the shared text as well: 200 characters become 160 in both places.
    EXPECT_EQ(MessageText().size(), 160u);

    ShowAnsiMessage(ui, 200, "Medlemmen är borttagen"_ansi);
    EXPECT_EQ(u(ui.boxes.back().text), "Medlemmen är borttagen");
    EXPECT_EQ(u(OemToAnsiText(MessageText())), "Medlemmen är borttagen");
}

TEST(Progress, OneStackPerUiNestsAcrossCallersAndANewUiStartsEmpty) {
    ProgressUi a;
    ProgressOf(a).open(3, "yttre", false);
    ProgressOf(a).open(3, "inre", false);  // another caller, the same stack
    EXPECT_EQ(ProgressOf(a).level(), 2);
    EXPECT_EQ(a.progressDepth, 2);
    ProgressOf(a).line(2, "rad");
    EXPECT_EQ(a.lineNumbers, std::vector<int>{1});
    ProgressUi b;
    // The first Ui still has two windows open at this point, so a stack shared between them would
    // give 2.
    EXPECT_EQ(ProgressOf(b).level(), 0);
    ProgressOf(b).open(3, "b", false);
    EXPECT_EQ(b.opens, 1);
    ProgressOf(b).close();
    EXPECT_EQ(b.closes, 1);
    EXPECT_EQ(a.opens, 2);  // the first Ui saw nothing of the second
}

TEST(Progress, LineMapping) {
    const std::vector<std::pair<int, int>> cases = {{2, 1}, {3, 2}, {9, 8}, {10, 1}, {17, 8}, {18, 1}, {1, 8}, {0, 7}};
    for (auto [n, line] : cases) EXPECT_EQ(ProgressStack::shownLine(n), line) << n;
}

TEST(Progress, NestsThreeWindowsAndCountsTheFourth) {
    ProgressUi ui;
    ProgressStack p(ui);
    p.open(3, "Indexerar \"/data/Medl01\"", true);
    p.open(10, "b", false);
    p.open(2, "c", false);
    EXPECT_EQ(ui.progressDepth, 3);
    p.open(2, "d", false);  // only counted
    EXPECT_EQ(ui.opens, 3);
    // The level goes on to 4 with three windows open, so the first close below pairs with the
    // counted open and leaves the third window standing.
    EXPECT_EQ(p.level(), 4);
    p.line(2, "Indexrecord:   12");  // goes to the third window
    EXPECT_EQ(ui.lineNumbers, std::vector<int>{1});
    p.close();  // the fourth: nothing to destroy
    EXPECT_EQ(ui.closes, 0);
    EXPECT_EQ(ui.progressDepth, 3);
    p.close();
    p.close();
    p.close();
    EXPECT_EQ(ui.closes, 3);
    EXPECT_EQ(p.level(), 0);
    p.close();  // one close too many changes nothing
    EXPECT_EQ(ui.closes, 3);
    EXPECT_EQ(ui.progressTitles.front(), "Indexerar \"/data/Medl01\"");
}

TEST(Progress, LinesAreConvertedAndCancelIsAsked) {
    ProgressUi ui;
    ui.cancelAfterLines = 2;
    ProgressStack p(ui);
    EXPECT_FALSE(p.cancelled());  // nothing open
    p.open(4, "Utskrift", true);
    p.line(2, "Medlem: \x94stberg");  // ö in code page 850
    // One line has arrived and cancelAfterLines is 2, so the answer changes with the next line.
    EXPECT_FALSE(p.cancelled());
    p.line(3, "rad 2");
    EXPECT_TRUE(p.cancelled());
    EXPECT_EQ(u(ui.progressLines[0]), "Medlem: östberg");
    EXPECT_EQ(ui.lineNumbers, (std::vector<int>{1, 2}));
    p.close();
}

TEST(Progress, AWindowThatCannotBeCreatedSaysSo) {
    ProgressUi ui;
    ui.refuse = true;
    ProgressStack p(ui);
    p.open(3, "x", true);
    EXPECT_EQ(ui.lastStatus(), "Kan ej skapa dialog");
    // No window came up, so neither this line nor the close below may reach the Ui.
    p.line(2, "ingenstans");
    EXPECT_TRUE(ui.lineNumbers.empty());
    p.close();
    EXPECT_EQ(ui.closes, 0);
}

TEST(AskNumber, PromptRules) {
    ScriptedUi ui;
    // Taken front first: the second prompt gets nullopt, a cancelled prompt, which must come
    // through without falling back to the 7 passed in.
    ui.numberAnswers = {42, std::nullopt};
    EXPECT_EQ(AskNumber(ui, "", 7), 42);
    EXPECT_EQ(AskNumber(ui, std::string(100, 'p'), 7), std::nullopt);
    ASSERT_EQ(ui.numberPrompts.size(), 2u);
    EXPECT_EQ(ui.numberPrompts[0], "Ange ett tal:");
    // A prompt of 100 characters is cut to 79, and the empty one above is replaced by a default
    // wording.
    EXPECT_EQ(ui.numberPrompts[1], std::string(79, 'p'));
    EXPECT_EQ(NumberPrompt("Antal kopior:"), "Antal kopior:");
}

TEST(InfoBox, TextByFileState) {
    FileStates s;
    const std::string head = "TALLUX 1.70 28687WINbtre\r\n/home/klubb/data/TALLUX\r\n";
    EXPECT_EQ(InfoBoxText(s, "/home/klubb/data", "TALLUX"), head);

    s.clubDbReady = true;
    s.clubCount = 3;
    EXPECT_EQ(InfoBoxText(s, "/home/klubb/data", "TALLUX"), head + "Klubbar...\t   3\t[   8]\t  7892\r\n");

    s.membersOpen = true;
    s.members = 1234;
    s.competitions = 17;  // no year open: shown as 0
    s.teams = 4;
    // The rows now hold ä, one byte in ANSI and two in UTF-8, so the text needs u() before it is
    // compared with these literals.
    EXPECT_EQ(u(InfoBoxText(s, "/home/klubb/data", "TALLUX")),
              head + "Klubbar...\t   3\t[   8]\t  7892\r\n"
                     "Medlemmar.\t1234\t[1400]\t  1113\r\n"
                     "Tävlingar.\t   0\t[---]\t  5318\r\n"
                     "Lagtävling\t   0\t[  10]\t   741\r\n");
    // Only the flag changes here; the 17 and 4 set earlier now come through.
    s.yearOpen = true;
    std::string t = u(InfoBoxText(s, "/home/klubb/data", "TALLUX"));
    EXPECT_NE(t.find("Tävlingar.\t  17\t[---]\t  5318\r\n"), std::string::npos);
    EXPECT_NE(t.find("Lagtävling\t   4\t[  10]\t   741\r\n"), std::string::npos);
}
