#include "print_commands.h"

#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "app/command_ids.h"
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
#include "exchange/ixport_file.h"
#include "file_dialog_qt.h"
#include "reports/competition_lists.h"
#include "reports/entry_form.h"
#include "reports/entry_letter.h"
#include "reports/entry_statistics.h"
#include "reports/member_checks.h"
#include "reports/results_exchange.h"
#include "store/clock.h"
#include "reports/member_lists.h"

namespace tallux {

namespace {

// A print from the desktop: the printer host over the active window and the
// engine with the current print setting's foot text.
struct DesktopPrint {
    explicit DesktopPrint(AppContext& ctx, PictureSource pictures = {})
        : host(QApplication::activeWindow()),
          engine(ctx.ui, host, std::move(pictures)),
          setting(ctx.settings.currentPrint()) {
        engine.setFootText(setting.fottext());
        host.setUi(&ctx.ui);
    }
    DesktopPrintHost host;
    PrintEngine engine;
    PrintSetting& setting;
};

void memberList(AppContext& ctx, PickPort& picks, int mode) {
    QtBitmapDecoder decoder;
    DesktopPrint print(ctx, ProgramPictures(ctx.ui, &decoder));
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    reports::MemberList(mode, print.engine, print.setting.utskrInst(), ctx.ui, picks, members, ctx.session.club,
                        ctx.session.membersOpen(), reports::MemberListPickOptions());
}

// Anmälningsbrev: a letter for each competition picked from the year's file.
void entryLetter(AppContext& ctx, PickPort& picks) {
    if (!ctx.session.yearOpen()) return;
    DesktopPrint print(ctx);
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    reports::EntryLetter(print.engine, print.setting.utskrInst(), ctx.ui, picks, ctx.session.club, competitions,
                         members);
}

// Resultatbörs: the competitions with entries, then the tagged text (4151),
// the printed list (4152) or the HTML page (4153).
void resultsExchange(AppContext& ctx, PickPort& picks, int form) {
    if (!ctx.session.yearOpen()) return;
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    std::vector<int32_t> recNos;
    if (!reports::PickResultCompetitions(ctx.ui, picks, competitions, recNos)) return;
    const auto results = reports::CollectResults(competitions, members, recNos);
    theClock().ReadClock();
    const Text today = theClock().DateText(12);
    if (form == cmd::kPrintResultExchangePrinter) {
        DesktopPrint print(ctx);
        reports::PrintResults(print.engine, print.setting.utskrInst(), results, today);
        return;
    }
    QtFileDialog dialog(QApplication::activeWindow());
    Text path = ctx.settings.block().importExportPath();
    if (form == cmd::kPrintResultExchangeVentura)
        reports::WriteResultsTagged(ctx.ui, dialog, path, results, today);
    else
        reports::WriteResultsHtml(ctx.ui, dialog, path, ctx.session.club, results, today);
    ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
}

// Märkestagning: the picked members' best badges of the year as tagged text
// (4091) or printed (4092).
void badges(AppContext& ctx, PickPort& picks, bool tagged) {
    if (!ctx.session.yearOpen()) return;
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    std::vector<int32_t> recNos;
    if (!reports::PickReportMembers(ctx.ui, picks, members, ctx.session.club, recNos)) return;
    theClock().ReadClock();
    const Text today = theClock().DateText(12);
    if (tagged) {
        QtFileDialog dialog(QApplication::activeWindow());
        Text path = ctx.settings.block().importExportPath();
        reports::WriteBadgesTagged(ctx.ui, dialog, path, competitions, members, recNos, today);
        ctx.settings.block().setImportExportPath(path.substr(0, kIxportPathMax));
        return;
    }
    DesktopPrint print(ctx);
    reports::PrintBadges(print.engine, print.setting.utskrInst(), ctx.ui, competitions, members, recNos, today);
}

// The calendar year of the clock, read now.
int ThisYear() {
    theClock().ReadClock();
    return std::stoi(theClock().DateText(12).substr(0, 4));
}

// Klasskontroll of the picked members in the current year.
void classControl(AppContext& ctx, PickPort& picks) {
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    DesktopPrint print(ctx);
    const int year = ThisYear();
    reports::ClassControl(print.engine, print.setting.utskrInst(), ctx.ui, picks, members, ctx.session.club, year);
}

// Tävlingar: the invitations (412), with the entries (413) or the results (414).
void competitionList(AppContext& ctx, PickPort& picks, int kind) {
    if (!ctx.session.yearOpen()) return;
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    DesktopPrint print(ctx);
    theClock().ReadClock();
    reports::CompetitionList(print.engine, print.setting.utskrInst(), ctx.ui, picks, ctx.session.club, competitions,
                             members, kind, theClock().DateText(12));
}

// Anmälningsblankett: the picked active members in two columns.
void entryForm(AppContext& ctx, PickPort& picks) {
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    DesktopPrint print(ctx);
    const int year = ThisYear();
    reports::EntryForm(print.engine, print.setting.utskrInst(), ctx.ui, picks, members, ctx.session.club, year);
}

// Statistik anmälningar (416), Full anmälningsrapport (407), Antal anmälningar (408).
void entryStatistics(AppContext& ctx, PickPort& picks, int mode) {
    if (!ctx.session.yearOpen()) return;
    StoreMemberSource members(ctx.session.store(), ctx.session.memberBlock());
    StoreCompetitionSource competitions(ctx.session.store(), ctx.session.entryBlock(), ctx.session.teamBlock());
    DesktopPrint print(ctx);
    reports::EntryStatistics(print.engine, print.setting.utskrInst(), ctx.ui, picks, ctx.session.club, competitions,
                             members, mode);
}

}  // namespace

void InstallPrintCommands(AppContext& ctx, PickPort& picks) {
    AppContext* c = &ctx;
    PickPort* p = &picks;
    ctx.app.commands().add(cmd::kPrintMemberListAll, [c, p] { memberList(*c, *p, reports::kMemberListAll); });
    ctx.app.commands().add(cmd::kPrintMemberListMain, [c, p] { memberList(*c, *p, reports::kMemberListImportant); });
    ctx.app.commands().add(cmd::kPrintEntryLetter, [c, p] { entryLetter(*c, *p); });
    ctx.app.commands().add(cmd::kPrintBadgesVentura, [c, p] { badges(*c, *p, true); });
    ctx.app.commands().add(cmd::kPrintBadgesPrinter, [c, p] { badges(*c, *p, false); });
    ctx.app.commands().add(cmd::kPrintInvitations, [c, p] { competitionList(*c, *p, reports::kInvitations); });
    ctx.app.commands().add(cmd::kPrintEntries, [c, p] { competitionList(*c, *p, reports::kEntries); });
    ctx.app.commands().add(cmd::kPrintResults, [c, p] { competitionList(*c, *p, reports::kResults); });
    ctx.app.commands().add(cmd::kPrintEntryForm, [c, p] { entryForm(*c, *p); });
    ctx.app.commands().add(cmd::kPrintMakeEntryForm, [c, p] { reports::NumberMembers(c->workspace, *p); });
    ctx.app.commands().add(cmd::kPrintEntryStatistics, [c, p] { entryStatistics(*c, *p, reports::kStatisticsOnly); });
    ctx.app.commands().add(cmd::kPrintFullEntryReport, [c, p] { entryStatistics(*c, *p, reports::kFullEntryReport); });
    ctx.app.commands().add(cmd::kPrintEntryCounts, [c, p] { entryStatistics(*c, *p, reports::kEntryCount); });
    ctx.app.commands().add(cmd::kPrintClassCheck, [c, p] { classControl(*c, *p); });
    for (int form : {cmd::kPrintResultExchangeVentura, cmd::kPrintResultExchangePrinter, cmd::kPrintResultExchangeHtml}) ctx.app.commands().add(form, [c, p, form] { resultsExchange(*c, *p, form); });
}

}  // namespace tallux
