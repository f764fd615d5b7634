/*
 * Runs the built tallux-cli through the shell and checks its exit status and the Swedish text it
 * prints. run() joins standard output and standard error, so a test sees all that a user would see
 * in a terminal. Tests that need files make a directory under /tmp and remove it at the end.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Returns the joined output and puts the exit status in *status. pclose waits for the command, so
// the status is read only after all the output has been taken.
std::string run(const std::string& args, int* status) {
    std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int st = pclose(p);
    *status = WEXITSTATUS(st);
    return out;
}

}  // namespace

TEST(Cli, VersionAndHelp) {
    int st = -1;
    EXPECT_EQ(run("--version", &st), "TALLUX 1.70 28687WINbtre\n");
    EXPECT_EQ(st, 0);
    std::string help = run("help", &st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(help.find("Användning: tallux-cli"), std::string::npos);
    // An unknown command gives 2, while a known command that can't do its work gives 1, as print
    // does without its helper program.
    run("nosuchcommand", &st);
    EXPECT_EQ(st, 2);
}

// tallux-cli starts without Qt's libraries; the printing is done by
// tallux-cli-qt beside it, and without that program print says so.
TEST(Cli, TheToolLoadsNoQtAndHandsPrintingOver) {
    int st = -1;
    const std::string libs = [] {
        std::string out;
        FILE* p = popen(("ldd " + std::string(TALLUX_CLI_PATH)).c_str(), "r");
        std::array<char, 4096> buf{};
        while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        pclose(p);
        return out;
    }();
    // Shows that ldd really listed the libraries; with empty output the next check would pass
    // without proving anything.
    EXPECT_NE(libs.find("libc.so"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libQt6"), std::string::npos) << libs;
    const std::string help = run("help", &st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(help.find("  print RAPPORT"), std::string::npos) << help;
    EXPECT_NE(help.find("  check --data"), std::string::npos) << help;

    // Alone, without tallux-cli-qt.
    char dir[] = "/tmp/tallux-alone-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // The copy stands alone in a new directory, so there is no tallux-cli-qt beside it to start.
    const std::string alone = std::string(dir) + "/tallux-cli";
    ASSERT_EQ(std::system(("cp " + std::string(TALLUX_CLI_PATH) + " " + alone).c_str()), 0);
    // The data directory need not exist: the message about the helper program is expected before
    // the data matter.
    std::string cmd = alone + " print memberlist-all --data /nowhere --club 1 --pdf /tmp/x.pdf 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    st = WEXITSTATUS(pclose(p));
    EXPECT_EQ(st, 1);
    EXPECT_NE(out.find("utskrifterna görs av tallux-cli-qt, som inte kan startas"), std::string::npos) << out;
    std::system(("rm -rf " + std::string(dir)).c_str());
}

// The help is Swedish throughout: no English placeholder in any usage line.
TEST(Cli, TheHelpNamesItsPlaceholdersInSwedish) {
    int st = -1;
    const std::string help = run("help", &st);
    ASSERT_EQ(st, 0);
    // The search minds upper and lower case, and "FILE" does not match the Swedish "FIL". The
    // space after "--folder F" keeps a longer placeholder beginning with F from matching.
    for (const char* english : {"DIR", "FILE", "QUEUE", "REPORT", "NAME", "--year Y", "YY-MM-DD", "--folder F "})
        EXPECT_EQ(help.find(english), std::string::npos) << english << "\n" << help;
    EXPECT_NE(help.find("check --data KATALOG"), std::string::npos) << help;
    EXPECT_NE(help.find("backup --data KATALOG [--out FIL]"), std::string::npos) << help;
    EXPECT_NE(help.find("--verbose"), std::string::npos) << help;
}

// "Filerna öppna...." and "Filerna stängda.." tell the desktop's status line
// the state of the files: on standard error only with --verbose.
TEST(Cli, TheFileStateLinesComeOnlyWithVerbose) {
    char dir[] = "/tmp/tallux-verbose-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    int st = -1;
    run("init --data " + d + " --yes", &st);
    ASSERT_EQ(st, 0);
    run("add-club --data " + d + " --name Klubb", &st);
    ASSERT_EQ(st, 0);
    // Both exports use the same arguments, so --verbose is the only difference between them.
    const std::string out = " --data " + d + " --club 1 --out " + d + "/m.txt";
    const std::string plain = run("export members" + out, &st);
    EXPECT_EQ(st, 0) << plain;
    // Since run() joins the two streams, this shows that the line is missing from standard output
    // as well as standard error.
    EXPECT_EQ(plain.find("Filerna"), std::string::npos) << plain;
    EXPECT_NE(plain.find("Import/export av"), std::string::npos) << plain;  // what it did still shows
    const std::string verbose = run("export members" + out + " --verbose", &st);
    EXPECT_EQ(st, 0) << verbose;
    EXPECT_NE(verbose.find("Filerna öppna...."), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Filerna stängda.."), std::string::npos) << verbose;
    std::system(("rm -rf " + d).c_str());
}
