// Bankgirot's payment file BgMax: 80-character records (ISO-8859-1, whose
// letters are those of Windows-1252), positions counted from 1.
//   01 start: "BGMAX" padded to 20 (3-22), version (23-24), written
//      YYYYMMDDHHMMSSffffff (25-44), P production or T test (45)
//   05 opening of a deposit: payee's bankgiro, 10 digits (3-12), plusgiro
//      (13-22), currency (23-25)
//   20 payment: payer's bankgiro (3-12), reference (13-37), amount in öre,
//      18 digits (38-55), reference code (56: 0/1 none, 2 correct OCR, 3
//      references in 22/23, 4 correct other reference, 5 wrong reference),
//      channel (57), BGC serial number (58-69), image mark (70)
//   21 deduction: as 20, deduction code at 71
//   22/23 extra reference, positive/negative amount: as 20
//   25 message (3-52)
//   26 name (3-37), extra name (38-72)
//   27 address (3-37), postcode (38-46)
//   28 town (3-37), country (38-72), country code (73-74)
//   29 organisation number (3-14)
//   15 deposit: payee's bank account (3-37), payment date YYYYMMDD (38-45),
//      deposit serial (46-50), amount in öre (51-68), currency (69-71),
//      number of payments (72-79), deposit type (80)
//   70 end: payments (3-10), deductions (11-18), extra references (19-26),
//      deposits (27-34)
// A deposit's records come between its 05 and its 15; the 22-29 records
// belong to the 20 or 21 before them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

struct BgMaxReference {
    int type = 22;      // 22 positive, 23 negative
    Text reference;     // blanks cut off
    int64_t amount = 0; // öre, negative for 23
    int refCode = 0;
    Text bgcSerial;
};

struct BgMaxPayment {
    int type = 20;       // 20 payment, 21 deduction
    Text payerBankgiro;  // as given, 10 digits
    Text reference;      // blanks cut off
    int64_t amount = 0;  // öre; a deduction's is negative
    int refCode = 0;
    char channel = ' ';
    Text bgcSerial;
    char imageMark = ' ';
    int deductionCode = 0;
    std::vector<BgMaxReference> extra;
    std::vector<Text> messages;
    Text name, extraName, address, postcode, town, country, countryCode, orgNo;
};

struct BgMaxDeposit {
    Text payeeBankgiro, plusgiro, currency;  // of its opening record
    Text bankAccount, date, serial, depositCurrency;
    int64_t amount = 0;   // öre
    int64_t count = 0;    // number of payments the record states
    char depositType = ' ';
    std::vector<BgMaxPayment> payments;
};

struct BgMaxFile {
    Text version, written;
    char testMark = 'P';  // 'P' or 'T'
    std::vector<BgMaxDeposit> deposits;
    // What the end record states, and what the records hold.
    int64_t endPayments = 0, endDeductions = 0, endReferences = 0, endDeposits = 0;
    int64_t payments = 0, deductions = 0, references = 0;
};

// Reads a whole BgMax file. False with the reason (ANSI, with the record's
// line number) when it is not one: a record of another length or kind, a
// field that is not a number, records out of order, no end record.
bool ReadBgMax(std::string_view bytes, BgMaxFile& out, Text& why);

// What the file's own totals say against its records; empty when they
// agree, else each disagreement (ANSI).
std::vector<Text> BgMaxCountErrors(const BgMaxFile& f);

// A bankgiro number's digits without leading zeros ("5050-1055" and
// "0050501055" both give "50501055").
Text BankgiroDigits(std::string_view text);

}  // namespace tallux
