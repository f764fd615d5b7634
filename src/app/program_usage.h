// What `tallux --help` prints: the desktop program's command line.
#pragma once

#include <string>
#include <vector>

namespace tallux {

// The usage text (UTF-8), in the layout of tallux-cli's help: the title, the
// usage line, a description, then one line per option.
std::string DesktopUsage();

// The text that an argument asking for help or the version prints, and
// whether one did: --help, -h, --version. Any other argument (such as /NET)
// is left to the program.
bool UsageRequested(const std::vector<std::string>& args, std::string& text);

}  // namespace tallux
