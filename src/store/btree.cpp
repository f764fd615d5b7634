/*
 * Keeps the indexes of a file block in memory as B+ trees, one per key, whose nodes are numbered
 * pages in one shared vector. Page 0 is the header, so 0 in a link means no page. Searches go down
 * from the key's root by separators and then along the chain of leaves, with entries ordered by
 * key and then record number. insert and erase change the pages, note them in dirty and take a new
 * version, which makes remembered places stale. init or load must fill the trees before other
 * calls; encodePage and encodeAll turn them back into bytes.
 */
#include "btree.h"

#include <atomic>

#include <algorithm>
#include <cstring>

#include "blockfile.h"

namespace tallux::store {

namespace {
constexpr char kIxMagic[4] = {'T', 'X', 'I', 'X'};
constexpr uint32_t kIxVersion = 1;
// Root 4, count 4, width 2, duplicates flag 1, and one byte left zero.
constexpr std::size_t kKeyInfo = 12;
// Bounds the way down: load checks that links are in range, not that they form a tree, so a loop
// among inner pages must end here.
constexpr int kMaxDepth = 40;

// The child of an inner node whose range holds (key, rec): the number of
// separators <= (key, rec).
std::size_t childFor(const IxNode& n, std::string_view key, int64_t rec) {
    // upper_bound, because a separator equals the first entry of the child to its right. With
    // separators (B,5) and (D,9), searching (B,5) gives child 1, not 0. The 0 passed as value is a
    // dummy; the lambda uses key and rec.
    auto it = std::upper_bound(n.e.begin(), n.e.end(), 0, [&](int, const IxEntry& e) {
        return compareEntry(key, rec, e.key, e.rec) < 0;
    });
    return static_cast<std::size_t>(it - n.e.begin());
}

// The first entry of a node >= (key, rec).
std::vector<IxEntry>::const_iterator firstNotLess(const IxNode& n, std::string_view key, int64_t rec) {
    return std::lower_bound(n.e.begin(), n.e.end(), 0, [&](const IxEntry& e, int) {
        return compareEntry(e.key, e.rec, key, rec) < 0;
    });
}
}  // namespace

// Bytes compare as unsigned, a key that begins another comes before it ("AB" before "ABC"), and
// the record number settles equal keys. This order decides where entries are stored, so changing
// it would make existing index files unsearchable.
int compareEntry(std::string_view ak, int64_t ar, std::string_view bk, int64_t br) {
    std::size_t n = std::min(ak.size(), bk.size());
    int c = n ? std::memcmp(ak.data(), bk.data(), n) : 0;
    if (c != 0) return c;
    if (ak.size() != bk.size()) return ak.size() < bk.size() ? -1 : 1;
    if (ar != br) return ar < br ? -1 : 1;
    return 0;
}

// A length of zero or below gives width 1.
uint16_t IndexTree::widthFor(int16_t length) {
    int w = std::clamp<int>(length, 1, static_cast<int>(kMaxKeyLength));
    return static_cast<uint16_t>(w);
}

// insert stores a key as given, while encodePage has room for width bytes only, so longer keys
// must be cut to the width first.
std::string IndexTree::cut(int k, std::string_view key) const {
    return std::string(key.substr(0, std::min<std::size_t>(key.size(), keys[k].width)));
}

void IndexTree::changed() {
    // One counter serves all trees, so a place remembered from another tree, or from before a
    // reload, cannot match by chance.
    static std::atomic<uint64_t> versions{0};
    version = ++versions;
}

void IndexTree::init(const std::vector<KeyDescr>& descr) {
    changed();
    openFlag = false;
    keys.clear();
    // Takes number 0 for the header, so the roots made below get 1, 2, 3 and so on in key order.
    pages.assign(1, IxNode{});
    dirty.clear();
    for (std::size_t k = 0; k < descr.size(); ++k) {
        IxKey key;
        key.width = widthFor(descr[k].length);
        key.dups = descr[k].duplicates;
        keys.push_back(key);
    }
    for (std::size_t k = 0; k < descr.size(); ++k) {
        IxNode root;
        root.keyNr = static_cast<uint8_t>(k);
        keys[k].root = newPage(root);
    }
    dirty.insert(0);
}

// May move the whole vector, so no reference to a node may be held across this call. Page 0 is
// marked as well because it stores the page count.
uint32_t IndexTree::newPage(IxNode n) {
    pages.push_back(std::move(n));
    auto p = static_cast<uint32_t>(pages.size() - 1);
    dirty.insert(p);
    dirty.insert(0);
    return p;
}

// Entries have a fixed size, so a short key leaves zero bytes behind it. With width 10 a leaf
// entry takes 1 + 10 + 4 = 15 bytes, and an inner one 19 with its child link.
std::string IndexTree::encodePage(uint32_t p) const {
    std::string out(kPageSize, '\0');
    auto* b = reinterpret_cast<uint8_t*>(out.data());
    if (p == 0) {
        std::memcpy(b, kIxMagic, 4);
        putU32(b + 4, kIxVersion);
        putU32(b + 8, openFlag ? 1 : 0);
        putU32(b + 12, static_cast<uint32_t>(pages.size()));
        putU32(b + 16, static_cast<uint32_t>(keys.size()));
        for (std::size_t k = 0; k < keys.size(); ++k) {
            uint8_t* q = b + 20 + kKeyInfo * k;
            putU32(q, keys[k].root);
            putU32(q + 4, keys[k].count);
            putU16(q + 8, keys[k].width);
            q[10] = keys[k].dups ? 1 : 0;
        }
        putU32(b + kPageSize - 4, crc32(b, kPageSize - 4));
        return out;
    }
    const IxNode& n = pages[p];
    const std::size_t w = keys[n.keyNr].width;
    b[0] = n.leaf ? 1 : 2;
    b[1] = n.keyNr;
    putU16(b + 2, static_cast<uint16_t>(n.e.size()));
    // One field with two uses: the next leaf, or the child left of the first separator. The other
    // children follow their separators.
    putU32(b + 4, n.leaf ? n.next : n.child[0]);
    uint8_t* q = b + kNodeHead;
    for (std::size_t i = 0; i < n.e.size(); ++i) {
        q[0] = static_cast<uint8_t>(n.e[i].key.size());
        std::memcpy(q + 1, n.e[i].key.data(), n.e[i].key.size());
        putU32(q + 1 + w, static_cast<uint32_t>(n.e[i].rec));
        q += w + 5;
        if (!n.leaf) {
            putU32(q, n.child[i + 1]);
            q += 4;
        }
    }
    putU32(b + 8, crc32(b, kPageSize));  // checksum taken with its own field zero
    return out;
}

// Pages go out in number order, so page p starts at p * kPageSize, where load looks for it.
std::string IndexTree::encodeAll() const {
    std::string out;
    out.reserve(pages.size() * kPageSize);
    for (uint32_t p = 0; p < pages.size(); ++p) out += encodePage(p);
    return out;
}

// Rebuilds the trees from a whole index file, checking each value before it is used as an index.
// On false, why holds the reason and the trees may be half filled, so they must not be used until
// init or another load succeeds.
bool IndexTree::load(const std::string& bytes, std::string& why) {
    changed();
    pages.clear();
    keys.clear();
    dirty.clear();
    if (bytes.size() < kPageSize || bytes.size() % kPageSize != 0) {
        why = "index length is not a whole number of pages";
        return false;
    }
    auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    if (std::memcmp(b, kIxMagic, 4) != 0 || getU32(b + 4) != kIxVersion) {
        why = "index header not recognised";
        return false;
    }
    if (getU32(b + kPageSize - 4) != crc32(b, kPageSize - 4)) {
        why = "index header checksum wrong";
        return false;
    }
    openFlag = getU32(b + 8) != 0;
    uint32_t pageCount = getU32(b + 12);
    uint32_t nKeys = getU32(b + 16);
    // Multiplied in 64 bits, so a damaged count cannot wrap around to the right length.
    if (pageCount * uint64_t(kPageSize) != bytes.size()) {
        why = "index page count differs from the file length";
        return false;
    }
    if (nKeys > 50 || nKeys == 0) {
        why = "index key count out of range";
        return false;
    }
    for (uint32_t k = 0; k < nKeys; ++k) {
        const uint8_t* q = b + 20 + kKeyInfo * k;
        IxKey key;
        key.root = getU32(q);
        key.count = getU32(q + 4);
        key.width = getU16(q + 8);
        key.dups = q[10] != 0;
        if (key.root == 0 || key.root >= pageCount || key.width == 0 || key.width > kMaxKeyLength) {
            why = "index key description damaged";
            return false;
        }
        keys.push_back(key);
    }
    pages.resize(pageCount);
    for (uint32_t p = 1; p < pageCount; ++p) {
        const uint8_t* pb = b + std::size_t(p) * kPageSize;
        // The checksum is taken with its own field zero.
        const uint8_t zero[4] = {};
        // Three chained parts give the same CRC as encodePage took over the page with bytes 8 to
        // 11 zero, without copying the page.
        uint32_t crc = crc32(pb, 8);
        crc = crc32(zero, 4, crc);
        crc = crc32(pb + 12, kPageSize - 12, crc);
        if (getU32(pb + 8) != crc) {
            why = "index page " + std::to_string(p) + " checksum wrong";
            return false;
        }
        IxNode& n = pages[p];
        if ((pb[0] != 1 && pb[0] != 2) || pb[1] >= nKeys) {
            why = "index page " + std::to_string(p) + " damaged";
            return false;
        }
        n.leaf = pb[0] == 1;
        n.keyNr = pb[1];
        std::size_t count = getU16(pb + 2);
        const std::size_t w = keys[n.keyNr].width;
        // An empty leaf is valid, as erase leaves such leaves behind; an inner node without a
        // separator is not.
        if (count > (n.leaf ? leafCap(n.keyNr) : innerCap(n.keyNr)) || (!n.leaf && count == 0)) {
            why = "index page " + std::to_string(p) + " entry count out of range";
            return false;
        }
        uint32_t first = getU32(pb + 4);
        // 0 ends the chain of leaves but is no valid child.
        if (first >= pageCount || (!n.leaf && first == 0)) {
            why = "index page " + std::to_string(p) + " link out of range";
            return false;
        }
        if (n.leaf) n.next = first;
        else n.child.push_back(first);
        n.e.reserve(count);
        const uint8_t* q = pb + kNodeHead;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t len = q[0];
            if (len > w) {
                why = "index page " + std::to_string(p) + " key length out of range";
                return false;
            }
            IxEntry& e = n.e.emplace_back();
            e.key.assign(reinterpret_cast<const char*>(q + 1), len);
            e.rec = static_cast<int32_t>(getU32(q + 1 + w));
            q += w + 5;
            if (!n.leaf) {
                uint32_t c = getU32(q);
                q += 4;
                if (c == 0 || c >= pageCount) {
                    why = "index page " + std::to_string(p) + " link out of range";
                    return false;
                }
                n.child.push_back(c);
            }
        }
    }
    // Can be checked only now that the pages are read.
    for (uint32_t k = 0; k < nKeys; ++k)
        if (pages[keys[k].root].keyNr != k) {
            why = "index root page belongs to another key";
            return false;
        }
    return true;
}

