#include "iof_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/context.h"
#include "app/settings.h"
#include "app/command_ids.h"
#include "store/version.h"
#include "exchange/iof_commands.h"
#include "file_dialog_qt.h"
#include "import_log_window.h"

namespace tallux {

namespace {

QWidget* owner() { return QApplication::activeWindow(); }

// The import/export directory of the settings is where the dialogs start and
// what they leave behind.
template <typename Fn>
void withPath(AppContext& ctx, Fn fn) {
    Text path = ctx.settings.block().importExportPath();
    fn(path);
    ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

}  // namespace

void InstallIofCommands(AppContext& ctx, PickPort& picks) {
    AppContext* c = &ctx;
    PickPort* p = &picks;
    ctx.app.commands().add(cmd::kExportEntriesIof, [c, p] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            IofCommandTarget t{c->session, c->competitions, c->ui, *p, dialog, path, PlainProgramName()};
            ExportEntryListsCommand(t);
        });
    });
    ctx.app.commands().add(cmd::kImportResultsIof, [c, p] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            QtLogList log(owner());
            IofCommandTarget t{c->session, c->competitions, c->ui, *p, dialog, path, PlainProgramName()};
            ImportResultListsCommand(t, log);
        });
    });
    ctx.app.commands().add(cmd::kImportStartsIof, [c, p] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            QtLogList log(owner());
            IofCommandTarget t{c->session, c->competitions, c->ui, *p, dialog, path, PlainProgramName()};
            ImportStartListsCommand(t, log);
        });
    });
    ctx.app.commands().add(cmd::kImportEventsIof, [c, p] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            QtLogList log(owner());
            IofCommandTarget t{c->session, c->competitions, c->ui, *p, dialog, path, PlainProgramName()};
            ImportEventListCommand(t, log);
        });
    });
    ctx.app.commands().add(cmd::kImportCardsIof, [c, p] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            QtLogList log(owner());
            IofCommandTarget t{c->session, c->competitions, c->ui, *p, dialog, path, PlainProgramName()};
            ImportMembersIofCommand(t, c->members, log);
        });
    });
    ctx.app.commands().add(cmd::kExportMembersIof, [c, p] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            IofCommandTarget t{c->session, c->competitions, c->ui, *p, dialog, path, PlainProgramName()};
            ExportMembersIofCommand(t);
        });
    });
    ctx.app.commands().add(cmd::kExportMembersCsv, [c] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            ExportMembersCsvCommand(c->session, c->ui, dialog, path);
        });
    });
}

}  // namespace tallux
