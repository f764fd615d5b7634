// tallux-cli fees end to end on a real data directory: the invoice PDF
// rendered and its Swish QR code read back with zbarimg, a bank file read
// (twice, and refused), the unpaid list, the SIE file, and check and backup
// covering the ledger.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bgmax_builder.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace tallux::test {
namespace {

namespace bg = bgmax;

// The result of one shell command. status is the exit code, or -1 when the shell was ended by a
// signal; out holds standard output and standard error mixed, so a test can look for a message
// without knowing which stream carried it.
struct Out {
    int status;
    std::string out;
};

// The appended redirection binds only to the last command of a pipeline or list. A command that
// silences its own standard error must therefore stand in braces, or the later 2>&1 would undo it.
Out sh(const std::string& cmd) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose gives a wait status, not an exit code, and WEXITSTATUS has a meaning only after a
    // normal exit. For a pipeline it is the status of the last command.
    const int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// The arguments are split by the shell, so paths given here must hold no blanks or shell
// characters.
Out cli(const std::string& args) { return sh(std::string(TALLUX_CLI_PATH) + " " + args); }

// GoogleTest builds a new fixture for each test, so every test starts from its own freshly
// imported club and no ledger entries carry over.
struct FeesCli : ::testing::Test {
    TempDir work;
    std::string data;

    void SetUp() override {
        data = work / "data";
        // Three members in fee categories A (200 kr) and U (75 kr), the club's bankgiro 5050-1234.
        std::ostringstream f;
        f << "*Bas\r\nOK Avgift,5050-1234,,BG,A,200.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n";
        f << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
        for (int i = 0; i < 8; ++i) f << ".\r\n";
        // Members 1 and 2 owe 200 kr each and member 3 owes 75 kr; the sums expected further down
        // rest on this order.
        const char* cats[] = {"A", "A", "U"};
        for (int m = 1; m <= 3; ++m)
            f << "*Personer\r\n"
              << m << ",Efternamn" << m << ",Fornamn" << m << ",Gatan " << m << ",12345,Ort,550101-1234," << cats[m - 1]
              << "," << cats[m - 1] << ",08-1,,123,,H21,1234,,,\r\n";
        // Binary mode keeps the CRLF line ends as written. The unnamed stream is closed at the end
        // of the statement, so the whole file is on disk before the import below opens it.
        std::ofstream(work / "club.txt", std::ios::binary) << f.str();
        ASSERT_EQ(cli("init --data " + data).status, 0);
        ASSERT_EQ(cli("import --data " + data + " " + (work / "club.txt")).status, 0);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(work / name, std::ios::binary) << bytes;
        return work / name;
    }
};

// One long run over a single data directory: each step relies on the ledger the steps before it
// left, so they can't be reordered. ASSERT guards the steps the later ones build on.
TEST_F(FeesCli, InvoicesCarryAReadableSwishCodeAndTheBankFileIsReadOnce) {
    // Without member numbers nobody gets an invoice, and each is named.
    ASSERT_EQ(cli("fees setup --data " + data + " --club 1 --swish 1231234567 --due 2027-03-31").status, 0);
    Out none = cli("fees invoices --data " + data + " --club 1 --year 2027 --pdf " + (work / "none.pdf"));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("inget medlemsnummer: Fornamn1 Efternamn1"), std::string::npos) << none.out;

