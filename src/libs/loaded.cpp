/*
 * Opens five shared libraries at run time, each on the first call of its Load function, and fills
 * the function pointers that callers then use. The lists in loaded.h drive it: the same list
 * defines the pointers, binds them by name and clears them again, so a new function needs only its
 * entry there. load does the work on a Library record, and the Missing functions build their text
 * from the same record.
 */
#include "libs/loaded.h"

#include <dlfcn.h>

#include <mutex>

namespace tallux::libs {

// decltype only reads the type from the library's header, so the program does not link to the
// function; the :: is needed because the pointer has the same name in this namespace.
#define TALLUX_LIBS_DEFINE(f) decltype(&::f) f = nullptr;
TALLUX_LIBARCHIVE_FUNCTIONS(TALLUX_LIBS_DEFINE)
TALLUX_LIBNETTLE_FUNCTIONS(TALLUX_LIBS_DEFINE)
TALLUX_LIBXML2_FUNCTIONS(TALLUX_LIBS_DEFINE)
TALLUX_LIBXLSXWRITER_FUNCTIONS(TALLUX_LIBS_DEFINE)
TALLUX_LIBQRENCODE_FUNCTIONS(TALLUX_LIBS_DEFINE)
#undef TALLUX_LIBS_DEFINE
xmlFreeFunc* xmlFreeVariable = nullptr;

namespace {

// One library: its file name (the soname the program was built against,
// given by the build), the Debian package that ships it, and whether it was
// loaded with every function.
struct Library {
    const char* soname;
    const char* package;
    std::once_flag once;
    bool ok = false;
};

Library archiveLib{TALLUX_SONAME_LIBARCHIVE, TALLUX_PACKAGE_LIBARCHIVE, {}, false};
Library nettleLib{TALLUX_SONAME_LIBNETTLE, TALLUX_PACKAGE_LIBNETTLE, {}, false};
Library xmlLib{TALLUX_SONAME_LIBXML2, TALLUX_PACKAGE_LIBXML2, {}, false};
Library xlsxLib{TALLUX_SONAME_LIBXLSXWRITER, TALLUX_PACKAGE_LIBXLSXWRITER, {}, false};
Library qrLib{TALLUX_SONAME_LIBQRENCODE, TALLUX_PACKAGE_LIBQRENCODE, {}, false};

// Opens the library and binds each function; on any failure every pointer of
// it is left null and the library counts as missing. It stays loaded for the
// rest of the run.
template <typename Bind, typename Clear>
bool load(Library& lib, Bind bind, Clear clear) {
    // A failure also completes the call, so it is remembered: a library installed meanwhile is
    // found only after a restart.
    std::call_once(lib.once, [&] {
        // RTLD_NOW makes an unresolved symbol fail here and not at a later call.
        void* h = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
        if (!h) return;
        bool all = true;
        bind(h, all);
        if (!all) {
            clear();
            return;
        }
        lib.ok = true;
    });
    return lib.ok;
}

template <typename F>
void bindOne(void* h, const char* name, F& f, bool& all) {
    // all is only ever cleared, so one missing name fails the whole library even when later ones
    // are found.
    f = reinterpret_cast<F>(dlsym(h, name));
    if (!f) all = false;
}

std::string missing(const Library& lib) {
    return std::string("Programbiblioteket ") + lib.soname + " finns inte på datorn (Debianpaketet " + lib.package +
           "); installera det och försök igen.";
}

}  // namespace

#define TALLUX_LIBS_BIND(f) bindOne(h, #f, f, all);
#define TALLUX_LIBS_CLEAR(f) f = nullptr;

bool LoadLibarchive() {
    return load(
        archiveLib, [](void* h, bool& all) { TALLUX_LIBARCHIVE_FUNCTIONS(TALLUX_LIBS_BIND) },
        [] { TALLUX_LIBARCHIVE_FUNCTIONS(TALLUX_LIBS_CLEAR) });
}

bool LoadLibnettle() {
    return load(
        nettleLib, [](void* h, bool& all) { TALLUX_LIBNETTLE_FUNCTIONS(TALLUX_LIBS_BIND) },
        [] { TALLUX_LIBNETTLE_FUNCTIONS(TALLUX_LIBS_CLEAR) });
}

// xmlFree is a variable, so dlsym gives the address of a pointer, which XmlFree follows before it
// calls.
bool LoadLibxml2() {
    return load(
        xmlLib,
        [](void* h, bool& all) {
            TALLUX_LIBXML2_FUNCTIONS(TALLUX_LIBS_BIND)
            bindOne(h, "xmlFree", xmlFreeVariable, all);
        },
        [] {
            TALLUX_LIBXML2_FUNCTIONS(TALLUX_LIBS_CLEAR)
            xmlFreeVariable = nullptr;
        });
}

bool LoadLibxlsxwriter() {
    return load(
        xlsxLib, [](void* h, bool& all) { TALLUX_LIBXLSXWRITER_FUNCTIONS(TALLUX_LIBS_BIND) },
        [] { TALLUX_LIBXLSXWRITER_FUNCTIONS(TALLUX_LIBS_CLEAR) });
}

bool LoadLibqrencode() {
    return load(
        qrLib, [](void* h, bool& all) { TALLUX_LIBQRENCODE_FUNCTIONS(TALLUX_LIBS_BIND) },
        [] { TALLUX_LIBQRENCODE_FUNCTIONS(TALLUX_LIBS_CLEAR) });
}

#undef TALLUX_LIBS_BIND
#undef TALLUX_LIBS_CLEAR

std::string MissingLibarchive() { return missing(archiveLib); }
std::string MissingLibnettle() { return missing(nettleLib); }
std::string MissingLibxml2() { return missing(xmlLib); }
std::string MissingLibxlsxwriter() { return missing(xlsxLib); }
std::string MissingLibqrencode() { return missing(qrLib); }

}  // namespace tallux::libs
