#include "giro_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/settings.h"
#include "competitions/competition_source.h"
#include "giro/giro_forms.h"
#include "giro/labels.h"
#include "giro/sheet.h"
#include "giro_dialogs.h"
#include "members/member_source.h"
#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print_host.h"
#include "ui/messages.h"

namespace tallux {

namespace {

// One sheet job on the desktop: the printer of the current label setting,
// its progress window, and the program's pictures.
struct DesktopSheet {
    explicit DesktopSheet(AppContext& ctx)
        : host(QApplication::activeWindow()), engine(ctx.ui, host),
          sheet(engine, ctx.ui, ProgramPictures(ctx.ui, &decoder)) {
        host.setUi(&ctx.ui);
    }
    DesktopPrintHost host;
    PrintEngine engine;
    QtBitmapDecoder decoder;
    SheetPrinter sheet;
};

// Giro forms print into a giro-form layout: the current label setting when
// it is one, else "Giroblanketter", and the status line says so.
EtikettInst giroSetup(AppContext& ctx) {
    Text note;
    EtikettInst setup = ctx.settings.GiroFormSetup(note);
    if (!note.empty()) ShowAnsiMessage(ctx.ui, 0, note);
    return setup;
}

void printSingle(AppContext& ctx, const GiroRec& g, char kind, int copies) {
    DesktopSheet job(ctx);
    EtikettInst setup = giroSetup(ctx);
    giro::PrintSingleGiro(job.sheet, setup, ctx.settings.currentPrint().utskrInst(), g, kind, copies);
}

void giroRegister(AppContext& ctx) {
    QWidget* owner = QApplication::activeWindow();
    qt::QtGiroDialogs dialogs(owner);
    GiroRegister reg(ctx.workspace.giro, ctx.ui, dialogs,
                     [&ctx](const GiroRec& g, char kind, int copies) { printSingle(ctx, g, kind, copies); });
    if (!reg.Open(GiroKind(ctx.session.club.GiroTyp()))) return;
    qt::GiroRegisterDialog view(reg, owner);
    dialogs.setOwner(&view);
    view.exec();
    reg.Close();
}

template <typename Fn>
void withSheet(AppContext& ctx, Fn fn) {
    DesktopSheet job(ctx);
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    fn(job.sheet, ctx.settings.currentLabel(), ctx.settings.currentPrint().utskrInst(), members, competitions);
}

// The same for giro forms, in the giro-form setting.
template <typename Fn>
void withGiroSheet(AppContext& ctx, Fn fn) {
    DesktopSheet job(ctx);
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    EtikettInst setup = giroSetup(ctx);
    fn(job.sheet, setup, ctx.settings.currentPrint().utskrInst(), members, competitions);
}

}  // namespace

void InstallGiroCommands(AppContext& ctx, PickPort& picks) {
    AppContext* c = &ctx;
    PickPort* p = &picks;
    auto& commands = ctx.app.commands();
    commands.add(cmd::kGiroForms, [c] { giroRegister(*c); });
    commands.add(cmd::kPrintMemberLabels, [c, p] {
        withSheet(*c, [&](SheetPrinter& sp, EtikettInst& setup, const UtskrInst& ps, MemberSource& m,
                          CompetitionSource&) { giro::MemberLabels(sp, setup, ps, c->ui, *p, m, c->session.club); });
    });
    commands.add(cmd::kPrintCompetitionLabels, [c, p] {
        withSheet(*c, [&](SheetPrinter& sp, EtikettInst& setup, const UtskrInst& ps, MemberSource& m,
                          CompetitionSource& k) { giro::EntryLabels(sp, setup, ps, c->ui, *p, k, m, c->session.club); });
    });
    commands.add(cmd::kPrintMemberFeeGiro, [c, p] {
        withGiroSheet(*c, [&](SheetPrinter& sp, EtikettInst& setup, const UtskrInst& ps, MemberSource& m,
                          CompetitionSource&) {
            giro::MemberFeeGiros(sp, setup, ps, c->ui, *p, c->session.club, m, c->workspace.giro.current);
        });
    });
    commands.add(cmd::kPrintCompetitionGiro, [c, p] {
        withGiroSheet(*c, [&](SheetPrinter& sp, EtikettInst& setup, const UtskrInst& ps, MemberSource& m,
                          CompetitionSource& k) {
            giro::EntryGiros(sp, setup, ps, c->ui, *p, c->session.club, k, m, c->workspace.giro.current);
        });
    });
    commands.add(cmd::kPrintMemberGiro, [c, p] {
        withGiroSheet(*c, [&](SheetPrinter& sp, EtikettInst& setup, const UtskrInst& ps, MemberSource& m,
                          CompetitionSource& k) {
            giro::MemberEntryGiros(sp, setup, ps, c->ui, *p, c->session.club, k, m, c->workspace.giro.current);
        });
    });
}

}  // namespace tallux
