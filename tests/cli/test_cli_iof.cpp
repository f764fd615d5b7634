/*
 * Runs the iof commands of the program on real data files and IOF XML, and checks exit codes, logs
 * and what was written. Each test builds a club with the fixture, closes its files and copies them
 * to a work directory, where separate runs of the program then use them one after another. The
 * runs share that data, so their order matters: later checks rely on what earlier imports stored
 * or left alone. Logs of an import are read from standard output, while other errors are read from
 * a file that each run overwrites.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "../exchange/iof_fixture.h"
#include "print_cli_fixture.h"

using namespace tallux;

namespace {

struct CliRun {
    int status;
    std::string out;
};

// Only standard output is returned. errFile is emptied by the shell at each call, so a check on it
// must come before the next run.
CliRun runCli(const std::string& args, const std::string& errFile) {
    const std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " 2>" + errFile;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    // The exit code has a meaning only if the program ended by itself; a run killed by a signal
    // gives -1, which no test expects.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

}  // namespace

TEST(CliIof, EntriesOutResultsInAndMembersAsCsv) {
    test::TempDir work;
    const std::string data = work / "data", xml = work / "anm.xml", csv = work / "m.csv", err = work / "err.txt";
    {
        // The fixture lives in a block of its own, so its session is gone before the program opens
        // the copied files.
        test::IofClub club;
        const int32_t wood = club.addMember({"George", "Wood", "H21", "850412-1234", 794021, 0});
        const int32_t martin = club.addMember({"Edgar", "Martin", "H21", "", 0, 0});
        const int32_t lawson = club.addMember({"Toni", "Lawson", "H35", "", 0, 0});
        // The year files are closed before the year is changed and opened again after it, so that
        // the competition lands in year 3.
        club.session->CloseYearFiles();
        club.session->club.setTävlingsår(3);
        club.session->OpenYearFiles(true);
        club.addCompetition("11-07-30", {wood, martin, lawson});
        club.session->CloseYearFiles();
        // The session goes back to year 1 before the copy, while the competition lies in year 3:
        // the commands below have to go by --year.
        club.session->club.setTävlingsår(1);
        club.session->CloseMemberFile();
        // The contents of the fixture's directory are copied, not the directory itself, so its
        // data folder becomes work/data.
        std::filesystem::copy(club.dir.path(), work.path(), std::filesystem::copy_options::recursive);
    }
    const std::string comp = " --data " + data + " --club 1 --year 3 --competition 11-07-30";
    CliRun ex = runCli("iof export-entries" + comp + " --out " + xml, err);
    ASSERT_EQ(ex.status, 0) << test::readBytes(err);
    EXPECT_NE(ex.out.find("3 anmälningar"), std::string::npos) << ex.out;
    const std::string written = test::readBytes(xml);
    EXPECT_EQ(test::SchemaErrors(written), "");
    EXPECT_NE(written.find("creator=\"TALLUX 1.70\""), std::string::npos);  // the program, plainly
    // The library's own command-line checker agrees, where it is installed.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        // TALLUX_TEST_DATA is a string literal that the compiler joins with its neighbours.
        // --nonet keeps xmllint from fetching anything over the network.
        const std::string cmd = "xmllint --noout --nonet --schema " TALLUX_TEST_DATA "/iof/IOF.xsd " + xml + " 2>" + err;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << test::readBytes(err);
    }

    CliRun im = runCli("iof import-results" + comp + " " TALLUX_TEST_DATA "/iof/ResultList1.xml", err);
    EXPECT_EQ(im.status, 0) << test::readBytes(err);
    // The word in brackets tells how the member was found: Wood, added with the number 794021, by
    // "bricka", and the two added with 0 by "namn".
    EXPECT_NE(im.out.find("  George Wood, H21: plac 1, tid 033:21, märke  G (bricka)"), std::string::npos) << im.out;
    EXPECT_NE(im.out.find("  Edgar Martin, H21: fels, tid 036:42 (namn)"), std::string::npos) << im.out;
    EXPECT_NE(im.out.find("  Toni Lawson, H35: ejs (namn)"), std::string::npos) << im.out;
    EXPECT_NE(im.out.find("IMPORT KLAR!"), std::string::npos);

    // Not a result list: refused, with the reason in the log.
    CliRun bad = runCli("iof import-results" + comp + " " TALLUX_TEST_DATA "/iof/EntryList1.xml", err);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("rotelement är \"EntryList\""), std::string::npos) << bad.out;
    EXPECT_EQ(runCli("iof import-results --data " + data + " --club 1 --year 3 --competition 99-01-01 x.xml", err).status,
              1);
    // The complaint is about the competition and not about the file x.xml.
    EXPECT_NE(test::readBytes(err).find("ingen tävling \"99-01-01\""), std::string::npos);
    // Without --out the command line itself is wrong, which gives 2; a well-formed request that
    // cannot be carried out gives 1.
    EXPECT_EQ(runCli("iof export-entries" + comp, err).status, 2);
    // A club that is not there is told as every command tells it.
    EXPECT_EQ(runCli("iof export-members --data " + data + " --club 7 --out " + xml, err).status, 1);
    // Number 7 is within 1..8, so this is a missing club and not a bad number. The whole of
    // standard error is compared, so not a line more may be written.
    EXPECT_EQ(test::readBytes(err), "tallux-cli iof: klubb 7 finns inte i \"" + data + "\"\n");

    CliRun c = runCli("export csv --data " + data + " --club 1 --out " + csv, err);
    EXPECT_EQ(c.status, 0) << test::readBytes(err);
    const std::string bytes = test::readBytes(csv);
    // The file must begin with the UTF-8 byte order mark, straight before the first heading. The
    // escape \xBF ends there because M is not a hexadecimal digit.
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBFMedlemsnr;Efternamn;Förnamn;", 0), 0u);
    EXPECT_NE(bytes.find(";Wood;George;"), std::string::npos);
}

TEST(CliIof, StartsMembersAndEventsWithTheirLogsOnStandardOutput) {
    test::TempDir work;
    const std::string data = work / "data", members = work / "medlemmar.xml", err = work / "err.txt";
    {
        test::IofClub club;
        // Only Åsa gets a number here; Per has 0, which lets the member import further down fill
        // his in.
        const int32_t asa = club.addMember({"Åsa", "Åström", "D21", "900314-1242", 512345, 0});
        const int32_t per = club.addMember({"Per", "Öberg", "H21", "881102-1235", 0, 0});
        club.addCompetition("24-05-12", {asa, per});
        club.session->CloseMemberFile();
        std::filesystem::copy(club.dir.path(), work.path(), std::filesystem::copy_options::recursive);
    }
    const std::string iof = TALLUX_TEST_DATA "/iof/";
    const std::string comp = " --data " + data + " --club 1 --year 1 --competition 24-05-12";

    CliRun st = runCli("iof import-starts" + comp + " " + iof + "tvadagars-start.xml", err);
    EXPECT_EQ(st.status, 0) << test::readBytes(err);
    EXPECT_NE(st.out.find("  Åsa Åström, D21: start 09:44:30 (bricka)"), std::string::npos) << st.out;
    // The printed entry list shows the start times.
    const std::string pdf = work / "anm.pdf";
    // The print is a run of its own, so the times it shows must have been stored by the import.
    // They come without seconds: 09:44:30 is printed as 09:44.
    const test::Run printed = test::RunCommand(test::CliWithoutDisplay() + " print entries" + comp + " --pdf " + pdf + " 2>" + err);
    ASSERT_EQ(printed.status, 0) << test::readBytes(err);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("D21 09:44 Åsa Åström"), std::string::npos) << text;
    EXPECT_NE(text.find("H21 09:50 Per Öberg"), std::string::npos) << text;
    // Race 1 by hand, into the day of race 2: taken, with a warning.
    CliRun r1 = runCli("iof import-results" + comp + " --race 1 " + iof + "tvadagars-resultat.xml", err);
    EXPECT_EQ(r1.status, 0) << test::readBytes(err);
    // The list's race is dated 2024-05-11 and the competition 24-05-12. As the race was asked for
    // by number, the difference gives a warning and still exit status 0.
    EXPECT_NE(r1.out.find("Varning: resultatlistans datum 2024-05-11"), std::string::npos) << r1.out;
    CliRun r2 = runCli("iof import-results" + comp + " " + iof + "tvadagars-resultat.xml", err);
    EXPECT_NE(r2.out.find("  Åsa Åström, D21: plac 1, tid 038:20"), std::string::npos) << r2.out;
    // "x" is not a number, so the command line is refused with 2. Race 7 in the next run is well
    // formed but not in the file, which gives 1 and a reason on standard output.
    EXPECT_EQ(runCli("iof import-results" + comp + " --race x " + iof + "tvadagars-resultat.xml", err).status, 2);
    CliRun wrongDay = runCli("iof import-starts --data " + data +
                                 " --club 1 --year 1 --competition 24-05-12 --race 7 " + iof + "tvadagars-start.xml",
                             err);
    EXPECT_EQ(wrongDay.status, 1);
    EXPECT_NE(wrongDay.out.find("Startlistan har ingen etapp 7"), std::string::npos) << wrongDay.out;

    CliRun ex = runCli("iof export-members --data " + data + " --club 1 --out " + members, err);
    EXPECT_EQ(ex.status, 0) << test::readBytes(err);
    EXPECT_NE(ex.out.find("Medlemslistan skrevs: 2 medlemmar."), std::string::npos) << ex.out;
    EXPECT_EQ(test::SchemaErrors(test::readBytes(members)), "");

    // The dry run comes before the real import on purpose: the real one must still report Per's
    // change from "-" to 8123456, which it could not do if the dry run had stored it.
    CliRun dry = runCli("iof import-members --data " + data + " --club 1 --dry-run " + iof + "forbundet-tavlande.xml", err);
    EXPECT_EQ(dry.status, 0) << test::readBytes(err);
    EXPECT_NE(dry.out.find("PROVKÖRNING KLAR, INGET ÄNDRADES!"), std::string::npos) << dry.out;
    CliRun im = runCli("iof import-members --data " + data + " --club 1 " + iof + "forbundet-tavlande.xml", err);
    EXPECT_EQ(im.status, 0);
    EXPECT_NE(im.out.find("  Per Öberg: SI - -> 8123456 (namn och födelsedatum)"), std::string::npos) << im.out;
    // A person in the file who matches no member is named in the log, and the run still ends with
    // 0.
    EXPECT_NE(im.out.find("Ingen medlem: Björn Ek 1975-06-30, OK Älgen"), std::string::npos) << im.out;

    CliRun ev = runCli("iof import-events --data " + data + " --club 1 --year 1 " + iof + "tavlingar-2024.xml", err);
    EXPECT_EQ(ev.status, 0) << test::readBytes(err);
    EXPECT_NE(ev.out.find("Skapade:    5  Hoppades över:    4"), std::string::npos) << ev.out;
    CliRun bad = runCli("iof import-events --data " + data + " --club 1 --year 1 " + iof + "ResultList1.xml", err);
    EXPECT_EQ(bad.status, 1);
    // Here npos is the wanted answer: a refused file must not end with the line that reports
    // success.
    EXPECT_EQ(bad.out.find("IMPORT KLAR!"), std::string::npos) << bad.out;
    // Options that do not belong to the command are refused.
    EXPECT_EQ(runCli("iof export-members --data " + data + " --club 1 --year 1 --out " + members, err).status, 2);
    // This command needs --year, and the one above refuses it; both mistakes give 2.
    EXPECT_EQ(runCli("iof import-events --data " + data + " --club 1 " + iof + "tavlingar-2024.xml", err).status, 2);
}
