/*
 * Prints member lists to PDF with the real program, without a display, and checks the result with
 * outside PDF tools. Every test makes its own data with a chosen number of members, so page counts
 * and totals can be told in advance. The first two look at finished lists: pages, text, embedded
 * fonts and the choice of members. The last two look at refusals and help, where exit codes and
 * texts must agree with the program's own table of reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/report_table.h"
#include "print_cli_fixture.h"

using namespace tallux;

TEST(CliPrint, AMemberListBecomesAPdfWithoutADisplay) {
    test::TempDir work;
    // Seventy members fill three pages, enough for both the continuation heading and the numbered
    // page footer to be seen.
    const std::string data = test::MakePrintData(work, 70);
    const std::string pdf = work / "lista.pdf";
    const auto r = test::RunCommand(test::CliWithoutDisplay() + " print memberlist-all --data " + data +
                                    " --club 1 --pdf " + pdf + " 2>" + (work / "err.txt"));
    ASSERT_EQ(r.status, 0) << test::readBytes(work / "err.txt");
    EXPECT_NE(r.out.find("medlemsrapport: 70 medlemmar, " + pdf), std::string::npos) << r.out;
    EXPECT_EQ(test::PdfPages(pdf), 3);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("medlemsrapport"), std::string::npos);
    EXPECT_NE(text.find("OK Tälje"), std::string::npos);
    EXPECT_NE(text.find("Åkesson"), std::string::npos);
    EXPECT_NE(text.find("Ärlebäck"), std::string::npos);
    EXPECT_NE(text.find("Söderström"), std::string::npos);
    EXPECT_NE(text.find("\"medlemsrapport\" forts..."), std::string::npos);
    EXPECT_NE(text.find("forts.. \"medlemsrapport\" sida:   3"), std::string::npos);
    EXPECT_NE(text.find("Antal utskrivna medlemmar: 70"), std::string::npos);
    // The fonts travel with the file.
    const auto fonts = test::RunCommand("pdffonts '" + pdf + "'").out;
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
    // Each font line ends "emb sub uni object-id generation": emb is the fifth from the end.
    std::istringstream lines(fonts);
    std::string line;
    int fontLines = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        // Splits the line at white space; the empty braces are the end iterator.
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        // Skips the heading, the dashes under it and short lines. An empty line has no words and
        // stops at the first test, before line[0] is read.
        if (w.size() < 6 || line.rfind("name", 0) == 0 || line[0] == '-') continue;
        ++fontLines;
        // Counting from the end is needed because the type column may hold a space. In "X CID
        // TrueType Identity-H yes yes yes 8 0" there are nine words, and w[4] is the emb column.
        EXPECT_EQ(w[w.size() - 5], "yes") << line;
    }
    // If no line was taken for a font, the loop above has checked nothing.
    EXPECT_GE(fontLines, 1);
}

TEST(CliPrint, ActiveMembersAreThoseWithAClassAndTheClubKeepsItsFilter) {
    test::TempDir work;
    const std::string data = test::MakePrintData(work, 30);
    const std::string pdf = work / "aktiva.pdf";
    const std::string cli = test::CliWithoutDisplay();
    const auto r = test::RunCommand(cli + " print memberlist-main --data " + data + " --club 1 --members active --pdf " +
                                    pdf + " 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    // Ten of the thirty members count as active; the run after this one must find all thirty
    // again.
    EXPECT_NE(test::PdfText(pdf).find("Antal utskrivna medlemmar: 10"), std::string::npos);
    // Run again with all: the stored club filter did not change.
    const auto all = test::RunCommand(cli + " print memberlist-main --data " + data + " --club 1 --pdf " + pdf +
                                      " 2>/dev/null");
    ASSERT_EQ(all.status, 0);
    EXPECT_NE(test::PdfText(pdf).find("Antal utskrivna medlemmar: 30"), std::string::npos);
}

TEST(CliPrint, BadRequestsAreRefusedWithAReason) {
    test::TempDir work;
    const std::string data = test::MakePrintData(work, 3);
    const std::string cli = test::CliWithoutDisplay() + " print ";
    const std::string pdf = " --pdf " + (work / "x.pdf");
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Status 2 is for a request that is wrong in itself, 1 for one that is well formed but cannot
    // be met: club 9 is out of range, while club 4 could exist but does not. Giving neither --pdf
    // nor --printer is refused, and so is giving both.
    const Case cases[] = {
        {"memberlist-none --data " + data + " --club 1" + pdf, 2, "okänd rapport"},
        {"memberlist-all --data " + data + " --club 1", 2, "Användning"},
        {"memberlist-all --data " + data + " --club 1" + pdf + " --printer x", 2, "Användning"},
        {"memberlist-all --data " + data + " --club 9" + pdf, 2, "klubbnumret"},
        {"memberlist-all --data " + data + " --club 4" + pdf, 1, "klubb 4 finns inte"},
        {"memberlist-all --data " + data + " --club 1 --competition 2024-05-01" + pdf, 2, "ÅÅ-MM-DD"},
        {"memberlist-all --data " + data + " --club 1 --printer ingen-sadan-ko", 1, "skrivaren \"ingen-sadan-ko\""},
    };
    for (const Case& c : cases) {
        const auto r = test::RunCommand(cli + c.args + " 2>&1");
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // The cases that name a PDF share this path, so one look after the loop shows that none of
    // them wrote it.
    EXPECT_FALSE(std::filesystem::exists(work / "x.pdf"));
    const auto help = test::RunCommand(std::string(TALLUX_CLI_PATH) + " help");
    EXPECT_NE(help.out.find("memberlist-all, memberlist-main"), std::string::npos);
}

TEST(CliPrint, HelpAndAWrongReportNameListEveryReportWithItsSummary) {
    test::TempDir work;
    const std::string data = test::MakePrintData(work, 2);
    const auto help = test::RunCommand(std::string(TALLUX_CLI_PATH) + " print --help");
    EXPECT_EQ(help.status, 0);
    // Standard error is not merged in by this command, so the help has to come on standard output,
    // with the usage first.
    EXPECT_EQ(help.out.rfind("Användning: tallux-cli print RAPPORT --data KATALOG --club N", 0), 0u) << help.out;
    const auto wrong = test::RunCommand(std::string(TALLUX_CLI_PATH) + " print memberlist --data " + data +
                                        " --club 1 --pdf " + (work / "x.pdf") + " 2>&1");
    EXPECT_EQ(wrong.status, 2);
    // "memberlist" is the beginning of real report names, and must still not be taken as short for
    // one of them.
    EXPECT_EQ(wrong.out.rfind("tallux-cli print: okänd rapport \"memberlist\"\nAnvändning: tallux-cli print", 0), 0u)
        << wrong.out;
    // The names come from the program's own table, so a report added there is tested here without
    // any change.
    for (const ReportEntry& e : ReportTable()) {
        // The name in its column, then the summary, on a line of its own.
        std::string line = "  " + std::string(e.name);
        // The summary starts at column 20: "  memberlist-all" is 16 characters and gets 4 spaces.
        // A name that reaches the column gets 2, so the two never run together. The closing line
        // break makes the summary match to its end.
        line += std::string(line.size() < 20 ? 20 - line.size() : 2, ' ') + std::string(e.summary) + "\n";
        EXPECT_NE(help.out.find(line), std::string::npos) << line << help.out;
        EXPECT_NE(wrong.out.find(line), std::string::npos) << line << wrong.out;
    }
    EXPECT_FALSE(std::filesystem::exists(work / "x.pdf"));
}
