// A data directory with one club of n members (Swedish names) for the
// tests that run tallux-cli print, and a way to run a command and read
// what a PDF says.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../exchange/exchange_fixture.h"

namespace tallux::test {

// The club "OK Tälje" with members Åkesson Åsa 1, Öberg Örjan 2, ... in
// work/data; every third member has a class.
inline std::string MakePrintData(const TempDir& work, int n) {
    const char* surnames[] = {"Åkesson", "Öberg", "Ärlebäck", "Berg", "Söderström"};
    const char* names[] = {"Åsa", "Örjan", "Märta", "Bo", "Håkan"};
    std::vector<std::string> lines = {"*Personer"};
    for (int i = 1; i <= n; ++i)
        lines.push_back(std::to_string(i) + "," + surnames[i % 5] + "," + names[i % 5] + ",Storgatan " +
                        std::to_string(i) + ",123 45,Täby,550101-1234,A,SE,08-123456,,0,0," +
                        (i % 3 == 0 ? "H21" : "") + ",0");
    {
        Installation inst;
        inst.addClub("OK Tälje", 1);
        const std::string file = inst.writeFile("in.txt", lines);
        EXPECT_TRUE(inst.import({file}).complete);
        inst.session->CloseYearFiles();
        inst.session->CloseMemberFile();
        std::filesystem::copy(inst.dir.path() / "data", work.path() / "data",
                              std::filesystem::copy_options::recursive);
    }
    return work / "data";
}

struct Run {
    int status;
    std::string out;
};

// Runs a shell command line; standard output comes back.
inline Run RunCommand(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
    const int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

inline int PdfPages(const std::string& pdf) {
    const Run r = RunCommand("pdfinfo '" + pdf + "' 2>/dev/null");
    const auto at = r.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(r.out.c_str() + at + 6);
}

inline std::string PdfText(const std::string& pdf) { return RunCommand("pdftotext -layout '" + pdf + "' - 2>/dev/null").out; }

// tallux-cli as a user runs it over ssh: no display, no Qt platform chosen.
inline std::string CliWithoutDisplay() {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(TALLUX_CLI_PATH);
}

}  // namespace tallux::test
