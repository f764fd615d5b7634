/*
 * Goes through the picked members, finds their entries in the year's competitions and adds up
 * counts and fees, then prints a summary. The competitions are read once into memory and turned
 * round into a table from member to entries, so each member costs one lookup.
 * PrintCompetitionEntry works out the facts of one entry and prints it only when asked, which lets
 * the list and the full report share the same counting. The list is one print job for the picked
 * members, the full report one for each member with entries. A cancelled run still returns its
 * totals but gets no summary.
 */
#include "reports/entry_statistics.h"

#include <algorithm>
#include <unordered_map>
#include <string>
#include <utility>

#include "competitions/competition_source.h"
#include "competitions/counters.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "reports/competition_lists.h"
#include "reports/member_lists.h"
#include "reports/report_lines.h"
#include "rules/badges.h"
#include "rules/classes.h"
#include "store/anmrec.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/messages.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux::reports {

namespace {

const Text kNotStarted = "\"ej start\"";

Text resultText(const EntrySlot& e) {
    switch (e.Placing()) {
        case 0: return "resultat saknas ";
        case -1: return Text("felstämplat "_ansi);
        case -2: return Text("utgått "_ansi);
        case -3: return "ej startat ";
        case -4: return Text("inställt "_ansi);
        case -5: return Text("fullföljt "_ansi);
        default: break;
    }
    // A placing above 0 gives the full text: placing 3 of 25 starts "3 av [25] tid ", followed by
    // the time, the badge and the winner's time in brackets.
    Text t = std::to_string(e.Placing()) + " av [" + std::to_string(e.Starters()) + "] " + "tid " +
             RunTimeText(e.RunTime()) + " " + Text(BadgeText(e.Badge())) + " [" + RunTimeText(e.WinnerTime()) + "]";
    if (e.RunTime() > 0) {
        // The winner's time as a percentage of the runner's: 2400 against 3000 seconds is 80. A
        // running time of 0 is kept out by the test above, since it would be the divisor.
        Text p = AmountRight(static_cast<double>(e.WinnerTime()) / e.RunTime() * 100.0, 4);
        // The amount is padded on the left, so the blanks are dropped; a text of blanks only is
        // taken whole, because substr would throw on npos.
        t += " P " + p.substr(p.find_first_not_of(' ') == Text::npos ? 0 : p.find_first_not_of(' '));
    }
    return t;
}

void heading(PrintEngine& pr, std::string_view title) {
    pr.prstatus(1, title);
    pr.prfont('B');
    pr.prlines("", 1);
    pr.prline(title);
    pr.prfontpop();
    pr.prlines("", 1);
    pr.prline("");
}

void summary(PrintEngine& pr, const UtskrInst& settings, const EntryTotals& t) {
    constexpr std::string_view kTitle = "sammanställning"_ansi;
    if (pr.prinit(kTitle, settings)) {
        heading(pr, kTitle);
        pr.prlines("", 10);
        pr.prrule();
        pr.prline(Text("Antal tävlingsanmälningar: "_ansi) + IntRight(t.entries, 4));
        pr.prline("Antal " + kNotStarted + Text(" anmäln. : "_ansi) + IntRight(t.notStarted, 4));
        pr.prline(Text("Därav efteranmälningar   : "_ansi) + IntRight(t.late, 4));
        pr.prline(Text("Antal anmälda medlemmar  : "_ansi) + IntRight(t.members, 4));
        pr.prline(Text("Mest anmälda medlemmen   : "_ansi) + IntRight(t.most, 4));
        pr.prline(Text("Antal olika tävlingar    : "_ansi) + IntRight(t.competitions(), 4));
        pr.prline(Text("Summa anmälningsavgifter : "_ansi) + AmountRight(t.fees, 10));
        pr.prline("Summa " + kNotStarted + " avgifter: " + AmountRight(t.feesNotStarted, 10));
        pr.prline("Summa logi mm            : " + AmountRight(t.extras, 10));
        pr.prline("Summa logi mm " + kNotStarted + " : " + AmountRight(t.extrasNotStarted, 10));
        pr.prrule();
        pr.prpictures();
    }
    pr.prexit(false);
}

}  // namespace

int32_t EntryTotals::competitions() const {
    int32_t n = 0;
    // The index is the competition's record number, and index 0 is passed over. Counts of 3, 0 and
    // 1 at records 1 to 3 give 2 competitions.
    for (std::size_t i = 1; i < perCompetition.size(); ++i) n += perCompetition[i] > 0 ? 1 : 0;
    return n;
}

