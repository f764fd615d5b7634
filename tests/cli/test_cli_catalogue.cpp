// Every command of tallux-cli, as its help lists them: each answers --help
// with its usage, and each that takes --club refuses a bad one alike.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the program through the shell and returns its output with standard error merged in; the
// exit code goes to *status. args is pasted in unquoted, so a caller can use shell quoting:
// "--club ''" passes an empty argument.
std::string cli(const std::string& args, int* status) {
    std::string cmd = std::string(TALLUX_CLI_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    *status = WEXITSTATUS(pclose(p));
    return out;
}

struct Listed {
    std::string name;
    std::string usage;
};

// The commands of "tallux-cli help": lines "  NAME ..." (a usage too wide
// for its column stands alone on its line).
std::vector<Listed> listedCommands() {
    int st = 0;
    std::istringstream help(cli("help", &st));
    std::vector<Listed> out;
    std::string line;
    while (std::getline(help, line)) {
        // The length is tested first, so line[2] is there to read. A lower-case letter must follow
        // the two spaces, which drops headings and deeper indented lines.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] < 'a' || line[2] > 'z') continue;
        // For "  copy --to X" the space is found at 6, so four characters are taken: "copy". With
        // no space left, npos makes substr run to the end of the line.
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        if (name == "help") continue;
        out.push_back({name, line});
    }
    return out;
}

// Hits may overlap, since the search goes on one character after the start of the last one.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

TEST(CliCatalogue, EveryCommandAnswersHelpWithItsUsage) {
    const auto commands = listedCommands();
    // Without a lower limit, a help text that parsed to nothing would leave the loop empty and the
    // test green.
    ASSERT_GE(commands.size(), 15u);
    for (const auto& c : commands) {
        int st = -1;
        const std::string out = cli(c.name + " --help", &st);
        EXPECT_EQ(st, 0) << c.name << ": " << out;
        EXPECT_NE(out.find("Användning: tallux-cli " + c.name), std::string::npos) << c.name << ": " << out;
    }
}

TEST(CliCatalogue, EveryCommandThatTakesAClubRefusesABadOneAlike) {
    std::set<std::string> takers;
    for (const auto& c : listedCommands())
        if (c.usage.find("--club") != std::string::npos) takers.insert(c.name);
    // The set comes from the help lines, so a new command is covered by itself; these names catch
    // one whose line has lost its --club.
    for (const char* must : {"copy", "export", "fees", "import", "import-members", "iof", "number-members", "print",
                             "rebuild", "repair", "write"})
        EXPECT_TRUE(takers.count(must)) << must;
    for (const auto& name : takers) {
        // The values tried are a number with a tail, the neighbours of 1..8 on either side, and an
        // empty argument. The first answer is kept and the others must equal it, so the message
        // cannot quote the bad value.
        std::string first;
        for (const char* bad : {"1x", "0", "9", "''"}) {
            int st = -1;
            const std::string out = cli(name + " --data /nowhere --club " + bad + " --year 1", &st);
            EXPECT_EQ(st, 2) << name << " --club " << bad << ": " << out;
            EXPECT_EQ(count(out, "klubbnumret ska vara 1..8"), 1) << name << " --club " << bad << ": " << out;
            // rfind with position 0 can only match at the start, so nothing may be printed before
            // the message.
            EXPECT_EQ(out.rfind("tallux-cli " + name + ": klubbnumret", 0), 0u) << out;
            if (first.empty()) first = out;
            EXPECT_EQ(out, first) << name << " --club " << bad;
        }
    }
}

TEST(CliCatalogue, TheYearAndTheCompetitionAreReadStrictly) {
    struct Case {
        std::string args, says;
    };
    // Each case has one fault: year 0 or 11 just outside 1..10, a month without its zero, or
    // characters after the day. The inner quotes keep '26-04-18 A' one argument.
    for (const Case& c : std::vector<Case>{
             {"write results --format tagged --out x --year 1x", "tävlingsåret ska vara 1..10"},
             {"write results --format tagged --out x --year 11", "tävlingsåret ska vara 1..10"},
             {"copy --to x --year 0", "tävlingsåret ska vara 1..10"},
             {"iof export-entries --out x --year 1 --competition 26-4-18", "tävlingsdatum skrivs ÅÅ-MM-DD"},
             {"iof export-entries --out x --year 1 --competition 26-04-18ABC", "tävlingsdatum skrivs ÅÅ-MM-DD"},
             {"write results --format tagged --out x --year 1 --competition '26-04-18 A'",
              "tävlingsdatum skrivs ÅÅ-MM-DD"},
         }) {
        int st = -1;
        const std::string out = cli(c.args + " --data /nowhere --club 1", &st);
        EXPECT_EQ(st, 2) << c.args << ": " << out;
        EXPECT_EQ(count(out, c.says), 1) << c.args << ": " << out;
    }
}
