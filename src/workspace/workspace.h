// workspace/: the open data directory: the session with its file states and
// blocks, the registers' current records, and the Workspace that holds them.
//
// The Workspace is the store, the club database, the selected club's member
// file and year files with their current records, in one object.
//
// Every front end makes one Workspace and hands it on: the desktop starts its
// store from the command line (the file handles and /NET), the command-line
// tool, the benchmarks and the fuzzing target start it with open(). The
// registers and commands above this folder work on the parts they need.
#pragma once

#include <string>

#include "store/isam.h"
#include "workspace/competition_store.h"
#include "workspace/member_store.h"
#include "workspace/session.h"

namespace tallux {

class Ui;

inline constexpr int kDefaultFileHandles = 200;

class Workspace {
public:
    explicit Workspace(Ui& ui);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Starts the store (single-user) and names the data directory; the club
    // database is not opened yet. False when the store could not start.
    // networkMode 2 is the network mode of /NET: several programs share the
    // data directory, each change locked.
    bool open(const std::string& dataDir, int fileHandles = kDefaultFileHandles, int networkMode = 0);
    // Whether the store is started and sound.
    bool started() const { return store.started() && store.StoreOK(); }
    // Closes the member file and the club database (the year files with them).
    void close();

    Ui& ui;
    Store store;
    Session session;
    MemberStore members;
    CompetitionStore competitions;
};

}  // namespace tallux
