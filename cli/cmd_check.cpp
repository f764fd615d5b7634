// tallux-cli check --data DIR: the check of every file of a data directory
// and of what lies between them (app/file_check.h), read-only. Exit status 1
// when anything is inconsistent.
#include <cstdio>
#include <string>

#include "app/command_ids.h"
#include "app/file_check.h"
#include "command.h"

namespace {

using namespace tallux;

int run(CommandRun& r) {
    std::string error;
    const CheckResult result = CheckDataDirectory(
        r.options.data, [](const std::string& line) { std::printf("%s\n", line.c_str()); }, error);
    if (result == CheckResult::Unreadable) std::fprintf(stderr, "tallux-cli check: %s\n", error.c_str());
    return result == CheckResult::Whole ? 0 : 1;
}

CommandRegistrar reg({cmd::kCheckFiles, "check", "check --data KATALOG",
                      "kontrollerar alla datafiler och deras index (endast läsning)",
                      {.data = CommandNeeds::Data::Name}, &run});

}  // namespace
