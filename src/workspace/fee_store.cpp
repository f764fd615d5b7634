/*
 * Holds one club's fee ledger in memory beside its open block. Open finds or creates the file and
 * ends in Reload, which passes the live records through take into the setup, the invoices and the
 * payments. Put goes the other way: the store is written first, and the maps follow only when it
 * accepted the record. recNos_ links the two sides, telling Put which keys already have a record.
 */
#include "workspace/fee_store.h"

#include "store/record_keys.h"
#include "workspace/session.h"

namespace tallux {

FeeLedger::~FeeLedger() { Close(); }

bool FeeLedger::Open(int club, bool create, bool readOnly) {
    Close();
    Store& st = s_.store();
    const std::string name = s_.blockPath(FeeLedgerName(club));
    exists_ = st.BlockExists(name);
    if (!exists_) {
        // A missing file is no store failure, so the status is cleared: without create, a writing
        // open then returns false with a cleared status.
        st.SetStatus({});
        if (readOnly || !create) {
            invoices_.clear();
            payments_.clear();
            recNos_.clear();
            hasSetup_ = false;
            setup_ = FeeSetup{};
            return readOnly;  // an empty ledger to read
        }
        const BlockKind* k = BlockKindForLength(fee::kSize);
        st.CreateFileBlock(name, fee::kSize, 1, k->keyDescrs());
        if (!st.StoreOK()) return false;
        exists_ = true;
    }
    h_ = readOnly ? st.OpenFileBlockOf(name, fee::kSize, true) : s_.OpenWithRepair(name, fee::kSize);
    if (!st.StoreOK()) {
        h_ = kNoBlock;
        return false;
    }
    return Reload();
}

void FeeLedger::take(const FeeRec& r) {
    switch (static_cast<char>(r.Kind())) {
    case fee::kSetup:
        hasSetup_ = true;
        setupRec_ = r;
        setup_.swish = r.SwishNumber();
        setup_.dueDate = r.DueDate();
        setup_.bankAccount = r.BankAccount();
        setup_.incomeAccount = r.IncomeAccount();
        break;
    case fee::kInvoice: invoices_[r.Reference()] = r; break;
    case fee::kPayment: payments_[r.Key()] = r; break;
    default: break;  // a kind of a later version: kept as it is
    }
}

void FeeLedger::Close() {
    if (h_ == kNoBlock) return;
    s_.store().CloseFileBlock(h_);
    h_ = kNoBlock;
}

bool FeeLedger::Reload() {
    invoices_.clear();
    payments_.clear();
    recNos_.clear();
    hasSetup_ = false;
    setup_ = FeeSetup{};
    // Closed is good only for a ledger that does not exist, which reads as empty; an existing one
    // without its block fails.
    if (h_ == kNoBlock) return exists_ ? false : true;
    Store& st = s_.store();
    const int32_t len = st.FileLen(h_);
    // Record numbers start at 1 and FileLen is one past the last: a length of 4 gives the records
    // 1, 2 and 3.
    for (int32_t n = 1; n < len; ++n) {
        FeeRec r{};
        st.GetRec(h_, n, r.data());
        if (!st.StoreOK()) return false;
        if (r.DeletedMark() != 0) continue;
        const std::string key = r.Key();
        recNos_[key] = n;
        take(r);
    }
    return true;
}

const FeeRec* FeeLedger::invoice(const std::string& ocr) const {
    const auto it = invoices_.find(ocr);
    return it == invoices_.end() ? nullptr : &it->second;
}

const FeeRec* FeeLedger::payment(const std::string& key) const {
    const auto it = payments_.find(key);
    return it == payments_.end() ? nullptr : &it->second;
}

bool FeeLedger::Put(FeeRec rec) {
    if (h_ == kNoBlock) return false;
    Store& st = s_.store();
    rec.setVersion(fee::kVersion);
    const std::string key = rec.Key();
    const auto it = recNos_.find(key);
    if (it != recNos_.end()) {
        // The record was found under this same key, so the index needs no change.
        st.PutRec(h_, it->second, rec.data());
        if (!st.StoreOK()) return false;
    } else {
        const int32_t n = st.AddRec(h_, rec.data());
        if (!st.StoreOK()) return false;
        st.AddKey(h_, 1, n, key);
        if (!st.StoreOK()) return false;
        recNos_[key] = n;
    }
    take(rec);
    return true;
}

bool FeeLedger::PutSetup(const FeeSetup& setup) {
    // Starting from the record as read keeps the fields that FeeSetup does not carry.
    FeeRec r = hasSetup_ ? setupRec_ : FeeRec{};
    r.setKind(fee::kSetup);
    r.setKey(FeeSetupKey());
    r.setSwishNumber(setup.swish);
    r.setDueDate(setup.dueDate);
    r.setBankAccount(setup.bankAccount);
    r.setIncomeAccount(setup.incomeAccount);
    return Put(r);
}

int64_t FeeLedger::PaidOn(const std::string& ocr) const {
    int64_t sum = 0;
    // Other statuses add nothing: a matched 300, a 200 by hand and a 50 of another status give
    // 500.
    for (const auto& [key, p] : payments_)
        if ((p.Status() == fee::kMatched || p.Status() == fee::kByHand) && p.MatchedOcr() == ocr) sum += p.Amount();
    return sum;
}

}  // namespace tallux
