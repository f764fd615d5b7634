// The club's fee ledger file (AvgCC, records in store/feerec.h), held in
// memory while it is open: the setup, the invoices by OCR reference and the
// payments in key order. Changes are written through Put, inside the
// caller's operation of the store, so that a command's changes are one
// whole; Reload reads the file again (after an operation was dropped).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/feerec.h"
#include "store/isam.h"

namespace tallux {

class Session;

struct FeeSetup {
    std::string swish;      // the Swish number, digits only
    std::string dueDate;    // YYYYMMDD, or empty
    int32_t bankAccount = fee::kDefaultBankAccount;
    int32_t incomeAccount = fee::kDefaultIncomeAccount;
};

class FeeLedger {
public:
    explicit FeeLedger(Session& session) : s_(session) {}
    ~FeeLedger();
    FeeLedger(const FeeLedger&) = delete;
    FeeLedger& operator=(const FeeLedger&) = delete;

    // Opens the club's ledger and reads it; with create, a missing one is
    // created. readOnly opens it without writing (a missing one is then an
    // empty ledger). False when it could not be opened; the store status
    // says why.
    bool Open(int club, bool create, bool readOnly = false);
    void Close();
    bool isOpen() const { return h_ != kNoBlock; }
    bool exists() const { return exists_; }
    bool Reload();

    const FeeSetup& setup() const { return setup_; }
    bool hasSetup() const { return hasSetup_; }
    // Invoices by OCR reference, payments by key.
    const std::map<std::string, FeeRec>& invoices() const { return invoices_; }
    const std::map<std::string, FeeRec>& payments() const { return payments_; }
    const FeeRec* invoice(const std::string& ocr) const;
    const FeeRec* payment(const std::string& key) const;

    // Writes the record under its key (a new one added, an existing one
    // replaced) and keeps it in memory. Inside an operation; false when the
    // store refused.
    bool Put(FeeRec rec);
    bool PutSetup(const FeeSetup& setup);

    // What the payments matched to an invoice add up to.
    int64_t PaidOn(const std::string& ocr) const;

private:
    // The record into the map of its kind.
    void take(const FeeRec& r);
    Session& s_;
    BlockHandle h_ = kNoBlock;
    bool exists_ = false;
    bool hasSetup_ = false;
    FeeSetup setup_;
    FeeRec setupRec_{};
    std::map<std::string, FeeRec> invoices_, payments_;
    std::map<std::string, int32_t> recNos_;  // key -> record number
};

}  // namespace tallux
