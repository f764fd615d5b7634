// The libraries of single features (backup archives, IOF XML, spreadsheets,
// the Swish QR code) are loaded when the feature first needs them: a print
// or a start never loads them, and a feature whose library is missing (here:
// a library of that file name without its functions, found first on
// LD_LIBRARY_PATH) says which one and which Debian package, exits 1 and
// writes nothing.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print_cli_fixture.h"

namespace fs = std::filesystem;

namespace tallux::test {
namespace {

constexpr const char* kAnnounce = "[announcing library loaded]";

// "soname package" per line, as the build wrote them.
std::vector<std::pair<std::string, std::string>> LoadedLibraries() {
    std::vector<std::pair<std::string, std::string>> v;
    std::ifstream in(TALLUX_LOADED_LIBRARIES);
    std::string soname, package;
    while (in >> soname >> package) v.emplace_back(soname, package);
    return v;
}

struct LoadedLibrariesCli : ::testing::Test {
    TempDir work;
    std::string data, stubs;

    void SetUp() override {
        data = work / "data";
        std::ostringstream f;
        f << "*Bas\r\nOK Avgift,5050-1234,,BG,A,200.00,U,75.00,,,,,,,100.00,30.00,65.00,1\r\n";
        f << "Box 1,,,,\r\nS,,,,\r\nR,,,,\r\nK,,,,\r\nGiro\r\n";
        for (int i = 0; i < 8; ++i) f << ".\r\n";
        for (int m = 1; m <= 3; ++m)
            f << "*Personer\r\n"
              << m << ",Aberg" << m << ",Marta" << m << ",Gatan " << m
              << ",12345,Ort,550101-1234,A,A,08-1,,123,,H21,1234,,,\r\n";
        std::ofstream(work / "club.txt", std::ios::binary) << f.str();
        ASSERT_EQ(cli("init --data " + data).status, 0);
        ASSERT_EQ(cli("import --data " + data + " " + (work / "club.txt")).status, 0);
        ASSERT_EQ(cli("number-members --data " + data + " --club 1").status, 0);
        ASSERT_EQ(cli("fees setup --data " + data + " --club 1 --swish 1231234567 --due 2027-03-31").status, 0);
        // The stand-in under every library's file name.
        stubs = work / "stubs";
        fs::create_directories(stubs);
        const auto libs = LoadedLibraries();
        ASSERT_EQ(libs.size(), 5u);
        for (const auto& [soname, package] : libs) fs::copy_file(TALLUX_ANNOUNCING_LIBRARY, fs::path(stubs) / soname);
    }
    test::Run cli(const std::string& args, bool withStubs = false) {
        const std::string env = withStubs ? "env LD_LIBRARY_PATH=" + stubs + " " : std::string();
        return RunCommand(env + TALLUX_CLI_PATH + " " + args + " 2>&1");
    }
};

TEST_F(LoadedLibrariesCli, EachFeatureNamesItsMissingLibraryAndWritesNothing) {
    // An .xlsx file to read back, written while the libraries are there.
    const std::string sheet = work / "medlemmar.xlsx";
    ASSERT_EQ(cli("export xlsx --data " + data + " --club 1 --out " + sheet).status, 0);
    struct Case {
        std::string args, out, library;
    };
    const std::vector<Case> cases = {
        {"backup --data " + data + " --out " + (work / "kopia.tar.gz"), work / "kopia.tar.gz", "libarchive"},
        {"export xlsx --data " + data + " --club 1 --out " + (work / "ut.xlsx"), work / "ut.xlsx", "libxlsxwriter"},
        {"import-members --data " + data + " --club 1 " + sheet + " --dry-run", "", "libarchive"},
        {"iof export-members --data " + data + " --club 1 --out " + (work / "ut.xml"), work / "ut.xml", "libxml2"},
        {"fees invoices --data " + data + " --club 1 --year 2027 --pdf " + (work / "f.pdf"), work / "f.pdf",
         "libqrencode"},
    };
    const auto libs = LoadedLibraries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string soname, package;
        for (const auto& [s, p] : libs)
            if (s.rfind(c.library + ".so.", 0) == 0) soname = s, package = p;
        ASSERT_FALSE(soname.empty());
        const test::Run r = cli(c.args, true);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(kAnnounce), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Programbiblioteket " + soname + " finns inte på datorn (Debianpaketet " + package +
                             "); installera det och försök igen."),
                  std::string::npos)
            << r.out;
        if (!c.out.empty()) {
            EXPECT_FALSE(fs::exists(c.out));
        }
        // With the library there the same command does its work.
        const test::Run ok = cli(c.args);
        EXPECT_EQ(ok.status, 0) << ok.out;
        EXPECT_EQ(ok.out.find(kAnnounce), std::string::npos);
        if (!c.out.empty()) {
            EXPECT_TRUE(fs::exists(c.out));
        }
    }
}

TEST_F(LoadedLibrariesCli, PrintsAndPlainCommandsLoadNoneOfThem) {
    for (const std::string& args :
         {"print memberlist-all --data " + data + " --club 1 --pdf " + (work / "lista.pdf"),
          "check --data " + data, "export members --data " + data + " --club 1 --out " + (work / "m.txt")}) {
        SCOPED_TRACE(args);
        const test::Run r = cli(args, true);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find(kAnnounce), std::string::npos) << r.out;
    }
    EXPECT_TRUE(fs::exists(work / "lista.pdf"));
}

}  // namespace
}  // namespace tallux::test
