/*
 * Describes the competition record and its entry slots as layout tables, and copies single slots
 * in and out of the record's bytes. CompetitionToOem and CompetitionFromOem hand the tables to the
 * converters, so the tables and the accessors in the header must describe the same bytes.
 */
#include "store/anmrec.h"

#include <array>
#include <cstring>

#include "store/text.h"

namespace tallux {

namespace {

constexpr std::array kEntryFields = {
    entry::MemberRecNo, entry::Late,     entry::FeeCat,     entry::Extra1,  entry::Extra2,
    entry::Extra3,      entry::EntryClass, entry::Placing,  entry::Starters, entry::WinnerTime,
    entry::RunTime,     entry::StartTime, entry::Badge,     entry::Reserv33,
};
constexpr Layout kEntryLayout{"EntrySlot", entry::kSize, kEntryFields, {}};

// Listed by offset. Slots 1 to 125 and the address lines are missing here because kAnmRepeats
// describes them.
constexpr std::array kAnmFields = {
    anm::DeletedMark,  anm::RecNo,        anm::CompWeekday,  anm::CompDate,     anm::EntryDeadline,
    anm::LateEntryDeadline, anm::LocalEntryDeadline, anm::Organiser, anm::CompName, anm::OrgPostgiro,
    anm::OrgBankgiro,  anm::OrgGiroKind,  anm::StartListFee, anm::ExtraFee1,    anm::ExtraFee2,
    anm::ExtraFee3,    anm::FeeElite,     anm::FeeYouth,     anm::FeeOther,     anm::Reserv217,
    anm::SumOrdElite,  anm::SumOrdOther,  anm::SumOrdYouth,  anm::SumLateElite, anm::SumLateOther,
    anm::SumLateYouth, anm::SumLate,      anm::SumOrd,       anm::SumTotal,     anm::CntOrdElite,
    anm::CntOrdYouth,  anm::CntOrdOther,  anm::CntLateElite, anm::CntLateYouth, anm::CntLateOther,
    anm::CntOrd,       anm::CntLate,      anm::LateFactor,   anm::Entries0,     anm::TeamRecNo,
    anm::Watchdog,     anm::LicenceRequired, anm::BadgeTable, anm::Reserv5198,  anm::ResultListFee,
    anm::Reserv5208,
};
// The extra byte holds the length of the string.
constexpr uint32_t kLine = address::kLineWidth + 1;
const std::array kAnmRepeats = {
    Repeat{"Entries", anm::kEntriesOffset, entry::kSize, 1, anm::kSlots, &kEntryLayout, true},
    Repeat{"EntryAddress", anm::EntryAddress - kLine, kLine, 1, 4, &AddressLineLayout()},
};

}  // namespace

const Layout& EntrySlotLayout() { return kEntryLayout; }

const Layout& AnmRecLayout() {
    static const Layout layout{"AnmRec", anm::kSize, kAnmFields, kAnmRepeats};
    return layout;
}

uint8_t* AnmRec::entryBytes(int i) {
    // Slot 0 has bytes in the record but is refused like any other number outside the range.
    if (i < 1 || i > anm::kSlots) return nullptr;
    return data() + anm::kEntriesOffset + entry::kSize * static_cast<uint32_t>(i);
}

const uint8_t* AnmRec::entryBytes(int i) const {
    if (i < 1 || i > anm::kSlots) return nullptr;
    return data() + anm::kEntriesOffset + entry::kSize * static_cast<uint32_t>(i);
}

// The result is a copy; changes to it reach the record only through setEntry.
EntrySlot AnmRec::Entry(int i) const {
    EntrySlot s;
    if (const uint8_t* p = entryBytes(i)) std::memcpy(s.data(), p, entry::kSize);
    return s;
}

void AnmRec::setEntry(int i, const EntrySlot& s) {
    if (uint8_t* p = entryBytes(i)) std::memcpy(p, s.data(), entry::kSize);
}

void AnmRec::clearEntry(int i) {
    // Zero bytes make MemberRecNo 0, so used() turns false.
    if (uint8_t* p = entryBytes(i)) std::memset(p, 0, entry::kSize);
}

// Converts in place, so a second call would convert bytes that are already OEM.
void CompetitionToOem(AnmRec& a) { ConvertToOem(AnmRecLayout(), a.data()); }
void CompetitionFromOem(AnmRec& a) { ConvertToAnsi(AnmRecLayout(), a.data()); }

Text CompetitionKey(const AnmRec& oemRecord) { return oemRecord.CompDate().substr(0, 30); }

Text CompetitionKeyText(std::string_view ansi) { return AnsiToOemText(ansi.substr(0, std::min<std::size_t>(30, ansi.size()))); }

}  // namespace tallux