// Finds the first entry not less than (key, rec). The leaf reached may hold only smaller entries
// or none, so the search goes on along the chain. out and place are set only on success.
bool IndexTree::lowerBound(int k, std::string_view key, int64_t rec, IxEntry& out, IxPlace* place) const {
    uint32_t p = keys[k].root;
    for (int depth = 0; !pages[p].leaf; ++depth) {
        if (depth > kMaxDepth) return false;
        const IxNode& n = pages[p];
        std::size_t i = childFor(n, key, rec);
        p = n.child[i];
    }
    std::size_t steps = 0;
    // The step count ends the walk if the links form a loop.
    while (p != 0 && steps++ <= pages.size()) {
        const IxNode& n = pages[p];
        if (!n.leaf) return false;
        auto it = firstNotLess(n, key, rec);
        if (it != n.e.end()) {
            out = *it;
            if (place) *place = {p, static_cast<std::size_t>(it - n.e.begin()), version};
            return true;
        }
        p = n.next;
    }
    return false;
}

bool IndexTree::after(int k, std::string_view key, int64_t rec, IxPlace& place, IxEntry& out) const {
    // The remembered place is used only if nothing has changed since and it still holds exactly
    // (key, rec); otherwise the search starts from the root.
    const bool known = place.version == version && place.page > 0 && place.page < pages.size() &&
                       pages[place.page].leaf && pages[place.page].keyNr == k &&
                       place.index < pages[place.page].e.size() &&
                       compareEntry(pages[place.page].e[place.index].key, pages[place.page].e[place.index].rec, key,
                                    rec) == 0;
    // The order is by record number within a key, so (A,7) is followed by the first entry not less
    // than (A,8). This also works when (A,7) itself has been erased. rec is 64 bits wide, so
    // adding 1 to the largest 32-bit number is no overflow.
    if (!known) return lowerBound(k, key, rec + 1, out, &place);
    // The next entry of the leaf, else the first of the next leaf that has
    // one (emptied leaves stay in the chain).
    uint32_t p = place.page;
    std::size_t i = place.index + 1;
    std::size_t steps = 0;
    while (p != 0 && steps++ <= pages.size()) {
        const IxNode& n = pages[p];
        if (!n.leaf) return false;
        if (i < n.e.size()) {
            out.key.assign(n.e[i].key);
            out.rec = n.e[i].rec;
            place = {p, i, version};
            return true;
        }
        p = n.next;
        i = 0;
    }
    return false;
}

