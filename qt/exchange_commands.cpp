#include "exchange_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/context.h"
#include "app/settings.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "file_dialog_qt.h"
#include "file_pick_dialog.h"
#include "import_log_window.h"

namespace tallux {

namespace {

QWidget* owner() { return QApplication::activeWindow(); }

void exportWith(AppContext& ctx, int32_t (*fn)(ExportTarget&)) {
    QtFileDialog dialog(owner());
    Text path = ctx.settings.block().importExportPath();
    ExportTarget t{ctx.session, ctx.members, ctx.competitions, ctx.ui, dialog, path};
    fn(t);
    ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

}  // namespace

void InstallExchangeCommands(AppContext& ctx) {
    AppContext* c = &ctx;
    ctx.app.commands().add(cmd::kImport, [c] {
        QtFilePickView view(owner());
        QtLogList log(owner());
        Text path = c->settings.block().importExportPath();
        ImportTarget t{c->session, c->members, c->competitions, c->ui, path};
        ImportFiles(t, view, log);
        c->settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
    });
    ctx.app.commands().add(cmd::kExportClub, [c] { exportWith(*c, &ExportClub); });
    ctx.app.commands().add(cmd::kExportMembers, [c] { exportWith(*c, &ExportMembers); });
    ctx.app.commands().add(cmd::kExportCompetitions, [c] { exportWith(*c, &ExportCompetitions); });
}

}  // namespace tallux
