/*
 * Prints address labels for chosen members, and for chosen competitions together with their
 * entered members. For competitions the work is split in two: CollectEntryLabels() builds a list
 * of record numbers, and PrintEntryLabels() prints it in the same order. In that list a negative
 * number is a competition and a positive one a member. Both printing functions return the number
 * of member labels, or -1 when the sheet could not be started, and leave heading labels uncounted.
 */
#include "giro/labels.h"

#include <algorithm>

#include "competitions/competition_source.h"
#include "competitions/picks.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "store/text.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux::giro {

namespace {

// The index is not checked against the label's size, so a caller must not pass more texts than a
// label has lines; the callers here pass at most four. Lines not given stay empty.
Label lines(std::initializer_list<Text> l) {
    Label label;
    std::size_t i = 0;
    for (const Text& t : l) label[i++] = t.substr(0, kLabelLineWidth);
    return label;
}

}  // namespace

Label MemberAddressLabel(const MedlRec& m) {
    return lines({m.Efternamn() + " " + m.Förnamn(), m.Adress(), m.Postnr() + " " + m.Adrort()});
}

int32_t PrintMemberLabels(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, const InfoRec& club,
                          MemberSource& members, const std::vector<int32_t>& recNos, bool allChosen) {
    int32_t printed = -1;
    if (sp.StartSheet("medlemsadresser", setup, printSetting)) {
        PrintEngine& pr = sp.engine();
        Text codes;
        // The heading names the category codes whose filter is set, so the printout shows which
        // selection it came from.
        for (int row = 1; row <= 5; ++row)
            if (club.KategoriFilter(row) != 0) codes += club.KategoriKod(row) + " ";
        sp.PrintLabel(lines({Text("Adresser. ") + ".." + (allChosen ? "" : " Urval."), club.Klubbnamn() + " ", codes}));
        printed = 0;
        const auto n = static_cast<int32_t>(recNos.size());
        for (int32_t i = 0; i < n && !pr.praborted(); ++i) {
            const int32_t recNo = recNos[static_cast<std::size_t>(i)];
            pr.prprogress(i + 1, n);
            MedlRec m;
            // Numbers that are not positive and members that cannot be read are passed over
            // uncounted. With 40 chosen and 2 unreadable, the closing label shows 38 against 40.
            if (recNo <= 0 || !members.ReadMemberByNumber(recNo, m)) continue;
            ++printed;
            sp.PrintLabel(MemberAddressLabel(m));
        }
        // No closing label after an abort, as its count would describe an unfinished run.
        if (!pr.praborted())
            sp.PrintLabel(lines({"Utskrivna etiketter:" + IntRight(printed, 3) + " [" + IntRight(n, 3) + "]",
                                 allChosen ? "" : "Urval."}));
    }
    sp.EndSheet();
    return printed;
}

