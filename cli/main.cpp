#include <climits>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

Registrar::Registrar(const Command& c) {
    auto run = c.run;
    CommandEntry e{0, c.name, c.usage, c.summary, {}, [run](CommandRun& r) { return run(r.args); }};
    e.needs.runnerOpens = false;
    CommandRegistrar{e};
}

long numberIn(const std::string& text, long lo, long hi) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // *end must be the terminator, so "3x" gives 0, as does 9 for the range 1..8. The 0 is
    // distinct from a valid number only while lo is above 0.
    return !text.empty() && *end == '\0' && v >= lo && v <= hi ? v : 0;
}

std::string option(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) return args[i + 1];
        // rfind with position 0 tests only the start of the argument: "--club=3" matches "--club="
        // and gives "3".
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

#ifdef TALLUX_CLI_HANDS_OVER
// This program lacks the print command, which needs Qt: print, help and any
// command it does not know go to the whole tool, which is started in its
// place with the same arguments. It lies beside this program in a build
// tree, and in ../libexec/tallux/ when installed (/usr/bin/tallux-cli,
// /usr/libexec/tallux/tallux-cli-qt). Returns only when that failed, with
// the reason.
static std::string handOver(char** argv) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::strerror(errno);
    std::string dir(self, static_cast<std::size_t>(n));
    dir = dir.substr(0, dir.rfind('/') + 1);
    const std::string beside = dir + TALLUX_CLI_HANDS_OVER;
    const std::string installed = dir + "../libexec/tallux/" TALLUX_CLI_HANDS_OVER;
    const std::string& path = ::access(beside.c_str(), X_OK) != 0 && ::access(installed.c_str(), X_OK) == 0
                                  ? installed : beside;
    ::execv(path.c_str(), argv);
    return path + ": " + std::strerror(errno);
}
#endif

static void printHelp() {
    std::printf("%s\n\nAnvändning: tallux-cli KOMMANDO [FLAGGOR]\n\n", tallux::ProgramTitle().c_str());
    std::printf("  %-44s %s\n", "--version", "visar programmets version");
    std::printf("  %-44s %s\n", "help", "visar denna hjälptext");
    std::printf("  %-44s %s\n", "KOMMANDO ... --quiet", "utan förloppsrader på standard fel");
    std::printf("  %-44s %s\n", "KOMMANDO ... --verbose", "också \"Filerna öppna....\" och \"Filerna stängda..\"");
    std::printf("  %-44s %s\n", "--net KOMMANDO ...", "nätverksläge (som /NET): flera program delar datakatalogen");
    std::vector<const tallux::CommandEntry*> list;
    for (const auto& e : tallux::Catalogue())
        if (!e.name.empty()) list.push_back(&e);
    std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const auto* e : list) {
        const std::string usage(e->usage), summary(e->summary);
        // A usage wider than its column gets a line of its own, the summary
        // below it, so that usage and summary stay apart (the manual page
        // and the completion are made from this text).
        if (usage.size() > 44)
            std::printf("  %s\n  %-44s %s\n", usage.c_str(), "", summary.c_str());
        else
            std::printf("  %-44s %s\n", usage.c_str(), summary.c_str());
    }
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
    // --verbose holds for every command too; rebuild and repair also read it.
    verbose() = std::find(args.begin(), args.end(), std::string("--verbose")) != args.end();
    const auto net = std::find(args.begin(), args.end(), "--net");
    if (net != args.end()) {
        networkOption() = true;
        args.erase(net);
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
#ifdef TALLUX_CLI_HANDS_OVER
        handOver(argv);
#endif
        printHelp();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("%s\n", tallux::ProgramTitle().c_str());
        return 0;
    }
    if (const tallux::CommandEntry* e = tallux::FindCommandEntry(std::string_view(args[0]))) {
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Commands that only read open every file read-only (so they work in a
        // write-protected directory) and read a damaged file as far as they
        // can; repair repairs; every other command refuses to write on damage.
        // In network mode a reading command opens the files as before, under
        // the locks that keep another program's change from being read
        // half-written.
        const bool reads = e->needs.onlyReads && e->needs.onlyReads(rest);
        damagePolicy() = reads && !networkOption() ? tallux::DamagePolicy::ReadOnly
                         : e->needs.repairs        ? tallux::DamagePolicy::Repair
                                                   : tallux::DamagePolicy::Refuse;
        int status;
        {
            CliHost host(args[0]);
            status = tallux::RunCommandEntry(*e, rest, host);
        }
        if (status == 0 && unreadRecords() > 0) {
            // What it wrote lacks what could not be read: no success.
            std::fprintf(stderr, "tallux-cli %s: %d poster i skadade filer kunde inte läsas\n", args[0].c_str(),
                         static_cast<int>(unreadRecords()));
            status = 1;
        }
        return status;
    }
#ifdef TALLUX_CLI_HANDS_OVER
    const std::string why = handOver(argv);
    if (args[0] == "print") {
        std::fprintf(stderr, "tallux-cli: utskrifterna görs av %s, som inte kan startas (%s)\n", TALLUX_CLI_HANDS_OVER,
                     why.c_str());
        return 1;
    }
#endif
    std::fprintf(stderr, "tallux-cli: okänt kommando \"%s\" (se tallux-cli help)\n", args[0].c_str());
    return 2;
}
