/*
 * Forwards a handful of CUPS calls to function pointers looked up at run time. Each wrapper goes
 * through library(), whose first call loads libcups and resolves the symbols, and falls back to an
 * empty answer when that did not succeed. The pointers are usable just when ok is set, so a new
 * wrapper needs its own field, its own bind() and the same test.
 */
#include "cups_library.h"

#include <dlfcn.h>

#include <mutex>

namespace tallux::cupslib {

namespace {

struct Library {
    int (*getDests)(cups_dest_t**) = nullptr;
    void (*freeDests)(int, cups_dest_t*) = nullptr;
    cups_dest_t* (*getNamedDest)(http_t*, const char*, const char*) = nullptr;
    const char* (*getOption)(const char*, int, cups_option_t*) = nullptr;
    ipp_status_t (*lastError)() = nullptr;
    const char* (*lastErrorString)() = nullptr;
    bool ok = false;
};

// F is taken from the field, so the field's declared signature must match the library function;
// dlsym cannot check it.
template <typename F>
bool bind(void* handle, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    return f != nullptr;
}

// The load is tried once, also when several threads ask at the same time, and a failure stands for
// the rest of the run. The chain of bind() calls stops at the first missing symbol and leaves the
// later pointers null, which is why callers test ok and not the single pointer.
const Library& library() {
    static Library lib;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept loaded for the rest of the run.
        void* h = dlopen("libcups.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!h) return;
        lib.ok = bind(h, "cupsGetDests", lib.getDests) && bind(h, "cupsFreeDests", lib.freeDests) &&
                 bind(h, "cupsGetNamedDest", lib.getNamedDest) && bind(h, "cupsGetOption", lib.getOption) &&
                 bind(h, "cupsLastError", lib.lastError) && bind(h, "cupsLastErrorString", lib.lastErrorString);
    });
    return lib;
}

}  // namespace

// The list pointer is cleared first, so without the library the caller gets a null list to go with
// the count 0.
int getDests(cups_dest_t** dests) {
    *dests = nullptr;
    const Library& l = library();
    return l.ok ? l.getDests(dests) : 0;
}

void freeDests(int n, cups_dest_t* dests) {
    const Library& l = library();
    if (l.ok && dests) l.freeDests(n, dests);
}

cups_dest_t* getNamedDest(const char* name) {
    const Library& l = library();
    return l.ok ? l.getNamedDest(CUPS_HTTP_DEFAULT, name, nullptr) : nullptr;
}

// The returned text belongs to the options array and must be copied if it is needed after the
// destinations are freed.
const char* getOption(const char* name, int n, cups_option_t* options) {
    const Library& l = library();
    return l.ok ? l.getOption(name, n, options) : nullptr;
}

ipp_status_t lastError() {
    const Library& l = library();
    return l.ok ? l.lastError() : IPP_STATUS_OK;
}

const char* lastErrorString() {
    const Library& l = library();
    return l.ok ? l.lastErrorString() : "";
}

}  // namespace tallux::cupslib
