// The commands after which the desktop makes an automatic backup of the data
// directory (Importera, Importera medlemmar, Indexbygg, Skapa nya) make one
// on the command line too; a run that changes nothing makes none.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../exchange/exchange_fixture.h"

using namespace tallux;
namespace fs = std::filesystem;

namespace {

// Runs tallux-cli with its automatic backups in a folder of the test's own;
// the exit status.
int runCli(const std::string& xdg, const std::string& args) {
    const std::string cmd = "XDG_DATA_HOME=" + xdg + " " + std::string(TALLUX_CLI_PATH) + " " + args +
                            " --quiet >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int archives(const std::string& xdg) {
    const fs::path folder = fs::path(xdg) / "tallux" / "backups";
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().string().ends_with(".tar.gz")) ++n;
    return n;
}

}  // namespace

TEST(CliAutomaticBackups, TheFileReplacingCommandsMakeOneAsTheDesktopDoes) {
    test::TempDir work;
    const std::string data = work / "data";
    {
        test::Installation inst;
        inst.addClub("OK Kopia", 1);
        inst.writeFile("in.txt", {"*Personer", "0008,Berg,Åsa,Gatan 1,01234,Åby,850312-1234,,A,0701234567"});
        ASSERT_TRUE(inst.import({inst.dir / "in.txt"}).complete);
        inst.session->CloseMemberFile();
        fs::copy(inst.dir.path(), work.path(), fs::copy_options::recursive);
    }
    const std::string sheet = work / "m.csv", same = work / "same.csv";
    std::ofstream(sheet, std::ios::binary) << "Medlemsnr;Efternamn;Förnamn;Telefon\r\n0008;Berg;Åsa;0709999999\r\n";
    std::ofstream(same, std::ios::binary) << "Medlemsnr;Efternamn;Förnamn;Telefon\r\n0008;Berg;Åsa;0701234567\r\n";

    struct Case {
        const char* what;
        std::string args;
        int made;  // archives after it
    } cases[] = {
        {"nothing to change", "import-members --data " + data + " --club 1 " + same, 0},
        {"a dry run", "import-members --data " + data + " --club 1 " + sheet + " --dry-run", 0},
        {"a sheet that changes a member", "import-members --data " + data + " --club 1 " + sheet, 1},
        {"a rebuild", "rebuild --data " + data + " --club 1", 1},
        {"a new club database", "init --data " + std::string(work / "new"), 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string xdg = work / ("xdg" + std::to_string(i++));
        EXPECT_EQ(runCli(xdg, c.args), 0) << c.what;
        EXPECT_EQ(archives(xdg), c.made) << c.what;
    }
}
