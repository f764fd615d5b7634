/*
 * Takes members and a competition through the program's import and export and compares the files
 * line by line. A test installation supplies the club and the input files, is closed and copied,
 * and runCli then works on the copy. The runs build on each other: the exports expect what both
 * imports left behind. Later runs cover --quiet, an output that cannot be written, and the exit
 * statuses 1 and 2.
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

// Only standard output is returned; standard error goes to errFile, which the shell empties on
// each run, so read it before the next call. A program that did not exit by itself, for instance
// killed by a signal, gives status -1.
CliRun runCli(const std::string& args, const std::string& errFile) {
    const std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " 2>" + errFile;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

}  // namespace

TEST(CliExchange, ImportPrintsTheLogAndExportWritesTheFileTheImportRead) {
    test::TempDir work;
    const std::string data = work / "data", out = work / "ut.txt", err = work / "err.txt";
    std::string file, bad;
    {
        test::Installation inst;
        inst.addClub("OK Cli", 1);
        file = inst.writeFile("in.txt", {"*Personer", "1,Berg,Åsa", "2,Ek,Bo", "*AnmVal", "2", "*Tävling", "T,A",
                                            "L,24-01-01", ",,,,,", ",,,,,,", ",,,,", "*MedlAnm", "Åsa,Berg,D21,3"});
        bad = inst.writeFile("bad.txt", {"*Personer", "3,Lind,Li", "*Okänd"});
        // The program works on a copy taken after the files were closed.
        inst.session->CloseMemberFile();
        std::filesystem::copy(inst.dir.path(), work.path(), std::filesystem::copy_options::recursive);
        // The paths must point into the copy from here on, since the installation ends with this
        // block.
        file = work / "in.txt";
        bad = work / "bad.txt";
    }
    CliRun ok = runCli("import --data " + data + " --club 1 " + file, err);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(ok.out.find("LOGGLISTA IMPORT"), std::string::npos);
    // 13 is the number of lines in in.txt, with the section headings and the empty competition
    // rows counted.
    EXPECT_NE(ok.out.find("Adderade:   3 Modifierade:   0 Rader:  13"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("IMPORT KLAR!"), std::string::npos);

    CliRun refused = runCli("import --data " + data + " --club 1 " + bad, err);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(test::readBytes(err).find("Okänd identifierare! Rad:    3"), std::string::npos);

    CliRun ex = runCli("export members --data " + data + " --club 1 --out " + out, err);
    EXPECT_EQ(ex.status, 0) << test::readBytes(err);
    auto lines = test::readLines(out);
    // Three lines come before the members, so these are lines[3] to lines[5]: two from the first
    // import and Lind from the refused one.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "1,Berg,Åsa,,,,,,,,,,,,,,,");
    EXPECT_EQ(lines[5], "3,Lind,Li,,,,,,,,,,,,,,,");

    // The competition is found in year 2, the number that stood under *AnmVal in the imported
    // file, and the export writes that section again.
    CliRun ec = runCli("export competitions --data " + data + " --club 1 --year 2 --out " + out, err);
    EXPECT_EQ(ec.status, 0) << test::readBytes(err);
    auto cl = test::readLines(out);
    ASSERT_GE(cl.size(), 12u);
    EXPECT_EQ(cl[2], "*AnmVal");
    EXPECT_EQ(cl[3], "2");
    // The import gave only name, class and one number; the rest of the entry comes out as zeros
    // and a blank field.
    EXPECT_EQ(cl.back(), "Åsa,Berg,D21,3,0,0,0,0,0,0,0,0,0,  ");

    // The progress goes to standard error, the last state always; --quiet
    // (for any command) leaves it out and keeps the file and the messages.
    const std::string exportArgs = "export members --data " + data + " --club 1 --out " + out;
    ASSERT_EQ(runCli(exportArgs, err).status, 0);
    EXPECT_NE(test::readBytes(err).find("Export:    3 [   3]"), std::string::npos) << test::readBytes(err);
    ASSERT_EQ(runCli(exportArgs + " --quiet", err).status, 0);
    const std::string quiet = test::readBytes(err);
    EXPECT_EQ(quiet.find("Export:"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("Import/export av"), std::string::npos) << quiet;
    EXPECT_EQ(test::readLines(out).size(), 6u);
    EXPECT_EQ(runCli("check --quiet --data " + data, err).status, 0) << test::readBytes(err);

    // A file that could not be written is no export: exit 1, no item counted as written.
    CliRun full = runCli("export members --data " + data + " --club 1 --out /dev/full", err);
    EXPECT_EQ(full.status, 1);
    const std::string said = full.out + test::readBytes(err);
    EXPECT_NE(said.find("kunde inte skrivas klart"), std::string::npos) << said;
    EXPECT_EQ(said.find("Export:    3"), std::string::npos) << said;

    // A club that does not exist is a failed run, status 1, while an unknown kind of export is a
    // wrong command line, status 2.
    EXPECT_EQ(runCli("export club --data " + data + " --club 7 --out " + out, err).status, 1);
    EXPECT_EQ(runCli("export nothing --data " + data + " --club 1 --out " + out, err).status, 2);
}
