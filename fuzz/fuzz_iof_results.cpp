// Feeds arbitrary bytes to the result list reader and applies what it reads
// to a competition of three entered members held in memory. Whatever the
// bytes, only the result fields of the entry slots may change.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "exchange/iof_xml.h"
#include "members/member_source.h"
#include "store/anmrec.h"

namespace {

using namespace tallux;

struct Club {
    MemberList members;
    AnmRec competition{};
    Club() {
        const char* names[3][2] = {{"Wood", "George"}, {"Martin", "Edgar"}, {"Berg", "Anna"}};
        for (int i = 0; i < 3; ++i) {
            MedlRec m{};
            m.setEfternamn(names[i][0]);
            m.setFörnamn(names[i][1]);
            m.setBrickSI(i == 0 ? 794021 : 0);
            EntrySlot e{};
            e.setMemberRecNo(members.Add(m));
            e.setEntryClass("H21");
            e.setFeeCat(3);
            competition.setEntry(i + 1, e);
        }
        competition.setBadgeTable(12);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Club club;
    const ResultListDocument doc = ParseResultList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc.ok) return 0;
    AnmRec a = club.competition;
    ApplyResultList(a, club.members, "OK Test", doc);
    for (int i = 1; i <= anm::kSlots; ++i) {
        EntrySlot before = club.competition.Entry(i), after = a.Entry(i);
        // The member, the class and the fee fields stay.
        if (std::memcmp(before.data(), after.data(), 16) != 0) std::abort();
    }
    if (std::memcmp(a.data(), club.competition.data(), anm::kEntriesOffset) != 0) std::abort();
    return 0;
}
