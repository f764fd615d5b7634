// Klubb ▸ Exportera (171, 172, 173) on the main window (Importera is an
// entry of the catalogue of commands).
#pragma once

namespace tallux {

struct AppContext;
void InstallExchangeCommands(AppContext& ctx);

}  // namespace tallux
