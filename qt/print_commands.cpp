#include "print_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/context.h"
#include "workspace/session.h"
#include "app/settings.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print_host.h"
#include "competitions/competition_source.h"
#include "reports/entry_letter.h"
#include "reports/member_lists.h"

namespace tallux {

namespace {

void memberList(AppContext& ctx, PickPort& picks, int mode) {
    QWidget* owner = QApplication::activeWindow();
    DesktopPrintHost host(owner);
    QtBitmapDecoder decoder;
    PrintEngine engine(ctx.ui, host, ProgramPictures(ctx.ui, &decoder));
    PrintSetting& setting = ctx.settings.currentPrint();
    engine.setFootText(setting.fottext());
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    reports::MemberList(mode, engine, setting.utskrInst(), ctx.ui, picks, members, ctx.session.club,
                        ctx.session.membersOpen(), reports::MemberListPickOptions());
}

// Anmälningsbrev: a letter for each competition picked from the year's file.
void entryLetter(AppContext& ctx, PickPort& picks) {
    if (!ctx.session.yearOpen()) return;
    QWidget* owner = QApplication::activeWindow();
    DesktopPrintHost host(owner);
    PrintEngine engine(ctx.ui, host);
    PrintSetting& setting = ctx.settings.currentPrint();
    engine.setFootText(setting.fottext());
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    reports::EntryLetter(engine, setting.utskrInst(), ctx.ui, picks, ctx.session.club, competitions, members);
}

}  // namespace

void InstallPrintCommands(AppContext& ctx, PickPort& picks) {
    AppContext* c = &ctx;
    PickPort* p = &picks;
    ctx.app.commands().add(4011, [c, p] { memberList(*c, *p, reports::kMemberListAll); });
    ctx.app.commands().add(4012, [c, p] { memberList(*c, *p, reports::kMemberListImportant); });
    ctx.app.commands().add(411, [c, p] { entryLetter(*c, *p); });
}

}  // namespace tallux
