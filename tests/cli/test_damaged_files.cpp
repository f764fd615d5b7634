// Damaged files met by every command that opens them: a command that writes
// refuses and names the repair, leaving every byte as it was; a command that
// only reads warns and says what it could not read (exit 1 when records were
// lost); check names what is damaged; the repair makes check pass again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out;
};

CliRun cli(const std::string& args) {
    FILE* p = popen((std::string(TALLUX_CLI_PATH) + " " + args + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), out};
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary | std::ios::trunc) << b; }

std::map<std::string, std::string> files(const fs::path& d) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(d))
        if (e.is_regular_file()) m[e.path().filename().string()] = readAll(e.path());
    return m;
}

std::string members(int from, int to) {
    std::ostringstream f;
    for (int m = from; m <= to; ++m)
        f << "*Personer\r\n" << m << ",Efternamn" << m << ",Fornamn" << m << ",Gatan " << m
          << ",12345,Ort,550101-1234,A,A,08-1,,123,,H21,1234,,,\r\n";
    return f.str();
}

TEST(DamagedFiles, WritingCommandsRefuseReadingCommandsSayWhatTheyCouldNotRead) {
    tallux::test::TempDir work;
    const fs::path base = work.path() / "base";
    ASSERT_EQ(cli("init --data " + base.string()).status, 0);
    std::ostringstream club;
    club << "*Bas\r\nOK Skada,5050-1234,,BG,A,150.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n"
         << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
    for (int i = 0; i < 8; ++i) club << ".\r\n";
    club << members(1, 8) << "*AnmVal\r\n2\r\n";
    for (int c = 1; c <= 3; ++c)
        club << "*T\x84vling\r\nTavling " << c << ",Arr 1\r\nLordag,24-05-0" << c << ",,,\r\n"
             << "100.00,50.00,80.00,*1.5,1,0\r\n,,,0,0,0,0\r\n,,,,\r\n"
             << "*MedlAnm\r\nFornamn" << c << ",Efternamn" << c << ",H21,1,0,0,0,0,3,40,3600,3700,36000,\r\n";
    writeAll(work.path() / "club.txt", club.str());
    writeAll(work.path() / "more.txt", members(20, 21));
    ASSERT_EQ(cli("import --data " + base.string() + " " + (work / "club.txt")).status, 0);
    ASSERT_EQ(cli("check --data " + base.string()).status, 0);
    const std::string medlIx = readAll(base / "Medl01.Ix");

    const fs::path d = work.path() / "d";
    auto cut = [&](const char* name, double part) {
        const std::string b = readAll(d / name);
        writeAll(d / name, b.substr(0, static_cast<std::size_t>(static_cast<double>(b.size()) * part)));
    };
    struct Damage {
        const char* what;
        std::function<void()> make;
        const char* checkSays;  // what check names
        bool lost;              // records cannot be read
    };
    const std::vector<Damage> damages = {
        {"Medl01.Ix missing", [&] { fs::remove(d / "Medl01.Ix"); }, "Medl01.Ix saknas", false},
        {"Medl01.Dat cut in the middle of a record", [&] { cut("Medl01.Dat", 0.6); }, "datafilen är", true},
        {"an index of fewer members", [&] {
             // The index as it was before two more members came.
             ASSERT_EQ(cli("import --data " + d.string() + " --club 1 " + (work / "more.txt")).status, 0);
             writeAll(d / "Medl01.Ix", medlIx);
         }, "index stämmer inte", false},
        {"Anm0201.Dat cut short", [&] { cut("Anm0201.Dat", 0.7); }, "datafilen är", true},
    };
    {
        // No club database beside the club's files: named by check, and no
        // command takes the directory for an empty one.
        fs::remove_all(d);
        fs::copy(base, d, fs::copy_options::recursive);
        fs::remove(d / "MedlReda.Dat");
        const CliRun check = cli("check --data " + d.string());
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find("MedlReda.Dat saknas"), std::string::npos) << check.out;
        const CliRun import = cli("import --data " + d.string() + " " + (work / "club.txt"));
        EXPECT_EQ(import.status, 1);
        EXPECT_NE(import.out.find("återställ en säkerhetskopia"), std::string::npos) << import.out;
    }
    const fs::path out = work.path() / "out";
    struct Command {
        std::string args;
        bool writes;
        bool touchesYear;  // opens the year's files
    };
    const std::vector<Command> commands = {
        {"import --data D --club 1 " + (work / "more.txt"), true, true},
        {"number-members --data D --club 1", true, true},
        {"rebuild --data D --club 1", true, true},
        {"export members --data D --club 1 --out " + out.string(), false, false},
        {"export competitions --data D --club 1 --year 2 --out " + out.string(), false, true},
        {"write results --format tagged --data D --club 1 --year 2 --out " + out.string(), false, true},
    };
    for (const Damage& dm : damages) {
        SCOPED_TRACE(dm.what);
        fs::remove_all(d);
        fs::copy(base, d, fs::copy_options::recursive);
        dm.make();
        const bool inYear = std::string(dm.what).find("Anm") != std::string::npos;
        const CliRun check = cli("check --data " + d.string());
        EXPECT_EQ(check.status, 1) << check.out;
        EXPECT_NE(check.out.find(dm.checkSays), std::string::npos) << check.out;
        const auto damaged = files(d);
        for (const Command& c : commands) {
            if (inYear && !c.touchesYear) continue;
            std::string args = c.args;
            args.replace(args.find(" D "), 3, " " + d.string() + " ");
            SCOPED_TRACE(args);
            fs::remove(out);
            const CliRun r = cli(args);
            EXPECT_LT(r.status, 128);
            if (c.writes) {
                EXPECT_EQ(r.status, 1) << r.out;
                EXPECT_NE(r.out.find("tallux-cli repair --data " + d.string() + " --club 1"), std::string::npos)
                    << r.out;
                EXPECT_NE(r.out.find("inget har ändrats"), std::string::npos) << r.out;
            } else {
                EXPECT_NE(r.out.find("Varning: "), std::string::npos) << r.out;
                EXPECT_EQ(r.status, dm.lost ? 1 : 0) << r.out;
                if (dm.lost) EXPECT_NE(r.out.find("kunde inte läsas"), std::string::npos) << r.out;
                EXPECT_TRUE(fs::exists(out)) << "what could be read was not written";
            }
            // Neither kind of command changed a byte of the damaged files.
            EXPECT_TRUE(files(d) == damaged) << "the files changed";
        }
        const CliRun repair = cli("repair --data " + d.string() + " --club 1");
        EXPECT_EQ(repair.status, 0) << repair.out;
        const CliRun again = cli("check --data " + d.string());
        EXPECT_EQ(again.status, 0) << again.out;
        // Repaired, the commands work again.
        const CliRun import = cli("import --data " + d.string() + " --club 1 " + (work / "more.txt"));
        EXPECT_EQ(import.status, 0) << import.out;
    }
}

}  // namespace

