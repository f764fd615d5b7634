// Register ▸ Medlemsavgifter (command 340): the fee ledger's window, its
// invoices and lists printed on the current print setting's printer.
#pragma once

namespace tallux {

struct AppContext;

void InstallFeeCommands(AppContext& ctx);

}  // namespace tallux
