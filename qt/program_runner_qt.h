// Starts outside programs with QProcess: detached, with an argument vector,
// in the current directory. A failed start is reported as the start
// result of its errno (see app/outside_programs.h).
#pragma once

#include <string>
#include <vector>

#include "app/outside_programs.h"

class QString;

namespace tallux {

class QtProgramRunner final : public ProgramRunner {
public:
    int start(const std::string& program, const std::vector<std::string>& args) override;
};

// The errno behind QProcess's "execv: <system text>" message; 0 when none matches.
int ErrnoFromProcessError(const QString& message);

}  // namespace tallux
