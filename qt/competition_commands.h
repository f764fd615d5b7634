// Command 320 "&Tävlingar" (Alt+T): the competition register window.
#pragma once

namespace tallux {
struct AppContext;
class EntryDialogs;
class PickPort;

// The entry tables and the value pick are given when the program has them;
// without them their buttons and the right-click choices stay off.
void InstallCompetitionCommands(AppContext& ctx, EntryDialogs* entries = nullptr, PickPort* picks = nullptr);
}  // namespace tallux