    ASSERT_EQ(cli("number-members --data " + data + " --club 1").status, 0);
    const std::string pdf = work / "inv.pdf";
    Out inv = cli("fees invoices --data " + data + " --club 1 --year 2027 --pdf " + pdf);
    ASSERT_EQ(inv.status, 0) << inv.out;
    EXPECT_NE(inv.out.find("3 fakturor (3 nya"), std::string::npos) << inv.out;
    // grep -c prints the number of matching lines, so "1" says that the page count line reads
    // exactly 3: one page for each invoice.
    EXPECT_EQ(sh("pdfinfo " + pdf + " | grep -c '^Pages: *3$'").out, "1\n");
    // Page 1 is the first member in number order: 0001, 200 kr.
    ASSERT_EQ(sh("pdftoppm -r 150 -f 1 -l 1 -png " + pdf + " " + (work / "page")).status, 0);
    Out qr = sh("{ zbarimg -q --raw " + (work / "page-1.png") + " 2>/dev/null; }");
    // The payload is the Swish number from the setup, the amount with a decimal comma, the
    // reference and a closing 0. The reference is the year 2027, member number 0001 and the digit
    // 9, which fits a modulus 10 check: 2+0+2+5+0+0+0+2 = 11, and 9 more makes 20.
    EXPECT_EQ(qr.out, "C1231234567;200,00;202700019;0\n") << qr.out;
    Out text = sh("pdftotext -f 1 -l 1 " + pdf + " -");
    for (const char* want : {"Bankgiro", "5050-1234", "OCR", "202700019", "200,00 kr", "2027-03-31", "OK Avgift",
                             "Fornamn1 Efternamn1"})
        EXPECT_NE(text.out.find(want), std::string::npos) << want << "\n" << text.out;

    // Member 0001 pays in full, 0002 with a wrong reference, 0003 half.
    const std::string file =
        bg::start() + bg::opening("0050501234") +
        bg::payment("20", "0000991234", "202700019", 20000, '2', "000000000011") + bg::name("Fornamn1 Efternamn1") +
        bg::payment("20", "0000991235", "202700020", 20000, '5', "000000000012") + bg::name("Fornamn2 Efternamn2") +
        bg::payment("20", "0000991236", "202700035", 3500, '2', "000000000013") +
        bg::deposit("20270210", "3", 43500, 3) + bg::end(3, 0, 0, 1);
    // By the same modulus 10 rule member 0002 would have 202700027, so 202700020 matches no
    // invoice, while 202700035 is right for 0003. The payments of 20000, 20000 and 3500 öre add up
    // to the deposit of 43500.
    const std::string path = write("bgmax.txt", file);
    Out r = cli("fees import-bgmax --data " + data + " --club 1 " + path);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Inlästa betalningar: 3 (2 med OCR-referens, 1 att granska)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Fornamn2 Efternamn2"), std::string::npos);
    // Reading the same file again is no error: the exit code stays 0, but all three payments are
    // recognised and none is booked twice.
    Out again = cli("fees import-bgmax --data " + data + " --club 1 " + path);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("Inlästa betalningar: 0"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("redan inlästa: 3"), std::string::npos) << again.out;