namespace {

// A write the system refuses for want of room is named for what it is, not
// as a write of the wrong number of bytes (a file-size limit stands in for a
// full disk here; both come from the same answer of the store).
TEST(DamagedFiles, AWriteRefusedForWantOfRoomIsNamed) {
    tallux::test::TempDir work;
    const fs::path d = work.path() / "d";
    ASSERT_EQ(cli("init --data " + d.string()).status, 0);
    writeAll(work.path() / "many.txt",
             "*Bas\r\nOK Full,5050-1234,,BG,A,150.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\nBox 1,,,,\r\nS,,,,\r\nR,,,,\r\n"
             "K,,,,\r\nGiro\r\n.\r\n.\r\n.\r\n.\r\n.\r\n.\r\n.\r\n.\r\n" +
                 members(1, 300));
    // 100 blocks of 512 bytes: the club database, not 300 members.
    FILE* p = popen(("ulimit -f 100; " + std::string(TALLUX_CLI_PATH) + " import --data " + d.string() + " " +
                     (work / "many.txt") + " 2>&1")
                        .c_str(),
                    "r");
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    EXPECT_NE(WEXITSTATUS(st), 0) << out;
    EXPECT_EQ(out.find("fel antal bytes"), std::string::npos) << out;
    EXPECT_NE(out.find("största storlek"), std::string::npos) << out;
}

}  // namespace

namespace {

// A write-protected data directory: the commands that only read work there,
// those that write say that it is write-protected (not that the files are
// missing, nor that init should be run).
TEST(DamagedFiles, AWriteProtectedDirectoryIsNamedAndReadingWorks) {
    tallux::test::TempDir work;
    const fs::path d = work.path() / "ro";
    fs::create_directories(d);
    // As root a permission is no protection: a read-only mount is.
    const bool root = ::geteuid() == 0;
    if (root && std::system(("mount -t tmpfs -o size=4m tmpfs " + d.string() + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no read-only medium to be had here";
    struct Unmount {
        bool on;
        std::string dir;
        ~Unmount() {
            if (on) (void)std::system(("umount " + dir + " 2>/dev/null").c_str());
        }
    } unmount{root, d.string()};
    ASSERT_EQ(cli("init --data " + d.string()).status, 0);
    writeAll(work.path() / "club.txt",
             "*Bas\r\nOK Skydd,5050-1234,,BG,A,150.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\nBox 1,,,,\r\nS,,,,\r\n"
             "R,,,,\r\nK,,,,\r\nGiro\r\n.\r\n.\r\n.\r\n.\r\n.\r\n.\r\n.\r\n.\r\n" +
                 members(1, 4));
    ASSERT_EQ(cli("import --data " + d.string() + " " + (work / "club.txt")).status, 0);
    if (root) ASSERT_EQ(std::system(("mount -o remount,ro " + d.string()).c_str()), 0);
    else fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path out = work.path() / "m.txt";
    const CliRun e = cli("export members --data " + d.string() + " --club 1 --out " + out.string());
    EXPECT_EQ(e.status, 0) << e.out;
    EXPECT_NE(readAll(out).find("Efternamn4"), std::string::npos);
    for (const std::string& args : {"rebuild --data " + d.string() + " --club 1",
                                    "number-members --data " + d.string() + " --club 1 --yes",
                                    "add-club --data " + d.string() + " --name Ny",
                                    "import --data " + d.string() + " --club 1 " + (work / "club.txt")}) {
        SCOPED_TRACE(args);
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("skrivskyddat"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("init"), std::string::npos) << r.out;
    }
    if (!root) fs::permissions(d, fs::perms::owner_all);
}

}  // namespace
