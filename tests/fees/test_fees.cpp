// The fee ledger: OCR references, the BgMax reader, reading a bank file into
// the ledger (matching by OCR reference only, a file read twice, the
// refusals), payments assigned by hand, the unpaid state and the SIE file.
#include <gtest/gtest.h>

#include "bgmax_builder.h"
#include "layout_checks.h"
#include "exchange/bgmax.h"
#include "exchange/sie.h"
#include "fees/fees.h"
#include "members/member_source.h"
#include "member_fixture.h"
#include "reports/fee_invoices.h"
#include "store/feerec.h"
#include "store/layout.h"
#include "store/record_keys.h"

namespace tallux::test {
namespace {

namespace bg = bgmax;

// The reference is the year, the four-digit member number and a check digit. For 20270012,
// doubling every second digit from the right gives 4+1+0+0+5+2+0+2 = 14 (the doubled 7 is 14,
// counted as 1+4), and 6 brings it to 20.
TEST(FeeOcr, YearMemberNumberAndLuhnDigit) {
    EXPECT_EQ(FeeOcr(2027, "0012"), "202700126");
    EXPECT_TRUE(LuhnValid("202700126"));
    EXPECT_FALSE(LuhnValid("202700127"));
    EXPECT_FALSE(LuhnValid("2027x0126"));
    // The classic Luhn example: 7992739871 has the check digit 3.
    EXPECT_EQ(LuhnDigit("7992739871"), '3');
    // A member number must be exactly four digits and not all zeros. Anything else gives an empty
    // reference instead of one that could hit another member's invoice.
    for (const char* none : {"", "12", "0000", "12345", "00a1"}) EXPECT_EQ(FeeOcr(2027, none), "") << none;
    // A two-digit year is refused too, as it would make the reference shorter.
    EXPECT_EQ(FeeOcr(27, "0012"), "");
}

// Each entry is a name, an offset and a length. The fields lie edge to edge: each offset is the
// previous one plus its length, and the last, 223 + 33, ends at 256. Resizing a field moves all
// that follow it and makes existing ledger files unreadable.
TEST(FeeLedgerFile, LayoutCoversTheRecordAndIsAKindOfItsOwn) {
    // The byte table written down beside the constants.
    ExpectLayout(FeeRecLayout(), 256,
                 {{"DeletedMark", 0, 4},    {"Kind", 4, 1},          {"Version", 5, 1},        {"Key", 6, 31},
                  {"FeeYear", 37, 2},       {"Lnr", 39, 5},          {"MemberRecNo", 44, 4},   {"Name", 48, 41},
                  {"Amount", 89, 4},        {"Reference", 93, 26},   {"Date", 119, 9},         {"DueDate", 128, 9},
                  {"Reminders", 137, 2},    {"ReminderDate", 139, 9}, {"Status", 148, 1},      {"RefCode", 149, 1},
                  {"PaymentType", 150, 1},  {"DeductionCode", 151, 1}, {"DepositSerial", 152, 6},
                  {"BgcSerial", 158, 13},   {"PayerBankgiro", 171, 11}, {"MatchedOcr", 182, 11},
                  {"SwishNumber", 193, 13}, {"BankAccount", 206, 4}, {"IncomeAccount", 210, 4},
                  {"ImportDate", 214, 9},   {"Reserv223", 223, 33}});
    // The kind of a record is looked up by its length alone, so no other record type may be 256
    // bytes long.
    const BlockKind* k = BlockKindForLength(256);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->layout, &FeeRecLayout());
    FeeRec r{};
    r.setKey(FeeInvoiceKey("202700126"));
    EXPECT_EQ(k->keyOf(r.data()), "F202700126");
    EXPECT_EQ(FeeLedgerName(3), "Avg03");
    // The key is B, the date, the deposit serial padded to 5 digits, the bank's serial padded to
    // 12 and a running number padded to 4. That makes 30 characters, which fit the 31-byte Key
    // field, and the fixed widths let keys sort by date.
    EXPECT_EQ(FeePaymentKey("20270115", "1", "123", 7), "B20270115000010000000001230007");
}

// Amounts are held in öre and written in kronor with a decimal comma. 7505 shows that the öre part
// keeps its leading zero: 75,05 and not 75,5.
TEST(Swish, PrefilledPaymentText) {
    EXPECT_EQ(fees::SwishText("1231234567", 20000, "202700126"), "C1231234567;200,00;202700126;0");
    EXPECT_EQ(fees::SwishText("1231234567", 7505, "202700126"), "C1231234567;75,05;202700126;0");
    EXPECT_FALSE(reports::QrBitmap("C1231234567;200,00;202700126;0", 2).empty());
}

// The typed fields are the Swish number, the due date, the bank account and the income account.
// Blanks and dashes are stripped, and accounts left empty get 1930 and 3010.
TEST(FeeSetupInput, ChecksWhatIsTyped) {
    FeeSetup s;
    Text why;
    EXPECT_TRUE(fees::CheckSetup({"123 123 45 67", "2027-03-31", "", ""}, s, why));
    EXPECT_EQ(s.swish, "1231234567");
    EXPECT_EQ(s.dueDate, "20270331");
    EXPECT_EQ(s.bankAccount, 1930);
    EXPECT_EQ(s.incomeAccount, 3010);
    EXPECT_FALSE(fees::CheckSetup({"12312", "", "", ""}, s, why));
    // The date is checked against the calendar: 30 February is refused, while 29 February 2028
    // passes below because that is a leap year.
    EXPECT_FALSE(fees::CheckSetup({"", "2027-02-30", "", ""}, s, why));
    EXPECT_FALSE(fees::CheckSetup({"", "", "193", ""}, s, why));
    EXPECT_TRUE(fees::CheckSetup({"", "2028-02-29", "1920", "3011"}, s, why));
    EXPECT_EQ(s.bankAccount, 1920);
}

// Every record type, a deduction and an extra reference.
std::string everyRecordType() {
    // The deposit must equal its payments less deductions: 20000 + 30000 - 2500 = 47500. The 22
    // and 23 records are extra references to the payment before them and count neither in that sum
    // nor among its 3 payments. The end record counts 2 payments, 1 deduction, 2 extra references
    // and 1 deposit.
    return bg::start() + bg::opening("0050501234") +
           bg::payment("20", "0000991234", "202700126", 20000, '2', "000000000001") + bg::message("Medlemsavgift") +
           bg::name("Anna Andersson", "c/o Berg") + bg::address("Gatan 1", "12345") +
           bg::town("Ort", "Sverige", "SE") + bg::orgNo("5566778899") +
           bg::payment("20", "0000991235", "", 30000, '3', "000000000002") +
           bg::payment("22", "0000991235", "202700134", 20000, '2', "000000000002") +
           bg::payment("23", "0000991235", "202700027", 5000, '2', "000000000002") +
           bg::payment("21", "0000991236", "202700126", 2500, '2', "000000000003", '1') +
           bg::deposit("20270115", "1", 47500, 3) + bg::end(2, 1, 2, 1);
}

TEST(BgMaxReader, ReadsEveryRecordType) {
    BgMaxFile f;
    Text why;
    ASSERT_TRUE(ReadBgMax(everyRecordType(), f, why)) << why;
    EXPECT_EQ(f.testMark, 'P');
    EXPECT_EQ(f.version, "01");
    ASSERT_EQ(f.deposits.size(), 1u);
    const BgMaxDeposit& d = f.deposits[0];
    EXPECT_EQ(d.payeeBankgiro, "0050501234");
    EXPECT_EQ(d.currency, "SEK");
    EXPECT_EQ(d.date, "20270115");
    // The builder was given "1"; the serial is read as the full five-digit field.
    EXPECT_EQ(d.serial, "00001");
    EXPECT_EQ(d.amount, 47500);
    ASSERT_EQ(d.payments.size(), 3u);
    const BgMaxPayment& p = d.payments[0];
    EXPECT_EQ(p.reference, "202700126");
    EXPECT_EQ(p.amount, 20000);
    EXPECT_EQ(p.refCode, 2);
    EXPECT_EQ(p.bgcSerial, "000000000001");
    EXPECT_EQ(p.name, "Anna Andersson");
    EXPECT_EQ(p.extraName, "c/o Berg");
    EXPECT_EQ(p.address, "Gatan 1");
    EXPECT_EQ(p.postcode, "12345");
    EXPECT_EQ(p.town, "Ort");
    EXPECT_EQ(p.countryCode, "SE");
    EXPECT_EQ(p.orgNo, "5566778899");
    ASSERT_EQ(p.messages.size(), 1u);
    // The 22 and 23 records end up in the extra list of the second payment, which is why the
    // deposit has three payments and not five.
    ASSERT_EQ(d.payments[1].extra.size(), 2u);
    // Amounts carry no sign in the file. The record type decides it: 23 and 21 are read as
    // negative, so sums can be made by plain addition.
    EXPECT_EQ(d.payments[1].extra[1].amount, -5000);
    EXPECT_EQ(d.payments[2].type, 21);
    EXPECT_EQ(d.payments[2].amount, -2500);
    EXPECT_EQ(d.payments[2].deductionCode, 1);
    EXPECT_TRUE(BgMaxCountErrors(f).empty());
}

TEST(BgMaxReader, RefusesWhatIsNoWholeFile) {
    // A record is 80 characters plus CR LF, so 82 bytes cut off exactly one record at either end
    // in the cases below.
    const std::string whole = everyRecordType();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no start record", whole.substr(82)},
        {"cut before the end record", whole.substr(0, whole.size() - 82)},
        {"a record too long", bg::start() + std::string(81, '0') + "\r\n" + bg::end(0, 0, 0, 0)},
        {"an unknown record", bg::start() + bg::rec("99") + bg::end(0, 0, 0, 0)},
        {"an amount with letters", bg::start() + bg::opening("0050501234") +
                                       bg::rec("20" + std::string(10, '0') + bg::left("1", 25) + "0000000000000001X0") +
                                       bg::end(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        BgMaxFile f;
        Text why;
        EXPECT_FALSE(ReadBgMax(c.bytes, f, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Counts that disagree with the records are found, not read past.
    BgMaxFile f;
    Text why;
    // Swaps the end record for one that claims 3 payments where there are 2. Reading still
    // succeeds, since the counts are compared in a separate step, BgMaxCountErrors, which a caller
    // has to run itself.
    std::string wrong = whole.substr(0, whole.size() - 82) + bg::end(3, 1, 2, 1);
    ASSERT_TRUE(ReadBgMax(wrong, f, why));
    EXPECT_EQ(BgMaxCountErrors(f).size(), 1u);
}

// A club with two fee categories, A at 200 kr and U at 75 kr, and four members who differ in what
// the invoice plan looks at: category, member number and class. The ledger is opened on the same
// session as the member file, so tests can go from invoice to bank file to status.
struct FeeFixture : MemberFileFixture {
    FeeLedger ledger{workspace.session};

    void SetUp() override {
        MemberFileFixture::SetUp();
        // Bank files carry this number zero-filled to ten digits, 0050501234. An import compares
        // the two and refuses a file meant for another payee.
        session->club.setBankgiro("5050-1234");
        session->club.setKategoriKod(1, "A");
        session->club.setKategoriAvgift(1, Money::Kronor(200));
        session->club.setKategoriKod(2, "U");
        session->club.setKategoriAvgift(2, Money::Kronor(75));
        ASSERT_TRUE(session->WriteCurrentClubBack());
        // Anna is the one member with a class, which makes her the whole result when a plan is
        // limited to active members.
        add("Andersson", "Anna", "A", "0012", "D21");
        add("Berg", "Bo", "A", "0013");
        add("Ceder", "Cia", "U", "0002");
        add("Dahl", "Dan", "A", "");  // no member number
        ASSERT_TRUE(ledger.Open(1, true));
        Text why;
        ASSERT_TRUE(fees::SaveSetup(workspace, ledger, FeeSetup{"1231234567", "20270331", 1930, 3010}, why)) << why;
    }
    void TearDown() override {
        // The ledger works on the base fixture's session, so it is closed while that is still up.
        ledger.Close();
        MemberFileFixture::TearDown();
    }
    void add(const char* last, const char* first, const char* av, const char* lnr, const char* klass = "") {
        members->Blank();
        auto& m = members->current;
        m.setKlass(klass);
        m.setEfternamn(last);
        m.setFörnamn(first);
        m.setAv(av);
        m.setLnr(lnr);
        m.setAdress("Gatan 1");
        int32_t n = 0;
        // The failed assertion returns from add alone, but as a fatal failure during SetUp it
        // makes googletest skip the test body.
        ASSERT_TRUE(members->SaveMember(true, n));
    }
    // Plans and then records, since planning by itself writes nothing to the ledger. The two flags
    // stand for active members only and for reminders. EXPECT is used because ASSERT can't be used
    // in a function that returns a value.
    fees::InvoicePlan invoice(int year = 2027) {
        StoreMemberSource src(store, session->memberBlock());
        fees::InvoicePlan plan = fees::PlanInvoices(session->club, src, ledger, year, false, false);
        EXPECT_TRUE(fees::RecordInvoices(workspace, ledger, plan, year, "20270102"));
        return plan;
    }
    // The import date is fixed to keep results repeatable; force makes the import take a file it
    // would otherwise refuse.
    fees::ImportResult read(const std::string& bytes, bool force = false) {
        fees::ImportOptions o;
        o.force = force;
        return fees::ImportBgMax(workspace, ledger, bytes, o, "20270116");
    }
    // The ledger as a fresh open reads it from disk.
    void reopen() {
        ledger.Close();
        ASSERT_TRUE(ledger.Open(1, false));
    }
    // Returns a pointer into the caller's vector, valid until that vector is assigned anew, or
    // null when no row has the number.
    const fees::FeeStatusRow* row(const std::vector<fees::FeeStatusRow>& rows, const char* lnr) {
        for (const auto& r : rows)
            if (r.lnr == lnr) return &r;
        return nullptr;
    }
};

TEST_F(FeeFixture, InvoicesGoToMembersWithANumberAndTheirCategoryFee) {
    {
        // --members active: those with a class.
        StoreMemberSource src(store, session->memberBlock());
        const fees::InvoicePlan active = fees::PlanInvoices(session->club, src, ledger, 2027, true, false);
        ASSERT_EQ(active.invoices.size(), 1u);
        EXPECT_EQ(active.invoices[0].ocr, "202700126");
    }
    const fees::InvoicePlan plan = invoice();
    ASSERT_EQ(plan.invoices.size(), 3u);
    // Dan has no member number, so no reference can be built for him. He is listed by name for
    // someone to deal with instead of being dropped silently.
    ASSERT_EQ(plan.withoutNumber.size(), 1u);
    EXPECT_EQ(plan.withoutNumber[0], "Dan Dahl");
    reopen();
    ASSERT_EQ(ledger.invoices().size(), 3u);
    const FeeRec* a = ledger.invoice("202700126");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Amount(), 20000);
    EXPECT_EQ(a->Lnr(), "0012");
    EXPECT_EQ(a->DueDate(), "20270331");
    // Cia is in category U, so her invoice is for 75 kr.
    EXPECT_EQ(ledger.invoice(FeeOcr(2027, "0002"))->Amount(), 7500);
    EXPECT_EQ(ledger.setup().swish, "1231234567");
    // Printed again: nothing new, the amounts as invoiced.
    session->club.setKategoriAvgift(1, Money::Kronor(250));
    const fees::InvoicePlan again = invoice();
    for (const auto& inv : again.invoices) EXPECT_FALSE(inv.isNew);
    // Category A now costs 250 kr, so a plan that ignored the recorded invoice would say 25000
    // here.
    EXPECT_EQ(again.invoices[0].amount, 20000);
}

// Follows one year's fees through the ledger: invoices, a bank file with good and bad references,
// the same file again, a payment assigned by hand, the unpaid list and reminders. Each step builds
// on the state left by the one before, so the order matters.
TEST_F(FeeFixture, BankFileMatchesByOcrOnlyAndListsTheRest) {
    invoice();
    // Bo's reference ends in 5 where his invoice has 202700134, so its check digit is wrong. The
    // deposit is 20000 + 20000 + 7500 - 5000 = 42500.
    const std::string file =
        bg::start() + bg::opening("0050501234") +
        bg::payment("20", "0000991234", "202700126", 20000, '2', "000000000001") + bg::name("Anna Andersson") +
        bg::payment("20", "0000991235", "202700135", 20000, '5', "000000000002") + bg::name("Bo Berg") +  // wrong
        bg::payment("20", "0000991236", "", 7500, '1', "000000000003") + bg::name("Cia Ceder") +          // missing
        bg::payment("21", "0000991234", "202700126", 5000, '2', "000000000004", '2') +                     // deduction
        bg::deposit("20270115", "7", 42500, 4) + bg::end(3, 1, 0, 1);
    fees::ImportResult r = read(file);
    ASSERT_TRUE(r.ok) << r.refusal;
    EXPECT_EQ(r.recorded, 4);
    // The two matches are Anna's payment and her deduction, which carry the same reference.
    EXPECT_EQ(r.matched, 2);
    EXPECT_EQ(r.toReview, 2);
    // Covers the whole deposit, including the payments that matched no invoice: the money has
    // arrived either way.
    EXPECT_EQ(r.amount, 42500);
    ASSERT_EQ(r.review.size(), 2u);
    EXPECT_NE(r.review[0].find("fel referens"), std::string::npos) << r.review[0];
    EXPECT_NE(r.review[0].find("Bo Berg"), std::string::npos);
    EXPECT_NE(r.review[1].find("saknar referens"), std::string::npos) << r.review[1];
    EXPECT_NE(r.review[1].find("Cia Ceder"), std::string::npos);

    reopen();
    EXPECT_EQ(ledger.PaidOn("202700126"), 15000);  // the deduction taken off
    EXPECT_EQ(ledger.PaidOn("202700134"), 0);      // "almost" Bo's reference: never guessed
    auto rows = fees::FeeStatus(ledger, 2027);
    // 15000 of the 20000 invoiced is paid, so Anna is neither Paid nor Unpaid.
    EXPECT_EQ(row(rows, "0012")->state, fees::PaidState::Partly);
    EXPECT_EQ(row(rows, "0013")->state, fees::PaidState::Unpaid);

    // The same file again records nothing.
    fees::ImportResult twice = read(file);
    ASSERT_TRUE(twice.ok);
    EXPECT_EQ(twice.recorded, 0);
    // Payments already in the ledger are recognised one by one, and the repeat counts as a success
    // and not as a refusal.
    EXPECT_EQ(twice.already, 4);
    reopen();
    EXPECT_EQ(ledger.payments().size(), 4u);

    // The treasurer assigns Bo's payment by hand.
    Text why;
    // "2" is enough to find Bo's payment, whose serial from the bank is 000000000002.
    const FeeRec* p = fees::FindPayment(ledger, "2", why);
    ASSERT_NE(p, nullptr) << why;
    ASSERT_TRUE(fees::AssignPayment(workspace, ledger, p->Key(), FeeOcr(2027, "0013"), why)) << why;
    // 202700142 has a correct check digit, for member 0014, so the refusal comes from the missing
    // invoice and not from the number's form.
    EXPECT_FALSE(fees::AssignPayment(workspace, ledger, p->Key(), "202700142", why));  // no such invoice
    reopen();
    // Cia's payment without a reference is the one left to review.
    EXPECT_EQ(fees::PaymentsToReview(ledger).size(), 1u);
    rows = fees::FeeStatus(ledger, 2027);
    EXPECT_EQ(row(rows, "0013")->state, fees::PaidState::Paid);
    EXPECT_EQ(row(rows, "0002")->state, fees::PaidState::Unpaid);

    // The unpaid list: Anna 50 kr left, Cia 75.
    const std::vector<Text> lines = reports::UnpaidLines(rows, 2027);
    const Text all = [&] {
        Text t;
        for (const auto& l : lines) t += l + "\n";
        return t;
    }();
    EXPECT_NE(all.find("0012  Anna Andersson"), std::string::npos) << all;
    EXPECT_EQ(all.find("0013"), std::string::npos) << all;
    EXPECT_NE(all.find("2 medlemmar"), std::string::npos) << all;
    // The total is what remains to be paid, not what was invoiced: 50 + 75 = 125 kr.
    EXPECT_NE(all.find("125,00"), std::string::npos) << all;

    // Reminders go to those with a balance, for the balance.
    StoreMemberSource src(store, session->memberBlock());
    const fees::InvoicePlan rem = fees::PlanInvoices(session->club, src, ledger, 2027, false, true);
    ASSERT_EQ(rem.invoices.size(), 2u);
    // Anna's reminder is for 20000 - 15000 = 5000 öre, not the full fee.
    EXPECT_EQ(rem.invoices[0].amount, 5000);
    EXPECT_TRUE(rem.invoices[0].reminder);
    ASSERT_TRUE(fees::RecordInvoices(workspace, ledger, rem, 2027, "20270401"));
    reopen();
    // The count is kept on the invoice record itself, so it survives the reopening.
    EXPECT_EQ(ledger.invoice("202700126")->Reminders(), 1);
}

// Each case has a single fault and names a word its refusal must contain, so a file turned away
// for the wrong reason fails the test.
TEST_F(FeeFixture, RefusesForeignTestAndMiscountedFilesUnlessTold) {
    invoice();
    const std::string pay = bg::payment("20", "0000991234", "202700126", 20000, '2', "000000000001");
    // The part of the file that is right; the test mark and the end counts are varied around it.
    const std::string good = bg::opening("0050501234") + pay + bg::deposit("20270115", "1", 20000, 1);
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"foreign bankgiro",
         bg::start() + bg::opening("0099998888") + pay + bg::deposit("20270115", "1", 20000, 1) + bg::end(1, 0, 0, 1),
         "bankgiro"},
        {"test file", bg::start('T') + good + bg::end(1, 0, 0, 1), "testfil"},
        {"end record counts", bg::start() + good + bg::end(2, 0, 0, 1), "slutposten"},
        {"deposit sum", bg::start() + bg::opening("0050501234") + pay + bg::deposit("20270115", "1", 19900, 1) +
                            bg::end(1, 0, 0, 1),
         "belopp"},
    };
    for (const auto& c : cases) {
        fees::ImportResult r = read(c.bytes);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.refusal.find(c.says), std::string::npos) << c.what << ": " << r.refusal;
        // Reading the ledger from disk again shows that a refused file left no payments behind,
        // not even those read before the fault was found.
        reopen();
        EXPECT_TRUE(ledger.payments().empty()) << c.what;
    }
    // Told to, the test file is read.
    fees::ImportResult r = read(bg::start('T') + good + bg::end(1, 0, 0, 1), true);
    ASSERT_TRUE(r.ok) << r.refusal;
    EXPECT_EQ(r.matched, 1);
}

// A deposit is one sum on the bank account, so it becomes one voucher: the bank line is positive,
// the income lines negative, and together they make zero. The deposits here are 20000 + 7500 =
// 27500 and 20000 - 1000 = 19000.
TEST_F(FeeFixture, SieHasOneBalancedVoucherPerDeposit) {
    invoice();
    session->club.setKlubbnamn("OK Tälje"_ansi);
    const std::string file = bg::start() + bg::opening("0050501234") +
                             bg::payment("20", "0000991234", "202700126", 20000, '2', "000000000001") +
                             bg::payment("20", "0000991236", "", 7500, '1', "000000000003") + bg::name("Cia Ceder") +
                             bg::deposit("20270115", "1", 27500, 2) + bg::opening("0050501234") +
                             bg::payment("20", "0000991235", FeeOcr(2027, "0013"), 20000, '2', "000000000005") +
                             bg::payment("21", "0000991235", "", 1000, '1', "000000000006", '1') +
                             bg::deposit("20270120", "2", 19000, 2) + bg::end(3, 1, 0, 2);
    ASSERT_TRUE(read(file).ok);
    const SieFile sie = fees::BuildSie(ledger, session->club, 2027, "20270201");
    ASSERT_EQ(sie.vouchers.size(), 2u);
    for (const auto& v : sie.vouchers) EXPECT_EQ(v.balance(), 0) << v.text;
    EXPECT_EQ(sie.vouchers[0].trans[0].account, 1930);
    EXPECT_EQ(sie.vouchers[0].trans[0].amount, 27500);
    EXPECT_EQ(sie.vouchers[0].trans[1].account, 3010);
    // Only Anna's matched 20000 goes to the fee account on this line. Cia's 7500 has no invoice
    // yet, but must still be in the voucher for it to balance.
    EXPECT_EQ(sie.vouchers[0].trans[1].amount, -20000);
    EXPECT_EQ(sie.vouchers[1].trans[0].amount, 19000);
    // Vouchers are picked by year: the deposits of 2027 don't show up in the file for 2026.
    EXPECT_TRUE(fees::BuildSie(ledger, session->club, 2026, "20270201").vouchers.empty());

    const std::string bytes = WriteSie(sie);
    // Amounts leave the ledger in öre and are written in kronor with a decimal point, 27500 as
    // 275.00, unlike the comma in the Swish text. Lines end in CR LF.
    for (const char* want : {"#FLAGGA 0\r\n", "#FORMAT PC8\r\n", "#SIETYP 4\r\n", "#GEN 20270201\r\n",
                             "#RAR 0 20270101 20271231\r\n", "#KONTO 1930 \"Bank\"\r\n",
                             "#KONTO 3010 \"Medlemsavgifter\"\r\n", "#VER A 1 20270115 ", "#TRANS 1930 {} 275.00 ",
                             "#TRANS 3010 {} -200.00 ", "#VER A 2 20270120 ", "#PROGRAM "})
        EXPECT_NE(bytes.find(want), std::string::npos) << want;
    // "OK Tälje" in code page 437: ä is 0x84.
    EXPECT_NE(bytes.find("#FNAMN \"OK T\x84lje\""), std::string::npos);
}

}  // namespace
}  // namespace tallux::test
