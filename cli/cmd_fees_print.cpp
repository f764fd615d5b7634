// The printing subcommands of tallux-cli fees (invoices, unpaid --pdf): the
// pages as PDF or on a CUPS queue, without a display. The invoices are
// recorded in the club's fee ledger only when all of them were printed.
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings.h"
#include "cli_ui.h"
#include "command.h"
#include "fees/fees.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "print/utskrinst.h"
#include "print_output.h"
#include "reports/fee_invoices.h"
#include "store/clock.h"
#include "store/text.h"
#include "workspace/fee_store.h"
#include "workspace/workspace.h"

namespace tallux::cli {

namespace {

void err(const Text& ansi) { std::fprintf(stderr, "tallux-cli fees: %s\n", ansiToUtf8(ansi).c_str()); }

}  // namespace

// Prints either the invoices or the list of unpaid fees. For invoices the order matters: settings
// and bankgiro are tested, the plan is made, the pages are printed, and only then is the plan
// recorded in the ledger.
int FeesPrint(Workspace& ws, const std::string& sub, int club, int year, const std::vector<std::string>& args) {
    // Relies on the workspace having been set up with a CliUi, whose boxShown is needed below.
    auto& ui = static_cast<CliUi&>(ws.ui);
    Session& session = ws.session;
    const std::string pdf = option(args, "--pdf"), queue = option(args, "--printer"), who = option(args, "--members");
    const bool invoices = sub == "invoices";
    FeeLedger ledger(session);
    // Invoices may create the ledger and write to it; the unpaid list opens an existing one
    // read-only.
    if (!ledger.Open(club, invoices, !invoices)) {
        err(Text("avgiftsreskontran kan inte öppnas: "_ansi) + StoreErrorText(ws.store.status()));
        return 1;
    }
    theClock().ReadClock();
    const std::string today = fees::ParseDate(theClock().DateText(12).substr(0, 10));

    CliPrint out(ui, pdf, queue, "fees");
    PrintSetting print;
    // The invoices in the first preset's proportional fonts, the list in the
    // fixed-pitch one so that its columns line up.
    PrintSetting::buildPreset(invoices ? 1 : 3, print, out.printers(), ui);
    UtskrInst settings = print.utskrInst();
    // The engine is fetched only after start has accepted the settings.
    if (!out.start(settings)) return 1;
    PrintEngine& engine = out.engine();

    if (!invoices) {
        const auto lines = reports::UnpaidLines(fees::FeeStatus(ledger, year), year);
        // A message box raised while printing counts as a failure even when the print function
        // itself reports success. The same holds for the invoices below.
        if (!reports::PrintUnpaidList(engine, settings, session.club, lines, today) || ui.boxShown()) return 1;
        std::printf("obetalda avgifter %d: %s\n", year, out.where().c_str());
        return 0;
    }

    const bool reminders = flag(args, "--reminders");
    // Reminders are let past this test; new invoices need the saved settings.
    if (!reminders && !ledger.hasSetup()) {
        err(Text("ställ först in avgifterna (tallux-cli fees setup)"_ansi));
        return 1;
    }
    if (TrimRight(session.club.Bankgiro()).empty()) {
        err(Text("klubben har inget bankgironummer: skriv in det i klubbregistret"));
        return 1;
    }
    StoreMemberSource members(ws.store, session.memberBlock());
    // Only the word active narrows the selection; "all" and a missing --members both take every
    // member.
    const fees::InvoicePlan plan = fees::PlanInvoices(session.club, members, ledger, year, who == "active", reminders);
    // Members without a number are named but do not stop the run: the others still get their
    // invoices.
    for (const Text& name : plan.withoutNumber)
        err(Text("ingen faktura, medlemmen har inget medlemsnummer: ") + name);
    if (!plan.withoutNumber.empty())
        err(Text("numrera medlemmarna först (tallux-cli number-members) och skriv fakturorna igen"_ansi));
    if (plan.invoices.empty()) {
        err(reminders ? Text("ingen medlem har något kvar att betala: inga påminnelser"_ansi)
                      : Text("ingen medlem att fakturera"));
        return 1;
    }
    const int32_t pages = reports::PrintFeeInvoices(engine, settings, session.club, ledger.setup(), plan, year, today);
    // Each invoice takes one page, so the counts must agree. With 40 planned and 39 printed
    // nothing is recorded, and the run can be repeated.
    if (pages != static_cast<int32_t>(plan.invoices.size()) || ui.boxShown()) {
        err(Text("utskriften blev inte hel; inget fördes in i reskontran"_ansi));
        return 1;
    }
    // By now the pages are out, so a failure here has its own message: the invoices exist but the
    // ledger does not know them.
    if (!fees::RecordInvoices(ws, ledger, plan, year, today)) {
        err(Text("fakturorna skrevs ut men kunde inte föras in i reskontran: "_ansi) + StoreErrorText(ws.store.status()));
        return 1;
    }
    int fresh = 0;
    // isNew adds 1 for each invoice the ledger did not have before, which separates new invoices
    // from those printed again.
    for (const auto& inv : plan.invoices) fresh += inv.isNew;
    if (reminders)
        std::printf("fees invoices: %d påminnelser, %s\n", pages, out.where().c_str());
    else
        std::printf("fees invoices: %d fakturor (%d nya i reskontran), %s\n", pages, fresh, out.where().c_str());
    return 0;
}

}  // namespace tallux::cli
