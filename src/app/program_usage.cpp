/*
 * Builds the desktop program's help text and decides whether the command line asks for it or for
 * the version. UsageRequested fills a string for the caller to print and prints nothing itself.
 */
#include "app/program_usage.h"

#include <cstdio>

#include "store/version.h"

namespace tallux {

namespace {

// The usage is padded to 44 bytes; a longer one pushes its summary to the right.
std::string item(const char* usage, const char* summary) {
    char line[512];
    std::snprintf(line, sizeof line, "  %-44s %s\n", usage, summary);
    return line;
}

}  // namespace

std::string DesktopUsage() {
    return ProgramTitle() + "\n\nAnvändning: tallux [/NET]\n\n" +
           "Medlemsregister för idrottsföreningar: upp till åtta klubbar med medlemmar, avgifter,\n"
           "girokonton och adressblock, tävlingar, anmälningar, resultat och märken.\n\n" +
           item("/NET", "nätverksläge: flera datorer delar datakatalogen över en filserver") +
           item("--help, -h", "visar denna hjälptext") + item("--version", "visar programmets version");
}

// The first match wins, and text stays untouched when false comes back.
bool UsageRequested(const std::vector<std::string>& args, std::string& text) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            text = DesktopUsage();
            return true;
        }
        if (a == "--version") {
            text = ProgramTitle() + "\n";
            return true;
        }
    }
    return false;
}

}  // namespace tallux
