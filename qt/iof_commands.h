// The IOF XML lists of the competition register window. The menu items of
// the lists (Klubb ▸ Exportera and Importera) are tallux-cli iof's entry of
// the catalogue.
#pragma once

namespace tallux {

struct AppContext;
class PickPort;
class CompetitionRegister;
namespace qt {
class CompetitionRegisterDialog;
}
// The register window's "IOF XML" button: results and start times into the
// selected competition, competitions from an event list.
void AddIofRegisterButton(AppContext& ctx, PickPort* picks, CompetitionRegister& reg,
                          qt::CompetitionRegisterDialog& dialog);

}  // namespace tallux
