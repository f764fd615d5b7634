/*
 * Runs the print and write commands of the command-line program on a prepared club and reads back
 * what they produced. For each test the fixture imports a text file into a temporary installation,
 * closes the data files and copies them into the test's own work directory. The tests pass their
 * arguments through run(), check the exit status, and look at PDFs as extracted text and at other
 * files as raw bytes. The last test asks pdftotext for word positions instead, to see that columns
 * line up. Where the exact failure status is checked, 1 is a request that finds nothing and 2 is
 * arguments that are not accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print_cli_fixture.h"

using namespace tallux;

namespace {

// A club with five members and year 1: an individual competition with
// ordinary, late and extra fees and results, and a team competition.
std::string MakeReportData(const test::TempDir& work) {
    std::ifstream in(std::string(TALLUX_TEST_DATA) + "/reports/club-year.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    test::Installation inst;
    inst.addClub("OK Tälje", 1);
    const std::string file = inst.writeFile("in.txt", lines);
    const auto imported = inst.import({file});
    // The ASSERT macros return without a value, so they cannot be used in a function that returns
    // a string. A failed import is recorded here and the copy still goes ahead.
    EXPECT_TRUE(imported.complete);
    for (const auto& l : imported.log) EXPECT_EQ(l.find("Varning"), std::string::npos) << l;
    // Both are closed before the directory is copied, so that the copy is taken from files the
    // session has finished with. inst ends with this function, which is why the data goes to the
    // caller's work directory.
    inst.session->CloseYearFiles();
    inst.session->CloseMemberFile();
    std::filesystem::copy(inst.dir.path() / "data", work.path() / "data", std::filesystem::copy_options::recursive);
    return work / "data";
}

struct CliReports : ::testing::Test {
    test::TempDir work;
    // Must stay below work: members are initialised in the order of declaration, and
    // MakeReportData copies into work.
    std::string data = MakeReportData(work);
    test::Run run(const std::string& args) {
        // The shell truncates err.txt at each run, so err() gives the messages of the latest run
        // alone.
        return test::RunCommand(test::CliWithoutDisplay() + " " + args + " --data " + data + " --club 1 2>" +
                                (work / "err.txt"));
    }
    std::string err() { return test::readBytes(work / "err.txt"); }
};

TEST_F(CliReports, EntryLettersAreOnePdfPerCompetitionNamedAfterItWithTheAmountToPay) {
    const std::string pdf = work / "brev.pdf";
    // The name given with --pdf is a pattern: brev.pdf becomes brev, the date and the
    // competition's name, where the å of Vårsprinten is written as a.
    const std::string firstFile = work / "brev-24-05-23-Varsprinten.pdf", secondFile = work / "brev-24-09-10-Stafetten.pdf";
    const auto r = run("print entryletter --year 1 --pdf " + pdf);
    ASSERT_EQ(r.status, 0) << err();
    // Every file listed, each on a line of its own.
    EXPECT_EQ(r.out, "anmälan: 2 brev:\n  " + firstFile + "\n  " + secondFile + "\n");
    // No file is made under the plain name itself.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    const std::string first = test::PdfText(firstFile), second = test::PdfText(secondFile);
    EXPECT_NE(first.find("Anmälan: \"OK Tälje\""), std::string::npos);
    EXPECT_NE(first.find("Vårsprinten"), std::string::npos);
    // 456.88 of the categories, 30.83 of extra fees and 20.00 for the result list.
    EXPECT_NE(first.find("456.88"), std::string::npos) << first;
    EXPECT_NE(first.find("30.83"), std::string::npos);
    // The amount to pay is the sum of the three parts: 456.88 + 30.83 + 20.00 = 507.71.
    EXPECT_NE(first.find("507.71"), std::string::npos);
    EXPECT_NE(second.find("Stafetten"), std::string::npos);
    EXPECT_NE(second.find("Avgiften faktureras klubbadressen"), std::string::npos);
    // One competition by its date.
    const auto one = run("print entryletter --year 1 --competition 24-09-10 --pdf " + (work / "ett.pdf"));
    ASSERT_EQ(one.status, 0) << err();
    EXPECT_NE(test::PdfText(work / "ett-24-09-10-Stafetten.pdf").find("Stafetten"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(work / "ett-24-05-23-Varsprinten.pdf"));
    EXPECT_NE(run("print entryletter --year 1 --competition 24-01-01 --pdf " + (work / "x.pdf")).status, 0);
    EXPECT_NE(err().find("ingen tävling 24-01-01"), std::string::npos);
    // The date field's two trailing characters are a date as iof and write take it.
    EXPECT_EQ(run("print entryletter --year 1 --competition 24-01-01AA --pdf " + (work / "x.pdf")).status, 1);
    EXPECT_NE(err().find("ingen tävling 24-01-01AA"), std::string::npos) << err();
    // 24-01-01AA is the eight characters of the date and two more, so it is accepted and merely
    // not found (status 1). A third extra character, or a space before the A, makes the argument
    // itself wrong (status 2).
    EXPECT_EQ(run("print entryletter --year 1 --competition 24-01-01AAA --pdf " + (work / "x.pdf")).status, 2);
    EXPECT_EQ(run("print entryletter --year 1 --competition '24-01-01 A' --pdf " + (work / "x.pdf")).status, 2);
}

TEST_F(CliReports, TheResultsExchangeAsHtmlTaggedTextAndPrintedList) {
    const std::string html = work / "res.html";
    ASSERT_EQ(run("write results --format html --year 1 --out " + html).status, 0) << err();
    const std::string page = test::readBytes(html);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<PRE><B>D21E....&Aring;sa &Aring;kesson"), std::string::npos) << page;
    // xmllint sends its complaints to standard error, joined here to the output, and --noout holds
    // back the document, so an empty result means that the page parsed without complaint.
    EXPECT_EQ(test::RunCommand("xmllint --html --noout '" + html + "' 2>&1").out, "");
    ASSERT_EQ(run("write results --format tagged --year 1 --out " + (work / "res.txt")).status, 0) << err();
    EXPECT_NE(test::readBytes(work / "res.txt").find("@Resultat_entr = H21\t\t1<D>"), std::string::npos);
    ASSERT_EQ(run("print results-exchange --year 1 --pdf " + (work / "res.pdf")).status, 0) << err();
    const std::string text = test::PdfText(work / "res.pdf");
    EXPECT_NE(text.find("IFK Göteborg"), std::string::npos);
    EXPECT_NE(text.find("Håkan Söderström"), std::string::npos);
}

TEST_F(CliReports, BadgesAndTheClassControl) {
    ASSERT_EQ(run("write badges --format tagged --year 1 --out " + (work / "m.txt")).status, 0) << err();
    // The tagged file is in the DOS character set, where Å is the byte 8F. The escape ends before
    // the s, which is no hexadecimal digit.
    EXPECT_NE(test::readBytes(work / "m.txt").find("@Mark_value = Guld\r\n\r\n\r\n@Mark_entry = \x8Fsa"),
              std::string::npos);
    EXPECT_EQ(run("write badges --format html --year 1 --out " + (work / "m.html")).status, 2);
    ASSERT_EQ(run("print badges --year 1 --pdf " + (work / "m.pdf")).status, 0) << err();
    EXPECT_NE(test::PdfText(work / "m.pdf").find("Märta Ärlebäck"), std::string::npos);
    ASSERT_EQ(run("print classcontrol --pdf " + (work / "k.pdf")).status, 0) << err();
    const std::string text = test::PdfText(work / "k.pdf");
    EXPECT_NE(text.find("klasskontroll"), std::string::npos);
    EXPECT_NE(text.find("Bo Berg"), std::string::npos);  // born 2008 in H16
}

}  // namespace

namespace {

// The left or right edge of each word of the PDF that is one of these, as
// pdftotext places it.
std::vector<double> edges(const std::string& pdf, const std::vector<std::string>& words, bool right) {
    // With -bbox each word is an element whose xMin and xMax attributes hold its edges. The text
    // is found first, then the search goes back to the opening tag and forward to the attribute;
    // stod stops at the closing quote.
    const std::string xml = test::RunCommand("pdftotext -bbox '" + pdf + "' -").out;
    std::vector<double> v;
    for (const std::string& w : words) {
        // The brackets make this a match of the whole word, and its first occurrence counts. A
        // word that is not found is left out of the result, so callers check the number of edges
        // before comparing them.
        const std::size_t at = xml.find(">" + w + "</word>");
        if (at == std::string::npos) continue;
        const std::size_t start = xml.rfind("<word", at);
        const std::string key = right ? "xMax=\"" : "xMin=\"";
        const std::size_t k = xml.find(key, start);
        v.push_back(std::stod(xml.substr(k + key.size())));
    }
    return v;
}

}  // namespace

TEST_F(CliReports, ColumnsStandStraightInTheProportionalDefaultSetting) {
    // "bitstream.stående" (Swis721 BT, a proportional face): what the
    // reports place at a character position stands in one column.
    const std::string list = work / "lista.pdf";
    ASSERT_EQ(run("print memberlist-all --setting 1 --pdf " + list).status, 0) << err();
    EXPECT_NE(err().find("förinställningen \"bitstream.stående\""), std::string::npos) << err();
    const auto firstNames = edges(list, {"Bo", "Håkan", "Åsa", "Märta", "Örjan"}, false);
    ASSERT_EQ(firstNames.size(), 5u);
    for (double x : firstNames) EXPECT_NEAR(x, firstNames[0], 0.05);
    const std::string letter = work / "brev.pdf";
    ASSERT_EQ(run("print entryletter --year 1 --competition 24-05-23 --setting 1 --pdf " + letter).status, 0) << err();
    // Amounts are compared by their right edges, since 100.50 and 50.25 differ in width but must
    // end at the same place. These five add up to the 456.88 checked in the letter above.
    const auto fees = edges(work / "brev-24-05-23-Varsprinten.pdf", {"100.50", "150.75", "50.25", "75.38", "80.00"}, true);
    ASSERT_EQ(fees.size(), 5u);
    for (double x : fees) EXPECT_NEAR(x, fees[0], 0.05);
}
