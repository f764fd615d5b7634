#include "print_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/command_ids.h"
#include "app/context.h"
#include "app/report_table.h"
#include "app/settings.h"
#include "competitions/competition_source.h"
#include "exchange/ixport_file.h"
#include "file_dialog_qt.h"
#include "giro/etikettinst.h"
#include "members/member_source.h"
#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print_host.h"
#include "store/clock.h"
#include "ui/messages.h"
#include "workspace/session.h"

namespace tallux {

namespace {

// A print from the desktop: the printer host over the active window and the
// engine with the current print setting's foot text and the program's pictures.
struct DesktopPrint {
    explicit DesktopPrint(AppContext& ctx)
        : host(QApplication::activeWindow()),
          engine(ctx.ui, host, ProgramPictures(ctx.ui, &decoder)),
          setting(ctx.settings.currentPrint()) {
        engine.setFootText(setting.fottext());
        host.setUi(&ctx.ui);
    }
    QtBitmapDecoder decoder;
    DesktopPrintHost host;
    PrintEngine engine;
    PrintSetting& setting;
};

// A report of the table from its menu command: the picks in the dialogs, the
// current print setting's printer, the current label setting (giro forms: a
// giro-form layout, the status line saying which), and the file dialog
// starting in the import/export directory.
void runReport(AppContext& ctx, PickPort& picks, const ReportEntry& e, int id) {
    Session& session = ctx.session;
    // The reports of a year need it open; the sheets tell for themselves.
    if (e.needs.year && !e.needs.sheets && !session.yearOpen()) return;
    StoreMemberSource members(session.store(), session.memberBlock());
    StoreCompetitionSource competitions(session.store(), session.entryBlock(), session.teamBlock());
    EtikettInst giroSetup;
    EtikettInst* sheetSetup = nullptr;
    if (e.needs.giroForms) {
        Text note;
        giroSetup = ctx.settings.GiroFormSetup(note);
        if (!note.empty()) ShowAnsiMessage(ctx.ui, 0, note);
        sheetSetup = &giroSetup;
    } else if (e.needs.sheets) {
        sheetSetup = &ctx.settings.currentLabel();
    }
    DesktopPrint print(ctx);
    const UtskrInst settings = print.setting.utskrInst();
    QtFileDialog dialog(QApplication::activeWindow());
    Text path = ctx.settings.block().importExportPath();
    const Text pathBefore = path;
    theClock().ReadClock();
    ReportJob job{ctx.ui, picks, picks, print.engine, settings, session.club, members, competitions};
    job.pictures = ProgramPictures(ctx.ui, &print.decoder);
    job.id = id;
    job.membersOpen = session.membersOpen();
    job.yearOpen = session.yearOpen();
    job.today = theClock().DateText(12);
    job.sheetSetup = sheetSetup;
    job.giro = &ctx.workspace.giro.current;
    job.files = &dialog;
    job.ixportPath = &path;
    e.run(e, job);
    if (path != pathBefore) ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

}  // namespace

void InstallPrintCommands(AppContext& ctx, PickPort& picks) {
    AppContext* c = &ctx;
    PickPort* p = &picks;
    for (const ReportEntry& e : ReportTable())
        for (int id : e.ids)
            if (id != 0) ctx.app.commands().add(id, [c, p, &e, id] { runReport(*c, *p, e, id); });
}

}  // namespace tallux
