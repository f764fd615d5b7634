// The giro register (Register ▸ Giroblanketter, command 330) and the single
// giro forms it prints through the sheet printer. The giro form series and
// the address labels are reports of the table of reports, installed with
// the other prints (print_commands.h).
#pragma once

namespace tallux {

struct AppContext;
class PickPort;

void InstallGiroCommands(AppContext& ctx, PickPort& picks);

}  // namespace tallux
