/*
 * Keeps a process-wide list of clean-up handlers and runs them at normal exit or on
 * std::terminate. install() hooks runAll() into both, while a TerminationGuard adds its entry in
 * arm() and takes it out in disarm(). The list and the id counter are shared under one lock, which
 * is recursive so that a running handler may itself add or remove entries.
 */
#include "app/termination.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace tallux {

namespace {

struct Entry {
    TerminationHandlers::Id id;
    std::string name;
    std::function<void()> handler;
};

std::recursive_mutex& lock() {
    static std::recursive_mutex m;
    return m;
}

std::vector<Entry>& entries() {
    static std::vector<Entry>* list = new std::vector<Entry>();  // outlives static destruction
    return *list;
}

TerminationHandlers::Id nextId = 0;
std::terminate_handler previousTerminate = nullptr;

void onTerminate() {
    TerminationHandlers::runAll();
    if (previousTerminate) previousTerminate();
    std::abort();
}

}  // namespace

TerminationHandlers::Id TerminationHandlers::add(std::string name, std::function<void()> handler) {
    std::lock_guard g(lock());
    Id id = ++nextId;
    entries().push_back({id, std::move(name), std::move(handler)});
    return id;
}

void TerminationHandlers::remove(Id id) {
    std::lock_guard g(lock());
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

void TerminationHandlers::runAll() {
    std::lock_guard g(lock());
    auto& list = entries();
    while (!list.empty()) {
        // The entry leaves the list before its handler runs, so a handler that removes itself or
        // re-enters runAll() cannot be started twice. Entries added meanwhile are run by this same
        // loop.
        Entry e = std::move(list.back());
        list.pop_back();
        if (e.handler) e.handler();
    }
}

int TerminationHandlers::count() {
    std::lock_guard g(lock());
    return static_cast<int>(entries().size());
}

void TerminationHandlers::install() {
    static bool done = false;
    if (done) return;
    done = true;
    std::atexit([] { TerminationHandlers::runAll(); });
    previousTerminate = std::set_terminate(onTerminate);
}

void TerminationGuard::arm(std::string name, std::function<void()> handler) {
    // Re-arming drops the earlier handler first, since id_ can remember only one registration.
    disarm();
    id_ = TerminationHandlers::add(std::move(name), std::move(handler));
}

void TerminationGuard::disarm() {
    if (id_ != 0) {
        TerminationHandlers::remove(id_);
        id_ = 0;
    }
}

}  // namespace tallux
