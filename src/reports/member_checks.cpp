/*
 * Finds the best badge of each member and reports it for a list of member record numbers, as a
 * tagged text file or in print, and separately prints the members whose class draws a message.
 * Both badge reports start from one table indexed by record number, which CollectBestBadges fills
 * in a pass over the competitions. They then walk the badge codes and, within a code, the given
 * members, so a member falls under one group at most and the caller's order is kept inside it.
 * ClassControl picks its members first and hands the record numbers to PrintClassControl.
 */
#include "reports/member_checks.h"

#include "competitions/competition_source.h"
#include "exchange/ixport_file.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "rules/classes_member.h"
#include "store/anmrec.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/messages.h"
#include "ui/picks.h"

namespace tallux::reports {

namespace {

constexpr std::string_view kBadgeTitle = "erövrade märken"_ansi;
constexpr std::string_view kClassTitle = "klasskontroll";

Text fullName(const MedlRec& m) { return m.Förnamn() + " " + m.Efternamn(); }

// A tagged-text line: the paragraph break, the fixed text (its letters as
// code page numbers) and a name as it is held in memory, whose letters pass
// unchanged and reach the file as code page 850 bytes.
Text tagged(std::string_view fixedAnsi, std::string_view name = {}) {
    // VenturaText hands the line back in two parts, which are joined again here. The fixed text
    // alone goes through AnsiToOemText, so a member name has to come in as the second argument.
    Text first, second;
    VenturaText("\xFF" + AnsiToOemText(fixedAnsi) + Text(name), first, second);
    return first + second;
}

}  // namespace

Text BadgeGroupName(int code, bool taggedText) {
    switch (code) {
        case 1: return "Brons";
        case 2: return "Silver";
        case 3: return "Guld";
        case 4: return Text("ungdomens Järn"_ansi);
        case 5: return "ungdomens Brons";
        case 6: return "ungdomens Silver";
        case 7: return "ungdomens Guld";
        case 8: return Text(taggedText ? "ungdomens Elitmärke"_ansi : std::string_view("ungdomens Elit"));
        // The tagged text writes the badge's name out, the printed list shortens it. The explicit
        // string_view gives both arms of the choice a common type.
        case 9: return Text(taggedText ? "ungdomens Mästarmärke"_ansi : "ungdomens Mästar"_ansi);
        default: return {};
    }
}

BestBadges CollectBestBadges(Ui& ui, CompetitionSource& competitions) {
    // Zero initialised, so a member without a badge stays at 0 and matches none of the codes 1 to
    // 9.
    BestBadges best{};
    ProgressStack& p = ProgressOf(ui);
    p.line(2, AnsiToOemText("letar tävlingar"_ansi));
    const int32_t used = competitions.UsedRecords();
    int32_t n = 0;
    competitions.VisitCompetitions([&](int32_t, const AnmRec& a) {
        ++n;
        p.line(3, AnsiToOemText(Text("Tävling "_ansi) + IntRight(n, 3) + " [" + IntRight(used, 3) + "]"));
        for (int i = 1; i <= anm::kSlots; ++i) {
            const EntrySlot e = a.Entry(i);
            const int32_t m = e.MemberRecNo();
            // Element 0 stays unused; 1400 is the last index let through and 1401 is dropped
            // before the table is touched.
            if (m <= 0 || m > kBadgeTableSize) continue;
            // The comparison is purely numeric: entries with codes 2, 5 and 3 leave 5 in the
            // table.
            if (e.Badge() > best[static_cast<std::size_t>(m)]) best[static_cast<std::size_t>(m)] = static_cast<uint8_t>(e.Badge());
        }
        p.line(4, AnsiToOemText(Text("Anmäld "_ansi) + IntRight(anm::kSlots, 4) + " [" + IntRight(anm::kSlots, 4) + "]"));
        return true;
    });
    return best;
}

bool PickReportMembers(Ui& ui, PickPort& picks, MemberSource& members, InfoRec& club, std::vector<int32_t>& recNos) {
    // The pick gets the caller's club record to work on. The copy is put back before the result is
    // tested, so a cancelled pick restores it too.
    const InfoRec kept = club;
    MemberPickOptions options;
    options.sortWanted = true;
    MultiPick pick;
    const bool picked = PickMembers(ui, picks, members, club, pick, "Välj medlem(mar)"_ansi, options);
    club = kept;
    if (!picked) return false;
    // The numbers are appended in marked order without clearing the list, so the caller passes an
    // empty one.
    for (int i = 0; i < pick.MarkedCount(); ++i) recNos.push_back(pick.MarkedRecord(i));
    return true;
}

int32_t WriteBadgesTagged(Ui& ui, FileDialog& dialog, Text& path, CompetitionSource& competitions,
                          MemberSource& members, const std::vector<int32_t>& recNos, std::string_view today) {
    IxportFile f(ui, &dialog);
    // Opened before the competitions are read, so a run that gets no file costs no scan.
    if (!f.OpenIxportFile('C', 5, path)) return -1;
    const BestBadges best = CollectBestBadges(ui, competitions);
    ProgressStack& p = ProgressOf(ui);
    bool ok = f.WriteIxportLine(tagged(Text("@Mark_huvud = Erövrade märken "_ansi) + Text(today)));
    bool cancelled = false;
    const auto total = static_cast<int32_t>(recNos.size());
    // Gold down to bronze first, then the youth badges from the highest code down. A group's
    // heading is written even when no picked member belongs to it.
    for (int code : {3, 2, 1, 9, 8, 7, 6, 5, 4}) {
        if (cancelled) break;
        const Text group = BadgeGroupName(code, true);
        p.line(2, AnsiToOemText(group));
        // The write stands left of the && so that it still runs after an earlier line failed; ok
        // remembers the failure.
        ok = f.WriteIxportLine(tagged(Text("@Mark_value = ") + group)) && ok;
        for (int32_t i = 0; i < total; ++i) {
            const int32_t r = recNos[static_cast<std::size_t>(i)];
            p.line(3, Text("Antal:") + IntRight(i + 1, 4) + " Totalt:" + IntRight(total, 4));
            if (r <= 0) continue;
            MedlRec m;
            // The range test must come before the table lookup. The record is read last, so
            // members of other groups cost no read.
            if (r <= kBadgeTableSize && best[static_cast<std::size_t>(r)] == code &&
                members.ReadMemberByNumber(r, m)) {
                p.line(4, AnsiToOemText(fullName(m)));
                ok = f.WriteIxportLine(tagged("@Mark_entry = ", fullName(m))) && ok;
            }
            if (p.cancelled()) {
                cancelled = true;
                break;
            }
        }
    }
    f.CloseIxportFile();
    // A cancelled run still returns the lines written so far, while a single failed write turns
    // the result into -1.
    return ok ? f.lines() : -1;
}

bool PrintBadges(PrintEngine& pr, const UtskrInst& settings, Ui& ui, CompetitionSource& competitions,
                 MemberSource& members, const std::vector<int32_t>& recNos, std::string_view today) {
    ProgressStack& p = ProgressOf(ui);
    // This progress window serves the scan alone and is closed before the print job opens.
    p.open(5, kBadgeTitle, false);
    const BestBadges best = CollectBestBadges(ui, competitions);
    p.close();
    const bool opened = pr.prinit(kBadgeTitle, settings);
    if (opened) {
        pr.prstatus(1, kBadgeTitle);
        pr.prfont('B');
        pr.prlines("", 1);
        pr.prline(Text(kBadgeTitle) + " " + Text(today));
        pr.prfontpop();
        pr.prlines("", 1);
        pr.prline("");
        const auto total = static_cast<int32_t>(recNos.size());
        for (int code = 1; code <= 9 && !pr.praborted(); ++code) {
            const Text group = BadgeGroupName(code, false);
            pr.prstatus(2, group);
            pr.prrule();
            pr.prfont('B');
            pr.prfits(true, 4);
            pr.prlines("", 2);
            pr.prline("");
            pr.prmark();
            pr.prtext(group);
            pr.prunderline();
            pr.prline("");
            pr.prfontpop();
            pr.prfont('N');
            int c = 1;
            for (int32_t i = 0; i < total; ++i) {
                pr.prprogress(i + 1, total);
                const int32_t r = recNos[static_cast<std::size_t>(i)];
                MedlRec m;
                if (r <= 0 || r > kBadgeTableSize || best[static_cast<std::size_t>(r)] != code ||
                    !members.ReadMemberByNumber(r, m))
                    continue;
                // Names stand 26 characters apart. With 80 characters to the line they start at 1,
                // 27 and 53; at c = 79 the test 80 < 105 ends the line and the next name starts at
                // 1 again.
                if (pr.prcolchars() < c + 26) {
                    pr.prlines("", 1);
                    pr.prline("");
                    c = 1;
                }
                pr.prtab(c);
                pr.prtext(fullName(m));
                pr.prstatus(2, fullName(m));
                c += 26;
            }
            // c is above 1 exactly when names still wait for their line end; an empty group adds
            // no line here.
            if (c > 1) {
                pr.prlines("", 1);
                pr.prline("");
            }
            pr.prfontpop();
        }
        pr.prpictures();
    }
    pr.prexit(false);
    return opened;
}

int32_t ClassControl(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, MemberSource& members,
                     InfoRec& club, int year) {
    if (members.MemberCount() <= 0) {
        ui.statusLine("Inga aktiva medlemmar inmatade!");
        return -1;
    }
    std::vector<int32_t> recNos;
    if (!PickReportMembers(ui, picks, members, club, recNos)) return -1;
    return PrintClassControl(pr, settings, club, members, recNos, year);
}

int32_t PrintClassControl(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, MemberSource& members,
                          const std::vector<int32_t>& recNos, int year) {
    // The check takes years since 1900, so 2024 becomes 124.
    const auto reference = static_cast<int16_t>(year - 1900);
    // Stays -1 unless the printer opens, which keeps that case apart from 0, a report without
    // messages.
    int32_t count = -1;
    if (pr.prinit(kClassTitle, settings)) {
        count = 0;
        pr.prstatus(1, kClassTitle);
        pr.prfont('B');
        pr.prlines("", 3);
        pr.prline(Text(kClassTitle) + " " + std::to_string(year));
        pr.prline(club.Klubbnamn());
        pr.prline("");
        pr.prfontpop();
        pr.prrule();
        const auto total = static_cast<int32_t>(recNos.size());
        for (int32_t i = 0; i < total && !pr.praborted(); ++i) {
            pr.prprogress(i + 1, total);
            MedlRec m;
            // An unreadable member is passed over but remains in the total of the closing line.
            if (!members.ReadMemberByNumber(recNos[static_cast<std::size_t>(i)], m)) continue;
            pr.prstatus(2, m.SortKey());
            const Text message = MemberClassCheck(m, reference);
            // An empty message means that the class fits.
            if (message.empty()) continue;
            ++count;
            pr.prlines("", 3);
            pr.prtext(fullName(m));
            pr.prtab(40);
            pr.prtext(" " + m.Klass());
            pr.prtab(50);
            pr.prtext(" " + m.Persnr());
            pr.prline("");
            pr.prline("\"" + message + "\"");
            pr.prline("");
        }
        pr.prlines("", 1);
        pr.prrule();
        // Members with a message against members picked: 4 of 25 reads "Antal:   4 [ 25]".
        pr.prline("Antal: " + IntRight(count, 3) + " [" + IntRight(total, 3) + "]");
        pr.prpictures();
    }
    pr.prexit(false);
    return count;
}

}  // namespace tallux::reports