std::vector<int32_t> CollectEntryLabels(Ui& ui, CompetitionSource& competitions, MemberSource& members,
                                        const std::vector<int32_t>& chosen) {
    std::vector<int32_t> list;
    std::vector<Text> households;  // of the first 75 entries, by position
    bool cancelled = false;
    ui.progressOpen(3, "anm.medl.etiketter", true);
    const auto n = static_cast<int32_t>(chosen.size());
    int32_t count = 0;
    for (int32_t recNo : chosen) {
        AnmRec a;
        if (!competitions.ReadCompetitionByNumber(recNo, a)) continue;
        ++count;
        ui.progressLine(2, "TvlAntal:" + IntRight(count, 3) + " [" + IntRight(n, 3) + "]");
        // A list that is full takes no more: the labels collected so far
        // are printed.
        if (list.size() >= kEntryLabelListMax) break;
        // The competition goes in ahead of its members, so its address label is printed just
        // before theirs.
        list.push_back(-recNo);
        // Keeps households[i] belonging to list[i]. The competition's own place gets an empty
        // text, which matches no member because empty households are not looked up.
        households.resize(std::min(list.size(), kHouseholds));
        for (int slot = 1; slot <= anm::kSlots && list.size() < kEntryLabelListMax; ++slot) {
            const EntrySlot e = a.Entry(slot);
            if (!e.used()) continue;
            MedlRec m;
            if (!members.ReadMemberByNumber(e.MemberRecNo(), m)) continue;
            // Street and town together stand for the household. A member with neither is not
            // compared, so people without an address are not taken for one family.
            const Text household = m.Adress() + m.Adrort();
            const int32_t memberNo = e.MemberRecNo();
            // The member number is searched for in the whole list, the household only among the
            // first positions. If members 5, 8 and 9 are entered in competition 12, and 5 and 8
            // share an address, the list becomes -12, 5, 9.
            bool skip = std::find(list.begin(), list.end(), memberNo) != list.end();
            if (!skip && !household.empty())
                skip = std::find(households.begin(), households.end(), household) != households.end();
            if (skip) continue;
            list.push_back(memberNo);
            if (list.size() <= kHouseholds) {
                households.resize(list.size());
                households[list.size() - 1] = household;
            }
            ui.progressLine(3, "Tvl&MedlAntal:" + IntRight(static_cast<int32_t>(list.size()), 4) + " [" +
                                   IntRight(anm::kSlots, 4) + "]");
            if (ui.progressCancelled()) {
                cancelled = true;
                break;
            }
        }
        // Asked again here because the test inside the loop is reached only when a member was
        // added; a competition adding none must also be able to stop.
        if (cancelled || ui.progressCancelled()) {
            cancelled = true;
            break;
        }
    }
    ui.progressClose();
    // A cancel gives an empty list, unlike a full list, which keeps what was collected.
    if (cancelled) list.clear();
    return list;
}

int32_t PrintEntryLabels(SheetPrinter& sp, EtikettInst& setup, const UtskrInst& printSetting, const InfoRec& club,
                         CompetitionSource& competitions, MemberSource& members, const std::vector<int32_t>& list) {
    int32_t printed = -1;
    if (sp.StartSheet("anm.medl.etiketter", setup, printSetting)) {
        PrintEngine& pr = sp.engine();
        printed = 0;
        sp.PrintLabel(lines({Text("Adresser. ") + "..", club.Klubbnamn() + " ", Text("Anmälning"_ansi)}));
        // The competitions, four to a label.
        Label block;
        int filled = 0;
        // A first pass over the list picks out just the competitions for the overview labels;
        // seven of them fill one label with four lines and a second with three.
        for (int32_t entry : list) {
            AnmRec a;
            if (entry >= 0 || !competitions.ReadCompetitionByNumber(-entry, a)) continue;
            block[static_cast<std::size_t>(filled++)] = (a.Organiser() + " " + a.CompDate()).substr(0, kLabelLineWidth);
            if (filled == 4) {
                sp.PrintLabel(block);
                block = {};
                filled = 0;
            }
        }
        if (filled > 0) sp.PrintLabel(block);
        const auto clubLabel = [&](auto line) {
            sp.PrintLabel(lines({club.Klubbnamn(), line(1), line(2), line(3)}));
        };
        clubLabel([&](int l) { return club.Startlistemottagare(l); });
        clubLabel([&](int l) { return club.Resultatlistemottagare(l); });
        clubLabel([&](int l) { return club.Klubbkassör(l); });
        // The abort is tested from here on; the heading, overview and club labels above are sent
        // without asking.
        for (std::size_t i = 0; i < list.size() && !pr.praborted(); ++i) {
            const int32_t entry = list[i];
            pr.prprogress(static_cast<int32_t>(i + 1), static_cast<int32_t>(list.size()));
            if (entry < 0) {
                AnmRec a;
                if (!competitions.ReadCompetitionByNumber(-entry, a)) continue;
                sp.PrintLabel(lines({a.Organiser(), a.EntryAddress(1), a.EntryAddress(2), a.EntryAddress(3)}));
            } else {
                MedlRec m;
                if (!members.ReadMemberByNumber(entry, m)) continue;
                ++printed;
                sp.PrintLabel(MemberAddressLabel(m));
            }
        }
    }
    // Reached also when the sheet could not be started, as in PrintMemberLabels().
    sp.EndSheet();
    return printed;
}

}  // namespace tallux::giro
