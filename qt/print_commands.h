// Utskrifter ▸ Medlemmar ▸ Medlemslista (commands 4011 "&Alla uppgifter"
// and 4012 "&Viktiga uppgifter") on the main window: the member pick and
// output order, then the list on the current print setting's printer, or
// in the preview window when its "förhandstitt" is set.
#pragma once

namespace tallux {

struct AppContext;
class PickPort;

void InstallPrintCommands(AppContext& ctx, PickPort& picks);

}  // namespace tallux
