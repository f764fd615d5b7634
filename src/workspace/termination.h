// Handlers that close open files when the program ends without closing them
// itself (an exit from deep inside, a terminate, a termination signal turned
// into an orderly end by the platform layer). Each file state registers its
// handler while it is open and removes it when it closes; the last registered
// runs first.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tallux {

class TerminationHandlers {
public:
    // The program's one list; the first call arranges for it to run at exit
    // and on std::terminate.
    static TerminationHandlers& instance();

    // Registers (or replaces, keeping its place) the handler named name.
    void add(const std::string& name, std::function<void()> fn);
    void remove(const std::string& name);
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;
    // Runs and removes every handler, last registered first.
    void runAll();

private:
    std::vector<std::pair<std::string, std::function<void()>>> list_;
};

}  // namespace tallux
