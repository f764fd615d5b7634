// The in-memory sort that puts member and competition lists in output
// order, and the sort keys of the club's output sort order.
//
// A sort holds up to 8192 elements (a number and a sort text of at most 40
// characters) and sorts them by their text, byte by byte. At most five sorts
// may be open at the same time (they nest inside one another); a sort that
// is still open when its owner goes away is released with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class Ui;
struct MedlRec;
struct InfoRec;

inline constexpr int kMaxOpenSorts = 5;
inline constexpr int32_t kMaxSortElements = 8192;
inline constexpr std::size_t kSortTextWidth = 40;
inline constexpr int32_t kSortElementBytes = 43;     // int16 number + string[40]
inline constexpr int32_t kSortPointerTableBytes = 32768;  // 8192 pointers of 4 bytes

struct SortElement {
    int16_t number = 0;  // a record number or a list position
    Text text;           // the sort text, at most 40 characters
};

// How the held elements are compared when sorting.
enum class SortCompare {
    Bytes,    // the sort texts byte by byte (keys built by SortText, digits)
    Swedish,  // display texts in Swedish alphabetical order (SwedishCollation)
};

class Sort {
public:
    // memoryCheck answers 0 when that many bytes can be had with the
    // program's reserve, 4 when not (MemoryCheckCode by default).
    using MemoryCheck = std::function<int(int32_t bytes)>;

    explicit Sort(Ui& ui, MemoryCheck memoryCheck = {});
    ~Sort();  // releases an open sort
    Sort(const Sort&) = delete;
    Sort& operator=(const Sort&) = delete;

    // Opens the sort for up to n elements; false (after an info box) when
    // five sorts are already open, n is above 8192 or memory is short.
    bool SortOpen(int32_t n);
    // Holds a copy of the element while fewer than n are held; further
    // elements (and any element while the sort is not open) are ignored.
    void SortAdd(const SortElement& e);
    void SortRun(SortCompare how = SortCompare::Bytes);
    // The next element in sorted order; after the last one, number 0 and
    // an empty text.
    SortElement SortNext();
    void SortClose();

    bool isOpen() const { return open_; }
    int32_t held() const { return static_cast<int32_t>(elements_.size()); }

    // Sorts open in the program right now.
    static int OpenSorts();

private:
    Ui& ui_;
    MemoryCheck memoryCheck_;
    bool open_ = false;
    int32_t capacity_ = 0;
    std::size_t next_ = 0;
    std::vector<SortElement> elements_;
};

// Byte-by-byte comparison of two sort texts: negative, 0 or positive; a text
// that is the beginning of a longer one comes first.
int CompareSortTexts(std::string_view a, std::string_view b);

// The texts of an ANSI text in Swedish alphabetical order, one byte per
// character, so that keys built from it compare right byte by byte: A..Z,
// then Å, Ä, Ö; small and capital letters alike; accented letters with their
// base letter (é as E, ü as Y, æ as Ä, ø as Ö); blank, digits and signs
// before the letters.
Text SwedishCollation(std::string_view ansi);
unsigned char SwedishWeight(unsigned char ansi);

// ------------------------------------------------------------ sort fields

inline constexpr int kSortFields = 10;

// The field's name as the sort dialog shows it (10 characters), k = 1..10.
Text SortFieldName(int k);
// The field's key width (8, 2, 20, 7, 2, 2, 2, 8, 8, 4), k = 1..10.
int SortFieldWidth(int k);
// The field's source text in the member (ANSI), cut to the key width and
// padded with blanks to it.
Text SortFieldText(const MedlRec& m, int k);

// The 8-character sort key of a competition class ("H21E" -> "00079EH2").
Text ClassKey(std::string_view klass);

// The output sort order: one signed value per field k = 1..10 (0 not
// used, +p ascending with priority p, -p descending).
using SortSpec = std::array<int8_t, kSortFields>;
SortSpec SortSpecOf(const InfoRec& club);
void SetSortSpec(InfoRec& club, const SortSpec& spec);
// True when the used fields have priorities 1, 2, 3 ... without gaps or repeats.
bool SortSpecValid(const SortSpec& spec);

// The member's sort text for the output order: for priority 1, 2, ... every
// field with that priority, its text in Swedish order (descending fields
// complemented byte by byte, 255 - c), cut to 40. With no field used the
// text is the member's SortKey.
Text SortText(const MedlRec& m, const SortSpec& spec);

}  // namespace tallux
