/*
 * Brings up the record engine in two steps: first the process's limit on open files is raised if
 * needed, then the engine is started in the mode the parameters ask for. A failure in the first
 * step is written into the store status, so that both steps are judged and reported from the same
 * place.
 */
#include "app/extendhandles.h"

#include <sys/resource.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "store/ansi.h"

namespace tallux {

namespace {

bool wantsNetwork(const std::vector<std::string>& args) {
    // Each parameter is taken by value because it is upper-cased in place. A match anywhere
    // counts, so "/network" also selects network mode.
    for (std::string a : args) {
        for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (a.find("/NET") != std::string::npos) return true;
    }
    return false;
}

// Makes sure the process may hold the file handles the engine needs.
int ensureFileHandles(rlim_t wanted) {
    struct rlimit rl {};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return errno;
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < wanted) {
        rlimit raised = rl;
        // A process may raise its soft limit only up to the hard one without privileges. With 38
        // wanted and a hard limit of 30, the limit becomes 30 and the test below returns EMFILE.
        raised.rlim_cur = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= wanted) ? wanted : rl.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) != 0) return errno;
        if (raised.rlim_cur < wanted) return EMFILE;
    }
    return 0;
}

// Pads to at least three characters and never cuts: 5 becomes two blanks and "5", 1234 stays
// whole.
std::string right3(long v) {
    char b[24];
    std::snprintf(b, sizeof b, "%3ld", v);
    return b;
}

}  // namespace

bool Extendhandles(Store& store, const std::vector<std::string>& args, Ui& ui) {
    const int mode = wantsNetwork(args) ? 2 : 0;
    if (int e = ensureFileHandles(kWantedFileHandles)) {
        StoreStatus s;
        s.ok = false;
        s.error = isam_err::Handles;
        s.dosError = e;
        s.errorClass = isam_err::ClassIo;
        store.SetStatus(s);
    } else {
        store.InitIsam(mode, kPageStackPages);
    }
    if (store.StoreOK()) return true;

    ui.textOutput("IsamDosError: " + right3(store.IsamDosError()) + " IsamError: " + right3(store.IsamError()) +
                  " IsamErrorClass:" + right3(store.IsamErrorClass()));
    ui.textOutput(std::string("Ej tillräckligt minne vid initiering av BTREE!"_ansi));
    ui.textOutput(std::string("eller, Fel nätverk. Kan endast köras lokalt!"_ansi));
    // Shows the limit both as a number and as a letter: 4 + 64 is 68, the character "D".
    ui.textOutput(std::string("eller, Arbetsstationens nummer för högt >"_ansi) + std::to_string(kHighestWorkstation) +
                  " eller >" + static_cast<char>(kHighestWorkstation + 64));
    return false;
}

}  // namespace tallux
