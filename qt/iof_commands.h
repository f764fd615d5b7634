// Klubb ▸ Exportera ▸ "Anmälningar som &IOF XML" (174) and "Medlemmar som
// &CSV-fil" (176), Klubb ▸ Importera ▸ "Resultat från &IOF XML" (175).
#pragma once

namespace tallux {

struct AppContext;
class PickPort;
void InstallIofCommands(AppContext& ctx, PickPort& picks);

}  // namespace tallux
