#include "giro_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/settings.h"
#include "giro/giro_forms.h"
#include "giro/sheet.h"
#include "giro_dialogs.h"
#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print_host.h"
#include "ui/messages.h"

namespace tallux {

namespace {

// One giro form printed from the giro register: the printer of its
// setting, its progress window, and the program's pictures.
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
    // Open() comes before the view, whose constructor already reads the register's lines; if it
    // fails, no dialog is shown.
    if (!reg.Open(GiroKind(ctx.session.club.GiroTyp()))) return;
    qt::GiroRegisterDialog view(reg, owner);
    // From here on the form dialogs open over the register list instead of the window that was
    // active at the start.
    dialogs.setOwner(&view);
    view.exec();
    // The view is still attached here. Its destructor detaches it from reg, which was declared
    // earlier and so outlives it.
    reg.Close();
}

}  // namespace

void InstallGiroCommands(AppContext& ctx, PickPort&) {
    AppContext* c = &ctx;
    auto& commands = ctx.app.commands();
    commands.add(cmd::kGiroForms, [c] { giroRegister(*c); });
}

}  // namespace tallux
