/*
 * Prints membership fee invoices and reminders, one page for each invoice in a plan, and builds
 * and prints a list of unpaid fees. PrintFeeInvoices opens the report and loops over the plan,
 * while invoicePage draws at millimetre positions, with y moving down the page through the values
 * that textLines and row return. QrBitmap supplies the Swish picture for that page. The unpaid
 * list is separate: UnpaidLines makes plain text and PrintUnpaidList sends such lines to the
 * engine. Fonts form a stack in the shared PrintEngine, so invoicePage pops each font it pushes.
 */
#include "reports/fee_invoices.h"

#include "libs/loaded.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "print/engine.h"
#include "print/surface.h"
#include "print/utskrinst.h"
#include "ui/ui.h"
#include "store/text.h"

namespace tallux::reports {

namespace {

// Millimetres on the page at 300 device units per inch.
int mm(double v) { return static_cast<int>(std::lround(v * 300.0 / 25.4)); }

// Light margin around a QR code, counted in modules. QrBitmap uses it both for the bitmap size and
// for the offset of the dark modules, so the two stay in step.
constexpr int kQuietZone = 4;

// Lines of text from (x, y) down in the engine's current font.
int textLines(PrintEngine& pr, int x, int y, const std::vector<Text>& lines) {
    Surface* s = pr.prdc();
    const int h = pr.fontMetrics().lineHeight();
    for (const Text& l : lines) {
        // An empty line draws nothing but still moves y down, so it leaves a gap of one line.
        if (!l.empty()) s->text(x, y, l);
        y += h;
    }
    return y;
}

// A label and its value in two columns.
int row(PrintEngine& pr, int x, int valueX, int y, std::string_view label, std::string_view value) {
    Surface* s = pr.prdc();
    s->text(x, y, label);
    s->text(valueX, y, value);
    return y + pr.fontMetrics().lineHeight();
}

// The name comes first even when it is blank, so the result has at least one element and
// invoicePage can take front() and begin() + 1 without a check. Blank address lines are dropped,
// which closes the gaps between the others.
std::vector<Text> clubLines(const InfoRec& club) {
    std::vector<Text> v{TrimRight(club.Klubbnamn())};
    for (int l = 1; l <= 4; ++l) {
        const Text a = TrimRight(club.Klubbadress(l));
        if (!a.empty()) v.push_back(a);
    }
    return v;
}

// Draws one whole invoice or reminder on the current sheet. The sender, date, address and foot
// have fixed places; from the heading down, each block starts where the previous one ended, so
// optional rows push the rest down.
void invoicePage(PrintEngine& pr, const InfoRec& club, const FeeSetup& setup, const fees::Invoice& inv, int year,
                 std::string_view today) {
    Surface* s = pr.prdc();
    s->setOrigin(0, 0);
    // The club as sender, top left.
    pr.prfont('B');
    const std::vector<Text> sender = clubLines(club);
    s->text(mm(20), mm(15), sender.front());
    pr.prfontpop();
    pr.prfont('N');
    // The address starts one line height plus 1 mm below the club name, measured in the font that
    // is current here.
    textLines(pr, mm(20), mm(15) + pr.fontMetrics().lineHeight() + mm(1),
              std::vector<Text>(sender.begin() + 1, sender.end()));
    // The date and what the page is, top right.
    s->text(mm(120), mm(15), Text("Datum: ") + fees::ShowDate(today));
    pr.prfontpop();
    // The member's address in the window of a C5/E65 envelope with a
    // right-hand window (110 mm from the left, 50 mm from the top).
    pr.prfont('N');
    const MedlRec& m = inv.member;
    std::vector<Text> to{fees::MemberName(m), TrimRight(m.Adress()),
                         TrimRight(TrimRight(m.Postnr()) + "  " + TrimRight(m.Adrort()))};
    textLines(pr, mm(112), mm(52), to);
    pr.prfontpop();

    // The heading and the amount.
    pr.prfont('B');
    int y = mm(100);
    s->text(mm(20), y, inv.reminder ? Text("Påminnelse"_ansi) : Text("Medlemsavgift ") + std::to_string(year));
    y += pr.fontMetrics().lineHeight() * 2;
    pr.prfontpop();
    pr.prfont('N');
    const int valueX = mm(75);
    if (inv.reminder) {
        y = textLines(pr, mm(20), y,
                      {Text("Vi har ännu inte fått hela medlemsavgiften för "_ansi) + std::to_string(year) + ".",
                       Text("Betala det som återstår, eller hör av dig om du redan har betalat."_ansi)});
        y += pr.fontMetrics().lineHeight();
        y = row(pr, mm(20), valueX, y, "Fakturerat:", fees::Kronor(inv.invoiced) + " kr");
        // For a reminder the amount is what remains, so the paid sum is derived: 500 kr invoiced
        // with 200 kr left shows 300 kr paid.
        y = row(pr, mm(20), valueX, y, "Betalt:", fees::Kronor(inv.invoiced - inv.amount) + " kr");
    }
    y = row(pr, mm(20), valueX, y, "Medlem:", TrimRight(m.Lnr()) + "  " + fees::MemberName(m));
    y += pr.fontMetrics().lineHeight();
    pr.prfontpop();
    pr.prfont('B');
    y = row(pr, mm(20), valueX, y, "Att betala:", fees::Kronor(inv.amount) + " kr");
    y = row(pr, mm(20), valueX, y, "Bankgiro", TrimRight(club.Bankgiro()));
    y = row(pr, mm(20), valueX, y, "OCR", inv.ocr);
    pr.prfontpop();
    pr.prfont('N');
    // An invoice without a due date gets no row at all, and the following text moves up by one
    // line.
    if (!inv.dueDate.empty()) y = row(pr, mm(20), valueX, y, "Förfallodag:"_ansi, fees::ShowDate(inv.dueDate));
    y += pr.fontMetrics().lineHeight();
    y = textLines(pr, mm(20), y,
                  {Text("Ange OCR-numret när du betalar, så att betalningen förs till rätt medlem."_ansi)});
    pr.prfontpop();

    // Swish: the QR code of the prefilled payment.
    if (!setup.swish.empty()) {
        const Bitmap qr = QrBitmap(fees::SwishText(setup.swish, inv.amount, inv.ocr), 14);
        if (!qr.empty()) {
            const int top = y + mm(12);
            // The side is the bitmap's own width, so one pixel covers one device unit and the
            // modules keep their sharp, equal size without scaling.
            const int side = qr.width;  // 14 device units (1.2 mm) a module
            s->picture(mm(20), top, side, side, qr);
            pr.prfont('B');
            s->text(mm(20) + side + mm(8), top + mm(8), "Betala med Swish");
            pr.prfontpop();
            pr.prfont('N');
            textLines(pr, mm(20) + side + mm(8), top + mm(16),
                      {Text("Skanna koden i Swish-appen."), Text("Swishnummer: ") + setup.swish,
                       Text("Belopp och meddelande är ifyllda."_ansi)});
            pr.prfontpop();
        }
    }
    // The club's bankgiro once more at the foot.
    pr.prfont('S');
    s->text(mm(20), mm(280), TrimRight(club.Klubbnamn()) + "   Bankgiro " + TrimRight(club.Bankgiro()));
    pr.prfontpop();
}

}  // namespace

// Builds the bitmap in memory as opaque white and then fills a block of pixels for each dark
// module. A 25-module code at 14 pixels a module becomes (25 + 2 * 4) * 14 = 462 pixels square. An
// unavailable library or a failed encoding gives a default Bitmap, which invoicePage tests with
// empty().
Bitmap QrBitmap(std::string_view text, int modulePixels) {
    Bitmap b;
    if (!libs::LoadLibqrencode()) return b;
    // The library needs a zero-terminated string, which a string_view does not promise, hence the
    // copy. Version 0 in the call below lets the library choose the smallest symbol that holds the
    // text.
    const std::string t(text);
    QRcode* code = libs::QRcode_encodeString8bit(t.c_str(), 0, QR_ECLEVEL_M);
    if (!code) return b;
    // A module size of zero or less is raised to 1, so the bitmap keeps a positive size.
    const int n = code->width, k = std::max(modulePixels, 1);
    b.width = b.height = (n + 2 * kQuietZone) * k;
    b.argb.assign(static_cast<std::size_t>(b.width) * b.height, 0xFFFFFFFFu);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // The lowest bit of a module tells dark from light; the other bits carry information
            // about the symbol's structure and must be masked off.
            if (!(code->data[r * n + c] & 1)) continue;
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx)
                    b.argb[static_cast<std::size_t>((r + kQuietZone) * k + dy) * b.width + (c + kQuietZone) * k + dx] =
                        0xFF000000u;
        }
    // The code belongs to the library and goes back through its own free function, after the last
    // read of its data.
    libs::QRcode_free(code);
    return b;
}

