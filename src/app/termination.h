// Termination handlers: while a file state holds (club database ready,
// member file open, year files open) a handler is registered that closes it
// if the program ends without closing it properly. Each proper close removes
// its own handler; the last registered runs first.
#pragma once

#include <functional>
#include <string>

namespace tallux {

class TerminationHandlers {
public:
    using Id = int;
    // Registers a handler and returns its id.
    static Id add(std::string name, std::function<void()> handler);
    static void remove(Id id);
    // Runs every registered handler, last registered first, and forgets them.
    // Called at process exit (atexit) and from std::terminate; safe to call
    // more than once.
    static void runAll();
    static int count();
    // Installs the process-wide hooks (atexit and std::terminate) once.
    static void install();
};

// Registers a handler for the lifetime of the object unless released first.
class TerminationGuard {
public:
    TerminationGuard() = default;
    void arm(std::string name, std::function<void()> handler);
    void disarm();
    bool armed() const { return id_ != 0; }
    ~TerminationGuard() { disarm(); }

private:
    TerminationHandlers::Id id_ = 0;
};

}  // namespace tallux
