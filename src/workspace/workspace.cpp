/*
 * Ties one store, the session and the registers together, starts them on a data directory and
 * closes them innermost first.
 */
#include "workspace/workspace.h"

#include "store/text.h"
#include "ui/messages.h"

namespace tallux {

Workspace::Workspace(Ui& u) : ui(u), session(store, u), members(session), competitions(session), giro(session) {
    // Capturing this is sound because a Workspace can be neither copied nor moved.
    store.SetRedoneNotice([this] {
        ShowAnsiMessage(ui, style::kStatus,
                        utf8ToAnsi("En skrivning i datafilerna misslyckades och gjordes om från journalen; ändringen "
                                   "är skriven."));
    });
}

Workspace::~Workspace() = default;

bool Workspace::open(const std::string& dataDir, int fileHandles, int networkMode) {
    store.InitIsam(networkMode, fileHandles);
    session.setDataDirectory(dataDir);
    // The directory is set even if the store failed to start; only this result tells.
    return started();
}

void Workspace::close() {
    giro.Close();
    session.CloseMemberFile();
    session.CloseClubDb();
}

}  // namespace tallux