// Prints the plan's invoices in order and returns the page count, which is 0 for an empty plan. A
// cancelled run returns -1 even if some pages were already drawn.
int32_t PrintFeeInvoices(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, const FeeSetup& setup,
                         const fees::InvoicePlan& plan, int year, std::string_view today) {
    // Without the QR code library no invoice is printed: one without its
    // Swish code would look whole.
    if (!setup.swish.empty() && !libs::LoadLibqrencode()) {
        pr.ui().messageBox(BoxKind::Info, "Medlemsavgifter", utf8ToAnsi(libs::MissingLibqrencode()));
        return -1;
    }
    // The column count is set on a copy, since the page layout needs a single column and the
    // caller's settings are const.
    UtskrInst u = settings;
    u.printer().setKolumner(1);
    // The first invoice alone decides the document title. The size test comes first because
    // front() on an empty plan is undefined.
    if (!pr.prinit(plan.invoices.size() && plan.invoices.front().reminder ? "påminnelser"_ansi : "medlemsavgifter",
                   u))
        return -1;
    int32_t pages = 0;
    const auto n = static_cast<int32_t>(plan.invoices.size());
    for (const fees::Invoice& inv : plan.invoices) {
        if (pr.praborted()) break;
        // The sheet change comes before each invoice except the first, so no blank sheet follows
        // the last one.
        if (pages > 0) {
            pr.prfontpop();
            pr.prnewsheet("");
            pr.prfont('N');
        }
        // The progress value is the number of finished pages: with three invoices it runs 0, 1, 2.
        pr.prprogress(pages, n);
        pr.prstatus(1, fees::MemberName(inv.member));
        invoicePage(pr, club, setup, inv, year, today);
        ++pages;
    }
    const bool aborted = pr.praborted();
    pr.prexit(true);
    return aborted ? -1 : pages;
}

