// fees/: the member fees as a treasurer collects them: the setup of the
// club's fee ledger, the invoices with their OCR references, the payments
// of the bank's BgMax file matched to them, the payments assigned by hand,
// what is left unpaid, and the takings as SIE vouchers for the books.
//
// Every change is one operation of the store: all of it or nothing of it
// reaches the ledger. Texts are ANSI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/bgmax.h"
#include "exchange/sie.h"
#include "store/records.h"
#include "workspace/fee_store.h"

namespace tallux {

class Workspace;
class MemberSource;

namespace fees {

// "attgranska": a payment the bank file gave that no invoice's OCR
// reference matched.
inline constexpr std::string_view kToReviewText = "att granska";

// A column of a text list: the text cut or filled with blanks to w
// characters, on the left or against the right edge.
Text Column(std::string_view s, std::size_t w);
Text ColumnRight(std::string_view s, std::size_t w);
// "2027-03-31" or "20270331" to "20270331"; empty when it is not a date.
std::string ParseDate(std::string_view text);
// "20270331" to "2027-03-31".
std::string ShowDate(std::string_view yyyymmdd);
// "200,00" (decimal comma, two decimals); thousands are not separated.
Text Kronor(int64_t ore);
// The Swish payment text of an invoice: "C" + number + ";" + amount with
// a decimal comma + ";" + OCR + ";0" (the payer can change nothing).
std::string SwishText(std::string_view swishNumber, int64_t ore, std::string_view ocr);

// Checks and saves the setup as one change (the ledger created when
// missing). why gets the reason of a refusal (ANSI).
struct SetupInput {
    std::string swish;    // as typed: blanks and hyphens are dropped
    std::string due;      // YYYY-MM-DD or empty
    std::string bank;     // account numbers as typed, empty: 1930 / 3010
    std::string income;
};
bool CheckSetup(const SetupInput& in, FeeSetup& out, Text& why);
bool SaveSetup(Workspace& ws, FeeLedger& ledger, const FeeSetup& setup, Text& why);

// The member's name as printed: first name and surname.
Text MemberName(const MedlRec& m);
// The member number of the OCR reference, "" when the member has none
// (blank, not four digits, 0000 or the blank member's 9999).
std::string MemberNumber(const MedlRec& m);

// One invoice page to print.
struct Invoice {
    int32_t memberRecNo = 0;
    MedlRec member{};
    std::string ocr;
    int64_t amount = 0;    // öre: the fee, or what is left for a reminder
    int64_t invoiced = 0;  // the invoice's amount
    std::string dueDate;   // YYYYMMDD
    bool reminder = false;
    bool isNew = false;    // not yet in the ledger
    int reminders = 0;     // reminders sent before this one
};
struct InvoicePlan {
    std::vector<Invoice> invoices;
    std::vector<Text> withoutNumber;  // members with a fee but no member number
    std::vector<Text> withoutFee;     // members whose category has no fee
};
// Who gets an invoice of the fee year: each member (with activeOnly, the
// active ones: those with a class) whose category has a fee; a member
// already invoiced keeps the invoice's amount. With reminders: the
// members whose invoice of the year has a balance left, for that balance.
InvoicePlan PlanInvoices(const InfoRec& club, MemberSource& members, const FeeLedger& ledger, int year,
                         bool activeOnly, bool reminders);
// Records what was sent, as one change: the new invoices, and for
// reminders one more reminder on each invoice.
bool RecordInvoices(Workspace& ws, FeeLedger& ledger, const InvoicePlan& plan, int year, std::string_view today);

// Reading a BgMax file.
struct ImportOptions {
    bool force = false;  // read a test file, a foreign bankgiro or counts that disagree
};
struct ImportResult {
    bool ok = false;
    Text refusal;             // why the file was refused or not recorded
    int recorded = 0;         // payments recorded now
    int already = 0;          // payments the ledger had already
    int matched = 0;          // of those recorded, matched by their OCR reference
    int toReview = 0;         // of those recorded, "att granska"
    int64_t amount = 0;       // öre of the payments recorded
    std::vector<Text> log;    // a line per payment recorded
    std::vector<Text> review; // a line per payment to assign by hand
};
ImportResult ImportBgMax(Workspace& ws, FeeLedger& ledger, std::string_view bytes, const ImportOptions& options,
                         std::string_view today);

// The payments "att granska" (not matched), in key order.
std::vector<const FeeRec*> PaymentsToReview(const FeeLedger& ledger);
// A payment found by its BGC serial number or its key; nullptr when there
// is none or the serial number is not unique (why says so).
const FeeRec* FindPayment(const FeeLedger& ledger, std::string_view id, Text& why);
// Assigns a payment by hand to the invoice of the OCR reference (ocr empty:
// back to "att granska"), as one change.
bool AssignPayment(Workspace& ws, FeeLedger& ledger, const std::string& paymentKey, const std::string& ocr,
                   Text& why);
// A line for the list of payments to review: date, amount, reference, payer.
Text ReviewLine(const FeeRec& p);

// The fee state of one member in a fee year.
enum class PaidState { NotInvoiced, Unpaid, Partly, Paid };
std::string_view PaidStateText(PaidState s);  // "ej fakturerad", "obetald", "delvis", "betald"
struct FeeStatusRow {
    std::string lnr;
    Text name;
    std::string ocr;
    int64_t invoiced = 0, paid = 0;
    int reminders = 0;
    PaidState state = PaidState::NotInvoiced;
    int64_t left() const { return invoiced - paid; }
};
// Every invoice of the year with what was paid on it, in member-number
// order; with members, also each member of the club without an invoice.
std::vector<FeeStatusRow> FeeStatus(const FeeLedger& ledger, int year, MemberSource* members = nullptr);

// The year's takings as an SIE type 4 file: one voucher per bank deposit
// whose payment date lies in the year, the deposit debited to the bank
// account and each payment credited to the income account.
SieFile BuildSie(const FeeLedger& ledger, const InfoRec& club, int year, std::string_view today);

}  // namespace fees
}  // namespace tallux
