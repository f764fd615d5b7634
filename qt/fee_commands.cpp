/*
 * Opens the fee ledger's window, if the member register is open, and hands it two callbacks, one
 * to print a report and one to ask for a file name, so that the window itself deals with neither
 * printers nor file dialogs.
 */
#include "fee_commands.h"

#include <QApplication>
#include <QFileDialog>

#include "app/app.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/settings.h"
#include "fee_window.h"
#include "print/engine.h"
#include "print_host.h"

namespace tallux {

namespace {

void memberFees(AppContext& ctx) {
    if (!ctx.session.membersOpen()) return;
    QWidget* owner = QApplication::activeWindow();
    auto print = [&ctx](const qt::FeeWindow::Report& report) {
        // Host and engine last for one report, and the foot text and printer are taken from the
        // current print setting each time.
        DesktopPrintHost host(QApplication::activeWindow());
        PrintEngine engine(ctx.ui, host);
        PrintSetting& setting = ctx.settings.currentPrint();
        engine.setFootText(setting.fottext());
        return report(engine, setting.utskrInst());
    };
    auto ask = [](bool save, const QString& title, const QString& filter) {
        QWidget* w = QApplication::activeWindow();
        return save ? QFileDialog::getSaveFileName(w, title, QString(), filter)
                    : QFileDialog::getOpenFileName(w, title, QString(), filter);
    };
    qt::FeeWindow window(ctx.workspace, print, ask, owner);
    window.exec();
}

}  // namespace

void InstallFeeCommands(AppContext& ctx) {
    AppContext* c = &ctx;
    ctx.app.commands().add(cmd::kMemberFees, [c] { memberFees(*c); });
}

}  // namespace tallux
