// Klubb ▸ Ny (135, through tallux-cli add-club's entry) and Klubb ▸ Ändra
// (140) on the desktop: the club form and its address and giro text dialogs
// as modal windows over the main window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "members/club_register.h"

namespace tallux {
class Modem;
struct AppContext;
}

namespace tallux::qt {

class QtClubDialogs : public ClubDialogs {
public:
    explicit QtClubDialogs(QWidget* owner) : owner_(owner) {}
    bool runClubForm(ClubForm& form) override;
    bool runAddress(AddressDialog& dialog) override;
    bool runGirotext(GirotextDialog& dialog) override;
    // The window a nested dialog goes over: the open modal one, else the owner.
    QWidget* parentWindow() const;

private:
    QPointer<QWidget> owner_;
};

// Gives 140 its operation and returns the club form of the run, which 135
// (tallux-cli add-club's entry) fills the new club in. "Ring upp!" in the
// address dialog dials over modem (the program's modem line), or over a line
// of the club commands' own when none is given. The App refreshes the main
// window after each command.
std::shared_ptr<ClubRegisterEnv> InstallClubCommands(AppContext& ctx, QWidget* owner, Modem* modem = nullptr);

}  // namespace tallux::qt
