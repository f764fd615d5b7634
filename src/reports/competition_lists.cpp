/*
 * Prints a list of competitions as invitations, entries or results, and lets the user mark the
 * competitions for it. PickListCompetitions collects record numbers; PrintCompetitionList reads
 * each record with its team, and PrintCompetition prints one block for it. Entrants are gone
 * through twice by the same function, first to count lines and then to print, so both passes must
 * wrap alike. Fonts set with prfont are given back with prfontpop before a function ends.
 */
#include "reports/competition_lists.h"

#include <string>

#include "competitions/competition_source.h"
#include "competitions/counters.h"
#include "competitions/picks.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "reports/report_lines.h"
#include "rules/badges.h"
#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/records.h"
#include "store/text.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux::reports {

namespace {

constexpr std::string_view kJobTitle = "tävlingar"_ansi;
constexpr int kFirst = 10, kItem = 32, kResult = 46;

Text cutPad(const Text& s, std::size_t w) { return PadSpaces(s, static_cast<int>(w)).substr(0, w); }

// A status text replaces the whole result. Otherwise the parts follow each other, and those
// without a value are left out: a run of 3600 s against a winner's 3000 s gives 060, [050], [!010]
// for the time behind, and P with 83.3 percent.
Text resultText(int32_t placing, int32_t starters, int32_t run, int32_t winner, int badge, bool withBadge) {
    Text t = PlacingStatusText(placing);
    if (t.empty()) {
        t = IntRight(placing, 3);
        if (starters > 0) t += " [" + IntRight(starters, 3) + "]";
        if (run > 0) t += " " + RunTimeText(run);
        if (withBadge) t += Text(BadgeText(badge));
        if (winner > 0) t += " [" + RunTimeText(winner) + "]";
        if (run - winner > 0) t += "[!" + RunTimeText(run - winner) + "]";
        // The test on run prevents a division by zero, and the cast keeps the division from being
        // done in whole numbers, where 3000 / 3600 would be 0.
        if (run > 0) t += " P" + AmountRight(static_cast<double>(winner) / run * 100.0, 4);
    }
    return t.substr(0, kResult);
}

// The entrant block; counting when `print` is false. Returns the lines used
// plus 1, or 0 when there is no item.
int PrintEntrants(PrintEngine& pr, bool print, int kind, const AnmRec& a, const LagRec* team,
                  MemberSource& members) {
    std::vector<Text> items;
    // Team entries take the place of the individual ones; without a team, or with a total of 0,
    // the members are listed.
    if (team && team->TeamTotal() > 0) {
        for (int i = 1; i <= lag::kSlots; ++i) {
            const TeamSlot t = team->Slot(i);
            if (t.Teams() <= 0) continue;
            Text item = cutPad(IntZeroPad(t.Teams(), 1) + " st " + t.TeamClass(), kItem);
            if (kind == kResults)
                item += cutPad(resultText(t.Placing(), t.Starters(), t.RunTime(), t.WinnerTime(), 0, false), kResult);
            items.push_back(item);
        }
    } else {
        for (int i = 1; i <= anm::kSlots; ++i) {
            const EntrySlot e = a.Entry(i);
            if (e.MemberRecNo() <= 0) continue;
            MedlRec m;
            // An entry whose member cannot be read is still listed, under a substitute name, so no
            // entrant disappears from the list.
            if (!members.ReadMemberByNumber(e.MemberRecNo(), m)) {
                BlankMember(m);
                m.setFörnamn("Okänd"_ansi);
                m.setEfternamn("ev. raderad medlem");
            }
            Text item = e.EntryClass();
            if (e.StartTime() > 0) item += " " + StartTimeText(e.StartTime());
            item += " " + m.Förnamn() + " " + m.Efternamn();
            item = cutPad(item, kItem);
            if (kind == kResults)
                item += cutPad(resultText(e.Placing(), e.Starters(), e.RunTime(), e.WinnerTime(), e.Badge(), true),
                               kResult);
            items.push_back(item);
        }
    }
    if (items.empty()) return 0;
    const int width = kind == kResults ? kItem + kResult : kItem;
    if (print) {
        pr.prline("");
        pr.prtext("Anmälda:"_ansi);
    }
    int lines = 1, c = kFirst;
    for (const Text& item : items) {
        // An item that would pass the right edge starts a new line, except at the first column,
        // where it is placed however wide it is. With 100 columns and items of 32, columns 10 and
        // 42 are used and 74 wraps, so five items take three lines.
        if (c + width > pr.prcolchars() && c > kFirst) {
            if (print) pr.prline("");
            ++lines;
            c = kFirst;
        }
        if (print) at(pr, c, TrimRight(item));
        c += width;
    }
    if (print) pr.prline("");
    // The extra line is the one ended before the label is printed; five items on three lines give
    // 4.
    return lines + 1;
}

// The columns 1, 32 and 52 are the ones PrintCompetition puts its values in, so they must be
// changed together.
void PrintCompetitionHeading(PrintEngine& pr, const InfoRec& club) {
    pr.prfont('N');
    pr.prlines("", 4);
    at(pr, 1, club.Klubbnamn());
    pr.prline("");
    pr.prrule();
    at(pr, 1, "Tävling"_ansi);
    at(pr, 32, "Tävl.datum"_ansi);
    at(pr, 52, "Anm. till arr.");
    pr.prline("");
    at(pr, 1, "Arrangör"_ansi);
    pr.prtab(32);
    pr.prmark();
    pr.prtext("Anm. datum lokalt");
    pr.prunderline();
    at(pr, 52, "EfterAnm. till arr.");
    pr.prline("");
    at(pr, 1, "Kontaktadress/telefon");
    pr.prline("");
    pr.prrule();
    pr.prrule();
    pr.prfontpop();
}

void PrintCompetition(PrintEngine& pr, int kind, Text& prevKey, const Text& key, const AnmRec& a,
                      const LagRec* team, MemberSource& members) {
    int lines = 0;
    if (kind != kInvitations) lines = PrintEntrants(pr, false, kind, a, team, members);
    // Leaves before prevKey is touched, so the double rule of a new group still comes before the
    // next competition that is printed.
    if (kind == kResults && lines == 0) return;
    if (key != prevKey) {
        pr.prrule();
        pr.prrule();
        prevKey = key;
    }
    pr.prfont('N');
    // Three lines for name, organiser and address are added to the entrants' lines, so the whole
    // block is asked for before its first text.
    pr.prlines("", lines + 3);
    const int lineHeight = pr.fontMetrics().lineHeight();
    at(pr, 1, a.CompName());
    at(pr, 32, a.CompWeekday() + " " + a.CompDate());
    at(pr, 52, a.EntryDeadline());
    int boxX = 0, boxY = 0, boxW = 0;
    // The corner of the box is noted while the first line is being printed; the box is drawn once
    // the third line has its text.
    if (a.Watchdog()) {
        pr.prtab(71);
        boxX = pr.prgetx();
        boxY = pr.prgety();
        boxW = pr.prtextwidth("WWW");
    }
    pr.prline("");
    at(pr, 1, a.Organiser());
    pr.prtab(32);
    pr.prmark();
    pr.prtext(a.LocalEntryDeadline());
    pr.prunderline();
    at(pr, 52, a.LateEntryDeadline());
    pr.prline("");
    pr.prtab(1);
    pr.prtext(EntryAddressLine(a));
    if (a.Watchdog() && pr.prdc()) {
        // Drawing must not move the print position, since the next prline has to end the address
        // line.
        pr.prpushpos();
        // Three line heights cover the three lines: from 100 with a height of 44 the box ends at
        // 232.
        const int bottom = boxY + 3 * lineHeight;
        pr.prdc()->rectangle(boxX, boxY, boxX + boxW, bottom);
        pr.prdc()->line(boxX, boxY, boxX + boxW, bottom);
        pr.prdc()->line(boxX + boxW, boxY, boxX, bottom);
        pr.prpoppos();
    }
    pr.prline("");
    if (kind != kInvitations) PrintEntrants(pr, true, kind, a, team, members);
    pr.prrule();
    pr.prfontpop();
}

}  // namespace

