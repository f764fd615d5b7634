// Klubb ▸ Importera ▸ Medlemmar från kalkylblad (165) on the desktop: the
// sheet's changes in a preview before anything is written.
#pragma once

namespace tallux {

struct AppContext;

void InstallMemberSheetCommands(AppContext& ctx);

}  // namespace tallux
