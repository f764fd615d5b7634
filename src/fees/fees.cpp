/*
 * Keeps a club's yearly fees in a ledger of invoices and payments, from planning and recording
 * invoices through reading the bank's payment file to payment status and a bookkeeping export.
 * Invoices and payments meet in the OCR reference, and a payment counts towards an invoice only
 * when its status is matched or by hand. Changes are made inside a store operation: begin, put the
 * records, then commit. When a put fails the operation is aborted and the ledger reloaded, so a
 * change is kept whole or not at all. Planning, status and export only read the ledger, and
 * amounts are counted in öre.
 */
#include "fees/fees.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "giro/giro_forms.h"
#include "members/filter.h"
#include "members/member_source.h"
#include "store/text.h"
#include "workspace/workspace.h"

namespace tallux::fees {

namespace {

// Empty text is not a number; ParseDate relies on this when the text has neither of its two forms.
bool digitsOnly(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The reference as the bank gave it, as an OCR reference would be written:
// blanks cut off, leading zeros of a number dropped.
std::string normalisedReference(std::string_view ref) {
    // "0012 345" becomes "12345" and "000" becomes empty. A reference with any other character in
    // it keeps its leading zeros.
    std::string r;
    for (char c : ref)
        if (c != ' ') r += c;
    if (digitsOnly(r)) {
        const auto nz = r.find_first_not_of('0');
        r = nz == std::string::npos ? std::string() : r.substr(nz);
    }
    return r;
}

// Last step of each change. The reason is taken before Reload, while the status is still that of
// the failed EndOperation, and Reload drops the records that the store did not keep.
bool commit(Workspace& ws, FeeLedger& ledger, Text& why) {
    if (ws.store.EndOperation()) return true;
    why = Text("Ändringen kunde inte sparas: "_ansi) + StoreErrorText(ws.store.status());
    ledger.Reload();
    return false;
}

}  // namespace

// The text is cut to w first, so w - t.size() can't go below zero. Widths count bytes, which suits
// ANSI text with one byte to a character.
Text Column(std::string_view s, std::size_t w) {
    Text t(s.substr(0, w));
    t.append(w - t.size(), ' ');
    return t;
}

// As Column, but with the blanks in front. Text that is too long loses its end, so give amounts
// enough width.
Text ColumnRight(std::string_view s, std::size_t w) {
    Text t(s.substr(0, w));
    t.insert(0, w - t.size(), ' ');
    return t;
}

// Takes YYYY-MM-DD or YYYYMMDD and gives YYYYMMDD; anything else, also a day the month lacks,
// gives an empty string.
std::string ParseDate(std::string_view text) {
    std::string d;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        d = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    else if (text.size() == 8)
        d = std::string(text);
    // After this d is eight digits, so the std::stoi calls can't fail.
    if (!digitsOnly(d)) return {};
    const int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(4, 2)), day = std::stoi(d.substr(6, 2));
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || day < 1) return {};
    // February gets its 29th day only in a leap year: "20240229" is kept, while "20230229" gives
    // an empty string.
    const int most = kDays[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
    return day <= most ? d : std::string();
}

// Text of any other length, such as an empty date, is shown as it is.
std::string ShowDate(std::string_view d) {
    if (d.size() != 8) return std::string(d);
    return std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" + std::string(d.substr(6, 2));
}

// The sign is kept apart because -5 öre has 0 whole kronor: the result is "-0,05". Adding 1 before
// the sign change keeps the lowest int64_t from overflowing.
Text Kronor(int64_t ore) {
    const bool neg = ore < 0;
    const uint64_t a = neg ? static_cast<uint64_t>(-(ore + 1)) + 1 : static_cast<uint64_t>(ore);
    Text s = std::to_string(a / 100) + "," + (a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
    return neg ? "-" + s : s;
}

// For "1234567890", 20000 öre and the reference "12345" the text is "C1234567890;200,00;12345;0".
std::string SwishText(std::string_view swishNumber, int64_t ore, std::string_view ocr) {
    return "C" + std::string(swishNumber) + ";" + Kronor(ore) + ";" + std::string(ocr) + ";0";
}

// Starts from an empty setup, so a blank field clears the Swish number or due date and puts the
// default account back. On failure `out` may be half filled and must not be saved.
bool CheckSetup(const SetupInput& in, FeeSetup& out, Text& why) {
    out = FeeSetup{};
    for (char c : in.swish) {
        // Blanks and hyphens are allowed as grouping: "123 456 78 90" is stored as "1234567890".
        if (c == ' ' || c == '-') continue;
        if (c < '0' || c > '9') {
            why = Text("Swishnumret får bara innehålla siffror."_ansi);
            return false;
        }
        out.swish += c;
    }
    if (!out.swish.empty() && out.swish.size() != 10) {
        why = Text("Swishnumret ska ha tio siffror (123 456 78 90)."_ansi);
        return false;
    }
    if (!in.due.empty()) {
        out.dueDate = ParseDate(in.due);
        if (out.dueDate.empty()) {
            why = Text("Förfallodagen skrivs ÅÅÅÅ-MM-DD."_ansi);
            return false;
        }
    }
    // A blank account takes the default. Otherwise it must be four digits without a leading zero,
    // that is 1000 to 9999.
    auto account = [&](const std::string& text, int32_t def, int32_t& v, std::string_view what) {
        if (text.empty()) {
            v = def;
            return true;
        }
        if (text.size() != 4 || !digitsOnly(text) || text[0] == '0') {
            why = Text(what) + Text(" ska vara ett kontonummer med fyra siffror."_ansi);
            return false;
        }
        v = std::stoi(text);
        return true;
    };
    // The bank account is checked first, and if it is wrong the income account isn't looked at, so
    // `why` tells of one fault at a time.
    return account(in.bank, fee::kDefaultBankAccount, out.bankAccount, "Bankkontot") &&
           account(in.income, fee::kDefaultIncomeAccount, out.incomeAccount, "Intäktskontot"_ansi);
}

// The setup must have passed CheckSetup, as nothing is checked here. The failure text is made
// before AbortOperation and Reload.
bool SaveSetup(Workspace& ws, FeeLedger& ledger, const FeeSetup& setup, Text& why) {
    ws.store.BeginOperation();
    if (!ledger.PutSetup(setup)) {
        why = Text("Inställningen kunde inte sparas: "_ansi) + StoreErrorText(ws.store.status());
        ws.store.AbortOperation();
        ledger.Reload();
        return false;
    }
    return commit(ws, ledger, why);
}

// The outer trim removes the joining blank when there is no surname.
Text MemberName(const MedlRec& m) { return TrimRight(TrimRight(m.Förnamn()) + " " + TrimRight(m.Efternamn())); }

// An empty result means that the member has no usable number and so can't get an OCR reference.
// Exactly four digits are needed, and "0000" and "9999" are refused.
std::string MemberNumber(const MedlRec& m) {
    const std::string n = TrimRight(m.Lnr());
    if (n.size() != 4 || !digitsOnly(n) || n == "0000" || n == "9999") return {};
    return n;
}

// Works out what would be printed without changing the ledger; RecordInvoices stores the result
// afterwards. Members who can't be invoiced are listed by name in withoutFee or withoutNumber.
InvoicePlan PlanInvoices(const InfoRec& club, MemberSource& members, const FeeLedger& ledger, int year,
                         bool activeOnly, bool reminders) {
    InvoicePlan plan;
    // Works on a copy, so the club's own filter settings stay as they are. The other criteria are
    // switched off to leave just the one for active members.
    InfoRec filter = club;
    if (activeOnly) {
        for (int row = 1; row <= 5; ++row) filter.setKategoriFilter(row, 0);
        filter.setFilterAktiva(1);
        filter.setFilterFunktionärer(0);
        filter.setFilterFödelseår("");
    }
    // Several payments may point to the same invoice, so they are summed by OCR reference before
    // the members are visited.
    std::map<std::string, int64_t> paid;
    for (const auto& [key, p] : ledger.payments())
        if (p.Status() == fee::kMatched || p.Status() == fee::kByHand) paid[p.MatchedOcr()] += p.Amount();
    members.VisitMembers([&](int32_t recNo, const MedlRec& m) {
        if (activeOnly && !MemberPasses(filter, m, true)) return true;
        // Without a number there is no reference and hence no earlier invoice to find.
        const std::string number = MemberNumber(m);
        const std::string ocr = number.empty() ? std::string() : FeeOcr(year, number);
        const FeeRec* existing = ocr.empty() ? nullptr : ledger.invoice(ocr);
        Invoice inv;
        inv.memberRecNo = recNo;
        inv.member = m;
        inv.ocr = ocr;
        inv.dueDate = ledger.setup().dueDate;
        // A reminder needs an invoice in the ledger with something left to pay: 30000 öre invoiced
        // and 10000 paid gives a reminder of 20000. It keeps the invoice's own due date, not the
        // one now in the settings.
        if (reminders) {
            if (!existing) return true;
            inv.invoiced = existing->Amount();
            inv.amount = inv.invoiced - paid[ocr];
            if (inv.amount <= 0) return true;
            inv.reminder = true;
            inv.reminders = existing->Reminders();
            inv.dueDate = existing->DueDate();
            plan.invoices.push_back(inv);
            return true;
        }
        // An invoice already in the ledger is printed with its recorded amount and due date, even
        // if the fees have changed since. isNew is left unset, so it isn't recorded twice.
        if (existing) {
            inv.amount = inv.invoiced = existing->Amount();
            inv.dueDate = existing->DueDate();
        } else {
            const int row = giro::MemberFeeRow(club, m);
            // Row 0 means that no fee row fits the member. The fee is tested before the number, so
            // a member lacking both is listed only under withoutFee.
            const int64_t fee = row ? club.KategoriAvgift(row).inOre() : 0;
            if (fee <= 0) {
                plan.withoutFee.push_back(MemberName(m));
                return true;
            }
            if (ocr.empty()) {
                plan.withoutNumber.push_back(MemberName(m));
                return true;
            }
            inv.amount = inv.invoiced = fee;
            inv.isNew = true;
        }
        plan.invoices.push_back(inv);
        return true;
    });
    return plan;
}

// Stores the whole plan or nothing: one record that can't be put aborts those before it.
bool RecordInvoices(Workspace& ws, FeeLedger& ledger, const InvoicePlan& plan, int year, std::string_view today) {
    ws.store.BeginOperation();
    for (const Invoice& inv : plan.invoices) {
        FeeRec r{};
        // The key, reference, year and amount stored here are what later payments and reminders
        // are held against.
        if (inv.isNew) {
            r.setKind(fee::kInvoice);
            r.setKey(FeeInvoiceKey(inv.ocr));
            r.setFeeYear(year);
            r.setLnr(MemberNumber(inv.member));
            r.setMemberRecNo(inv.memberRecNo);
            r.setName(MemberName(inv.member).substr(0, 40));
            r.setAmount(static_cast<int32_t>(inv.amount));
            r.setReference(inv.ocr);
            r.setDate(today);
            r.setDueDate(inv.dueDate);
        } else if (inv.reminder) {
            const FeeRec* e = ledger.invoice(inv.ocr);
            if (!e) continue;
            // Copies the whole record, so that only the count and the date of the reminder change.
            r = *e;
            r.setReminders(r.Reminders() + 1);
            r.setReminderDate(today);
        } else {
            continue;  // printed again, already in the ledger
        }
        if (!ledger.Put(r)) {
            ws.store.AbortOperation();
            ledger.Reload();
            return false;
        }
    }
    Text why;
    return commit(ws, ledger, why);
}

// Reads a payment file into the ledger in one operation: the file is checked, each deposit is
// split into entries, and each entry is matched or left for review. On any failure the result
// holds only the refusal, with no counts from entries that were not kept.
ImportResult ImportBgMax(Workspace& ws, FeeLedger& ledger, std::string_view bytes, const ImportOptions& options,
                         std::string_view today) {
    ImportResult res;
    BgMaxFile file;
    Text why;
    if (!ReadBgMax(bytes, file, why)) {
        res.refusal = Text("Filen kan inte läsas: "_ansi) + why;
        return res;
    }
    // The objections are gathered so that the user sees them all at once. With options.force they
    // become log lines instead; a file that ReadBgMax can't read is refused regardless.
    std::vector<Text> refusals;
    if (file.testMark == 'T') refusals.push_back(Text("filen är en testfil (startposten är märkt T)"_ansi));
    const Text own = BankgiroDigits(ws.session.club.Bankgiro());
    if (own.empty()) refusals.push_back(Text("klubben har inget bankgironummer i klubbregistret"));
    // Without a number of its own the club has already got an objection above, so the comparison
    // is skipped. The first deposit for someone else is enough.
    for (const auto& d : file.deposits)
        if (!own.empty() && BankgiroDigits(d.payeeBankgiro) != own) {
            refusals.push_back(Text("filen gäller bankgiro "_ansi) + d.payeeBankgiro + ", klubbens är " +
                               TrimRight(ws.session.club.Bankgiro()));
            break;
        }
    for (const Text& e : BgMaxCountErrors(file)) refusals.push_back(e);
    if (!refusals.empty() && !options.force) {
        res.refusal = Text("Filen lästes inte: "_ansi);
        for (std::size_t i = 0; i < refusals.size(); ++i) res.refusal += (i ? "; " : "") + refusals[i];
        return res;
    }
    for (const Text& r : refusals) res.log.push_back(Text("Läst ändå: "_ansi) + r);

    // One entry becomes one payment record. `payment` points into `file`, which must stay
    // unchanged while the entries are in use.
    struct Entry {
        int type;
        Text reference;
        int64_t amount;
        int refCode;
        Text bgcSerial;
        const BgMaxPayment* payment;
    };
    ws.store.BeginOperation();
    for (const auto& d : file.deposits) {
        std::vector<Entry> entries;
        for (const auto& p : d.payments) {
            // A payment may be split over extra references, and what they don't cover becomes an
            // entry of its own. 50000 öre with extras of 20000 and 20000 gives three entries, the
            // last of 10000; a payment without extras gives one entry.
            int64_t rest = p.amount;
            for (const auto& x : p.extra) {
                entries.push_back({x.type, x.reference, x.amount, x.refCode, x.bgcSerial.empty() ? p.bgcSerial : x.bgcSerial, &p});
                rest -= x.amount;
            }
            if (p.extra.empty() || rest != 0) entries.push_back({p.type, p.reference, rest, p.refCode, p.bgcSerial, &p});
        }
        int32_t place = 0;
        for (const Entry& e : entries) {
            // Counts every entry of the deposit, also those already recorded. The place is part of
            // the key, so the same file gives the same keys each time and reading it again adds
            // nothing. If the order of the entries changed, old payments would come in twice.
            ++place;
            const std::string key = FeePaymentKey(d.date, d.serial, e.bgcSerial, place);
            if (ledger.payment(key)) {
                ++res.already;
                continue;
            }
            // The record holds its amount in 32 bits, so the limit is 2147483647 öre, or
            // 21474836,47 kr. One amount beyond it stops the whole file.
            if (e.amount > INT32_MAX || e.amount < -INT32_MAX) {
                ws.store.AbortOperation();
                ledger.Reload();
                res = ImportResult{};
                res.refusal = Text("Filen lästes inte: ett belopp är större än programmet kan hålla ("_ansi) +
                              Kronor(e.amount) + " kr)";
                return res;
            }
            FeeRec r{};
            r.setKind(fee::kPayment);
            r.setKey(key);
            r.setDate(d.date);
            r.setAmount(static_cast<int32_t>(e.amount));
            r.setReference(e.reference);
            r.setDepositSerial(d.serial);
            r.setBgcSerial(e.bgcSerial);
            r.setPayerBankgiro(e.payment->payerBankgiro);
            Text payer = e.payment->name;
            if (!e.payment->extraName.empty()) payer += " " + e.payment->extraName;
            r.setName(payer.substr(0, 40));
            r.setRefCode(e.refCode);
            r.setPaymentType(e.type);
            r.setDeductionCode(e.payment->deductionCode);
            r.setImportDate(today);
            // A match needs both a valid check digit and an invoice with that reference. The
            // amount plays no part, so a part payment is matched too.
            const std::string ref = normalisedReference(e.reference);
            const FeeRec* inv = LuhnValid(ref) ? ledger.invoice(ref) : nullptr;
            if (inv) {
                r.setStatus(fee::kMatched);
                r.setMatchedOcr(ref);
                // The member number comes from the invoice, not from anything the payer wrote.
                r.setLnr(inv->Lnr());
                ++res.matched;
                res.log.push_back(Column(inv->Lnr(), 5) + Column(inv->Name(), 30) + ColumnRight(Kronor(e.amount), 11) +
                                  "  OCR " + ref);
            } else {
                r.setStatus(fee::kToReview);
                ++res.toReview;
                // ReviewLine reads the record itself, so its date, amount, name and reference must
                // be set by now.
                res.review.push_back(ReviewLine(r));
                res.log.push_back(Text(kToReviewText) + ": " + ReviewLine(r));
            }
            if (!ledger.Put(r)) {
                ws.store.AbortOperation();
                ledger.Reload();
                res = ImportResult{};
                res.refusal = Text("Betalningarna kunde inte sparas: "_ansi) + StoreErrorText(ws.store.status());
                return res;
            }
            // Counted only once the put has succeeded; entries already in the ledger add to
            // neither the number nor the sum.
            ++res.recorded;
            res.amount += e.amount;
        }
    }
    if (!commit(ws, ledger, why)) {
        res = ImportResult{};
        res.refusal = Text("Betalningarna kunde inte sparas: "_ansi) + StoreErrorText(ws.store.status());
        return res;
    }
    // Set only after the commit, so `ok` means that the payments are stored.
    res.ok = true;
    return res;
}

// The reason is worked out again from the stored reference, in the order missing, wrong, unknown.
// "Unknown" is thus a reference with a valid check digit that had no invoice.
Text ReviewLine(const FeeRec& p) {
    Text why;
    const std::string ref = normalisedReference(p.Reference());
    if (ref.empty()) why = "saknar referens";
    else if (p.RefCode() == 5 || !LuhnValid(ref)) why = "fel referens";
    else why = Text("okänd referens"_ansi);
    Text payer = TrimRight(p.Name());
    if (payer.empty()) payer = Text("(inget namn)");
    return ShowDate(p.Date()) + "  " + ColumnRight(Kronor(p.Amount()), 10) + "  BGC " + Column(p.BgcSerial(), 12) +
           "  ref " + Column(p.Reference().empty() ? Text("-") : Text(p.Reference()), 12) + "  " + why + "  " + payer;
}

// The pointers lead into the ledger's own records, so don't hold on to them across a Put or
// Reload.
std::vector<const FeeRec*> PaymentsToReview(const FeeLedger& ledger) {
    std::vector<const FeeRec*> v;
    for (const auto& [key, p] : ledger.payments())
        if (p.Status() == fee::kToReview) v.push_back(&p);
    return v;
}

// `id` may be a payment's key or its BGC serial number. The key is tried first because it names
// one payment only.
const FeeRec* FindPayment(const FeeLedger& ledger, std::string_view id, Text& why) {
    if (const FeeRec* p = ledger.payment(std::string(id))) return p;
    // Both sides are normalised, so "123" finds the serial "000123". An id with nothing left after
    // that matches no payment.
    const std::string want = normalisedReference(id);
    const FeeRec* found = nullptr;
    int count = 0;
    for (const auto& [key, p] : ledger.payments())
        if (!want.empty() && normalisedReference(p.BgcSerial()) == want) {
            found = &p;
            ++count;
        }
    if (count == 0) why = Text("Ingen betalning har BGC-löpnumret \""_ansi) + Text(id) + "\".";
    if (count > 1) {
        // The serial alone doesn't settle which payment is meant, so none is chosen and the user
        // is asked for the key.
        why = Text("Flera betalningar har BGC-löpnumret \""_ansi) + Text(id) + "\": ange betalningens nyckel.";
        return nullptr;
    }
    return found;
}

// Ties a payment to an invoice by hand, or with an empty `ocr` sets it free and back to review. An
// earlier match is simply replaced.
bool AssignPayment(Workspace& ws, FeeLedger& ledger, const std::string& paymentKey, const std::string& ocr,
                   Text& why) {
    const FeeRec* p = ledger.payment(paymentKey);
    if (!p) {
        why = Text("Betalningen finns inte i reskontran."_ansi);
        return false;
    }
    // Changes a copy, so the ledger's record is untouched if the invoice turns out not to exist.
    FeeRec r = *p;
    if (ocr.empty()) {
        r.setStatus(fee::kToReview);
        r.setMatchedOcr("");
        r.setLnr("");
    } else {
        const FeeRec* inv = ledger.invoice(ocr);
        if (!inv) {
            why = Text("Ingen faktura har OCR-referensen "_ansi) + ocr + ".";
            return false;
        }
        // Counts as paid just as an automatic match does.
        r.setStatus(fee::kByHand);
        r.setMatchedOcr(ocr);
        r.setLnr(inv->Lnr());
    }
    // Opened only after the checks, so the early returns above leave no operation open.
    ws.store.BeginOperation();
    if (!ledger.Put(r)) {
        why = Text("Betalningen kunde inte sparas: "_ansi) + StoreErrorText(ws.store.status());
        ws.store.AbortOperation();
        ledger.Reload();
        return false;
    }
    return commit(ws, ledger, why);
}

std::string_view PaidStateText(PaidState s) {
    switch (s) {
    case PaidState::NotInvoiced: return "ej fakturerad";
    case PaidState::Unpaid: return "obetald";
    case PaidState::Partly: return "delvis";
    case PaidState::Paid: return "betald";
    }
    return {};
}

// Lists the year's invoices with what has been paid on each, and then, if `members` is given, the
// members without an invoice for that year.
std::vector<FeeStatusRow> FeeStatus(const FeeLedger& ledger, int year, MemberSource* members) {
    // The same two statuses count as in PlanInvoices; if they differed, a member shown as paid
    // could still get a reminder.
    std::map<std::string, int64_t> paid;
    for (const auto& [key, p] : ledger.payments())
        if (p.Status() == fee::kMatched || p.Status() == fee::kByHand) paid[p.MatchedOcr()] += p.Amount();
    std::vector<FeeStatusRow> rows;
    std::set<std::string> invoiced;
    for (const auto& [ocr, inv] : ledger.invoices()) {
        if (inv.FeeYear() != year) continue;
        FeeStatusRow row;
        row.lnr = inv.Lnr();
        row.name = inv.Name();
        row.ocr = ocr;
        row.invoiced = inv.Amount();
        row.paid = paid[ocr];
        row.reminders = inv.Reminders();
        // With 30000 öre invoiced, 30000 or more is Paid, 10000 is Partly and 0 is Unpaid. A sum
        // below zero is Unpaid as well.
        row.state = row.paid >= row.invoiced ? PaidState::Paid : row.paid > 0 ? PaidState::Partly : PaidState::Unpaid;
        invoiced.insert(row.lnr);
        rows.push_back(row);
    }
    if (members)
        members->VisitMembers([&](int32_t, const MedlRec& m) {
            const std::string n = MemberNumber(m);
            // Members already listed by their invoice are skipped. One without a usable number
            // can't be looked up and is therefore listed.
            if (!n.empty() && invoiced.count(n)) return true;
            FeeStatusRow row;
            row.lnr = n;
            row.name = MemberName(m);
            rows.push_back(row);
            return true;
        });
    std::stable_sort(rows.begin(), rows.end(), [](const FeeStatusRow& a, const FeeStatusRow& b) {
        // Rows without a number go last and keep the order they were visited in. The numbers have
        // four digits, so comparing them as text gives number order.
        if (a.lnr.empty() != b.lnr.empty()) return b.lnr.empty();
        return a.lnr < b.lnr;
    });
    return rows;
}

// Makes one voucher per deposit, with the sum on the bank account and each payment as a negative
// line on the income account, so it balances by construction.
SieFile BuildSie(const FeeLedger& ledger, const InfoRec& club, int year, std::string_view today) {
    SieFile f;
    f.generated = std::string(today);
    f.company = TrimRight(club.Klubbnamn());
    const std::string y = std::to_string(year);
    f.yearStart = y + "0101";
    f.yearEnd = y + "1231";
    const FeeSetup& s = ledger.setup();
    f.accounts.push_back({s.bankAccount, "Bank"});
    f.accounts.push_back({s.incomeAccount, "Medlemsavgifter"});
    // Deposits in date and serial order: the payments' keys begin with both.
    std::map<std::string, SieVoucher> deposits;
    for (const auto& [key, p] : ledger.payments()) {
        // The payment's date decides the year, not the fee year of the invoice, so a fee paid in
        // January belongs to the new year's file.
        if (p.Date().substr(0, 4) != y) continue;
        SieVoucher& v = deposits[p.Date() + p.DepositSerial()];
        // The first payment of a deposit sets up the voucher. The bank line must be put in first,
        // since front() gathers the sum: payments of 20000 and 30000 give 50000, -20000 and
        // -30000.
        if (v.trans.empty()) {
            v.date = p.Date();
            v.text = Text("Bankgiro insättning "_ansi) + p.DepositSerial();
            v.trans.push_back({s.bankAccount, 0, Text("Insättning "_ansi) + p.DepositSerial()});
        }
        v.trans.front().amount += p.Amount();
        Text text;
        if (p.Status() == fee::kMatched || p.Status() == fee::kByHand) {
            const FeeRec* inv = ledger.invoice(p.MatchedOcr());
            // The name is left out if the invoice can't be found; the amount is booked all the
            // same.
            text = Text("Medlemsavgift ") + p.Lnr() + " " + (inv ? inv->Name() : Text());
        } else {
            text = Text(kToReviewText) + ": " + TrimRight(p.Name());
        }
        v.trans.push_back({s.incomeAccount, -static_cast<int64_t>(p.Amount()), TrimRight(text)});
    }
    // Deposits that add up to zero get no voucher. The map is sorted by date and serial, which
    // also settles the voucher numbers that WriteSie gives.
    for (auto& [k, v] : deposits)
        if (v.trans.front().amount != 0) f.vouchers.push_back(std::move(v));
    return f;
}

}  // namespace tallux::fees