    // A test file and a foreign bankgiro are refused, unless told.
    std::string test = file;
    // This one byte of the start record, at index 44 counted from 0, marks a test file. The rest
    // equals the file already read, so the refusal can only come from the mark.
    test[44] = 'T';
    Out refused = cli("fees import-bgmax --data " + data + " --club 1 " + write("test.txt", test));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("testfil"), std::string::npos) << refused.out;
    std::string foreign = file;
    // A record is 80 characters and CRLF, 82 bytes, so the second record begins at 82. Skipping
    // its two-digit code leads to the ten-digit bankgiro, which is overwritten at equal length to
    // keep the later records in place.
    foreign.replace(82 + 2, 10, "0099998888");
    EXPECT_EQ(cli("fees import-bgmax --data " + data + " --club 1 " + write("foreign.txt", foreign)).status, 1);

    // Payment 12 is the one numbered 000000000012 in the bank file, the one with the wrong
    // reference. Assigning it by hand empties the review list.
    ASSERT_EQ(cli("fees assign --data " + data + " --club 1 --payment 12 --member 0002 --year 2027").status, 0);
    Out review = cli("fees review --data " + data + " --club 1");
    EXPECT_NE(review.out.find("Att granska: 0"), std::string::npos) << review.out;
    Out unpaid = cli("fees unpaid --data " + data + " --club 1 --year 2027");
    ASSERT_EQ(unpaid.status, 0);
    EXPECT_NE(unpaid.out.find("0003  Fornamn3 Efternamn3"), std::string::npos) << unpaid.out;
    // Member 0003 owed 75,00 and paid 35,00, which leaves 40,00. The two blanks after 0001 below
    // tie the search to the number column.
    EXPECT_NE(unpaid.out.find("40,00"), std::string::npos) << unpaid.out;
    EXPECT_EQ(unpaid.out.find("0001  "), std::string::npos) << unpaid.out;
    Out unpaidPdf = cli("fees unpaid --data " + data + " --club 1 --year 2027 --pdf " + (work / "unpaid.pdf"));
    ASSERT_EQ(unpaidPdf.status, 0) << unpaidPdf.out;
    EXPECT_NE(sh("pdftotext " + (work / "unpaid.pdf") + " -").out.find("Fornamn3 Efternamn3"), std::string::npos);

    // Reminders to 0003 only, saying so.
    const std::string rem = work / "rem.pdf";
    ASSERT_EQ(cli("fees invoices --data " + data + " --club 1 --year 2027 --reminders --pdf " + rem).status, 0);
    EXPECT_NE(sh("pdftotext " + rem + " -").out.find("Påminnelse"), std::string::npos);
    EXPECT_EQ(sh("pdfinfo " + rem + " | grep -c '^Pages: *1$'").out, "1\n");

    const std::string se = work / "avgifter.se";
    Out sie = cli("fees export-sie --data " + data + " --club 1 --year 2027 --out " + se);
    ASSERT_EQ(sie.status, 0) << sie.out;
    std::ifstream in(se, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // All three payments reach the bank account 1930 as one sum, 200 + 200 + 35 = 435.00, the one
    // assigned by hand included.
    EXPECT_NE(s.str().find("#TRANS 1930 {} 435.00 "), std::string::npos) << s.str();

    Out check = cli("check --data " + data);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("Avg01: postlängd 256 (avgiftsreskontra)"), std::string::npos) << check.out;
    ASSERT_EQ(cli("backup --data " + data + " --out " + (work / "b.tar.gz")).status, 0);
    EXPECT_NE(sh("tar tzf " + (work / "b.tar.gz")).out.find("Avg01.Dat"), std::string::npos);
    // Restored into another directory, the ledger comes with the club.
    const std::string other = work / "restored";
    fs::create_directories(other);
    Out restore = cli("restore --data " + other + " " + (work / "b.tar.gz") + " --yes");
    ASSERT_EQ(restore.status, 0) << restore.out;
    // The whole output is compared with the list taken before the reminders, the export and the
    // backup, so this also shows that none of those changed what is owed.
    EXPECT_EQ(cli("fees unpaid --data " + other + " --club 1 --year 2027").out, unpaid.out);
    // A damaged index is rebuilt by repair.
    fs::remove(fs::path(data) / "Avg01.Ix");
    EXPECT_NE(cli("check --data " + data).status, 0);
    // The index can be made anew from the data file alone; the list below shows that the ledger's
    // entries are found again through it.
    ASSERT_EQ(cli("repair --data " + data + " --club 1").status, 0);
    EXPECT_EQ(cli("check --data " + data).status, 0);
    EXPECT_NE(cli("fees unpaid --data " + data + " --club 1 --year 2027").out.find("0003  Fornamn3"),
              std::string::npos);
}

// Needs no data directory: /nowhere is never made, and the wrong sub-command must end with 2, the
// usage error, unlike the 1 of a refused job. Both outputs must hold the same line for each
// sub-command.
TEST(FeesCliUsage, HelpAndAWrongSubCommandListEverySubCommand) {
    const Out help = cli("fees --help");
    EXPECT_EQ(help.status, 0);
    const Out wrong = cli("fees bill --data /nowhere --club 1");
    EXPECT_EQ(wrong.status, 2);
    for (const char* sub : {"setup", "invoices", "import-bgmax", "review", "assign", "unpaid", "export-sie"}) {
        const std::string line = std::string("  tallux-cli fees ") + sub + " --data KATALOG --club N";
        EXPECT_NE(help.out.find(line), std::string::npos) << sub << "\n" << help.out;
        EXPECT_NE(wrong.out.find(line), std::string::npos) << sub << "\n" << wrong.out;
    }
}

}  // namespace
}  // namespace tallux::test
