/*
 * Lets the user set up, invoice, collect and follow up member fees on four tabs, with the fee
 * ledger as their shared state. Work runs from the saved set-up to printed invoices, which enter
 * the ledger once the print is complete, then to BgMax payments matched by OCR number or assigned
 * by hand, and on to the status list and the SIE export. Recorded invoices and payments end in
 * refresh(), which rebuilds both tables, and results and errors are told through say().
 */
#include "fee_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fstream>

#include "fees/fees.h"
#include "members/member_source.h"
#include "reports/fee_invoices.h"
#include "store/clock.h"
#include "store/text.h"
#include "store/version.h"
#include "workspace/workspace.h"

namespace tallux::qt {

namespace {

// Store texts are Windows-1252 and Qt's are Unicode. qs() and an() convert between them by way of
// UTF-8.
QString qs(std::string_view ansi) { return QString::fromStdString(ansiToUtf8(ansi)); }
std::string an(const QString& s) { return utf8ToAnsi(s.toStdString()); }

std::string today() {
    // The clock is read first so that the date is the present one even when the window has stood
    // open past midnight.
    theClock().ReadClock();
    return fees::ParseDate(theClock().DateText(12).substr(0, 10));
}

// Not editable, because nothing typed into these tables would reach the ledger. The table takes
// ownership of the item in setItem().
QTableWidgetItem* cell(const QString& text, bool right = false) {
    auto* i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (right) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// The tabs and the message label are built before the ledger is opened, because a failed opening
// is reported in that label.
FeeWindow::FeeWindow(Workspace& ws, Print print, AskFile askFile, QWidget* parent)
    : QDialog(parent), ws_(ws), ledger_(ws.session), print_(std::move(print)), askFile_(std::move(askFile)) {
    setObjectName("FeeWindow");
    setWindowTitle(QString("Medlemsavgifter – %1").arg(qs(TrimRight(ws_.session.club.Klubbnamn()))));
    resize(820, 560);
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    top->addWidget(tabs_);

    // Inställning
    auto* setupPage = new QWidget;
    auto* form = new QFormLayout(setupPage);
    bankgiro_ = new QLabel;
    swish_ = new QLineEdit;
    swish_->setObjectName("swish");
    swish_->setPlaceholderText("123 456 78 90");
    due_ = new QLineEdit;
    due_->setObjectName("due");
    due_->setPlaceholderText("ÅÅÅÅ-MM-DD");
    bank_ = new QLineEdit;
    bank_->setObjectName("bankAccount");
    income_ = new QLineEdit;
    income_->setObjectName("incomeAccount");
    form->addRow("Bankgiro (ur klubbregistret):", bankgiro_);
    form->addRow("Swishnummer:", swish_);
    form->addRow("Förfallodag:", due_);
    form->addRow("Bankkonto (bokföring):", bank_);
    form->addRow("Intäktskonto (bokföring):", income_);
    auto* save = new QPushButton("&Spara inställningen");
    save->setObjectName("saveSetup");
    form->addRow(QString(), save);
    connect(save, &QPushButton::clicked, this, [this] { saveSetup(); });
    tabs_->addTab(setupPage, "&Inställning");

    // Fakturor
    auto* invoicePage = new QWidget;
    auto* iv = new QVBoxLayout(invoicePage);
    auto* iform = new QFormLayout;
    year_ = new QSpinBox;
    year_->setObjectName("year");
    year_->setRange(2000, 2099);
    theClock().ReadClock();
    // Set before valueChanged is connected further down: refresh() fills tables that do not exist
    // yet at this point.
    year_->setValue(theClock().NowYear());
    who_ = new QComboBox;
    // printInvoices() tests for index 1, the active members, so the order of these entries
    // matters.
    who_->addItems({"Alla medlemmar", "Aktiva medlemmar"});
    iform->addRow("Avgiftsår:", year_);
    iform->addRow("Medlemmar:", who_);
    iv->addLayout(iform);
    auto* ib = new QHBoxLayout;
    auto* inv = new QPushButton("Skriv &fakturor");
    inv->setObjectName("printInvoices");
    auto* rem = new QPushButton("Skriv &påminnelser");
    rem->setObjectName("printReminders");
    ib->addWidget(inv);
    ib->addWidget(rem);
    ib->addStretch();
    iv->addLayout(ib);
    iv->addWidget(new QLabel("En sida per medlem med avgift: adress för fönsterkuvert, belopp, förfallodag,\n"
                             "bankgiro med OCR-nummer och en Swish-kod. Medlemmar utan medlemsnummer får\n"
                             "ingen faktura (numrera dem först med Skapa anmälningsblankett)."));
    iv->addStretch();
    connect(inv, &QPushButton::clicked, this, [this] { printInvoices(false); });
    connect(rem, &QPushButton::clicked, this, [this] { printInvoices(true); });
    // The year chosen here also steers the status list, the unpaid list, the SIE export and the
    // OCR number a payment is assigned to.
    connect(year_, &QSpinBox::valueChanged, this, [this] { refresh(); });
    tabs_->addTab(invoicePage, "&Fakturor");

    // Betalningar
    auto* payPage = new QWidget;
    auto* pv = new QVBoxLayout(payPage);
    auto* pb = new QHBoxLayout;
    auto* read = new QPushButton("&Läs BgMax-fil...");
    read->setObjectName("readBgmax");
    auto* assign = new QPushButton("&Tilldela medlem...");
    assign->setObjectName("assign");
    pb->addWidget(read);
    pb->addWidget(assign);
    pb->addStretch();
    pv->addLayout(pb);
    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    log_->setObjectName("importLog");
    QFont mono("Liberation Mono");
    mono.setStyleHint(QFont::Monospace);
    log_->setFont(mono);
    pv->addWidget(new QLabel("Inläsningen:"));
    pv->addWidget(log_, 1);
    pv->addWidget(new QLabel("Att granska (betalningar utan matchande OCR-referens):"));
    review_ = new QTableWidget(0, 5);
    review_->setObjectName("review");
    review_->setHorizontalHeaderLabels({"Datum", "Belopp", "BGC-nr", "Referens", "Betalare"});
    review_->horizontalHeader()->setStretchLastSection(true);
    review_->setSelectionBehavior(QAbstractItemView::SelectRows);
    review_->setSelectionMode(QAbstractItemView::SingleSelection);
    review_->verticalHeader()->hide();
    pv->addWidget(review_, 1);
    // An empty name means that no file was chosen. The first attempt is made without force, so
    // that a refusal can lead to a question.
    connect(read, &QPushButton::clicked, this, [this] {
        const QString f = askFile_(false, "Läs BgMax-fil", "BgMax-filer (*.txt *.bgm *.bgmax);;Alla filer (*)");
        if (!f.isEmpty()) importFile(f, false);
    });
    connect(assign, &QPushButton::clicked, this, [this] {
        // Tested before the member number is asked for, to spare the user typing it for nothing.
        if (review_->currentRow() < 0) {
            say("Välj först en betalning i listan.", true);
            return;
        }
        bool ok = false;
        const QString n = QInputDialog::getText(this, "Tilldela medlem", "Medlemsnummer (fyra siffror):",
                                                QLineEdit::Normal, QString(), &ok);
        // A cancelled or blank answer changes nothing and gives no message.
        if (ok && !n.trimmed().isEmpty()) assignSelected(n.trimmed());
    });
    tabs_->addTab(payPage, "&Betalningar");

    // Status
    auto* statusPage = new QWidget;
    auto* sv = new QVBoxLayout(statusPage);
    summary_ = new QLabel;
    sv->addWidget(summary_);
    status_ = new QTableWidget(0, 6);
    status_->setObjectName("status");
    status_->setHorizontalHeaderLabels({"Nr", "Namn", "Fakturerat", "Betalt", "Kvar", "Status"});
    status_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    status_->verticalHeader()->hide();
    sv->addWidget(status_, 1);
    auto* sb = new QHBoxLayout;
    auto* unpaid = new QPushButton("Skriv &obetalda");
    unpaid->setObjectName("printUnpaid");
    auto* sie = new QPushButton("&Exportera SIE...");
    sie->setObjectName("exportSie");
    sb->addWidget(unpaid);
    sb->addWidget(sie);
    sb->addStretch();
    sv->addLayout(sb);
    connect(unpaid, &QPushButton::clicked, this, [this] {
        const int year = year_->value();
        const auto lines = reports::UnpaidLines(fees::FeeStatus(ledger_, year), year);
        const std::string d = today();
        // The print callback returns a page count, while this report just says whether it
        // succeeded, so that is turned into 1 or -1. Zero or less counts as failure below.
        const int32_t r = print_([&](PrintEngine& pr, const UtskrInst& u) {
            return reports::PrintUnpaidList(pr, u, ws_.session.club, lines, d) ? 1 : -1;
        });
        say(r > 0 ? "Listan över obetalda avgifter är utskriven." : "Listan kunde inte skrivas ut.", r <= 0);
    });
    connect(sie, &QPushButton::clicked, this, [this] {
        const QString f = askFile_(true, "Exportera SIE", "SIE-filer (*.se *.si);;Alla filer (*)");
        if (!f.isEmpty()) exportSie(f);
    });
    tabs_->addTab(statusPage, "S&tatus");

    message_ = new QLabel;
    message_->setObjectName("message");
    message_->setWordWrap(true);
    top->addWidget(message_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText("Stäng");
    // The Close button has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    // Looking creates nothing: a club without a ledger gets its file with
    // the first change.
    const bool there = ws_.store.BlockExists(ws_.session.blockPath(FeeLedgerName(ws_.session.currentClub())));
    if (!ledger_.Open(ws_.session.currentClub(), false, !there))
        say("Avgiftsreskontran kan inte öppnas: " + qs(StoreErrorText(ws_.store.status())), true);
    // Both run whether or not the ledger could be opened, so the ledger is read here even while it
    // is closed.
    fillSetup();
    refresh();
}

QString FeeWindow::message() const { return message_->text(); }

// Opens the ledger with leave to create it, unless it is open already. To be called before a
// change that may be the club's first. On false the reason already stands in the message line, so
// the callers just return.
bool FeeWindow::writable() {
    if (ledger_.isOpen()) return true;
    if (ledger_.Open(ws_.session.currentClub(), true)) return true;
    say("Avgiftsreskontran kan inte skapas: " + qs(StoreErrorText(ws_.store.status())), true);
    return false;
}

void FeeWindow::say(const QString& text, bool error) {
    message_->setText(text);
    // An empty style sheet takes away the red of an earlier error.
    message_->setStyleSheet(error ? "color: #a00000;" : QString());
}

// Shows what the ledger holds, so after a save the fields change from what was typed to the form
// that was stored. The bankgiro is a plain label, because it belongs to the club register and is
// not changed here.
void FeeWindow::fillSetup() {
    const Text bg = TrimRight(ws_.session.club.Bankgiro());
    bankgiro_->setText(bg.empty() ? "(saknas – skriv in det i klubbregistret)" : qs(bg));
    const FeeSetup& s = ledger_.setup();
    swish_->setText(QString::fromStdString(s.swish));
    due_->setText(QString::fromStdString(s.dueDate.empty() ? std::string() : fees::ShowDate(s.dueDate)));
    bank_->setText(QString::number(s.bankAccount));
    income_->setText(QString::number(s.incomeAccount));
}

// CheckSetup turns the four typed texts into a FeeSetup or gives the reason in why. It runs before
// writable(), so that a refused input does not create a ledger file.
bool FeeWindow::saveSetup() {
    fees::SetupInput in{an(swish_->text().trimmed()), an(due_->text().trimmed()), an(bank_->text().trimmed()),
                        an(income_->text().trimmed())};
    FeeSetup s;
    Text why;
    if (!fees::CheckSetup(in, s, why)) {
        say(qs(why), true);
        return false;
    }
    if (!writable()) return false;
    if (!fees::SaveSetup(ws_, ledger_, s, why)) {
        say(qs(why), true);
        return false;
    }
    fillSetup();
    say("Inställningen är sparad.");
    return true;
}

// Plans, prints and records, in that order, and returns true when all three succeeded. A missing
// bankgiro stops both invoices and reminders.
bool FeeWindow::printInvoices(bool reminders) {
    const int year = year_->value();
    if (TrimRight(ws_.session.club.Bankgiro()).empty()) {
        say("Klubben har inget bankgironummer: skriv in det i klubbregistret först.", true);
        return false;
    }
    // A saved set-up is demanded for invoices; reminders go ahead with whatever setup() gives.
    if (!reminders && !ledger_.hasSetup()) {
        say("Spara först inställningen (fliken Inställning).", true);
        return false;
    }
    StoreMemberSource members(ws_.store, ws_.session.memberBlock());
    const fees::InvoicePlan plan =
        fees::PlanInvoices(ws_.session.club, members, ledger_, year, who_->currentIndex() == 1, reminders);
    QString notes;
    // Members left out for want of a number are named in a note, which is added to the message
    // whether the plan turns out empty or gets printed.
    if (!plan.withoutNumber.empty()) {
        QStringList names;
        for (const Text& n : plan.withoutNumber) names << qs(n);
        notes = QString("Ingen faktura (inget medlemsnummer): %1. Numrera medlemmarna först.").arg(names.join(", "));
    }
    if (plan.invoices.empty()) {
        say((reminders ? QString("Ingen medlem har något kvar att betala.") : QString("Ingen medlem att fakturera.")) +
                (notes.isEmpty() ? QString() : " " + notes),
            true);
        return false;
    }
    const std::string d = today();
    const FeeSetup setup = ledger_.setup();
    const int32_t pages = print_([&](PrintEngine& pr, const UtskrInst& u) {
        return reports::PrintFeeInvoices(pr, u, ws_.session.club, setup, plan, year, d);
    });
    // Each invoice is one page, so the page count shows whether the print was complete: with 40
    // invoices planned, 39 pages or a negative result records nothing. Recording first would leave
    // invoices in the ledger that nobody had on paper.
    if (pages != static_cast<int32_t>(plan.invoices.size())) {
        say("Utskriften blev inte hel; inget fördes in i reskontran.", true);
        return false;
    }
    // From here on the paper exists, so the message has to say both that the invoices were printed
    // and that the ledger lacks them.
    if (!fees::RecordInvoices(ws_, ledger_, plan, year, d)) {
        say("Fakturorna skrevs ut men kunde inte föras in i reskontran: " + qs(StoreErrorText(ws_.store.status())),
            true);
        return false;
    }
    int fresh = 0;
    // isNew adds 1 or 0: 40 invoices of which 3 are new give "40 fakturor utskrivna, 3 nya i
    // reskontran".
    for (const auto& i : plan.invoices) fresh += i.isNew;
    // Shown in red when members were left out, although the run succeeded and true is returned.
    say((reminders ? QString("%1 påminnelser utskrivna.").arg(pages)
                   : QString("%1 fakturor utskrivna, %2 nya i reskontran.").arg(pages).arg(fresh)) +
            (notes.isEmpty() ? QString() : " " + notes),
        !notes.isEmpty());
    refresh();
    return true;
}

// askForce, when set, answers in place of the message box. The box has No as its default, so a
// hasty Enter does not force the file.
bool FeeWindow::confirmForce(const QString& why) {
    if (askForce) return askForce(why);
    return QMessageBox::question(this, "Medlemsavgifter", why + "\n\nLäsa filen ändå?",
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Reads the whole file and imports it. A refusal that the user may override leads to one more run
// with force set, and as that run cannot ask again, the recursion ends there.
bool FeeWindow::importFile(const QString& path, bool force) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        say(QString("Filen \"%1\" kan inte läsas: %2").arg(path, f.errorString()), true);
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Comes after the reading, so that a file that cannot be read does not create a ledger.
    if (!writable()) return false;
    fees::ImportOptions o;
    o.force = force;
    // The bytes are passed with their length and without text conversion. The view points into
    // bytes, which lives until the function returns.
    fees::ImportResult r = fees::ImportBgMax(ws_, ledger_, std::string_view(bytes.constData(), bytes.size()), o, today());
    // rfind at position 0 is a starts-with test. A refusal can be overridden if it begins with
    // these words, so the wording must stay the same as in ImportBgMax; other refusals are shown
    // at once. The literal is ANSI because the refusal is, or the "ä" would not match.
    if (!r.ok && !force && r.refusal.rfind("Filen lästes inte"_ansi, 0) == 0 && confirmForce(qs(r.refusal)))
        return importFile(path, true);
    if (!r.ok) {
        say(qs(r.refusal), true);
        return false;
    }
    for (const Text& l : r.log) log_->appendPlainText(qs(l));
    // The last placeholder becomes empty when no payment had been read before, so the line then
    // ends at "kr".
    const QString line = QString("Inlästa betalningar: %1 (%2 med OCR-referens, %3 att granska), %4 kr%5")
                             .arg(r.recorded)
                             .arg(r.matched)
                             .arg(r.toReview)
                             .arg(qs(fees::Kronor(r.amount)))
                             .arg(r.already ? QString("; redan inlästa: %1").arg(r.already) : QString());
    log_->appendPlainText(line);
    say(line);
    refresh();
    return true;
}

// The selected row is an index into reviewKeys_, which refresh() fills in the order of the table
// rows. Sorting the table on its own would assign the wrong payment.
bool FeeWindow::assignSelected(const QString& memberNumber) {
    const int row = review_->currentRow();
    if (row < 0 || row >= static_cast<int>(reviewKeys_.size())) {
        say("Välj först en betalning i listan.", true);
        return false;
    }
    // Leading zeros may be left out: "42" becomes "0042". Longer texts pass unchanged, and an
    // empty result from FeeOcr means that the number cannot be used.
    QString n = memberNumber;
    while (n.size() < 4) n.prepend('0');
    // The number is built from the year chosen on the invoice tab, not from the date of the
    // payment. To assign a payment to last year's invoice, that year must be chosen first.
    const std::string ocr = FeeOcr(year_->value(), n.toStdString());
    if (ocr.empty()) {
        say("Medlemsnumret skrivs med fyra siffror.", true);
        return false;
    }
    Text why;
    if (!fees::AssignPayment(ws_, ledger_, reviewKeys_[static_cast<std::size_t>(row)], ocr, why)) {
        say(qs(why), true);
        return false;
    }
    say(QString("Betalningen är förd till %1 %2 (OCR %3).")
            .arg(n, qs(ledger_.invoice(ocr)->Name()), QString::fromStdString(ocr)));
    // The payment has to leave the review list, and reviewKeys_ must follow the new rows before
    // another one is assigned.
    refresh();
    return true;
}

// Writes the file under a temporary name beside the target and renames it when it is complete, so
// that a failed write leaves an earlier file of that name as it was.
bool FeeWindow::exportSie(const QString& path) {
    const int year = year_->value();
    SieFile f = fees::BuildSie(ledger_, ws_.session.club, year, today());
    f.programVersion = ProgramTitle();
    // The rows of a voucher must add up to zero, such as 300 against -300. One that does not stops
    // the export before any file is opened.
    for (const auto& v : f.vouchers)
        if (v.balance() != 0) {
            say("En verifikation balanserar inte; ingen fil skrevs.", true);
            return false;
        }
    const std::string p = path.toStdString(), tmp = p + ".tmp";
    {
        // The inner block closes the stream before the rename. Binary mode keeps the bytes of
        // WriteSie as they are, without changed line ends.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        const std::string bytes = WriteSie(f);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Brings out errors still waiting in the buffer, such as a full disk, before the state is
        // tested. A file that could not be opened is caught by the same test.
        o.flush();
        if (!o) {
            std::remove(tmp.c_str());
            say(QString("\"%1\" kan inte skrivas.").arg(path), true);
            return false;
        }
    }
    if (std::rename(tmp.c_str(), p.c_str()) != 0) {
        // The temporary file must not be left beside the target when the rename fails.
        std::remove(tmp.c_str());
        say(QString("\"%1\" kan inte skrivas.").arg(path), true);
        return false;
    }
    say(QString("SIE-filen \"%1\" är skriven: %2 verifikationer.").arg(path).arg(f.vouchers.size()));
    return true;
}

// Rebuilds both tables and the summary from the ledger. The payments to review are fetched without
// regard to year, while the status rows follow the year box.
void FeeWindow::refresh() {
    const auto list = fees::PaymentsToReview(ledger_);
    // Rows within the new count keep their old cells until setItem() replaces and deletes them.
    review_->setRowCount(static_cast<int>(list.size()));
    reviewKeys_.clear();
    int r = 0;
    for (const FeeRec* p : list) {
        // The key is kept rather than the record pointer, so that nothing here holds on to a
        // record while the ledger changes.
        reviewKeys_.push_back(p->Key());
        review_->setItem(r, 0, cell(QString::fromStdString(fees::ShowDate(p->Date()))));
        review_->setItem(r, 1, cell(qs(fees::Kronor(p->Amount())), true));
        review_->setItem(r, 2, cell(qs(p->BgcSerial())));
        review_->setItem(r, 3, cell(p->Reference().empty() ? QString("(ingen)") : qs(p->Reference())));
        review_->setItem(r, 4, cell(qs(TrimRight(p->Name()))));
        ++r;
    }
    review_->resizeColumnsToContents();

    StoreMemberSource members(ws_.store, ws_.session.memberBlock());
    const auto rows = fees::FeeStatus(ledger_, year_->value(), &members);
    status_->setRowCount(static_cast<int>(rows.size()));
    int paid = 0, partly = 0, unpaid = 0;
    int64_t left = 0;
    r = 0;
    for (const auto& row : rows) {
        // A member without an invoice gets blank amounts, not zeros, which would look like a
        // settled fee.
        const bool inv = row.state != fees::PaidState::NotInvoiced;
        status_->setItem(r, 0, cell(QString::fromStdString(row.lnr)));
        status_->setItem(r, 1, cell(qs(row.name)));
        status_->setItem(r, 2, cell(inv ? qs(fees::Kronor(row.invoiced)) : QString(), true));
        status_->setItem(r, 3, cell(inv ? qs(fees::Kronor(row.paid)) : QString(), true));
        // An overpaid invoice is shown as 0 and takes nothing from what others owe: with -50 left
        // for one member and 100 for another, the column shows 0 and 100, and the sum below is
        // 100, not 50.
        status_->setItem(r, 4, cell(inv ? qs(fees::Kronor(std::max<int64_t>(row.left(), 0))) : QString(), true));
        auto* st = cell(qs(fees::PaidStateText(row.state)));
        const QColor colour = row.state == fees::PaidState::Paid     ? QColor(0xd8, 0xf0, 0xd8)
                              : row.state == fees::PaidState::Partly ? QColor(0xff, 0xf0, 0xc0)
                              : row.state == fees::PaidState::Unpaid ? QColor(0xf8, 0xd8, 0xd8)
                                                                     : QColor();
        // The remaining state gives an invalid QColor, and its cell keeps the table's own
        // background.
        if (colour.isValid()) st->setBackground(colour);
        status_->setItem(r, 5, st);
        paid += row.state == fees::PaidState::Paid;
        partly += row.state == fees::PaidState::Partly;
        unpaid += row.state == fees::PaidState::Unpaid;
        if (inv && row.left() > 0) left += row.left();
        ++r;
    }
    status_->resizeColumnsToContents();
    // Members not invoiced are in none of the three counts, so these can add up to less than the
    // number of rows.
    summary_->setText(QString("Avgiftsår %1: %2 betalda, %3 delvis, %4 obetalda; kvar att få in %5 kr.")
                          .arg(year_->value())
                          .arg(paid)
                          .arg(partly)
                          .arg(unpaid)
                          .arg(qs(fees::Kronor(left))));
}

}  // namespace tallux::qt