// Lists members who have been invoiced and still owe something. The totals and the member count
// cover just the listed rows, so they are not the totals of all invoiced fees.
std::vector<Text> UnpaidLines(const std::vector<fees::FeeStatusRow>& rows, int year) {
    std::vector<Text> out;
    out.push_back(Text("Obetalda medlemsavgifter ") + std::to_string(year));
    out.push_back("");
    // The widths 6 + 30 + 12 + 12 + 12 add up to 72, the length of the dashed rule below. The
    // member rows use the same widths, so a changed column has to be changed in all these places.
    out.push_back(fees::Column("Nr", 6) + fees::Column("Namn", 30) + fees::ColumnRight("Fakturerat", 12) + fees::ColumnRight("Betalt", 12) +
                  fees::ColumnRight("Kvar", 12));
    int64_t invoiced = 0, paid = 0, left = 0;
    int count = 0;
    for (const auto& r : rows) {
        // A balance of zero or less, meaning paid in full or overpaid, is left out, so an
        // overpayment cannot reduce the total still owed.
        if (r.state == fees::PaidState::NotInvoiced || r.left() <= 0) continue;
        ++count;
        invoiced += r.invoiced;
        paid += r.paid;
        left += r.left();
        out.push_back(fees::Column(r.lnr, 6) + fees::Column(r.name, 30) + fees::ColumnRight(fees::Kronor(r.invoiced), 12) +
                      fees::ColumnRight(fees::Kronor(r.paid), 12) + fees::ColumnRight(fees::Kronor(r.left()), 12));
    }
    out.push_back(Text(72, '-'));
    // The count fills 36 characters, the number and name columns together, which puts the three
    // sums under their own columns.
    out.push_back(fees::Column(std::to_string(count) + (count == 1 ? " medlem" : " medlemmar"), 36) +
                  fees::ColumnRight(fees::Kronor(invoiced), 12) + fees::ColumnRight(fees::Kronor(paid), 12) +
                  fees::ColumnRight(fees::Kronor(left), 12));
    return out;
}

// Prints prepared lines, normally from UnpaidLines, under the club name and date. Both a failed
// start and a cancelled run give false.
bool PrintUnpaidList(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, const std::vector<Text>& lines,
                     std::string_view today) {
    UtskrInst u = settings;
    u.printer().setKolumner(1);
    if (!pr.prinit("obetalda avgifter", u)) return false;
    pr.prfont('N');
    pr.prline(TrimRight(club.Klubbnamn()) + "   " + fees::ShowDate(today));
    pr.prline("");
    for (const Text& l : lines) {
        pr.prlines("obetalda avgifter", 1);
        pr.prline(l);
        if (pr.praborted()) break;
    }
    pr.prfontpop();
    const bool aborted = pr.praborted();
    pr.prexit(false);
    return !aborted;
}

}  // namespace tallux::reports