// Returns false, with nothing changed, when the entry is refused.
bool IndexTree::insert(int k, const std::string& key, int32_t rec) {
    if (!keys[k].dups) {
        IxEntry found;
        // INT64_MIN sorts before every record number, so this finds the key's first entry
        // whichever record it belongs to.
        if (lowerBound(k, key, INT64_MIN, found) && found.key == key) return false;
    } else {
        IxEntry found;
        if (lowerBound(k, key, rec, found) && found.key == key && found.rec == rec) return false;
    }
    struct Step {
        uint32_t page;
        std::size_t idx;
    };
    // The inner nodes passed and the child taken in each, for splits that work their way up.
    std::vector<Step> path;
    uint32_t p = keys[k].root;
    while (!pages[p].leaf) {
        if (path.size() > std::size_t(kMaxDepth)) return false;
        const IxNode& n = pages[p];
        std::size_t i = childFor(n, key, rec);
        path.push_back({p, i});
        p = n.child[i];
    }
    changed();
    {
        IxNode& leaf = pages[p];
        auto at = firstNotLess(leaf, key, rec) - leaf.e.cbegin();
        leaf.e.insert(leaf.e.begin() + at, IxEntry{key, rec});
    }
    dirty.insert(p);
    dirty.insert(0);
    keys[k].count++;
    // A node may exceed its capacity by one entry for a moment; the split below brings it back
    // before the function returns.
    if (pages[p].e.size() <= leafCap(k)) return true;

    // Split the leaf, then every full node on the way up.
    IxNode right;
    right.leaf = true;
    right.keyNr = static_cast<uint8_t>(k);
    {
        IxNode& leaf = pages[p];
        std::size_t half = leaf.e.size() / 2;
        right.e.assign(leaf.e.begin() + static_cast<long>(half), leaf.e.end());
        leaf.e.resize(half);
        right.next = leaf.next;
    }
    // Copied, not moved: a leaf's first entry stays in the leaf and also serves as separator
    // above. It must be taken before right is moved away.
    IxEntry sep = right.e.front();
    uint32_t rp = newPage(std::move(right));
    pages[p].next = rp;
    uint32_t child = rp;
    uint32_t left = p;
    while (true) {
        // The root itself was split: a new one goes on top, so all leaves stay at the same depth.
        if (path.empty()) {
            IxNode root;
            root.leaf = false;
            root.keyNr = static_cast<uint8_t>(k);
            root.e.push_back(sep);
            root.child = {left, child};
            keys[k].root = newPage(std::move(root));
            return true;
        }
        Step s = path.back();
        path.pop_back();
        {
            IxNode& n = pages[s.page];
            // The split child was number idx, so its separator goes in at idx and the new right
            // half at idx + 1.
            n.e.insert(n.e.begin() + static_cast<long>(s.idx), sep);
            n.child.insert(n.child.begin() + static_cast<long>(s.idx) + 1, child);
        }
        dirty.insert(s.page);
        if (pages[s.page].e.size() <= innerCap(k)) return true;
        IxNode r;
        r.leaf = false;
        r.keyNr = static_cast<uint8_t>(k);
        {
            IxNode& n = pages[s.page];
            // Here the middle separator moves up and stays in neither half. Of 5 separators and 6
            // children, mid = 2: the left keeps 2 and 3, the right gets 2 and 3, and one goes to
            // the parent.
            std::size_t mid = n.e.size() / 2;
            sep = n.e[mid];
            r.e.assign(n.e.begin() + static_cast<long>(mid) + 1, n.e.end());
            r.child.assign(n.child.begin() + static_cast<long>(mid) + 1, n.child.end());
            n.e.resize(mid);
            n.child.resize(mid + 1);
        }
        child = newPage(std::move(r));
        left = s.page;
    }
}

// Removes exactly (key, rec) and returns false if it is not there. Nodes are not merged and no
// page is given back.
bool IndexTree::erase(int k, const std::string& key, int32_t rec) {
    uint32_t p = keys[k].root;
    for (int depth = 0; !pages[p].leaf; ++depth) {
        if (depth > kMaxDepth) return false;
        const IxNode& n = pages[p];
        std::size_t i = childFor(n, key, rec);
        p = n.child[i];
    }
    // Emptied leaves stay in the chain; a later insert fills them again.
    std::size_t steps = 0;
    while (p != 0 && steps++ <= pages.size()) {
        IxNode& n = pages[p];
        auto at = firstNotLess(n, key, rec) - n.e.cbegin();
        if (static_cast<std::size_t>(at) < n.e.size()) {
            auto it = n.e.begin() + at;
            if (compareEntry(it->key, it->rec, key, rec) != 0) return false;
            changed();
            // Separators above may still name the removed entry. They remain right as borders
            // between children, so the inner nodes need no change.
            n.e.erase(it);
            dirty.insert(p);
            dirty.insert(0);
            keys[k].count--;
            return true;
        }
        p = n.next;
    }
    return false;
}

}  // namespace tallux::store
