/*
 * Shows the club form, address and giro text presenters in modal desktop dialogs and wires the
 * change-club command to them. InstallClubCommands builds one ClubCommandState holding the
 * dialogs, the modem line and the environment that ChangeClub works through. Both the command
 * handler and the returned pointer share ownership of that state, so the form keeps its dialogs
 * and dialling for as long as either exists.
 */
#include "club_commands.h"

#include <QApplication>
#include <memory>

#include "address_dialog.h"
#include "app/app.h"
#include "app/context.h"
#include "workspace/session.h"
#include "app/settings.h"
#include "club_form_dialog.h"
#include "comm/modem.h"
#include "dial_dialog.h"
#include "girotext_dialog.h"
#include "serial_port_qt.h"

namespace tallux::qt {

// The address dialog opened from the club form gets the form as its parent, not the main window
// behind it. owner_ is a QPointer and turns null when the owner is destroyed, so the result can be
// null and the dialog then has no parent.
QWidget* QtClubDialogs::parentWindow() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return owner_;
}

bool QtClubDialogs::runClubForm(ClubForm& form) {
    ClubFormDialog dialog(form, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool QtClubDialogs::runAddress(AddressDialog& presenter) {
    AddressDialogView dialog(presenter, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool QtClubDialogs::runGirotext(GirotextDialog& presenter) {
    GirotextDialogView dialog(presenter, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// What the two commands keep for the whole run.
struct ClubCommandState {
    // Members are initialised in declaration order: ownModem must come before modem, which may
    // point into it, and dialogs before env. In the initialisers "modem" means the parameter, in
    // the lambda below this->modem the member. env.dial captures this, so the state must stay at
    // one address.
    ClubCommandState(AppContext& ctx, QWidget* owner, Modem* modem)
        : dialogs(owner),
          ownModem(modem ? nullptr : std::make_unique<DesktopModem>(ctx.ui)),
          modem(modem ? modem : &ownModem->modem()),
          env{ctx.session,
              ctx.ui,
              dialogs,
              [&settings = ctx.settings] { return int(settings.currentClub()); },
              [&settings = ctx.settings] { settings.setCurrentClub(0); },
              {}} {
        Settings* settings = &ctx.settings;
        // The line settings are read at the time of dialling, so a change made in the settings
        // applies to the next call.
        env.dial = [this, settings](std::string_view number) {
            QtDialOwner owner(dialogs.parentWindow());
            Dial(owner, *this->modem, settings->comm(), number);
        };
    }
    QtClubDialogs dialogs;
    std::unique_ptr<DesktopModem> ownModem;
    Modem* modem;
    ClubRegisterEnv env;
};

}  // namespace

std::shared_ptr<ClubRegisterEnv> InstallClubCommands(AppContext& ctx, QWidget* owner, Modem* modem) {
    auto state = std::make_shared<ClubCommandState>(ctx, owner, modem);
    ctx.app.commands().add(cmd::kChangeClub, [state] { ChangeClub(state->env); });
    // Points at env but shares the count of the whole state, so a caller holding just the
    // environment also keeps the dialogs and an own modem alive.
    return std::shared_ptr<ClubRegisterEnv>(state, &state->env);
}

}  // namespace tallux::qt
