// Klubb ▸ Exportera ▸ "Anmälningar som &IOF XML" (174), "Medlemmar som
// &CSV-fil" (176) and "Medlemmar som I&OF XML" (1741), Klubb ▸ Importera ▸
// "Resultat från &IOF XML" (175), "&Starttider", "&Brickor" and "&Tävlingar
// från IOF XML" (1751..1753).
#pragma once

namespace tallux {

struct AppContext;
class PickPort;
class CompetitionRegister;
namespace qt {
class CompetitionRegisterDialog;
}
void InstallIofCommands(AppContext& ctx, PickPort& picks);
// The register window's "IOF XML" button: results and start times into the
// selected competition, competitions from an event list.
void AddIofRegisterButton(AppContext& ctx, PickPort* picks, CompetitionRegister& reg,
                          qt::CompetitionRegisterDialog& dialog);

}  // namespace tallux
