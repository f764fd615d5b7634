/*
 * Turns member fields into byte keys that compare in Swedish order and sorts numbered elements by
 * their texts in memory. SortText weights the fixed-width fields through one 256-entry table and
 * joins them by priority. A Sort goes through SortOpen, SortAdd, SortRun, SortNext and SortClose
 * in that order, and a shared counter limits how many are open. Keys from SortText are already
 * weighted and go with SortCompare::Bytes; plain display texts go with SortCompare::Swedish.
 */
#include "ui/sorting.h"

#include <algorithm>
#include <utility>

#include "ui/ui.h"
#include "store/records.h"
#include "store/text.h"

namespace tallux {

namespace {

int gOpenSorts = 0;

Text cut(Text s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// The weight of a letter (A..Z 0x41..0x5A, Å 0x5B, Ä 0x5C, Ö 0x5D), 0 for
// a character that is no letter.
unsigned char letterWeight(unsigned char c) {
    constexpr unsigned char A = 0x41, Aring = 0x5B, Auml = 0x5C, Ouml = 0x5D;
    auto L = [](char up) { return static_cast<unsigned char>(up); };
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // Subtracting 0x20 folds a small letter onto its capital: é 0xE9 becomes 0xC9 and weighs as E.
    // ÿ 0xFF is left alone, as it would otherwise become ß 0xDF and weigh as S.
    if (c >= 0xE0) c = static_cast<unsigned char>(c == 0xF7 || c == 0xFF ? c : c - 0x20);  // small to capital
    switch (c) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: return A;
        case 0xC4: case 0xC6: return Auml;   // Ä Æ
        case 0xC5: return Aring;             // Å
        case 0xC7: return L('C');
        case 0xC8: case 0xC9: case 0xCA: case 0xCB: return L('E');
        case 0xCC: case 0xCD: case 0xCE: case 0xCF: return L('I');
        case 0xD0: return L('D');
        case 0xD1: return L('N');
        case 0xD2: case 0xD3: case 0xD4: case 0xD5: return L('O');
        case 0xD6: case 0xD8: return Ouml;   // Ö Ø
        case 0xD9: case 0xDA: case 0xDB: return L('U');
        case 0xDC: case 0xDD: case 0xFF: return L('Y');  // Ü Ý ÿ
        case 0xDE: return L('T');
        case 0xDF: return L('S');            // ß
        case 0x8A: case 0x9A: return L('S'); // Š š
        case 0x8E: case 0x9E: return L('Z'); // Ž ž
        case 0x8C: case 0x9C: return L('O'); // Œ œ
        case 0x9F: return L('Y');            // Ÿ
        case 0x83: return L('F');            // ƒ
        default: return 0;
    }
}

struct WeightTable {
    std::array<unsigned char, 256> w{};
    WeightTable() {
        // The 69 non-letters from 0x41 up take 0x5E to 0xA2, so the counter neither wraps in a
        // byte nor meets a letter weight.
        unsigned next = 0x5E;  // signs above the letters keep their byte order
        for (unsigned c = 0; c < 256; ++c) {
            const auto ch = static_cast<unsigned char>(c);
            if (c < 0x41) {
                w[c] = ch;
            } else if (unsigned char l = letterWeight(ch); l != 0) {
                w[c] = l;
            } else {
                w[c] = static_cast<unsigned char>(next++);
            }
        }
    }
};

const WeightTable& weights() {
    static const WeightTable t;
    return t;
}

// The texts' Swedish collations compared (as CompareSortTexts compares
// them), weight by weight without making them; equal ones by their bytes.
int compareSwedish(std::string_view a, std::string_view b) {
    const auto& w = weights().w;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = w[static_cast<unsigned char>(a[i])];
        const unsigned char y = w[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached when all weights are equal, as for "a" and "A". Without the byte comparison the
    // order of such texts would depend on the swaps of the quicksort, which is not stable.
    return CompareSortTexts(a, b);
}

}  // namespace

int CompareSortTexts(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // char may be signed, and Å 0xC5 would then be negative and come before A.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

unsigned char SwedishWeight(unsigned char ansi) { return weights().w[ansi]; }

Text SwedishCollation(std::string_view ansi) {
    const auto& w = weights().w;
    Text out(ansi.size(), ' ');
    for (std::size_t i = 0; i < ansi.size(); ++i) out[i] = static_cast<char>(w[static_cast<unsigned char>(ansi[i])]);
    return out;
}

// ------------------------------------------------------------ the sort

Sort::Sort(Ui& ui, MemoryCheck memoryCheck)
    : ui_(ui), memoryCheck_(memoryCheck ? std::move(memoryCheck) : MemoryCheck(&MemoryCheckCode)) {}

Sort::~Sort() { SortClose(); }

int Sort::OpenSorts() { return gOpenSorts; }

bool Sort::SortOpen(int32_t n) {
    // Reopening first gives back this sort's own place, so it does not count against the limit
    // below. If a later check refuses, the sort stays closed.
    if (open_) SortClose();
    if (n < 0) n = 0;
    if (gOpenSorts >= kMaxOpenSorts) {
        ui_.messageBox(BoxKind::Info, "info",
                       Text("För många olika sorteringar pågående under samma tid. Max:"_ansi) +
                           IntRight(kMaxOpenSorts, 2));
        return false;
    }
    if (n > kMaxSortElements) {
        ui_.messageBox(BoxKind::Info, "info",
                       Text("Antal element för stort! Max:"_ansi) + IntRight(kMaxSortElements, 5));
        return false;
    }
    if (memoryCheck_(kSortPointerTableBytes) != 0 || memoryCheck_(kSortElementBytes * n) != 0) {
        ui_.messageBox(BoxKind::Info, "info", "Minnet räcker inte för sortering"_ansi);
        return false;
    }
    elements_.clear();
    elements_.reserve(static_cast<std::size_t>(n));
    capacity_ = n;
    next_ = 0;
    open_ = true;
    ++gOpenSorts;
    return true;
}

void Sort::SortAdd(const SortElement& e) {
    if (!open_ || held() >= capacity_) return;
    elements_.push_back({e.number, cut(e.text, kSortTextWidth)});
}

// Belongs after the last SortAdd and before the first SortNext: taken elements remain as empty
// slots, which another run would sort to the front.
void Sort::SortRun(SortCompare how) {
    next_ = 0;
    if (elements_.size() < 2) return;
    auto cmp = [how](const Text& a, const Text& b) {
        return how == SortCompare::Swedish ? compareSwedish(a, b) : CompareSortTexts(a, b);
    };
    // Quicksort around the middle element; the left part is sorted first.
    auto quick = [&](auto&& self, int first, int last) -> void {
        int i = first;
        int j = last;
        // A copy, because the swaps may move the middle element while the scans still compare with
        // its text.
        const Text pivot = elements_[static_cast<std::size_t>((first + last) / 2)].text;
        do {
            while (cmp(elements_[static_cast<std::size_t>(i)].text, pivot) < 0) ++i;
            while (cmp(elements_[static_cast<std::size_t>(j)].text, pivot) > 0) --j;
            // When the indexes meet, both must still step on, or the loop would not end. For C, A,
            // B the pivot is A; C and A swap, i becomes 1 and j 0, and the right part C, B is left
            // to sort.
            if (i <= j) {
                std::swap(elements_[static_cast<std::size_t>(i)], elements_[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (first < j) self(self, first, j);
        if (i < last) self(self, i, last);
    };
    quick(quick, 0, static_cast<int>(elements_.size()) - 1);
}

SortElement Sort::SortNext() {
    if (next_ >= elements_.size()) return {};
    // The slot itself stays, so held() does not fall as elements are taken.
    SortElement e = std::move(elements_[next_]);
    elements_[next_] = SortElement{};  // the element's block is released
    ++next_;
    return e;
}

void Sort::SortClose() {
    if (!open_) return;
    elements_.clear();
    elements_.shrink_to_fit();
    capacity_ = 0;
    next_ = 0;
    open_ = false;
    --gOpenSorts;
}

// ------------------------------------------------------------ sort fields

namespace {

struct FieldInfo {
    std::string_view utf8Name;
    int width;
};

// Row k - 1 describes field k, in the same order as the switch in SortFieldText.
constexpr std::array<FieldInfo, kSortFields> kFields = {{
    {"efternamn ", 8},
    {"förnamn   ", 2},
    {"adress    ", 20},
    {"postnummer", 7},
    {"födelseår ", 2},
    {"utdelnkod ", 2},
    {"avg.kateg.", 2},
    {"funktionär", 8},
    {"tävl.klass", 8},
    {"anm.nummer", 4},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Text SortFieldName(int k) {
    if (k < 1 || k > kSortFields) return {};
    return utf8ToAnsi(kFields[static_cast<std::size_t>(k - 1)].utf8Name);
}

int SortFieldWidth(int k) {
    if (k < 1 || k > kSortFields) return 0;
    return kFields[static_cast<std::size_t>(k - 1)].width;
}

Text SortFieldText(const MedlRec& m, int k) {
    Text source;
    switch (k) {
        case 1: source = m.Efternamn(); break;
        case 2: source = m.Förnamn(); break;
        case 3: source = m.Adress(); break;
        case 4: source = RemoveSpaces(m.Postnr()); break;
        case 5: source = m.Persnr(); break;
        case 6: source = m.Ut(); break;
        case 7: source = m.Av(); break;
        case 8: source = m.Funkt(); break;
        case 9: source = ClassKey(m.Klass()); break;
        case 10: source = m.Lnr(); break;
        default: return {};
    }
    const int w = SortFieldWidth(k);
    // The fixed width makes the next field begin at the same place in every key; after an unpadded
    // "Ek" it would be compared with the rest of "Ekman".
    return PadRight(cut(source, static_cast<std::size_t>(w)), ' ', w);
}

// The first character groups the classes: 3 for DIR, 9 without digits, otherwise 0 with an E
// anywhere and 1 without. "H21E" gives 0, 0 for H, 100 - 21 as 079, then E, and the class itself
// fills up to 8. An empty class becomes "9zzzzzzz".
Text ClassKey(std::string_view klass) {
    const Text s = klass.empty() ? Text("zzzzzzzz") : Text(klass);
    Text key;
    if (s.find("DIR") != Text::npos) {
        key = "3" + s;
    } else {
        Text p = s.find('E') != Text::npos ? "0" : "1";
        p += s[0] == 'H' ? "0" : s[0] == 'D' ? "1" : s[0] == 'N' ? "2" : "4";
        const auto first = std::find_if(s.begin(), s.end(), isDigit);
        if (first == s.end()) {
            key = "9" + s;
        } else {
            const auto end = std::find_if_not(first, s.end(), isDigit);
            int n = 0;
            // Capping at each digit keeps a long number from overflowing the int.
            for (auto it = first; it != end; ++it) n = std::min(n * 10 + (*it - '0'), 100000);
            // Counting down from 100 puts the higher number first: 35 gives 065, 21 gives 079.
            p += IntZeroPad(100 - n, 3);
            if (end == s.end()) {
                // The 0 sorts before a letter, so D21 (110790D2) comes ahead of D21K (11079KD2).
                key = PadRight(p, '0', 6);
            } else {
                Text r(end, s.end());
                // AL and AK trade letters so that H21AL comes before H21AK; without the else the
                // second test would undo the first change.
                if (r.starts_with("AL")) r[1] = 'K';
                else if (r.starts_with("AK")) r[1] = 'L';
                key = p + r;
            }
        }
    }
    return cut(key + s, 8);
}

SortSpec SortSpecOf(const InfoRec& club) {
    SortSpec s{};
    for (int k = 1; k <= kSortFields; ++k) s[static_cast<std::size_t>(k - 1)] = static_cast<int8_t>(club.Sortering(k));
    return s;
}

void SetSortSpec(InfoRec& club, const SortSpec& spec) {
    for (int k = 1; k <= kSortFields; ++k) club.setSortering(k, spec[static_cast<std::size_t>(k - 1)]);
}

bool SortSpecValid(const SortSpec& spec) {
    std::array<int, kSortFields + 1> seen{};
    int used = 0;
    for (int8_t v : spec) {
        if (v == 0) continue;
        const int p = v < 0 ? -v : v;
        // The range test comes first to keep the index inside seen; the post-increment is true
        // from the second use of a priority.
        if (p > kSortFields || seen[static_cast<std::size_t>(p)]++) return false;
        ++used;
    }
    // Priorities 1 and 3 give used = 2 and fail at 2. A spec with no field used passes, and
    // SortText then uses SortKey.
    for (int p = 1; p <= used; ++p)
        if (!seen[static_cast<std::size_t>(p)]) return false;
    return true;
}

Text SortText(const MedlRec& m, const SortSpec& spec) {
    Text out;
    bool any = false;
    for (int j = 1; j <= kSortFields; ++j) {
        for (int k = 1; k <= kSortFields; ++k) {
            const int v = spec[static_cast<std::size_t>(k - 1)];
            if ((v < 0 ? -v : v) != j) continue;
            any = true;
            Text piece = SwedishCollation(SortFieldText(m, k));
            // Complementing reverses the order: A 0x41 becomes 0xBE and B 0x42 becomes 0xBD, so B
            // comes first. It must follow the weighting, which would take a complemented 0, 0xCF,
            // for the letter I.
            if (v < 0)
                for (char& c : piece) c = static_cast<char>(255 - static_cast<unsigned char>(c));
            out += piece;
        }
    }
    if (!any) out = SwedishCollation(m.SortKey());
    // The ten widths add up to 63, so with many fields in use the lowest priorities fall outside
    // the key and no longer affect the order.
    return cut(out, kSortTextWidth);
}

}  // namespace tallux
