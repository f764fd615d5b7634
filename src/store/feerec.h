// The fee ledger of a club: one keyed file per club in the data directory,
// AvgCC.Dat / AvgCC.Ix (CC the club number, 01..08), 256-byte records with
// one unique key of 30 characters. It holds the club's fee setup, the
// invoices sent and the payments the bank reported. Its texts are stored as
// typed (ANSI, Windows-1252), not converted to code page 850.
//
// Every record has the same layout; which fields it uses follows from its
// kind (byte 4):
//   'S' the setup (one record, key "S"): SwishNumber, DueDate (the due date
//       of the invoices), BankAccount and IncomeAccount (bookkeeping
//       accounts of the SIE export).
//   'F' an invoice (key "F" + its OCR reference): FeeYear, Lnr (the member
//       number the reference was made of), MemberRecNo (the member's record
//       number when invoiced), Name, Amount, Reference (the OCR reference),
//       Date (when invoiced), DueDate, Reminders (how many reminders were
//       sent) and ReminderDate (the last one).
//   'B' a payment from a bank file (key "B" + payment date + deposit serial
//       + BGC serial + its place in the deposit, 4 digits): Date (the
//       payment date of its deposit), Amount (negative for a deduction),
//       Reference (as the bank gave it), DepositSerial, BgcSerial,
//       PayerBankgiro, Name (the payer's, from the name record), RefCode
//       (the bank's reference code), PaymentType (20 payment, 21
//       deduction), DeductionCode, Status ('O' matched by its OCR reference,
//       'H' assigned by hand, 'G' "att granska": not matched), MatchedOcr
//       (the invoice it pays), Lnr (that invoice's member number),
//       ImportDate (the day the file was read), BankAccount (0).
//
// On disk (little-endian; string[N] is a length byte and N bytes):
//     0  i32  DeletedMark: the engine's free-list link, 0 for a live record
//     4  u8   Kind 'S', 'F' or 'B'
//     5  u8   Version (1)
//     6  string[30] Key, the record's key as the index holds it
//    37  i16  FeeYear
//    39  string[4]  Lnr
//    44  i32  MemberRecNo
//    48  string[40] Name
//    89  i32  Amount in öre
//    93  string[25] Reference
//   119  string[8]  Date YYYYMMDD
//   128  string[8]  DueDate YYYYMMDD
//   137  i16  Reminders
//   139  string[8]  ReminderDate YYYYMMDD
//   148  u8   Status
//   149  u8   RefCode (the digit's value)
//   150  u8   PaymentType
//   151  u8   DeductionCode (the digit's value)
//   152  string[5]  DepositSerial
//   158  string[12] BgcSerial
//   171  string[10] PayerBankgiro
//   182  string[10] MatchedOcr
//   193  string[12] SwishNumber
//   206  i32  BankAccount
//   210  i32  IncomeAccount
//   214  string[8]  ImportDate YYYYMMDD
//   223  33 bytes reserved (zero)
// The record length, 256, is the kind of file the check and the restore
// recognise it by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/layout.h"
#include "store/records_access.h"

