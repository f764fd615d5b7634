/*
 * Keeps giro records in a block of their own for each kind letter, one block open at a time. Open
 * comes first; without an open block the other calls return 0 or false. Lookup brings a record
 * into current and its number into currentRecNo, and Save without isNew rewrites the record with
 * that number. Save and Delete change record and key within one batch.
 */
#include "workspace/giro_store.h"

#include "store/record_keys.h"
#include "store/text.h"
#include "ui/messages.h"
#include "workspace/session.h"

namespace tallux {

// Every value other than 1 and 2, 0 included, gives 'P'.
char GiroKind(int32_t giroTyp) {
    if (giroTyp == 1) return 'B';
    if (giroTyp == 2) return 'N';
    return 'P';
}

GiroStore::~GiroStore() { Close(); }

bool GiroStore::Open(char kind) {
    Close();
    kind_ = kind;
    Store& st = s_.store();
    const std::string name = s_.blockPath(std::string("giro") + kind);
    h_ = s_.OpenWithRepair(name, giro::kSize);
    // A block that cannot be opened even with repair is created empty, with the key descriptions
    // registered for its record length, and then opened. If that fails too, h_ stays kNoBlock.
    if (!st.StoreOK()) {
        h_ = kNoBlock;
        const BlockKind* k = BlockKindForLength(giro::kSize);
        st.CreateFileBlock(name, giro::kSize, 1, k->keyDescrs());
        if (st.StoreOK()) h_ = st.OpenFileBlock(name);
        if (!st.StoreOK()) h_ = kNoBlock;
    }
    current = GiroRec{};
    currentRecNo = 0;
    return isOpen();
}

void GiroStore::Close() {
    if (h_ == kNoBlock) return;
    s_.store().CloseFileBlock(h_);
    h_ = kNoBlock;
}

int32_t GiroStore::count() { return isOpen() ? s_.store().UsedRecs(h_) : 0; }

int32_t GiroStore::Find(std::string_view key) {
    if (!isOpen()) return 0;
    Store& st = s_.store();
    // The status is put back afterwards, so a key that is missing leaves no error behind for the
    // caller.
    const StoreStatus kept = st.status();
    const int32_t n = st.FindKey(h_, 1, key.substr(0, 30));
    const bool ok = st.StoreOK();
    st.SetStatus(kept);
    return ok ? n : 0;
}

bool GiroStore::Lookup(Mode mode, std::string_view key, Text* foundKey) {
    // Cleared only once a key is found. False with atEnd_ unset thus means that the key's record
    // was deleted or unreadable, and a walk with kNext can go on past it.
    atEnd_ = true;
    if (!isOpen()) return false;
    Store& st = s_.store();
    int32_t n = 0;
    std::string k(key.substr(0, 30));
    switch (mode) {
        case kReset:
            st.ClearKey(h_, 1);
            return false;
        case kFind:
            n = st.FindKey(h_, 1, k);
            break;
        case kSearch:
            n = st.SearchKey(h_, 1, k);
            break;
        case kNext:
            n = st.NextKey(h_, 1, k);
            break;
    }
    if (!st.StoreOK() || n <= 0) return false;
    atEnd_ = false;
    // Read into a local record, so that a failure leaves current and currentRecNo as they were.
    GiroRec g;
    st.GetRec(h_, n, g.data());
    if (!st.StoreOK() || g.DeletedMark() != 0) return false;
    current = g;
    currentRecNo = n;
    if (foundKey) *foundKey = k;
    return true;
}

bool GiroStore::Save(bool isNew, std::string_view oldKey) {
    if (!isOpen()) return false;
    Store& st = s_.store();
    if (current.Recipient().empty()) current.setRecipient("XXX");
    st.BeginBatch(h_);
    bool ok = true;
    int32_t recNo = currentRecNo;
    if (isNew) {
        current.setDeletedMark(0);
        recNo = st.AddRec(h_, current.data());
        ok = st.StoreOK();
    } else {
        st.PutRec(h_, recNo, current.data());
        ok = st.StoreOK();
        // AddKey below runs for a rewrite too, so the caller passes the key the record was filed
        // under to have that entry taken out first.
        if (ok && !oldKey.empty()) {
            st.DeleteKey(h_, 1, recNo, oldKey.substr(0, 30));
            ok = st.StoreOK();
        }
    }
    if (ok) {
        st.AddKey(h_, 1, recNo, GiroKey(current));
        ok = st.StoreOK();
    }
    // EndBatch sets the status anew. If it succeeds, the status from before it returns, so an
    // earlier failure still shows; if it fails, its own status stands.
    const StoreStatus status = st.status();
    st.EndBatch(h_);
    if (st.StoreOK()) st.SetStatus(status);
    ok = ok && st.StoreOK();
    if (ok) currentRecNo = recNo;
    return ok;
}

bool GiroStore::Delete(std::string_view key, bool alsoRecord) {
    if (!isOpen()) return false;
    Store& st = s_.store();
    const int32_t n = st.FindKey(h_, 1, key.substr(0, 30));
    if (!st.StoreOK() || n <= 0) return false;
    atEnd_ = false;
    GiroRec g;
    st.GetRec(h_, n, g.data());
    if (!st.StoreOK()) return false;
    st.BeginBatch(h_);
    st.DeleteKey(h_, 1, n, key.substr(0, 30));
    bool ok = st.StoreOK();
    if (ok && alsoRecord) {
        st.DeleteRec(h_, n);
        ok = st.StoreOK();
    }
    const StoreStatus status = st.status();
    st.EndBatch(h_);
    if (st.StoreOK()) st.SetStatus(status);
    ok = ok && st.StoreOK();
    if (!ok) return false;
    // The deleted record is left in current, and only after everything has succeeded. With
    // alsoRecord false just the key is gone, and currentRecNo is not changed.
    current = g;
    if (alsoRecord) {
        currentRecNo = 0;
        ShowAnsiMessage(s_.ui(), style::kStatus,
                        "Girot \"" + g.Recipient() + "_" + g.Littera() + "\", raderad...");
    }
    return true;
}

}  // namespace tallux
