/*
 * Checks a record data file and its index against each other and collects the findings in a
 * VerifyReport, opening both files read-only. verifyBlock hands a fixed key function to
 * verifyBlockOfLength, which decodes the header, reads the records, follows the free chain and
 * then walks the index trees. Both files come through openThroughJournal, so that data and index
 * are compared with the journal's changes applied to each. The record pass has to come first: it
 * fills the marks and wanted keys that the chain and index checks look up. What makes the report
 * fail goes into problems, the rest into notes.
 */
#include "verify.h"

#include <cstring>
#include <strings.h>
#include <sys/mman.h>

#include "ansi.h"
#include "opjournal.h"
#include "text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "blockfile.h"
#include "btree.h"
#include "isam.h"

namespace tallux {

using namespace store;

namespace {

// Closes its descriptor at the end of the scope, so the early returns of the check need no close
// of their own.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// One walk covers the tree of one key. Going depth first from left to right, it gathers the
// entries in index order and the leaves in the order the leaf chain must have.
struct Walk {
    const IndexTree& t;
    int k;
    VerifyReport& r;
    std::vector<IxEntry> entries;
    std::vector<uint32_t> leaves;
    std::set<uint32_t> seen;

    // Entries of the subtree must lie in [lo, hi).
    void node(uint32_t p, const IxEntry* lo, const IxEntry* hi, int depth) {
        // In a damaged tree a child may point back to a page above it; the seen set and the depth
        // limit both end the recursion there.
        if (depth > 40 || !seen.insert(p).second) {
            r.problems.push_back("indexsida " + std::to_string(p) + " nås två gånger");
            return;
        }
        const IxNode& n = t.pages[p];
        if (n.keyNr != k) r.problems.push_back("indexsida " + std::to_string(p) + " hör till en annan nyckel");
        for (std::size_t i = 0; i < n.e.size(); ++i) {
            const IxEntry& e = n.e[i];
            // The order is strict over key and record number together, so equal keys may stand
            // side by side only with rising record numbers.
            if (i > 0 && compareEntry(n.e[i - 1].key, n.e[i - 1].rec, e.key, e.rec) >= 0)
                r.problems.push_back("indexsida " + std::to_string(p) + " i fel ordning");
            // A null bound leaves that side open, as at the root and along the outer edges of the
            // tree.
            if ((lo && compareEntry(e.key, e.rec, lo->key, lo->rec) < 0) ||
                (hi && compareEntry(e.key, e.rec, hi->key, hi->rec) >= 0))
                r.problems.push_back("indexsida " + std::to_string(p) + " har en post utanför sitt intervall");
        }
        if (n.leaf) {
            leaves.push_back(p);
            entries.insert(entries.end(), n.e.begin(), n.e.end());
            return;
        }
        // The entries of an inner page divide its children: with two entries, child 0 covers [lo,
        // e0), child 1 [e0, e1) and child 2 [e1, hi). An entry equal to a divider therefore
        // belongs to the child on its right.
        for (std::size_t i = 0; i < n.child.size(); ++i)
            node(n.child[i], i == 0 ? lo : &n.e[i - 1], i == n.e.size() ? hi : &n.e[i], depth + 1);
    }
};

}  // namespace

namespace {
// Keys are stored in code page 850; reports are read as UTF-8.
std::string shownKey(std::string_view oem) { return ansiToUtf8(OemToAnsiText(oem)); }

// The file as the directory's journal leaves it: what is committed there but
// not yet written in place is checked as written, without writing anything.
int openThroughJournal(const std::string& path) {
    // Returns a descriptor that the caller must close, or a negative value if the file itself
    // cannot be opened. Where the journal is missing, unusable or does not concern this file, the
    // result is the plain file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fd;
    const std::string dir = dirOf(path);
    int j = ::open(opJournalPath(dir).c_str(), O_RDONLY | O_CLOEXEC);
    if (j < 0) return fd;
    OpScan scan;
    const bool ok = !scanOpJournal(j, scan) && !scan.records.empty();
    ::close(j);
    if (!ok) return fd;
    // Another directory's journal is set aside when the directory is opened.
    if (scan.identity != 0 && scan.identity != readDirIdentity(dir)) return fd;
    uint64_t size = 0;
    std::string bytes;
    if (fileSize(fd, size) == 0) {
        bytes.resize(size);
        if (readAt(fd, bytes.data(), size, 0) != 0) return fd;
    }
    const std::string name = baseOf(path);
    bool touched = false;
    // Records are applied in journal order, so where two of them touch the same bytes the later
    // one wins.
    for (const OpRecord& r : scan.records) {
        int idx = -1;
        // Regions name their file by its position in this record's list, so the position has to be
        // found anew for each record.
        for (std::size_t i = 0; i < r.files.size(); ++i)
            if (::strcasecmp(r.files[i].name.c_str(), name.c_str()) == 0) idx = static_cast<int>(i);
        if (idx < 0) continue;
        touched = true;
        for (const OpRegion& g : r.regions) {
            if (g.file != idx) continue;
            // A region may start behind the present end. With 100 bytes so far and 10 bytes for
            // offset 120, the image grows to 130 and bytes 100 to 119 are zero.
            if (g.off + g.bytes.size() > bytes.size()) bytes.resize(g.off + g.bytes.size());
            std::memcpy(bytes.data() + g.off, g.bytes.data(), g.bytes.size());
        }
        // The length recorded for the file after the operation is decisive: it cuts off a tail or
        // extends the image with zeros, before the next record is applied.
        bytes.resize(r.files[static_cast<std::size_t>(idx)].after);
    }
    if (!touched) return fd;
    // The patched image goes into an anonymous memory file, so callers read it through a
    // descriptor just like a real file. If that fails, the file as it stands on disk is checked
    // instead.
    int m = ::memfd_create("verify", MFD_CLOEXEC);
    if (m < 0 || writeAt(m, bytes.data(), bytes.size(), 0) != 0) {
        if (m >= 0) ::close(m);
        return fd;
    }
    ::close(fd);
    return m;
}
}  // namespace

VerifyReport verifyBlock(std::string_view name, const RecordKeyFunction& keyOf) {
    return verifyBlockOfLength(name, [&](int32_t) { return keyOf; });
}

// The key function is asked for only once the header has been decoded, because the choice may
// depend on the record length. Without one, the comparison of keys with record contents is left
// out and the other checks still run.
VerifyReport verifyBlockOfLength(std::string_view name,
                                 const std::function<RecordKeyFunction(int32_t recordLength)>& keyFor) {
    VerifyReport r;
    auto problem = [&](std::string s) { r.problems.push_back(std::move(s)); };
    std::string datPath;
    if (!existsIgnoringCase(blockPath(name, "Dat"), &datPath)) {
        problem("datafilen saknas");
        return r;
    }
    Fd dat;
    dat.fd = openThroughJournal(datPath);
    if (dat.fd < 0) {
        problem("datafilen kan inte läsas");
        return r;
    }
    if (Journal::pending(blockPath(name, "Jnl")))
        r.notes.push_back("en ofullbordad ändring väntar i journalen; den spelas upp när filblocket öppnas");
    uint64_t size = 0;
    fileSize(dat.fd, size);
    uint8_t hb[kDatHeaderMax];
    // A file shorter than the largest header is read only to its end; the decoder then judges
    // whether those bytes are enough.
    std::size_t hn = static_cast<std::size_t>(std::min<uint64_t>(size, kDatHeaderMax));
    DatHeader h;
    if (readAt(dat.fd, hb, hn, 0) != 0 || decodeDatHeader(hb, hn, h) != HeaderState::Ok) {
        problem("datafilens huvud är skadat");
        return r;
    }
    r.recordLength = static_cast<int32_t>(h.recLen);
    const RecordKeyFunction keyOf = keyFor ? keyFor(r.recordLength) : RecordKeyFunction{};
    r.slots = static_cast<int32_t>(h.slots);
    r.headerLive = static_cast<int32_t>(h.live);
    r.keys = static_cast<int32_t>(h.keys.size());
    // Zeros behind the last record are room an operation took and never
    // committed: the next open gives it back.
    bool zeroTail = false;
    // With 10 slots of 100 bytes and a file of 1200, the last 200 bytes are examined: all zero
    // gives a note, anything else the size problem below.
    if (size > uint64_t(h.slots) * h.recLen) {
        std::string extra(size - uint64_t(h.slots) * h.recLen, '\0');
        zeroTail = readAt(dat.fd, extra.data(), extra.size(), uint64_t(h.slots) * h.recLen) == 0 &&
                   extra.find_first_not_of('\0') == std::string::npos;
        if (zeroTail) r.notes.push_back("plats för en ändring som aldrig fullbordades finns efter sista posten");
    }
    if (size != uint64_t(h.slots) * h.recLen && !zeroTail)
        problem("datafilen är " + std::to_string(size) + " byte, huvudet säger " + std::to_string(h.slots) +
                " poster om " + std::to_string(h.recLen));
    // Only whole records that are really in the file count. If the header says 10 slots of 100
    // bytes but the file has 750, slots is 7 and records 1 to 6 are read.
    const uint32_t slots = static_cast<uint32_t>(std::min<uint64_t>(h.slots, size / h.recLen));

    // Holds the first four bytes of each record, by record number: 0 for a live record, otherwise
    // the link to the next free one. Number 0 is not read as a record, since the header lies
    // there.
    std::vector<uint32_t> marks(slots, 0);
    std::multiset<std::pair<std::string, int32_t>> wantKeys;
    // The records are read some 256 KiB at a time; where such a piece
    // cannot be read, record by record, to name the first that cannot.
    const uint32_t perPiece = std::max<uint32_t>(1, uint32_t(256 * 1024) / std::max<uint32_t>(h.recLen, 1));
    std::string piece;
    uint32_t pieceFirst = 0, pieceCount = 0;
    bool pieceRead = false;
    for (uint32_t n = 1; n < slots; ++n) {
        if (n >= pieceFirst + pieceCount) {
            pieceFirst = n;
            pieceCount = std::min(perPiece, slots - n);
            piece.resize(std::size_t(pieceCount) * h.recLen);
            pieceRead = readAt(dat.fd, piece.data(), piece.size(), uint64_t(n) * h.recLen) == 0;
        }
        const char* rec = piece.data() + std::size_t(n - pieceFirst) * h.recLen;
        // The single record is read into its own place in the piece, so rec already points at it.
        if (!pieceRead && readAt(dat.fd, piece.data() + std::size_t(n - pieceFirst) * h.recLen, h.recLen,
                                 uint64_t(n) * h.recLen) != 0) {
            problem("posten " + std::to_string(n) + " kan inte läsas");
            break;
        }
        marks[n] = getU32(reinterpret_cast<const uint8_t*>(rec));
        if (marks[n] == 0) {
            r.liveRecords++;
            if (keyOf && !h.keys.empty()) {
                std::string k = keyOf(reinterpret_cast<const uint8_t*>(rec));
                // The index holds keys cut to its entry width, so the computed key is cut
                // likewise; otherwise a long key would never match its entry.
                k = k.substr(0, std::min<std::size_t>(k.size(), IndexTree::widthFor(h.keys[0].length)));
                wantKeys.insert({k, static_cast<int32_t>(n)});
            }
        } else {
            r.deletedRecords++;
        }
    }
    if (r.liveRecords != r.headerLive)
        problem("huvudet räknar " + std::to_string(r.headerLive) + " levande poster, filen har " +
                std::to_string(r.liveRecords));
    // The free chain: every deleted record exactly once, ending in the end mark.
    {
        std::set<int32_t> chained;
        int32_t p = h.freeHead;
        // With freeHead 5, marks[5] = 3 and marks[3] = kFreeEnd, the chain holds records 5 and 3,
        // which is right for two deleted records.
        while (p != 0 && p != kFreeEnd) {
            if (p < 1 || uint32_t(p) >= slots) {
                problem("kedjan av lediga poster leder utanför filen");
                break;
            }
            // This must be tested before the link is followed: a live record's mark is 0, which
            // would end the loop as if the chain were complete.
            if (marks[static_cast<uint32_t>(p)] == 0) {
                problem("kedjan av lediga poster innehåller den levande posten " + std::to_string(p));
                break;
            }
            if (!chained.insert(p).second) {
                problem("kedjan av lediga poster går runt i en cirkel");
                break;
            }
            p = static_cast<int32_t>(marks[static_cast<uint32_t>(p)]);
        }
        // The chain holds only distinct deleted records, so equal counts are enough to show that
        // none is missing.
        if (static_cast<int32_t>(chained.size()) != r.deletedRecords)
            problem(std::to_string(r.deletedRecords - static_cast<int32_t>(chained.size())) +
                    " raderade poster finns inte i kedjan av lediga poster");
    }

    if (!h.keys.empty()) {
        std::string ixPath;
        Fd ix;
        if (existsIgnoringCase(blockPath(name, "Ix"), &ixPath)) ix.fd = openThroughJournal(ixPath);
        std::string bytes;
        uint64_t isz = 0;
        if (ix.fd < 0 || fileSize(ix.fd, isz) != 0) {
            const std::string ixName = blockPath(name, "Ix");
            problem("indexfilen " + ixName.substr(ixName.find_last_of('/') + 1) + " saknas (kör reparationen)");
        } else {
            bytes.resize(isz);
            IndexTree t;
            std::string why;
            const bool read = readAt(ix.fd, bytes.data(), bytes.size(), 0) == 0;
            // Zero pages behind the page count stored at byte 12 are dropped before loading: with
            // a count of 5 in a file of 7 pages, the last two go if they are entirely zero.
            if (read && bytes.size() >= kPageSize) {
                const uint64_t pages = getU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 12);
                if (pages > 0 && pages * kPageSize < bytes.size() &&
                    bytes.find_first_not_of('\0', pages * kPageSize) == std::string::npos)
                    bytes.resize(pages * kPageSize);
            }
            if (!read || !t.load(bytes, why)) {
                problem("indexet är skadat: " + why);
            } else if (t.keys.size() != h.keys.size()) {
                problem("indexet har ett annat antal nycklar än datafilen");
            } else {
                if (t.openFlag) r.notes.push_back("indexet är märkt öppet (används, eller stängdes inte ordentligt)");
                for (int k = 0; k < static_cast<int>(t.keys.size()); ++k) {
                    Walk w{t, k, r, {}, {}, {}};
                    w.node(t.keys[k].root, nullptr, nullptr, 0);
                    // The leaf chain runs through the same leaves in the same order.
                    std::vector<uint32_t> chain;
                    uint32_t first = w.leaves.empty() ? 0 : w.leaves.front();
                    // The length limit ends a chain that runs in a circle. Such a chain cannot
                    // equal the leaves, where each page occurs once.
                    for (uint32_t p = first; p != 0 && chain.size() <= t.pages.size(); p = t.pages[p].next)
                        chain.push_back(p);
                    if (chain != w.leaves) problem("indexets bladkedja för nyckel " + std::to_string(k + 1) + " är bruten");
                    if (w.entries.size() != t.keys[k].count)
                        problem("indexhuvudet räknar " + std::to_string(t.keys[k].count) + " poster för nyckel " +
                                std::to_string(k + 1) + ", trädet har " + std::to_string(w.entries.size()));
                    for (const IxEntry& e : w.entries) {
                        if (e.rec < 1 || uint32_t(e.rec) >= slots)
                            problem("indexposten \"" + shownKey(e.key) + "\" pekar utanför filen (" +
                                    std::to_string(e.rec) + ")");
                        else if (marks[static_cast<uint32_t>(e.rec)] != 0)
                            problem("indexposten \"" + shownKey(e.key) + "\" pekar på den raderade posten " +
                                    std::to_string(e.rec));
                    }
                    // Entries are gathered in key order, so comparing neighbours finds the
                    // duplicates.
                    if (!t.keys[k].dups)
                        for (std::size_t i = 1; i < w.entries.size(); ++i)
                            if (w.entries[i].key == w.entries[i - 1].key)
                                problem("dubblettnyckel \"" + shownKey(w.entries[i].key) + "\" i en nyckel utan dubbletter");
                    // The key function yields one key per record, that of the first index, so only
                    // this index is compared with the record contents.
                    if (k == 0) {
                        r.indexEntries = static_cast<int32_t>(w.entries.size());
                        if (keyOf) {
                            std::multiset<std::pair<std::string, int32_t>> have;
                            for (const IxEntry& e : w.entries) have.insert({e.key, e.rec});
                            for (auto& want : wantKeys)
                                if (have.count(want) != 1)
                                    problem("posten " + std::to_string(want.second) + " med nyckeln \"" + shownKey(want.first) +
                                            "\" " + (have.count(want) ? "finns i indexet mer än en gång" :
                                                                           "saknas i indexet"));
                            // The opposite direction finds entries whose key differs from the
                            // record's. If record 7 has key "BERG" but is indexed as "BERGE", the
                            // loop above reports it missing and this one reports the stray entry.
                            // Entries pointing outside the file or at deleted records were
                            // reported earlier and are passed over.
                            for (auto& e : have)
                                if (!wantKeys.count(e) && e.second >= 1 && uint32_t(e.second) < slots &&
                                    marks[static_cast<uint32_t>(e.second)] == 0)
                                    problem("indexposten \"" + shownKey(e.first) + "\" stämmer inte med posten " +
                                            std::to_string(e.second));
                        }
                    }
                }
            }
        }
    }
    // Notes do not count here: a pending journal or an index marked open leaves the result good.
    r.ok = r.problems.empty();
    return r;
}

}  // namespace tallux