namespace tallux {

namespace fee {
inline constexpr uint32_t kSize = 256;
inline constexpr int kKeyLength = 30;
inline constexpr uint8_t kVersion = 1;
inline constexpr char kSetup = 'S', kInvoice = 'F', kPayment = 'B';
inline constexpr char kMatched = 'O', kByHand = 'H', kToReview = 'G';
inline constexpr Field DeletedMark = Int32Field("DeletedMark", 0);
inline constexpr Field Kind = ByteField("Kind", 4);
inline constexpr Field Version = ByteField("Version", 5);
inline constexpr Field Key = StringField("Key", 6, 30, false);
inline constexpr Field FeeYear = Int16Field("FeeYear", 37);
inline constexpr Field Lnr = StringField("Lnr", 39, 4, false);
inline constexpr Field MemberRecNo = Int32Field("MemberRecNo", 44);
inline constexpr Field Name = StringField("Name", 48, 40, false);
inline constexpr Field Amount = Int32Field("Amount", 89);
inline constexpr Field Reference = StringField("Reference", 93, 25, false);
inline constexpr Field Date = StringField("Date", 119, 8, false);
inline constexpr Field DueDate = StringField("DueDate", 128, 8, false);
inline constexpr Field Reminders = Int16Field("Reminders", 137);
inline constexpr Field ReminderDate = StringField("ReminderDate", 139, 8, false);
inline constexpr Field Status = ByteField("Status", 148);
inline constexpr Field RefCode = ByteField("RefCode", 149);
inline constexpr Field PaymentType = ByteField("PaymentType", 150);
inline constexpr Field DeductionCode = ByteField("DeductionCode", 151);
inline constexpr Field DepositSerial = StringField("DepositSerial", 152, 5, false);
inline constexpr Field BgcSerial = StringField("BgcSerial", 158, 12, false);
inline constexpr Field PayerBankgiro = StringField("PayerBankgiro", 171, 10, false);
inline constexpr Field MatchedOcr = StringField("MatchedOcr", 182, 10, false);
inline constexpr Field SwishNumber = StringField("SwishNumber", 193, 12, false);
inline constexpr Field BankAccount = Int32Field("BankAccount", 206);
inline constexpr Field IncomeAccount = Int32Field("IncomeAccount", 210);
inline constexpr Field ImportDate = StringField("ImportDate", 214, 8, false);
inline constexpr Field Reserv223 = ReservedField("Reserv223", 223, 33);
inline constexpr int32_t kDefaultBankAccount = 1930;
inline constexpr int32_t kDefaultIncomeAccount = 3010;
}  // namespace fee

const Layout& FeeRecLayout();

struct FeeRec : RecordImage<fee::kSize> {
    TALLUX_INT_FIELD(fee, DeletedMark)
    TALLUX_INT_FIELD(fee, Kind)
    TALLUX_INT_FIELD(fee, Version)
    TALLUX_TEXT_FIELD(fee, Key)
    TALLUX_INT_FIELD(fee, FeeYear)
    TALLUX_TEXT_FIELD(fee, Lnr)
    TALLUX_INT_FIELD(fee, MemberRecNo)
    TALLUX_TEXT_FIELD(fee, Name)
    TALLUX_INT_FIELD(fee, Amount)
    TALLUX_TEXT_FIELD(fee, Reference)
    TALLUX_TEXT_FIELD(fee, Date)
    TALLUX_TEXT_FIELD(fee, DueDate)
    TALLUX_INT_FIELD(fee, Reminders)
    TALLUX_TEXT_FIELD(fee, ReminderDate)
    TALLUX_INT_FIELD(fee, Status)
    TALLUX_INT_FIELD(fee, RefCode)
    TALLUX_INT_FIELD(fee, PaymentType)
    TALLUX_INT_FIELD(fee, DeductionCode)
    TALLUX_TEXT_FIELD(fee, DepositSerial)
    TALLUX_TEXT_FIELD(fee, BgcSerial)
    TALLUX_TEXT_FIELD(fee, PayerBankgiro)
    TALLUX_TEXT_FIELD(fee, MatchedOcr)
    TALLUX_TEXT_FIELD(fee, SwishNumber)
    TALLUX_INT_FIELD(fee, BankAccount)
    TALLUX_INT_FIELD(fee, IncomeAccount)
    TALLUX_TEXT_FIELD(fee, ImportDate)
};

// "Avg" + CC: the club's fee ledger.
std::string FeeLedgerName(int club);
// The keys of the three kinds of record.
std::string FeeSetupKey();
std::string FeeInvoiceKey(std::string_view ocr);
std::string FeePaymentKey(std::string_view date, std::string_view depositSerial, std::string_view bgcSerial,
                          int32_t place);
// A record's key as stored in it.
std::string FeeRecordKey(const uint8_t* rec);

// The Luhn (modulus 10) check digit of a string of digits: from the right,
// every other digit doubled (the rightmost first), digit sums added.
char LuhnDigit(std::string_view digits);
bool LuhnValid(std::string_view digitsWithCheck);
// The OCR reference of a member's fee: the fee year (4 digits), the member
// number (4 digits) and the Luhn check digit; "" when the year or the
// number is not four digits (or the number is 0000).
std::string FeeOcr(int year, std::string_view memberNumber);

}  // namespace tallux
