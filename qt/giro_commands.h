// The giro register (Register ▸ Giroblanketter, command 330), the giro
// form series (Utskrifter ▸ Medlemmar ▸ Giro medlemsavg 403, Utskrifter ▸
// Tävlingar ▸ Giro tävling 418 and Giro medlem 419) and the address labels
// (Utskrifter ▸ Medlemmar ▸ Etiketter 402, Utskrifter ▸ Tävlingar ▸
// Etiketter 417), all printed through the sheet printer on the current
// label setting's printer.
#pragma once

namespace tallux {

struct AppContext;
class PickPort;

void InstallGiroCommands(AppContext& ctx, PickPort& picks);

}  // namespace tallux
