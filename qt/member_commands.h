// Register ▸ Medlemmar (command 310): the member register list with the
// member form.
#pragma once

namespace tallux {

struct AppContext;
class Modem;
class Help;

// Gives command 310 its operation. The form's "Ring upp!" dials on modem
// (the program's one modem line) and its help button opens help.
void InstallMemberCommands(AppContext& ctx, Modem& modem, Help* help = nullptr);

}  // namespace tallux