// An empty text tells resultText that the number is a real placing.
Text PlacingStatusText(int32_t placing) {
    switch (placing) {
        case 0: return "resultat saknas";
        case -1: return Text("felstämplat"_ansi);
        case -2: return Text("utgått"_ansi);
        case -3: return "ej startat";
        case -4: return Text("inställt"_ansi);
        case -5: return Text("fullföljt"_ansi);
        default: return {};
    }
}

// Minutes are not split into hours, and zero seconds are left out: 3725 gives 062:05 and 3600
// gives 060.
Text RunTimeText(int32_t seconds) {
    const int32_t min = seconds / 60, sec = seconds % 60;
    return sec == 0 ? IntZeroPad(min, 3) : IntZeroPad(min, 3) + ":" + IntZeroPad(sec, 2);
}

bool PrintCompetitionList(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club,
                          CompetitionSource& competitions, MemberSource& members, const std::vector<int32_t>& recNos,
                          int kind, std::string_view today) {
    const Text title = kind == kEntries   ? Text("tävlingsinbjudningar och anmälningar"_ansi)
                       : kind == kResults ? Text("tävlingsresultat"_ansi)
                                          : Text("tävlingsinbjudningar"_ansi);
    const bool opened = pr.prinit(kJobTitle, settings);
    if (opened) {
        pr.prstatus(1, title);
        pr.prfont('B');
        pr.prlines("", 1);
        pr.prline(title);
        pr.prfontpop();
        pr.prlines("", 1);
        pr.prline("");
        PrintCompetitionHeading(pr, club);
        // Differs from the key of the first competition, which therefore gets the double rule.
        Text prevKey = "xyz";
        const auto n = static_cast<int32_t>(recNos.size());
        for (int32_t i = 0; i < n; ++i) {
            AnmRec a;
            // The first record that cannot be read ends the list; what is already printed stays.
            if (!competitions.ReadCompetitionByNumber(recNos[static_cast<std::size_t>(i)], a)) break;
            LagRec team;
            const bool hasTeam = a.TeamRecNo() > 0 && competitions.ReadTeamByNumber(a.TeamRecNo(), team);
            pr.prprogress(i + 1, n);
            pr.prstatus(2, a.CompDate() + " " + a.Organiser());
            // The first two characters of the deadline's date complete the competition date: "19"
            // before "99-05-01" gives "1999-05-01".
            const Text full = DeadlineDate(a.EntryDeadline()).substr(0, 2) + a.CompDate();
            // Groups form only between neighbours, so recNos must come sorted by this key;
            // PickListCompetitions chooses its order by kind too.
            const Text key = kind == kResults ? full : a.LocalEntryDeadline();
            int block = kind;
            // In a results list a competition later than today is printed with its entries
            // instead. The texts are compared character by character, so today must have the same
            // year-first form; a competition held today counts as having results.
            if (kind == kResults) block = Text(today) >= full.substr(0, 10) ? kResults : kEntries;
            PrintCompetition(pr, block, prevKey, key, a, hasTeam ? &team : nullptr, members);
            if (pr.praborted()) break;
        }
        pr.prpictures();
    }
    // Called even when prinit failed. The return value tells only whether printing was opened, so
    // an aborted list also gives true.
    pr.prexit(false);
    return opened;
}

bool PickListCompetitions(Ui& ui, PickPort& picks, CompetitionSource& competitions, int kind,
                          std::vector<int32_t>& recNos) {
    MultiPick pick;
    const bool results = kind == kResults;
    // When the choice is not completed, recNos is left as it was.
    if (!PickCompetitions(ui, picks, competitions, pick, "Välj tävling(ar)"_ansi, 0, results ? 1 : 0,
                          results ? kOrderList : kOrderLocalDeadline))
        return false;
    for (int i = 0; i < pick.MarkedCount(); ++i) {
        AnmRec a;
        const int32_t r = MarkedCompetition(competitions, pick, i, a);
        if (r < 0) break;
        // Numbers are added after those already in recNos, which is not cleared here.
        recNos.push_back(r);
    }
    return true;
}

}  // namespace tallux::reports