EntryFacts PrintCompetitionEntry(PrintEngine& pr, bool print, const AnmRec& a, const EntrySlot& slot, Money fee,
                                 std::string_view memberName) {
    EntryFacts f;
    f.extras = ExtraFees(a, slot);
    f.late = slot.Late() != 0;
    f.notStarted = slot.Placing() == -3;
    // The facts are complete before this return, so the totals come out the same whether or not
    // the entry is printed. The fee is given by the caller and is only shown here.
    if (!print) return f;
    pr.prfont('N');
    pr.prlines(memberName, 2);
    pr.prtext(a.Organiser().substr(0, 20));
    at(pr, 20, " " + a.CompWeekday() + " " + a.CompDate());
    at(pr, 55, AmountRight(fee, 7));
    at(pr, 63, f.late ? "X " : "  ");
    const int set[3] = {slot.Extra1(), slot.Extra2(), slot.Extra3()};
    const Money extra[3] = {a.ExtraFee1(), a.ExtraFee2(), a.ExtraFee3()};
    // A fee that is not set is replaced by 7 blanks, as wide as an amount of 6 and its space, so
    // the next column stays in place.
    for (int j = 0; j < 3; ++j) pr.prtext(set[j] == 1 ? AmountRight(extra[j], 6) + " " : Text(7, ' '));
    pr.prline("");
    Text line2 = PadSpaces(slot.EntryClass(), 9) + " ";
    if (slot.StartTime() != 0) line2 += "start " + StartTimeText(slot.StartTime()) + " ";
    line2 += resultText(slot);
    at(pr, 10, line2);
    pr.prline("");
    pr.prfontpop();
    return f;
}

EntryTotals PrintEntryStatistics(PrintEngine& pr, const UtskrInst& settings, Ui& ui, const InfoRec& club,
                                 CompetitionSource& competitions, MemberSource& members,
                                 const std::vector<int32_t>& recNos, int mode, bool* cancelledOut) {
    // The members' reports and the summary are one document: one preview,
    // one PDF file, one print job.
    PrintEngine::Binder oneDocument(pr);
    // Mode 2 is handled as the full report from here on.
    if (mode == 2) mode = kFullEntryReport;
    EntryTotals t;
    bool cancelled = false;
    // The year's competitions, read once in key order, each with the members it has entries for.
    struct Competition {
        int32_t recNo;
        AnmRec a;
        CompetitionFees fees;
    };
    std::vector<Competition> year;
    competitions.VisitCompetitions([&](int32_t recNo, const AnmRec& a) {
        // The record is copied together with its fees, so the loop over the members need not read
        // the competitions again.
        year.push_back({recNo, a, {a.FeeElite(), a.FeeYouth(), a.FeeOther(), a.LateFactor()}});
        return true;
    });
    // Where each member is entered: (competition, slot) in the year's order.
    std::unordered_map<int32_t, std::vector<std::pair<std::size_t, int>>> entered;
    // Turns the slots round into a list per member, in competition order and then slot order. A
    // member in slot 3 of the first competition and slot 1 of the third gets (0, 3) and (2, 1).
    for (std::size_t ci = 0; ci < year.size(); ++ci)
        for (int s = 1; s <= anm::kSlots; ++s) {
            const int32_t r = year[ci].a.Entry(s).MemberRecNo();
            if (r > 0) entered[r].emplace_back(ci, s);
        }
    const bool list = mode == kEntryCount;
    bool listOpen = false;
    ProgressStack& progress = ProgressOf(ui);
    if (list) {
        constexpr std::string_view kTitle = "medlemsrapport";
        // If the printer cannot be opened, listOpen stays false and the loop still counts without
        // printing.
        listOpen = pr.prinit(kTitle, settings);
        if (listOpen) {
            heading(pr, kTitle);
            PrintMemberHeading(pr, club, true, kMemberListImportant);
        }
    } else {
        // Only the full report has this window; the list shows its progress through the print
        // engine, so the cancel tests below ask one or the other.
        progress.open(4, "Medlemmars anmälningar", true);
    }
    const auto n = static_cast<int32_t>(recNos.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t r = recNos[static_cast<std::size_t>(i)];
        MedlRec m;
        // An unreadable member ends the loop but does not count as a cancel, so the summary is
        // still printed.
        if (!members.ReadMemberByNumber(r, m)) break;
        const Text name = m.Förnamn() + " " + m.Efternamn();
        if (listOpen) {
            pr.prprogress(i + 1, n);
            pr.prstatus(2, name);
        } else if (!list) {
            progress.line(2, AnsiToOemText(IntRight(i + 1, 3) + " [" + IntRight(n, 3) + "] \"" + name + "\""));
        }
        const auto where = entered.find(r);
        if (where == entered.end()) {
            // The continue below jumps past the later cancel test, so a long run of members
            // without entries must be able to stop here.
            if ((listOpen && pr.praborted()) || (!list && progress.cancelled())) {
                cancelled = true;
                break;
            }
            continue;
        }
        ++t.members;
        bool memberOpen = false;
        if (mode == kFullEntryReport) {
            constexpr std::string_view kTitle = "anmälningar"_ansi;
            memberOpen = pr.prinit(kTitle, settings);
            if (memberOpen) {
                heading(pr, kTitle);
                PrintMemberCard(pr, m);
            }
        }
        // Print pass.
        int32_t count = 0, notStarted = 0;
        Money fees, extras, feesNS, extrasNS;
        for (const auto& [ci, s] : where->second) {
            {
                const Competition& c = year[ci];
                const EntrySlot e = c.a.Entry(s);
                ++count;
                // The table is indexed by record number, so numbers outside 0 to 200 are kept out
                // of it; such an entry still counts in the other totals.
                if (c.recNo >= 0 && c.recNo <= 200) ++t.perCompetition[static_cast<std::size_t>(c.recNo)];
                const Money fee = ClassFee(e.Late() == 1 ? 'E' : ' ', e.EntryClass(), m.Klass(), c.fees).fee;
                const EntryFacts f = PrintCompetitionEntry(pr, memberOpen, c.a, e, fee, name);
                if (f.late) ++t.late;
                fees += fee;
                extras += f.extras;
                // These sums are part of the full ones and not beside them: entries of 80 and 100
                // where the second did not start give fees 180 and feesNS 100.
                if (f.notStarted) {
                    feesNS += fee;
                    extrasNS += f.extras;
                    ++notStarted;
                }
            }
        }
        // Asked once after the member's entries, so that one answer decides both whether the
        // closing lines are printed and whether the loop ends.
        const bool stop = (listOpen && pr.praborted()) || (memberOpen && pr.praborted()) ||
                          (!list && progress.cancelled());
        if (!stop && (listOpen || memberOpen)) {
            if (listOpen) PrintMemberLine(pr, m, kMemberListImportant);
            pr.prfont('N');
            pr.prlines("", 2);
            if (memberOpen) pr.prrule();
            pr.prtext(Text("Antal tävlingsanmälningar   : "_ansi) + IntRight(count, 3));
            if (memberOpen) {
                at(pr, 55, AmountRight(fees, 7));
                at(pr, 65, AmountRight(extras, 7));
            }
            pr.prline("");
            pr.prtext("Antal " + kNotStarted + Text(" anmälningar: "_ansi) + IntRight(notStarted, 3));
            if (memberOpen) {
                at(pr, 55, AmountRight(feesNS, 7));
                at(pr, 65, AmountRight(extrasNS, 7));
            }
            pr.prline("");
            if (listOpen) pr.prrule();
            pr.prfontpop();
        }
        // Added also when the run is being stopped, so the returned totals include the member it
        // stopped at.
        t.entries += count;
        t.notStarted += notStarted;
        t.fees += fees;
        t.extras += extras;
        t.feesNotStarted += feesNS;
        t.extrasNotStarted += extrasNS;
        t.most = std::max(t.most, count);
        if (mode == kFullEntryReport) {
            if (memberOpen) pr.prpictures();
            // Closes the member's job before the stop test, so a cancelled report does not leave
            // it open; it is also called when prinit failed.
            pr.prexit(false);
        }
        if (stop) {
            cancelled = true;
            break;
        }
    }
    if (list) {
        if (listOpen) {
            pr.prlines("", 1);
            pr.prline("Antal utskrivna medlemmar:" + IntRight(t.members, 3));
            pr.prpictures();
        }
        pr.prexit(false);
    } else {
        progress.close();
    }
    if (cancelledOut) *cancelledOut = cancelled;
    if (!cancelled) summary(pr, settings, t);
    return t;
}

