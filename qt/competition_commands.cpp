/*
 * Opens the competition register as a modal window, with the presenter, the form dialogs and the
 * address port built on the stack for each run of the command. The entry tables and picks are kept
 * as plain pointers in the handler and must outlive it.
 */
#include "competition_commands.h"

#include <QApplication>

#include "address_dialog.h"
#include "app/app.h"
#include "app/commands.h"
#include "app/context.h"
#include "competition_register_dialog.h"
#include "iof_commands.h"

namespace tallux {

namespace {

class QtAddressPort : public AddressPort {
public:
    explicit QtAddressPort(QWidget* parent) : parent_(parent) {}
    bool runAddress(AddressDialog& dialog) override {
        qt::AddressDialogView v(dialog, parent_);
        return v.exec() == QDialog::Accepted;
    }

private:
    QWidget* parent_;
};

}  // namespace

void InstallCompetitionCommands(AppContext& ctx, EntryDialogs* entries, PickPort* picks) {
    ctx.app.commands().add(cmd::kCompetitions, [&ctx, entries, picks] {
        QWidget* parent = QApplication::activeWindow();
        qt::QtCompetitionDialogs dialogs(parent);
        QtAddressPort addresses(parent);
        CompetitionRegister reg(ctx.session, ctx.competitions, ctx.members, dialogs, entries, picks, &addresses);
        reg.open();
        // Built after reg.open() because the constructor already reads the lines and the
        // selection. Being declared after reg, it is destroyed first and can still detach itself
        // from it.
        qt::CompetitionRegisterDialog d(reg, parent);
        AddIofRegisterButton(ctx, picks, reg, d);
        d.exec();
    });
}

}  // namespace tallux
