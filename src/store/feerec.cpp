/*
 * Describes the fee record's layout and builds the texts that name a ledger and identify its
 * records. Record keys begin with a letter for their kind, and a stored key is read back from the
 * record. FeeOcr appends the digit LuhnDigit computes, and LuhnValid computes it again to test a
 * reference.
 */
#include "store/feerec.h"

#include <array>
#include <cstdio>

namespace tallux {

namespace {
constexpr std::array kFeeFields = {
    fee::DeletedMark,  fee::Kind,          fee::Version,       fee::Key,           fee::FeeYear,
    fee::Lnr,          fee::MemberRecNo,   fee::Name,          fee::Amount,        fee::Reference,
    fee::Date,         fee::DueDate,       fee::Reminders,     fee::ReminderDate,  fee::Status,
    fee::RefCode,      fee::PaymentType,   fee::DeductionCode, fee::DepositSerial, fee::BgcSerial,
    fee::PayerBankgiro, fee::MatchedOcr,   fee::SwishNumber,   fee::BankAccount,   fee::IncomeAccount,
    fee::ImportDate,   fee::Reserv223};
constexpr Layout kFeeLayout{"FeeRec", fee::kSize, kFeeFields, {}};

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

const Layout& FeeRecLayout() { return kFeeLayout; }

std::string FeeLedgerName(int club) {
    char b[8];
    std::snprintf(b, sizeof b, "Avg%02d", club);
    return b;
}

std::string FeeSetupKey() { return "S"; }
std::string FeeInvoiceKey(std::string_view ocr) { return "F" + std::string(ocr); }

std::string FeePaymentKey(std::string_view date, std::string_view depositSerial, std::string_view bgcSerial,
                          int32_t place) {
    // Cuts on the right or zero-fills on the left, so every part keeps its width: "123" in five
    // places becomes "00123".
    auto fixed = [](std::string_view s, std::size_t w) {
        std::string t(s.substr(0, w));
        t.insert(0, w - t.size(), '0');
        return t;
    };
    char p[8];
    std::snprintf(p, sizeof p, "%04d", static_cast<int>(place % 10000));
    // 1 + 8 + 5 + 12 + 4 characters fill kKeyLength exactly.
    return "B" + fixed(date, 8) + fixed(depositSerial, 5) + fixed(bgcSerial, 12) + p;
}

std::string FeeRecordKey(const uint8_t* rec) {
    std::string k = GetText(rec, fee::Key);
    if (k.size() > static_cast<std::size_t>(fee::kKeyLength)) k.resize(fee::kKeyLength);
    return k;
}

char LuhnDigit(std::string_view digits) {
    int sum = 0;
    bool twice = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (twice) {
            d *= 2;
            // Equals adding the two digits: 7 doubled is 14, and 14 - 9 = 1 + 4.
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    // The outer remainder turns 10 into 0 when the sum ends in 0.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool LuhnValid(std::string_view s) {
    // LuhnDigit does not check its input, so allDigits must come first.
    return s.size() >= 2 && allDigits(s) && LuhnDigit(s.substr(0, s.size() - 1)) == s.back();
}

std::string FeeOcr(int year, std::string_view memberNumber) {
    if (year < 1000 || year > 9999 || memberNumber.size() != 4 || !allDigits(memberNumber) ||
        memberNumber == "0000")
        return {};
    // 2024 and "0123" give 20240123, whose sum is 22, so the reference is 202401238.
    const std::string body = std::to_string(year) + std::string(memberNumber);
    return body + LuhnDigit(body);
}

}  // namespace tallux
