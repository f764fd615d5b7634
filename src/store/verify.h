// A read-only consistency check of one file block: the data file's header,
// records and free chain, and whether the index matches the data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tallux {

struct VerifyReport {
    bool ok = false;
    int32_t recordLength = 0;
    int32_t slots = 0;           // FileLen: record 0 included
    int32_t liveRecords = 0;     // counted in the data file
    int32_t headerLive = 0;      // as the header says
    int32_t deletedRecords = 0;
    int32_t keys = 0;            // keys of the block
    int32_t indexEntries = 0;    // entries of key 1
    std::vector<std::string> problems;  // each makes ok false
    std::vector<std::string> notes;     // worth knowing, not damage (index flagged open, ...)
};

using RecordKeyFunction = std::function<std::string(const uint8_t* record)>;

// name is the block's path without extension. keyOf gives key 1 of a live
// record; without it the index is checked only for order and record numbers.
VerifyReport verifyBlock(std::string_view name, const RecordKeyFunction& keyOf = {});
// The same in one pass over a block of a kind not known beforehand: keyFor
// gives the key function for the record length the block's header states
// (an empty one when there is none).
VerifyReport verifyBlockOfLength(std::string_view name,
                                 const std::function<RecordKeyFunction(int32_t recordLength)>& keyFor);

}  // namespace tallux
