// The printing subcommands of tallux-cli fees (invoices, unpaid --pdf): the
// pages as PDF or on a CUPS queue, without a display. The invoices are
// recorded in the club's fee ledger only when all of them were printed.
#include <QApplication>
#include <QPrinterInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/settings.h"
#include "cli_ui.h"
#include "command.h"
#include "fees/fees.h"
#include "members/member_source.h"
#include "pictures_qt.h"
#include "print/engine.h"
#include "print/print_picture.h"
#include "print/utskrinst.h"
#include "print_host.h"
#include "print_output.h"
#include "printer_catalogue_qt.h"
#include "reports/fee_invoices.h"
#include "store/clock.h"
#include "store/text.h"
#include "workspace/fee_store.h"

namespace tallux::cli {

namespace {

void err(const Text& ansi) { std::fprintf(stderr, "tallux-cli fees: %s\n", ansiToUtf8(ansi).c_str()); }

}  // namespace

int FeesPrint(const std::string& sub, const std::vector<std::string>& args) {
    const std::string data = option(args, "--data"), pdf = option(args, "--pdf"), queue = option(args, "--printer"),
                      who = option(args, "--members");
    const int club = static_cast<int>(numberIn(option(args, "--club"), 1, blocks::kMaxClubs));
    const int year = static_cast<int>(numberIn(option(args, "--year"), 1900, 9999));
    const bool invoices = sub == "invoices";
    if (data.empty() || !club || !year || (invoices && pdf.empty() == queue.empty()) ||
        (!who.empty() && who != "all" && who != "active")) {
        std::fprintf(stderr,
                     "Användning: tallux-cli fees invoices --data KATALOG --club N --year ÅÅÅÅ [--members all|active] "
                     "[--reminders] (--pdf FIL | --printer KÖ)\n"
                     "            tallux-cli fees unpaid --data KATALOG --club N --year ÅÅÅÅ [--pdf FIL]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char arg0[] = "tallux-cli";
    static char* argv[] = {arg0, nullptr};
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QApplication qapp(argc, argv);

    CliSession s(data, false);
    s.ui.setShowProgress(false);
    if (!s.started()) return 1;
    s.session.OpenClubDb();
    if (s.session.clubDbReady()) s.session.SelectClub(club);
    if (!s.session.membersOpen()) {
        std::fprintf(stderr, "tallux-cli fees: klubb %d finns inte i \"%s\"\n", club, data.c_str());
        return 1;
    }
    FeeLedger ledger(s.session);
    if (!ledger.Open(club, invoices, !invoices)) {
        err(Text("avgiftsreskontran kan inte öppnas: "_ansi) + StoreErrorText(s.store.status()));
        return 1;
    }
    theClock().ReadClock();
    const std::string today = fees::ParseDate(theClock().DateText(12).substr(0, 10));

    PrintSetting print;
    // A print to PDF files only does not ask CUPS for its default queue.
    QtPrinterCatalogue printers({}, pdf.empty() ? QtPrinterCatalogue::Queues::Cups : QtPrinterCatalogue::Queues::None);
    // The invoices in the first preset's proportional fonts, the list in the
    // fixed-pitch one so that its columns line up.
    PrintSetting::buildPreset(invoices ? 1 : 3, print, printers, s.ui);
    UtskrInst settings = print.utskrInst();
    PrinterBlock pb = settings.printer();
    pb.setForhandstitt(false);
    QtPrintHost host;
    if (!SetPrintOutput(host, pb, pdf, queue, "fees")) return 1;
    QtBitmapDecoder decoder;
    PrintEngine engine(s.ui, host, ProgramPictures(s.ui, &decoder));
    const auto where = [&] {
        return pdf.empty() ? "skrivaren " + queue : host.pdfFiles().join(", ").toStdString();
    };

    if (!invoices) {
        const auto lines = reports::UnpaidLines(fees::FeeStatus(ledger, year), year);
        if (!reports::PrintUnpaidList(engine, settings, s.session.club, lines, today) || s.ui.boxShown()) return 1;
        std::printf("obetalda avgifter %d: %s\n", year, where().c_str());
        return 0;
    }

    const bool reminders = flag(args, "--reminders");
    if (!reminders && !ledger.hasSetup()) {
        err(Text("ställ först in avgifterna (tallux-cli fees setup)"_ansi));
        return 1;
    }
    if (TrimRight(s.session.club.Bankgiro()).empty()) {
        err(Text("klubben har inget bankgironummer: skriv in det i klubbregistret"));
        return 1;
    }
    StoreMemberSource members(s.store, s.session.memberBlock());
    const fees::InvoicePlan plan =
        fees::PlanInvoices(s.session.club, members, ledger, year, who == "active", reminders);
    for (const Text& name : plan.withoutNumber)
        err(Text("ingen faktura, medlemmen har inget medlemsnummer: ") + name);
    if (!plan.withoutNumber.empty())
        err(Text("numrera medlemmarna först (tallux-cli number-members) och skriv fakturorna igen"_ansi));
    if (plan.invoices.empty()) {
        err(reminders ? Text("ingen medlem har något kvar att betala: inga påminnelser"_ansi)
                      : Text("ingen medlem att fakturera"));
        return 1;
    }
    const int32_t pages = reports::PrintFeeInvoices(engine, settings, s.session.club, ledger.setup(), plan, year, today);
    if (pages != static_cast<int32_t>(plan.invoices.size()) || s.ui.boxShown()) {
        err(Text("utskriften blev inte hel; inget fördes in i reskontran"_ansi));
        return 1;
    }
    if (!fees::RecordInvoices(s.workspace, ledger, plan, year, today)) {
        err(Text("fakturorna skrevs ut men kunde inte föras in i reskontran: "_ansi) + StoreErrorText(s.store.status()));
        return 1;
    }
    int fresh = 0;
    for (const auto& inv : plan.invoices) fresh += inv.isNew;
    if (reminders)
        std::printf("fees invoices: %d påminnelser, %s\n", pages, where().c_str());
    else
        std::printf("fees invoices: %d fakturor (%d nya i reskontran), %s\n", pages, fresh, where().c_str());
    return 0;
}

}  // namespace tallux::cli
