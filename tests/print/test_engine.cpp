/*
 * Runs the print engine against a recording surface and checks where text, rules and pictures
 * land, and which job calls reach the printer. A report begins with prinit, writes with prlines
 * and prline, may add closing pictures with prpictures, and ends with prexit, which releases the
 * surface that most checks then read. Expected positions are spelled out as the page origin plus
 * an offset, so the arithmetic shows which font or line height they depend on. Faults, cancelling
 * and abnormal program end are provoked through the host and must still leave the job ended and
 * the parent window enabled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "workspace/termination.h"
#include "print/pictures.h"
#include "print/print_picture.h"
#include "print_fixture.h"
#include "store/text.h"

using namespace tallux;
using Op = RecordingSurface::Op;

namespace {

struct Engine : test::PrintFixture {
    // Writes medium-font lines until the report reaches the page (or column).
    void writeUntilPage(int page, std::string_view title = "medlemsrapport") {
        // prlines comes before prline because it makes room for the line and breaks the page when
        // there is none. The loop ends with one line already written on the new page.
        while (engine->page() < page) {
            engine->prlines(title, 1);
            engine->prline("rad");
        }
    }
    // Pages count from 0 here but from 1 in engine->page(). The pointers refer to the released
    // surface and are lost when another report releases its own.
    std::vector<const Op*> textsAt(int page, std::string_view text) {
        std::vector<const Op*> v;
        for (const Op* op : out().pageOps(page, Op::Text))
            if (op->text == text) v.push_back(op);
        return v;
    }
};

}  // namespace

// Geometry of A4 at 300 dpi (2480 x 3508): usable 2232 x 3157 from (186, 175).
// Small font 44: line 48, descent 9, 22 wide; medium 56: line 61, 28 wide.
TEST_F(Engine, AReportThatWritesNothingEjectsOnePageWithRuleAndFooter) {
    ASSERT_TRUE(engine->prinit("medlemsrapport", test::CourierSettings()));
    EXPECT_EQ(engine->pageWidth(), 2232);
    EXPECT_EQ(engine->pageHeight(), 3157);
    EXPECT_EQ(engine->fontDepth(), 1);
    EXPECT_FALSE(host.parentEnabled);
    engine->prexit(false);
    EXPECT_TRUE(host.parentEnabled);
    EXPECT_FALSE(host.dialogShown);
    EXPECT_TRUE(ui.boxes.empty());

    EXPECT_EQ(out().calls, (std::vector<std::string>{"startdoc TALLUX:medlemsrapport", "newframe", "enddoc"}));
    auto lines = out().pageOps(0, Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    // The rule is drawn from right to left at 3013, which leaves 3157 - 3013 = 144 units, three
    // small lines, for the footer.
    EXPECT_EQ(std::vector<int>({lines[0]->x, lines[0]->y, lines[0]->x2, lines[0]->y2}),
              std::vector<int>({186 + 2231, 175 + 3013, 186 + 1, 175 + 3013}));
    auto texts = out().pageOps(0, Op::Text);
    // The footer has two text lines even when there is no continuation; the first is then written
    // as an empty string.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "");
    EXPECT_EQ(texts[0]->y, 175 + 3013 + 48);
    EXPECT_EQ(texts[1]->text, "Fottext 2024-03-09 14:05:07");
    // The text has 27 characters of 22 units, 594 in all, so (2232 - 594) / 2 = 819 centres it on
    // the usable width.
    EXPECT_EQ(texts[1]->x, 186 + (2232 - 27 * 22) / 2);
    EXPECT_EQ(texts[1]->y, 175 + 3013 + 96);
    EXPECT_EQ(texts[1]->fontHeight, 44);
    // prinit pushes one font, and balanced use brings the depth back to zero after prexit.
    EXPECT_EQ(engine->fontDepth(), 0);
}

TEST_F(Engine, ALongTitleIsCutTo32AndTheDocumentNameTo32) {
    const std::string title = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40
    ASSERT_TRUE(engine->prinit(title, test::CourierSettings()));
    EXPECT_EQ(engine->title(), title.substr(0, 32));
    // "TALLUX:" takes 7 of the 32 characters, so 25 of the title remain.
    EXPECT_EQ(engine->docName(), "TALLUX:" + title.substr(0, 25));
    EXPECT_EQ(host.text(PrintEngine::kDocName), engine->docName());
    EXPECT_EQ(host.text(PrintEngine::kDeviceText), "CUPS,PDF,CUPS");
    engine->prexit(false);
}

TEST_F(Engine, SixtyPagesReachTheSpoolerAsThreeJobsWithNumberedHeadingsAndFooters) {
    ASSERT_TRUE(engine->prinit("medlemsrapport", test::CourierSettings()));
    writeUntilPage(60);
    engine->prexit(false);

    std::vector<std::string> expected;
    for (int job = 0; job < 3; ++job) {
        expected.push_back("startdoc TALLUX:medlemsrapport");
        // A job holds at most 25 pages, so 60 become 25 + 25 + 10, and each job has its own start
        // and end.
        for (int p = 0; p < (job < 2 ? 25 : 10); ++p) expected.push_back("newframe");
        expected.push_back("enddoc");
    }
    EXPECT_EQ(out().calls, expected);
    EXPECT_EQ(out().pages(), 60);
    for (int page = 2; page <= 60; ++page) {
        const std::string heading = "forts.. \"medlemsrapport\" sida: " + IntRight(page, 3);
        auto h = textsAt(page - 1, heading);
        ASSERT_EQ(h.size(), 1u) << page;
        // Centred on the column in small characters, at the top of the page.
        EXPECT_EQ(h[0]->x, 186 + (101 - 34) / 2 * 22);
        EXPECT_EQ(h[0]->y, 175);
        EXPECT_EQ(h[0]->fontHeight, 44);
        // The footer before the break carries the matching continuation text; page - 2 is the
        // previous page counted from 0.
        EXPECT_EQ(textsAt(page - 2, "\"medlemsrapport\" forts... ").size(), 1u) << page;
    }
    EXPECT_TRUE(textsAt(59, "\"medlemsrapport\" forts... ").empty());
    auto last = textsAt(59, "");  // the last footer's line 1 is empty
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back()->y, 175 + 3013 + 48);
    EXPECT_EQ(host.text(PrintEngine::kPageText), "Sida:  60");

    // After the heading, its rule and an empty line the text goes on at 105.
    auto second = textsAt(1, "rad");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0]->y, 175 + 48 + 9 + 48);
    // Lines are indented by one character of the medium font.
    EXPECT_EQ(second[0]->x, 186 + 28);
    // Nothing is written into the footer zone.
    for (const Op& op : out().ops)
        if (op.kind == Op::Text && op.text == "rad") {
            // A medium line is 61 high, so its lower edge is what must stay above the rule.
            EXPECT_LT(op.y + 61, 175 + 3013) << op.page;
        }
}

TEST_F(Engine, ABreakFromPrfitsHasNoTitleAndPrfitsFalseNeverMoves) {
    ASSERT_TRUE(engine->prinit("medlemsrapport", test::CourierSettings()));
    engine->prmovexy(0, 100);
    // With false, prfits merely asks whether the lines fit, so the caller has to stop writing by
    // itself. The loop leaves the page too full for one more line.
    while (engine->prfits(false, 1)) {
        engine->prlines("", 1);
        engine->prline("rad");
    }
    const int y = engine->prgety();
    const double used = engine->usedHeight();
    EXPECT_FALSE(engine->prfits(false, 3));
    EXPECT_EQ(engine->page(), 1);
    EXPECT_EQ(engine->prgety(), y);
    EXPECT_EQ(engine->usedHeight(), used);

    // With true, the page is broken when the lines do not fit. The answer is still false although
    // there is room now, so it tells that a break took place.
    EXPECT_FALSE(engine->prfits(true, 1));
    EXPECT_EQ(engine->page(), 2);
    EXPECT_EQ(engine->usedHeight(), 2 * 48 + 12.0);  // two small lines and the medium font's descent
    engine->prexit(false);
    EXPECT_EQ(textsAt(0, "forts... ").size(), 1u);
    // With no title the quoted part is left out, which leaves two blanks before "sida:".
    EXPECT_EQ(textsAt(1, "forts..  sida:   2").size(), 1u);
}

TEST_F(Engine, TwoColumnsHalveTheFontsAndFillColumnTwoBeforeANewPage) {
    ASSERT_TRUE(engine->prinit("lista", test::CourierSettings(2)));
    RecordingSurface& s = *host.live;
    // The heights 60, 56 and 44 are divided by the number of columns, so the layout holds about as
    // many characters per column as before.
    ASSERT_EQ(s.fonts.size(), 3u);
    EXPECT_EQ(s.fonts[0].height, 30);
    EXPECT_EQ(s.fonts[1].height, 28);
    EXPECT_EQ(s.fonts[2].height, 22);
    EXPECT_EQ(engine->prcolwidth(), 1116);
    while (engine->column() == 1) {
        engine->prlines("lista", 1);
        engine->prline("rad");
    }
    EXPECT_EQ(engine->page(), 1);
    // The loop above has already written the first line of column 2, so this one becomes the
    // second.
    engine->prline("forsta i kolumn 2");
    while (engine->page() == 1) {
        engine->prlines("lista", 1);
        engine->prline("rad");
    }
    EXPECT_EQ(engine->column(), 1);
    engine->prexit(false);
    // Medium at half size: line 28 + 2, 14 wide; column 2 begins 2 lines down.
    int top = 1 << 30;
    // Column 2 starts at 1116 and the text is indented by one halved character, 14, which tells
    // its lines apart from those of column 1.
    for (const Op* op : textsAt(0, "rad"))
        if (op->x == 186 + 1116 + 14) top = std::min(top, op->y);
    EXPECT_EQ(top, 175 + 60);
    auto first = textsAt(0, "forsta i kolumn 2");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->x, 186 + 1116 + 14);
    // One line of 30 below the first text of the column, which is at 60.
    EXPECT_EQ(first[0]->y, 175 + 90);
    // One footer for the page, across the whole width; the heading of page 2 in column 1.
    auto rules = out().pageOps(0, Op::Line);
    EXPECT_EQ(rules.back()->x, 186 + 2231);
    EXPECT_EQ(rules.back()->x2, 187);
    auto heading = textsAt(1, "forts.. \"lista\" sida:   2");
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_LT(heading[0]->x, 186 + 1116);
}

// A stored 0 would otherwise be a divisor for the column width and the font heights.
TEST_F(Engine, ColumnsBelowOneCountAsOne) {
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings(0)));
    EXPECT_EQ(engine->columns(), 1);
    EXPECT_EQ(host.live->fonts[1].height, 56);
    EXPECT_EQ(engine->prcolwidth(), 2232);
    engine->prexit(false);
}

TEST_F(Engine, PositionsTabsRulesAndTheTripleUnderline) {
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    // Positions count in characters and lines of the current font: 3 * 28 = 84 across and 2 * 61 =
    // 122 down.
    engine->prgoto(3, 2);
    EXPECT_EQ(engine->prgetx(), 3 * 28);
    EXPECT_EQ(engine->prgety(), 2 * 61);
    // A negative tab moves on from the current position, here by two characters, from 84 to 140.
    engine->prtab(-2);
    EXPECT_EQ(engine->prgetx(), 5 * 28);
    // Negative coordinates are distances to add, so 140 becomes 150 and 122 becomes 126; positive
    // ones are absolute, as in the move to (7, 7) below.
    engine->prmovexy(-10, -4);
    EXPECT_EQ(engine->prgetx(), 5 * 28 + 10);
    EXPECT_EQ(engine->prgety(), 2 * 61 + 4);
    engine->prpushpos();
    // The underline runs from this mark to where the text ends, from 150 to 150 + 5 * 28 = 290.
    engine->prmark();
    engine->prtext("Summa");
    EXPECT_EQ(engine->prgetx(), 5 * 28 + 10 + 5 * 28);
    engine->prunderline();
    EXPECT_EQ(engine->prgety(), 2 * 61 + 4);  // back at the mark's line
    auto lines = host.live->pageOps(0, Op::Line);
    ASSERT_EQ(lines.size(), 3u);
    const int y0 = 175 + 2 * 61 + 4 + 44;  // the line plus the ascent
    for (int i = 0; i < 3; ++i) {
        // The three lines are two units apart, starting at the baseline: 345, 347 and 349.
        EXPECT_EQ(lines[static_cast<std::size_t>(i)]->y, y0 + 2 * i);
        EXPECT_EQ(lines[static_cast<std::size_t>(i)]->x, 186 + 150);
        EXPECT_EQ(lines[static_cast<std::size_t>(i)]->x2, 186 + 290);
    }
    // More than eleven pushes are counted; the pops only uncount them.
    for (int i = 0; i < 12; ++i) engine->prpushpos();
    engine->prmovexy(7, 7);
    // Thirteen positions are pushed by now and eleven are kept, so this pop just lowers the count
    // and leaves the position at 7.
    engine->prpoppos();
    EXPECT_EQ(engine->prgetx(), 7);
    for (int i = 0; i < 11; ++i) engine->prpoppos();
    // The thirteenth pop reaches the very first push and brings back 150 and 126, so the extra
    // pushes have not overwritten it.
    engine->prpoppos();
    EXPECT_EQ(engine->prgetx(), 150);
    EXPECT_EQ(engine->prgety(), 2 * 61 + 4);

    const double used = engine->usedHeight();
    engine->prrule();
    auto rule = host.live->pageOps(0, Op::Line).back();
    EXPECT_EQ(rule->x, 186 + 2231);
    EXPECT_EQ(rule->x2, 187);
    // A rule takes the small font's descent, 9, and that height is added to the used height as
    // well.
    EXPECT_EQ(engine->prgety(), 2 * 61 + 4 + 9);
    EXPECT_EQ(engine->usedHeight(), used + 9);
    EXPECT_EQ(engine->prgetx(), 28);  // one character of the restored font
    engine->prexit(false);
}

TEST_F(Engine, UnevenFontsAreReportedAtExit) {
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    // Selecting a font pushes the former one. prfontsame pushes again with the same kind, so two
    // pushes meet one pop and one is left over for the message at exit.
    engine->prfont('B');
    EXPECT_EQ(engine->fontMetrics().height, 60);
    engine->prfontsame();
    EXPECT_EQ(engine->fontKind(), 'B');
    engine->prfontpop();
    engine->prexit(false);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"  1 savefontc<>0 prexit"});
}

TEST_F(Engine, NoSurfaceGivesTheMessageAndNothingElse) {
    host.failOpen = true;
    EXPECT_FALSE(engine->prinit("x", test::CourierSettings()));
    // After a failed prinit the writing calls and prexit must do nothing, so a report need not
    // test for an open surface before each line.
    engine->prlines("x", 1);
    engine->prline("nothing");
    engine->prexit(false);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Kan ej skapa device context"});
    EXPECT_FALSE(host.surface);
    EXPECT_TRUE(host.parentEnabled);
    // The handler is not left registered, since there is no open report to close.
    EXPECT_FALSE(TerminationHandlers::instance().has("print engine"));
}

TEST_F(Engine, UnreadableFontMetricsAreToldOnTheStatusLineAndPrintingGoesOn) {
    // The surface refuses to give measurements while drawing still works, so the engine has to go
    // on with what it has; a status line and not a box tells the user.
    host.setup = [](RecordingSurface& s) { s.metricsFail = true; };
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    engine->prline("text");
    engine->prexit(false);
    EXPECT_EQ(ui.lastStatus(), "Kan ej finna textinformation om denna font!");
    EXPECT_EQ(out().calls.back(), "enddoc");
}

TEST_F(Engine, PrinterErrorsAreToldByKindAndStep) {
    struct Case {
        std::string call;
        PrintError error;
        std::vector<std::string> boxes;
    };
    // The first box names the step and the second the reason. A user abort has no reason box,
    // because the user already knows. \xF6 is the ANSI ö, as the boxes keep the engine's own
    // bytes.
    const std::vector<Case> cases = {
        {"newframe", PrintError::General, {"error vid newframe", "Generellt skrivarfel"}},
        {"enddoc", PrintError::OutOfDisk, {"error vid enddoc", "Diskutrymmet f\xF6r litet skrivarfel"}},
        {"startdoc", PrintError::OutOfMemory, {"error vid startdoc init", "Minnet f\xF6r litet skrivarfel"}},
        {"newframe", PrintError::UserAborted, {"error vid newframe"}},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        host.setup = [&c](RecordingSurface& s) {
            // The reference to c is good because the whole report runs inside this turn of the
            // loop.
            s.fail = [&c](std::string_view call, int) { return call == c.call ? c.error : PrintError::None; };
        };
        ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
        engine->prexit(false);
        EXPECT_EQ(boxTexts(), c.boxes) << c.call;
        // A failed call does not stop the report: the job is still ended.
        EXPECT_EQ(out().calls.back(), "enddoc");
    }
    // The page-break job start has its own step name.
    ui.boxes.clear();
    host.setup = [](RecordingSurface& s) {
        s.fail = [](std::string_view call, int before) {
            // The second argument counts the earlier calls of that name, so 1 picks the second job
            // start.
            return call == "startdoc" && before == 1 ? PrintError::General : PrintError::None;
        };
    };
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    // Page 26 is the first one after a full job of 25, which is where the second startdoc is made.
    writeUntilPage(26);
    engine->prexit(false);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"error vid startdoc pagebreak", "Generellt skrivarfel"}));
}

TEST_F(Engine, CancelFreesTheWindowAtOnceStopsTheJobAndDropsThePictures) {
    Bitmap b{10, 10, std::vector<uint32_t>(100, 0xFF000000)};
    engine = std::make_unique<PrintEngine>(ui, host, PictureSource{[b](std::string_view) { return b; }, {}});
    ASSERT_TRUE(engine->prinit("lang", test::CourierSettings()));
    // Counted from the calls prinit has already made, so the cancel comes 40 calls into the
    // report.
    host.cancelAtPump = host.pumps + 40;
    int items = 0;
    for (; items < 1000; ++items) {
        engine->prprogress(items + 1, 1000);
        engine->prlines("lang", 1);
        engine->prline("rad");
        if (engine->praborted()) break;
    }
    // The limit of 1000 merely stops a cancel that does not work. Stopping before 30 shows that
    // the window is asked more than once per item.
    EXPECT_LT(items, 30);
    // Checked before prexit: the parent has to be usable at once, even if the report needs time to
    // wind up.
    EXPECT_TRUE(host.parentEnabled);
    EXPECT_FALSE(host.dialogShown);
    engine->prpictures();
    engine->prexit(false);
    EXPECT_EQ(ui.lastStatus(), "Applikationen har avbrutit utskriften");
    EXPECT_NE(std::find(out().calls.begin(), out().calls.end(), "abort"), out().calls.end());
    EXPECT_TRUE(out().pageOps(0, Op::Picture).empty());
    // The page begun is dropped and not ejected.
    EXPECT_EQ(std::count(out().calls.begin(), out().calls.end(), "newframe"), 0);
}

TEST_F(Engine, PreviewMakesNoPrinterCallsAndShowsNoProgressWindow) {
    UtskrInst u = test::CourierSettings();
    u.printer().setForhandstitt(true);
    ASSERT_TRUE(engine->prinit("x", u));
    engine->prprogress(1, 2);
    engine->prstatus(1, "x");
    writeUntilPage(3);
    engine->prexit(false);
    // Only the preview's own page breaks: no job is started or ended.
    EXPECT_EQ(out().calls, std::vector<std::string>(3, "newframe"));
    // The progress and status calls above are accepted but reach no window, so reports can make
    // them in a preview too.
    EXPECT_TRUE(host.texts.empty());
    EXPECT_FALSE(host.dialogShown);
    EXPECT_TRUE(host.releasedPreview);
    EXPECT_EQ(host.opened.back(), std::make_pair(true, std::string("TALLUX:x")));
    EXPECT_EQ(textsAt(2, "forts.. \"medlemsrapport\" sida:   3").size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Engine, ProgressAndStatusLinesGoToTheirControls) {
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    engine->prprogress(7, 1399);
    engine->prstatus(2, "Åsa Berg");
    engine->prstatus(6, "ignored");
    // Both numbers are right-aligned to four places.
    EXPECT_EQ(host.text(PrintEngine::kProgressText), "   7 [1399]");
    EXPECT_EQ(host.text(505), "Åsa Berg");
    EXPECT_EQ(host.text(509), "");
    engine->prexit(false);
}

TEST_F(Engine, ClosingPicturesFillTheFootRightToLeftAndStayBelowTheText) {
    Bitmap wide{100, 50, std::vector<uint32_t>(5000, 0xFF336699)};
    // An empty bitmap means that the name is unknown, so other pictures are skipped.
    auto resource = [wide](std::string_view name) {
        return name == "bitm_mainw" || name == "bitm_moose" ? wide : Bitmap{};
    };
    engine = std::make_unique<PrintEngine>(ui, host, PictureSource{resource, {}});
    UtskrInst u = test::CourierSettings();
    // bitm_mainw is drawn as well although it is not chosen here, so two pictures are expected.
    u.setAvslutningsbild(5, true);  // bitm_moose, three across
    ASSERT_TRUE(engine->prinit("x", u));
    engine->prline("rad");
    engine->prpictures();
    engine->prexit(false);
    auto pics = out().pageOps(0, Op::Picture);
    ASSERT_EQ(pics.size(), 2u);
    // bitm_mainw four across: 556 x 278 at the right edge above the footer line 3013.
    EXPECT_EQ(std::vector<int>({pics[0]->x, pics[0]->y, pics[0]->x2, pics[0]->y2}),
              std::vector<int>({186 + 1674, 175 + 2733, 186 + 2230, 175 + 3011}));
    // bitm_moose three across, 742 x 371, to its left in the same row.
    EXPECT_EQ(std::vector<int>({pics[1]->x, pics[1]->y, pics[1]->x2, pics[1]->y2}),
              std::vector<int>({186 + 930, 175 + 2640, 186 + 1672, 175 + 3011}));
    auto frames = out().pageOps(0, Op::Rect);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->y2, 175 + 3012);  // never into the footer zone
    EXPECT_EQ(host.text(508), "bitm_moose");

    // Text reaching down to 2750 leaves room for neither.
    ASSERT_TRUE(engine->prinit("x", u));
    // The pictures need their upper edges at 2733 and 2640, and 2750 lies below both.
    engine->prmovexy(0, 2750);
    engine->prpictures();
    engine->prexit(false);
    EXPECT_TRUE(out().pageOps(0, Op::Picture).empty());
}

TEST_F(Engine, AnOwnPictureUsesItsScaleAndItsFile) {
    Bitmap square{40, 40, std::vector<uint32_t>(1600, 0xFF000000)};
    std::vector<std::string> asked;
    engine = std::make_unique<PrintEngine>(
        ui, host, PictureSource{{}, [&](std::string_view path) { asked.emplace_back(path); return square; }});
    UtskrInst u = test::CourierSettings();
    u.setBildAktiv(true);
    u.setBildfil("/tmp/logga.bmp");
    u.setBildSkala(0);  // a stored 0 counts as one across
    ASSERT_TRUE(engine->prinit("x", u));
    engine->prpictures();
    engine->prexit(false);
    EXPECT_EQ(asked, std::vector<std::string>{"/tmp/logga.bmp"});
    auto pics = out().pageOps(0, Op::Picture);
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0]->x2 - pics[0]->x, 2230);
    asked.clear();
    u.setBildSkala(8);
    ASSERT_TRUE(engine->prinit("x", u));
    engine->prpictures();
    engine->prexit(false);
    pics = out().pageOps(0, Op::Picture);
    ASSERT_EQ(pics.size(), 1u);
    // Eight across gives (2232 - 16) / 8 = 277, and one across gives 2232 - 2 = 2230.
    EXPECT_EQ(pics[0]->x2 - pics[0]->x, (2232 - 16) / 8);
}

TEST_F(Engine, AnOpenReportIsClosedWhenTheProgramEndsAbnormally) {
    ASSERT_TRUE(engine->prinit("x", test::CourierSettings()));
    EXPECT_TRUE(TerminationHandlers::instance().has("print engine"));
    // Stands in for an abnormal end: the handler must end the job and release the surface without
    // a call to prexit.
    TerminationHandlers::instance().runAll();
    ASSERT_TRUE(host.surface);
    EXPECT_EQ(out().calls.back(), "enddoc");
    EXPECT_TRUE(out().pageOps(0, Op::Line).empty());  // label sheets' end: no footer
}

TEST_F(Engine, ALabelPictureFillsItsCellAndAMissingOneIsTold) {
    Bitmap soccer{20, 10, std::vector<uint32_t>(200, 0xFF00FF00)};
    std::vector<std::string> files;
    // The name is looked up among the resources first, and the file function is asked only when
    // that gives an empty bitmap. The first call below therefore leaves files empty.
    PictureSource pictures{[&](std::string_view name) { return name == "bitm_soccer" ? soccer : Bitmap{}; },
                           [&](std::string_view path) { files.emplace_back(path); return Bitmap{}; }};
    RecordingSurface s;
    EXPECT_TRUE(PrintPicture(s, 100, 200, 700, 500, "bitm_soccer", pictures, ui));
    ASSERT_EQ(s.ops.size(), 1u);
    // Stretched over the whole cell, one unit right and down; no proportions kept.
    EXPECT_EQ(std::vector<int>({s.ops[0].x, s.ops[0].y, s.ops[0].x2, s.ops[0].y2}),
              std::vector<int>({101, 201, 701, 501}));
    EXPECT_TRUE(files.empty());

    // Neither source has the picture, so the answer is false, the path is told on the status line
    // and nothing is drawn.
    EXPECT_FALSE(PrintPicture(s, 0, 0, 10, 10, "C:\\BILDER\\LOGGA.BMP", pictures, ui));
    EXPECT_EQ(files, std::vector<std::string>{"C:\\BILDER\\LOGGA.BMP"});
    EXPECT_EQ(ui.lastStatus(), "Kan ej ladda bitmapfile \"C:\\BILDER\\LOGGA.BMP\"");
    EXPECT_EQ(s.ops.size(), 1u);
}

TEST_F(Engine, TheProgramsOwnPicturesCloseAReport) {
    // Stops here if a built-in picture is missing, since the count of two below would then fail
    // without saying why.
    ASSERT_TRUE(HasPictureResource("bitm_mainw"));
    ASSERT_TRUE(HasPictureResource("bitm_kvarnby"));
    engine = std::make_unique<PrintEngine>(ui, host, ProgramPictures(ui));
    UtskrInst u = test::CourierSettings();
    u.setAvslutningsbild(2, true);  // as every print preset has it
    ASSERT_TRUE(engine->prinit("x", u));
    engine->prline("rad");
    engine->prpictures();
    engine->prexit(false);
    auto pics = out().pageOps(0, Op::Picture);
    ASSERT_EQ(pics.size(), 2u);
    for (const Op* p : pics) {
        EXPECT_EQ(p->x2 - p->x, (2232 - 8) / 4);  // both four across
        // The real pictures have their own proportions, so the test checks the limit and not exact
        // heights.
        EXPECT_LE(p->y2, 175 + 3013);            // above the footer line
    }
    EXPECT_EQ(host.text(508), "bitm_kvarnby");
}
