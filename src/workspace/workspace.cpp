/*
 * Builds the registers over one session and its store, starts the store before naming the
 * directory, and closes members before the club database.
 */
#include "workspace/workspace.h"

namespace tallux {

Workspace::Workspace(Ui& u) : ui(u), session(store, u), members(session), competitions(session) {}

Workspace::~Workspace() = default;

bool Workspace::open(const std::string& dataDir, int fileHandles, int networkMode) {
    store.InitIsam(networkMode, fileHandles);
    session.setDataDirectory(dataDir);
    return started();
}

void Workspace::close() {
    session.CloseMemberFile();
    session.CloseClubDb();
}

}  // namespace tallux
