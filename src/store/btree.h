// The index file NAME.Ix: page 0 is the header (open flag, page count and per
// key its root page, entry count, width and duplicates flag); every other
// page is a node of one key's B+tree over (key bytes, record number). Keys
// compare as unsigned byte strings, a shorter key before its extensions, and
// equal keys by record number. The whole index is held in memory while the
// block is open; a change marks the pages it touched, which are then written
// through the journal.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "isam.h"

namespace tallux::store {

// The index file is a row of 4096-byte pages, little-endian.
// Page 0, the header:
//   offset     size  meaning
//     0          4   "TXIX"
//     4          4   u32 version (1)
//     8          4   u32 open flag: 1 while the block is open; an index found
//                    with it set was not closed properly and is rebuilt
//    12          4   u32 number of pages, this one included
//    16          4   u32 number of keys K
//    20       12×K   per key: u32 root page, u32 entry count, u16 width W
//                    (the key length, 1..30), u8 1 when
//                    duplicates are allowed, u8 zero
//  4092          4   u32 crc32 of bytes 0..4091
// Every other page, one node of one key's tree:
//     0          1   u8 1 for a leaf, 2 for an internal node
//     1          1   u8 key number (0-based)
//     2          2   u16 number of entries E
//     4          4   u32 leaf: the next leaf (0 for the last);
//                    internal: the child before the first entry
//     8          4   u32 crc32 of the whole page taken with these 4 bytes zero
//    12          4   zero
//    16          …   E entries, each: u8 key length L, the key in W bytes
//                    (L used, the rest zero), u32 record number; in an
//                    internal node followed by u32 the child after the entry
//   the rest of the page is zero.
inline constexpr uint32_t kPageSize = 4096;
inline constexpr std::size_t kNodeHead = 16;

struct IxEntry {
    std::string key;
    int32_t rec = 0;
};

// <0, 0, >0 like memcmp, over (key, record number).
int compareEntry(std::string_view ak, int64_t ar, std::string_view bk, int64_t br);

struct IxNode {
    bool leaf = true;
    uint8_t keyNr = 0;   // 0-based key this node belongs to
    uint32_t next = 0;   // leaf: next leaf (0 = last)
    std::vector<IxEntry> e;
    std::vector<uint32_t> child;  // internal: e.size() + 1 children
};

// Where an entry was found: a leaf page and the entry's index in it, in one
// version of the tree.
struct IxPlace {
    uint32_t page = 0;
    std::size_t index = 0;
    uint64_t version = 0;
};

struct IxKey {
    uint32_t root = 0;
    uint32_t count = 0;
    uint16_t width = 0;
    bool dups = false;
};

class IndexTree {
public:
    bool openFlag = false;
    std::vector<IxKey> keys;
    std::vector<IxNode> pages;  // pages[0] stands for the header
    std::set<uint32_t> dirty;   // pages to write; 0 = header
    // Changes with every change of the entries (a fresh number, never used
    // by another tree), so that a place found earlier is known to be good.
    uint64_t version = 0;

    // A fresh index with an empty root leaf per key.
    void init(const std::vector<KeyDescr>& descr);
    // Parses a whole index file; false (with the reason) when it is damaged.
    bool load(const std::string& bytes, std::string& why);
    std::string encodePage(uint32_t p) const;
    std::string encodeAll() const;

    static uint16_t widthFor(int16_t length);
    std::string cut(int k, std::string_view key) const;

    // false when (key, rec) exists already, or the key exists and the key
    // allows no duplicates.
    bool insert(int k, const std::string& key, int32_t rec);
    bool erase(int k, const std::string& key, int32_t rec);
    // The first entry >= (key, rec); place := where it lies.
    bool lowerBound(int k, std::string_view key, int64_t rec, IxEntry& out, IxPlace* place = nullptr) const;
    // The first entry > (key, rec), stepping on from place when place holds
    // (key, rec) in this version of the tree (a walk in key order then costs
    // no search per entry); place := where the entry lies.
    bool after(int k, std::string_view key, int64_t rec, IxPlace& place, IxEntry& out) const;

    std::size_t leafCap(int k) const { return (kPageSize - kNodeHead) / (keys[k].width + 5u); }
    std::size_t innerCap(int k) const { return (kPageSize - kNodeHead) / (keys[k].width + 9u); }

private:
    uint32_t newPage(IxNode n);
    void changed();
};

}  // namespace tallux::store