bool EntryStatistics(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, InfoRec& club,
                     CompetitionSource& competitions, MemberSource& members, int mode) {
    if (competitions.UsedRecords() <= 0 || members.MemberCount() <= 0) {
        ui.statusLine("Inga tävlingsinbjudningar/medlemmar inmatade!"_ansi);
        return false;
    }
    // The filters are set for this pick alone and the record is put back before the result is
    // tested. The sort keys are left as the club has them, unlike in PresetEntryFormPick.
    const InfoRec kept = club;
    for (int row = 1; row <= 5; ++row) club.setKategoriFilter(row, 0);
    club.setFilterFunktionärer(0);
    club.setFilterFödelseår("");
    club.setFilterAktiva(1);
    MemberPickOptions options;
    options.sortWanted = true;
    options.filterOn = true;
    MultiPick pick;
    const bool picked = PickMembers(ui, picks, members, club, pick, "Välj medlem(mar)"_ansi, options);
    club = kept;
    if (!picked) return false;
    std::vector<int32_t> recNos;
    for (int i = 0; i < pick.MarkedCount(); ++i) recNos.push_back(pick.MarkedRecord(i));
    bool cancelled = false;
    PrintEntryStatistics(pr, settings, ui, club, competitions, members, recNos, mode, &cancelled);
    // True means that the run was not cancelled; it does not tell whether a printer could be
    // opened.
    return !cancelled;
}

}  // namespace tallux::reports
