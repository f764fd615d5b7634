/*
 * Checks how a failed start of an outside program becomes a number and then a message, how a
 * program file is found along a search path, and how the editor's command line is built. The first
 * two steps share their numbers: ENOENT becomes 2, and 2 becomes the text about a file not found.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/outside_programs.h"
#include "testsupport.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// Results without a text of their own, here 4 and 31, fall back to the number padded with zeros to
// three digits.
TEST(OutsidePrograms, RunProgramTextsByResult) {
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {0, "Minnet slut"},
        {2, "Filen för ej funnen \"backup x\""},
        {3, "Biblioteket ej funnet \"backup x\""},
        {5, "Försök att dynamiskt länka till task"},
        {11, "Fel exe-format eller error i exe-filen"},
        {14, "Okänt exe-filformat"},
        {16, "Försök att ladda samma program som redan körs"},
        {18, "Protected mode only"},
        {4, "Okänt fel 004"},
        {31, "Okänt fel 031"},
    };
    for (const auto& c : cases) EXPECT_EQ(ansiToUtf8(RunProgramFailureText(c.result, "backup x")), c.text) << c.result;
}

// A second set of wordings for the same numbers. Here 11 is shown as a bare number, padded with
// blanks so that 4 and 11 end in the same column.
TEST(OutsidePrograms, RunCommandReasonsByResult) {
    EXPECT_EQ(RunCommandReason(0, "lumeditw a"), "Systemminnet slut, fel i exe-filen");
    EXPECT_EQ(RunCommandReason(2, "lumeditw a"), "Kan ej finna filen \"lumeditw a\"");
    EXPECT_EQ(RunCommandReason(3, "lumeditw a"), "Kan ej finna biblioteket \"lumeditw a\"");
    EXPECT_EQ(RunCommandReason(4, "lumeditw a"), "Error nr:   4");
    EXPECT_EQ(RunCommandReason(11, "lumeditw a"), "Error nr:  11");
}

TEST(OutsidePrograms, StartFailuresMapOntoTheProgramsResultNumbers) {
    const struct {
        int err, result;
    } cases[] = {{ENOMEM, 0}, {EAGAIN, 0},  {ENOENT, 2},  {ENOTDIR, 3}, {ELOOP, 3},
                 {EACCES, 11}, {EPERM, 11}, {EISDIR, 11}, {ENOEXEC, 14}, {EIO, 31}};
    for (const auto& c : cases) EXPECT_EQ(StartResultForErrno(c.err), c.result) << c.err;
}

TEST(OutsidePrograms, ThePathIsSearchedSuffixBySuffix) {
    test::TempDir a, b;
    // ofstream sets no execute permission, so the search has to accept a file without it.
    auto touch = [](const std::string& p) { std::ofstream(p) << "x"; };
    touch(b / "backup.pif");
    touch(a / "backup.exe");
    touch(a / "backup");
    fs::create_directory(a / "restore");  // a directory is no program
    const std::string path = a.str() + ":" + b.str();
    // .pif anywhere on PATH before .exe, .exe before the bare name.
    EXPECT_EQ(FindOnPath("backup", {".pif", ".exe", ".com", ""}, path), b / "backup.pif");
    EXPECT_EQ(FindOnPath("backup", {".exe", ".com", ""}, path), a / "backup.exe");
    EXPECT_EQ(FindOnPath("backup", {""}, path), a / "backup");
    EXPECT_EQ(FindOnPath("restore", {".pif", ".exe", ".com", ""}, path), "");
    EXPECT_EQ(FindOnPath("mwbackup", {".exe", ".com", ""}, ""), "");
}

TEST(OutsidePrograms, TheEditorsCommandLine) {
    EXPECT_EQ(EditorCommandLine({}), "lumeditw");
    EXPECT_EQ(EditorCommandLine({"", "brev.txt", "", "", "lista.txt", "", ""}), "lumeditw brev.txt lista.txt");
    // 8 + 1 + 100 + 1 + 100 makes 210 characters; the cut at 159 leaves 49 of the b's.
    const Text line = EditorCommandLine({std::string(100, 'a'), std::string(100, 'b')});
    EXPECT_EQ(line.size(), 159u);
    EXPECT_EQ(line.substr(0, 10), "lumeditw a");
}

}  // namespace
