// Klubb ▸ Importera (161) and Klubb ▸ Exportera (171, 172, 173) on the main window.
#pragma once

namespace tallux {

struct AppContext;
void InstallExchangeCommands(AppContext& ctx);

}  // namespace tallux
