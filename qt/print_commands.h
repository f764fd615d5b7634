// The Utskrifter menu (and the label sheets and giro form series of its
// Medlemmar and Tävlingar parts): every report of the table of reports
// (app/report_table.h) on each of its menu commands, its picks in the
// dialogs and its pages on the current print setting's printer (or in the
// preview window when its "förhandstitt" is set). Gör anmälningslista, which
// numbers the members for the entry form, is tallux-cli number-members'
// entry of the catalogue.
#pragma once

namespace tallux {

struct AppContext;
class PickPort;

void InstallPrintCommands(AppContext& ctx, PickPort& picks);

}  // namespace tallux
