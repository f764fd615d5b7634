/*
 * Registers the three export commands and runs each with a file dialog, a log window and the path
 * remembered in the settings. They differ just in the function given to exportWith, which lends it
 * the session's data through an ExportTarget.
 */
#include "exchange_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/context.h"
#include "app/settings.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "file_dialog_qt.h"
#include "import_log_window.h"

namespace tallux {

namespace {

// Asked anew at each use, as the active window can change during an export. Null when no window of
// the program is active.
QWidget* owner() { return QApplication::activeWindow(); }

// The export's log list: shown in a window for the user to read and mend.
class ShownLogList final : public LogListSink {
public:
    void begin(std::string_view name) override { name_ = QString::fromStdString(ansiToUtf8(name)); }
    void line(std::string_view ansi) override { lines_.emplace_back(ansi); }
    void end() override { QtLogList::ShowWindow(owner(), name_, lines_); }

private:
    QString name_;
    std::vector<Text> lines_;
};

void exportWith(AppContext& ctx, int32_t (*fn)(ExportTarget&)) {
    QtFileDialog dialog(owner());
    Text path = ctx.settings.block().importExportPath();
    ShownLogList log;
    ExportTarget t{ctx.session, ctx.members, ctx.competitions, ctx.ui, dialog, path, &log};
    fn(t);
    // Saved whatever fn returned, cut to kIxportPathMax bytes.
    ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

}  // namespace

void InstallExchangeCommands(AppContext& ctx) {
    // The commands keep this address, so ctx must outlive them.
    AppContext* c = &ctx;
    ctx.app.commands().add(cmd::kExportClub, [c] { exportWith(*c, &ExportClub); });
    ctx.app.commands().add(cmd::kExportMembers, [c] { exportWith(*c, &ExportMembers); });
    ctx.app.commands().add(cmd::kExportCompetitions, [c] { exportWith(*c, &ExportCompetitions); });
}

}  // namespace tallux
