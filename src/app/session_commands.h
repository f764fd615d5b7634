// Klubb ▸ Välj 1..8 and Klubb ▸ Tävlingsår 01..10 on the main window, and the
// hooks that keep the member and competition registers' current records in
// step with the files under them.
#pragma once

namespace tallux {

struct AppContext;

void InstallFileStateCommands(AppContext& ctx);

}  // namespace tallux
