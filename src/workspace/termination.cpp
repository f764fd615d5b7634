/*
 * Keeps one process-wide list of named closing functions and empties it from the back, at a normal
 * exit or on std::terminate. The first call of instance() hooks both ends. runAll() takes each
 * entry off before calling it, so a nested pass never starts a running handler again.
 */
#include "workspace/termination.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace tallux {

namespace {

std::terminate_handler previousTerminate = nullptr;

void runAtExit() { TerminationHandlers::instance().runAll(); }

[[noreturn]] void runOnTerminate() {
    TerminationHandlers::instance().runAll();
    // The earlier handler is not expected to return; abort() covers the case that there was none.
    if (previousTerminate) previousTerminate();
    std::abort();
}

}  // namespace

TerminationHandlers& TerminationHandlers::instance() {
    static TerminationHandlers* list = [] {
        auto* l = new TerminationHandlers;  // outlives every static destructor
        std::atexit(runAtExit);
        previousTerminate = std::set_terminate(runOnTerminate);
        return l;
    }();
    return *list;
}

void TerminationHandlers::add(const std::string& name, std::function<void()> fn) {
    for (auto& e : list_)
        if (e.first == name) {
            e.second = std::move(fn);
            return;
        }
    list_.emplace_back(name, std::move(fn));
}

void TerminationHandlers::remove(const std::string& name) {
    list_.erase(std::remove_if(list_.begin(), list_.end(), [&](const auto& e) { return e.first == name; }),
                list_.end());
}

bool TerminationHandlers::has(const std::string& name) const {
    return std::any_of(list_.begin(), list_.end(), [&](const auto& e) { return e.first == name; });
}

std::vector<std::string> TerminationHandlers::names() const {
    std::vector<std::string> out;
    for (const auto& e : list_) out.push_back(e.first);
    return out;
}

void TerminationHandlers::runAll() {
    while (!list_.empty()) {
        // Moved out first, because pop_back() destroys the stored function that still has to run.
        auto fn = std::move(list_.back().second);
        list_.pop_back();  // a handler that removes itself finds nothing left to remove
        if (fn) fn();
    }
}

}  // namespace tallux
