/*
 * Takes member lists out to spreadsheets and back in through the program, and checks that the data
 * files change only when they should. One club of two members goes through a chain of runs:
 * export, import of the unchanged export, a dry run of an edited sheet, the real import, the same
 * sheet once more and last a sheet with an error. Each step builds on the data the one before it
 * left, so the steps cannot be reordered. Where nothing may be written, the bytes of the member
 * file are compared before and after.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "../exchange/exchange_fixture.h"

using namespace tallux;

namespace {

struct CliRun {
    int status;
    std::string out;
};

// Every run gets --quiet, and its standard error replaces the content of errFile.
CliRun runCli(const std::string& args, const std::string& errFile) {
    const std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " --quiet 2>" + errFile;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

}  // namespace

TEST(CliMemberSheets, ExportBothWaysAndADryRunThatChangesNothing) {
    test::TempDir work;
    const std::string data = work / "data", err = work / "err.txt";
    {
        test::Installation inst;
        inst.addClub("OK Cli", 1);
        // Numbers 0008 and 0009 are in use from the start, so the next new member gets 0010.
        inst.writeFile("in.txt", {"*Personer", "0008,Berg,Åsa,Gatan 1,01234,Åby,850312-1234,,A,0701234567",
                                  "0009,Ek,Bo,,,,,,A"});
        ASSERT_TRUE(inst.import({inst.dir / "in.txt"}).complete);
        inst.session->CloseMemberFile();
        std::filesystem::copy(inst.dir.path(), work.path(), std::filesystem::copy_options::recursive);
    }
    const std::string xlsx = work / "m.xlsx", csv = work / "m.csv";
    CliRun x = runCli("export xlsx --data " + data + " --club 1 --out " + xlsx, err);
    ASSERT_EQ(x.status, 0) << test::readBytes(err);
    // All of standard output is compared, so with --quiet this line must be the only one.
    EXPECT_EQ(x.out, "Medlemmar skrivna till Excel-filen: 2.\n");
    ASSERT_EQ(runCli("export csv --data " + data + " --club 1 --out " + csv, err).status, 0);

    // Our own workbook, read back: nothing to change.
    CliRun same = runCli("import-members --data " + data + " --club 1 " + xlsx, err);
    EXPECT_EQ(same.status, 0) << test::readBytes(err);
    EXPECT_NE(same.out.find("oförändrade: 2, fel: 0"), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("Inget att ändra."), std::string::npos) << same.out;

    // An edited sheet with --dry-run: every change printed, the files untouched.
    const std::string edited = work / "e.csv";
    {
        // Binary mode keeps the \r\n as written, and the end of the block closes the stream so
        // that the program reads a complete file.
        std::ofstream f(edited, std::ios::binary);
        // The heading is row 1, so Berg is reported as row 2. The row for Lind has an empty
        // number, which makes it a new member.
        f << "Medlemsnr;Efternamn;Förnamn;Telefon\r\n0008;Berg;Åsa;0709999999\r\n;Lind;Li;\r\n";
    }
    // Taken before the dry run and compared after it: the printed changes alone would not show
    // that the file was left alone.
    const std::string medl = test::readBytes(data + "/Medl01.Dat");
    CliRun dry = runCli("import-members --data " + data + " --club 1 " + edited + " --dry-run", err);
    EXPECT_EQ(dry.status, 0) << test::readBytes(err);
    EXPECT_NE(dry.out.find("Rad 2, medlem 0008 Berg Åsa: Telefon \"0701234567\" → \"0709999999\""), std::string::npos)
        << dry.out;
    EXPECT_NE(dry.out.find("Rad 3, ny medlem 0010 Lind Li"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("Provkörning: inget ändrades."), std::string::npos);
    EXPECT_EQ(test::readBytes(data + "/Medl01.Dat"), medl);

    CliRun real = runCli("import-members --data " + data + " --club 1 " + edited, err);
    EXPECT_EQ(real.status, 0) << test::readBytes(err);
    EXPECT_NE(real.out.find("Medlemmar ändrade: 1, nya: 1."), std::string::npos) << real.out;
    // Read again: Berg is as the sheet has her; Lind Li, with neither number
    // nor birth date, is not added a second time.
    CliRun after = runCli("import-members --data " + data + " --club 1 " + edited + " --dry-run", err);
    // Even a dry run ends with 1 when a row has an error. Berg now counts as unchanged and Lind as
    // the error.
    EXPECT_EQ(after.status, 1);
    EXPECT_NE(after.out.find("Fel: Rad 3: medlemmen 0010 Lind Li har samma namn; ange medlemsnumret"),
              std::string::npos)
        << after.out;
    EXPECT_NE(after.out.find("oförändrade: 1, fel: 1"), std::string::npos) << after.out;
    // The real import has rewritten the member data, so the program's own check must still accept
    // it.
    ASSERT_EQ(runCli("check --data " + data, err).status, 0) << test::readBytes(err);

    // A cell that does not fit: named, exit 1, nothing written.
    {
        std::ofstream f(edited, std::ios::binary);
        f << "Medlemsnr;Ort\r\n0008;Västra Frölunda\r\n";
    }
    // A fresh copy is needed, since the real import has changed the file since medl was read.
    const std::string before = test::readBytes(data + "/Medl01.Dat");
    CliRun bad = runCli("import-members --data " + data + " --club 1 " + edited, err);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("Fel: Rad 2, kolumn B (Ort): \"Västra Frölunda\" är för långt"), std::string::npos)
        << bad.out;
    EXPECT_NE(test::readBytes(err).find("inget importerades, bladet har 1 fel"), std::string::npos);
    EXPECT_EQ(test::readBytes(data + "/Medl01.Dat"), before);
    // Club 9 is outside 1..8 and gives 2, unlike the sheet error above, which gives 1.
    EXPECT_EQ(runCli("import-members --data " + data + " --club 9 " + edited, err).status, 2);
}
