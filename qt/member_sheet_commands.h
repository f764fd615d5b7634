// Klubb ▸ Exportera ▸ Medlemmar som Excel-fil (177) and Klubb ▸ Importera ▸
// Medlemmar från kalkylblad (165) on the desktop.
#pragma once

namespace tallux {

struct AppContext;

void InstallMemberSheetCommands(AppContext& ctx);

}  // namespace tallux
