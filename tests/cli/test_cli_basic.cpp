#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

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
    run("nosuchcommand", &st);
    EXPECT_EQ(st, 2);
}
