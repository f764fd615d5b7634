/*
 * Gives the member register command its operation. Each run builds the dialogs, services and
 * register as locals and shows them modally, while the context, modem and help belong to the
 * caller and must outlive the installed command.
 */
#include "member_commands.h"

#include <QApplication>

#include <memory>

#include "app/app.h"
#include "app/context.h"
#include "workspace/session.h"
#include "app/settings.h"
#include "dial_dialog.h"
#include "member_form_dialog.h"
#include "member_register_dialog.h"
#include "workspace/member_store.h"
#include "serial_port_qt.h"

namespace tallux {

namespace {

void RunMemberRegister(AppContext& ctx, Modem& modem, Help* help) {
    // Without open member files the command does nothing.
    if (!ctx.session.membersOpen()) return;
    QWidget* owner = QApplication::activeWindow();
    qt::MemberFormPicks picks(owner);
    QtDialOwner dialOwner(owner);
    MemberFormServices services;
    services.picks = &picks;
    services.dialOwner = &dialOwner;
    services.modem = &modem;
    services.commBlock = ctx.settings.comm().bytes();
    services.help = help;
    services.helpFile = ctx.app.helpFile();
    services.helpContext = App::ContextForControl(cmd::kMembers);
    qt::QtMemberDialogs dialogs(owner);
    MemberRegister reg(ctx.session, ctx.members, ctx.ui, dialogs, services);
    qt::MemberRegisterDialog view(reg, owner);
    // The window is visible before Fill() runs; exec() then keeps the locals that services points
    // to alive until it closes.
    view.show();
    reg.Fill();
    view.exec();
}

}  // namespace

void InstallMemberCommands(AppContext& ctx, Modem& modem, Help* help) {
    ctx.app.commands().add(cmd::kMembers, [&ctx, &modem, help] { RunMemberRegister(ctx, modem, help); });
}

}  // namespace tallux
