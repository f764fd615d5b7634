#include <csignal>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "store/version.h"
#include "cli_ui.h"
#include "command.h"

namespace tallux::cli {

bool& networkOption() {
    static bool net = false;
    return net;
}

std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

std::string option(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) return args[i + 1];
        if (args[i].rfind(name + "=", 0) == 0) return args[i].substr(name.size() + 1);
    }
    return {};
}

bool flag(const std::vector<std::string>& args, const std::string& name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

std::vector<std::string> positional(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (a.find('=') == std::string::npos &&
                std::find(valueOptions.begin(), valueOptions.end(), a) != valueOptions.end())
                ++i;
            continue;
        }
        out.push_back(a);
    }
    return out;
}

static void printHelp() {
    std::printf("%s\n\nAnvändning: tallux-cli KOMMANDO [FLAGGOR]\n\n", tallux::ProgramTitle().c_str());
    std::printf("  %-44s %s\n", "--version", "visar programmets version");
    std::printf("  %-44s %s\n", "help", "visar denna hjälptext");
    std::printf("  %-44s %s\n", "KOMMANDO ... --quiet", "utan förloppsrader på standard fel");
    std::printf("  %-44s %s\n", "--net KOMMANDO ...", "nätverksläge (som /NET): flera program delar datakatalogen");
    auto list = commands();
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
    for (const auto& c : list) std::printf("  %-44s %s\n", c.usage, c.summary);
}

}  // namespace tallux::cli

int main(int argc, char** argv) {
    using namespace tallux::cli;
    // A file-size limit is an ordinary write error that the store reports.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    // --quiet holds for every command: no progress lines.
    const auto q = std::remove(args.begin(), args.end(), std::string("--quiet"));
    if (q != args.end()) {
        quiet() = true;
        args.erase(q, args.end());
    }
    const auto net = std::find(args.begin(), args.end(), "--net");
    if (net != args.end()) {
        networkOption() = true;
        args.erase(net);
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        printHelp();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("%s\n", tallux::ProgramTitle().c_str());
        return 0;
    }
    for (const auto& c : commands()) {
        if (args[0] == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    std::fprintf(stderr, "tallux-cli: okänt kommando \"%s\" (se tallux-cli help)\n", args[0].c_str());
    return 2;
}
