/*
 * Turns a mode and a key, or a record number as given, into one record in the caller's buffer. The
 * number is found and checked against the file length, then the record is read, converted and
 * tested for its deletion mark.
 */
#include "workspace/read_by_key.h"

#include <string>

#include "store/text.h"

namespace tallux {

KeyRead ReadByKey(Store& store, BlockHandle h, int mode, std::string_view ansiKey, int32_t& recNo, uint8_t* buffer,
                  void (*fromOem)(uint8_t*)) {
    std::string key = AnsiToOemText(ansiKey.substr(0, kMaxKeyLength));
    const int32_t last = store.FileLen(h) - 1;
    KeyRead r;
    bool ok = true;
    switch (mode) {
        case kReadFind:
            recNo = store.FindKey(h, 1, key);
            ok = store.StoreOK();
            break;
        case kReadNext:
            recNo = store.NextKey(h, 1, key);
            ok = store.StoreOK();
            r.atEnd = !ok;
            break;
        case kReadSearch:
            recNo = store.SearchKey(h, 1, key);
            ok = store.StoreOK();
            break;
        case kReadRewind:
            store.ClearKey(h, 1);
            ok = store.StoreOK();
            recNo = 0;
            break;
        default:
            break;  // the record number as given
    }
    // With a file length of 5 the last record is 4, so number 5 counts as past the end.
    r.atEnd = r.atEnd || recNo > last || recNo < 0;
    r.found = ok && !r.atEnd && recNo != 0;
    // A read that fails or meets a deleted record further down leaves both flags false, so a
    // caller can tell it from the end.
    r.atEnd = !r.found;
    if (r.found) {
        store.GetRec(h, recNo, buffer);
        if (!store.StoreOK()) {
            r.found = false;
            return r;
        }
        if (fromOem) fromOem(buffer);
        r.found = buffer[0] == 0 && buffer[1] == 0 && buffer[2] == 0 && buffer[3] == 0;
    }
    return r;
}

}  // namespace tallux
