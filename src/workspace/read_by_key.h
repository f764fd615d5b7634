// The uniform read of the record lists: position by key (or take a record
// number as given) and read the record into the list's current buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/isam.h"

namespace tallux {

enum ReadMode { kReadFind = 0, kReadNext = 2, kReadSearch = 3, kReadRewind = 4, kReadNumber = 5 };

struct KeyRead {
    bool found = false;
    bool atEnd = false;
};

// mode 0 FindKey, 2 NextKey, 3 SearchKey, 4 ClearKey (nothing read, at end),
// 5 the given record number. The key text is ANSI; it is converted to OEM and
// cut to 30. A found record is read into buffer and its texts converted with
// fromOem; it counts as found only when it is live.
KeyRead ReadByKey(Store& store, BlockHandle h, int mode, std::string_view ansiKey, int32_t& recNo, uint8_t* buffer,
                  void (*fromOem)(uint8_t* record));

// A ring of three copies of recently read records.
template <typename Rec>
struct RecordRing {
    Rec slot[3]{};
    int32_t recNo[3] = {-1, -1, -1};
    int next = 0;
    void reset() {
        for (auto& n : recNo) n = -1;
        next = 0;
    }
    void put(int32_t n, const Rec& r) {
        for (int i = 0; i < 3; ++i) {
            if (recNo[i] == n) {
                slot[i] = r;
                return;
            }
        }
        slot[next] = r;
        recNo[next] = n;
        next = (next + 1) % 3;
    }
};

}  // namespace tallux
