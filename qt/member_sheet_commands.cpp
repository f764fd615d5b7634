/*
 * Registers the menu command that imports members from a sheet, giving the import its Qt file
 * dialog and preview. The path setting is lent to the command as a local copy and stored again
 * when it returns.
 */
#include "member_sheet_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/settings.h"
#include "exchange/member_sheet_commands.h"
#include "file_dialog_qt.h"
#include "member_import_dialog.h"

namespace tallux {

namespace {

QWidget* owner() { return QApplication::activeWindow(); }

// The import/export directory of the settings is where the dialogs start and
// what they leave behind.
template <typename Fn>
void withPath(AppContext& ctx, Fn fn) {
    Text path = ctx.settings.block().importExportPath();
    fn(path);
    // Stored whatever the outcome, cut to the longest path the setting takes.
    ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

}  // namespace

void InstallMemberSheetCommands(AppContext& ctx) {
    AppContext* c = &ctx;
    // The command keeps the pointer, so the context must live as long as the commands can run.
    ctx.app.commands().add(cmd::kImportMembersSheet, [c] {
        withPath(*c, [&](Text& path) {
            QtFileDialog dialog(owner());
            QtMemberImportPreview preview(owner());
            ImportMembersSheetCommand(c->session, c->members, c->ui, dialog, preview, path);
        });
    });
}

}  // namespace tallux
