/*
 * Builds one letter per picked competition, with a heading, a row for each entry or team, and an
 * account of what is to be paid. EntryLetter collects the record numbers, PrintEntryLetters reads
 * the competitions and their team records, and PrintEntryLetter prints one of them. A TeamRecNo
 * above 0 chooses the team layout, otherwise the individual one is used. The rows show fees from
 * the fee table, but the category sums of the account come from the counters stored in the
 * competition record; only the extra fees are counted from the rows. LetterTotals carries the sums
 * back to the caller.
 */
#include "reports/entry_letter.h"

#include <optional>
#include <string>

#include "competitions/competition_source.h"
#include "competitions/counters.h"
#include "competitions/picks.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "reports/report_lines.h"
#include "store/text.h"
#include "ui/picks.h"
#include "ui/ui.h"

namespace tallux::reports {

namespace {

constexpr std::string_view kTitle = "anmälan"_ansi;
constexpr std::string_view kUnknownFirst = "Okänd"_ansi;
constexpr std::string_view kUnknownLast = "ev. raderad medlem";
constexpr std::string_view kUnknownLnr = "9999";

// An amount column: at character c, or after the label when a long label
// already reaches past it (the amount is never written over the label).
void amountAt(PrintEngine& pr, int c, std::string_view s) {
    const int x = pr.prgetx();
    pr.prtab(c);
    // The tab went back to the left of where the label ended, so the pen returns to that place.
    // The widths of the columns before the current one are taken off first, which is 0 in column
    // 1.
    if (pr.prgetx() < x) pr.prmovex(x - (pr.prcolwidth() * (pr.column() - 1)));
    pr.prtext(s);
}

Text quoted(std::string_view s) { return "\"" + Text(s) + "\""; }

// There are three layouts: teams, individuals with licence and individuals without. Their
// character positions belong together with those in PrintTeamRow and PrintEntryRow, so a column
// moved here must be moved there too.
void PrintEntryHeading(PrintEngine& pr, const InfoRec& club, const AnmRec& a, bool team) {
    pr.prfont('N');
    pr.prlines(team ? a.Organiser() : Text(), 9);
    pr.prtab(1);
    pr.prtext(EntryAddressLine(a));
    pr.prline("");
    pr.prrule();
    PrintClubAddresses(pr, club);
    if (team) {
        at(pr, 58, "Anmärkningar"_ansi);
        pr.prline("");
        at(pr, 6, PadRight("Klass", '.', 30));
        at(pr, 41, "Antal...");
        at(pr, 50, "Anmavg.");
    } else if (a.LicenceRequired()) {
        at(pr, 83, "Anmär"_ansi);
        pr.prline("");
        at(pr, 1, "Nr.  ");
        at(pr, 6, PadRight("Namn", '.', 22));
        at(pr, 29, "Licensnr...");
        at(pr, 41, "S.I. Emit Ranking");
        at(pr, 63, "Klass...");
        at(pr, 76, "Anmavg");
        at(pr, 83, "123 E");
    } else {
        at(pr, 76, "Anmärkningar"_ansi);
        pr.prline("");
        at(pr, 1, "Nr.  ");
        at(pr, 6, PadRight("Namn", '.', 26));
        at(pr, 33, "S.I. Emit Ranking");
        at(pr, 55, "Klass...");
        at(pr, 68, "Anmavg.");
        at(pr, 76, "1 2 3 Eftanm");
    }
    pr.prline("");
    pr.prline("");
    pr.prfontpop();
}

// The row of one entry; true when its class differs from the member's.
bool PrintEntryRow(PrintEngine& pr, const AnmRec& a, const EntrySlot& slot, const MedlRec& m, Money fee) {
    pr.prfont('N');
    pr.prlines(a.Organiser(), 2);
    const bool licence = a.LicenceRequired() != 0;
    // The licence layout needs room for Persnr at 29, so what follows moves 8 characters right
    // (the class from 57 to 65, the fee from 70 to 78) and the name is cut at 20 instead of 26.
    const int b = licence ? 8 : 0;
    const bool known = m.Lnr() != kUnknownLnr;
    if (known) pr.prtext(m.Lnr());
    if (licence) {
        at(pr, 7, Text(m.Efternamn() + " " + m.Förnamn()).substr(0, 20));
        at(pr, 29, m.Persnr());
    } else {
        at(pr, 7, Text(m.Förnamn() + " " + m.Efternamn()).substr(0, 26));
    }
    pr.prtab(b + 33);
    if (m.BrickSI() > 0) pr.prtext(IntRight(m.BrickSI(), 6) + ",");
    if (m.BrickEM() > 0) pr.prtext(IntRight(m.BrickEM(), 6) + ",");
    if (m.Ranking() > 0) pr.prtext("(" + IntRight(m.Ranking(), 4) + ")");
    at(pr, b + 57, slot.EntryClass());
    bool mark = false;
    if (slot.EntryClass() != m.Klass() && known) {
        pr.prtext(" *");
        mark = true;
    }
    at(pr, b + 70, AmountRight(fee, 6));
    Text marks;
    const int extra[3] = {slot.Extra1(), slot.Extra2(), slot.Extra3()};
    // A fee that is not set still takes its place, so the marks stay in line. With fees 1 and 3
    // set on a late entry the text is "1   3 X", or "1 3 X" in the tighter licence layout.
    for (int j = 0; j < 3; ++j) {
        marks += extra[j] ? char('1' + j) : ' ';
        if (!licence && j < 2) marks += ' ';
    }
    marks += slot.Late() ? " X" : "  ";
    at(pr, licence ? 85 : 78, marks);
    pr.prline("");
    pr.prline("");
    pr.prfontpop();
    return mark;
}

void PrintTeamRow(PrintEngine& pr, const AnmRec& a, const TeamSlot& t) {
    pr.prfont('N');
    pr.prlines(a.Organiser(), 2);
    at(pr, 6, t.TeamClass());
    // A count or fee of zero is left blank rather than printed as 0.
    if (t.Teams() != 0) at(pr, 41, IntRight(t.Teams(), 3));
    if (!t.Fee().isZero()) at(pr, 50, AmountRight(t.Fee(), 7));
    pr.prline("");
    pr.prline("");
    pr.prfontpop();
}

void accountHead(PrintEngine& pr, const InfoRec& club) {
    pr.prline(EndLine(pr.prcolchars()));
    pr.prfits(true, 15);
    pr.prline("Redovisning: " + quoted(club.Klubbnamn()));
    pr.prline("");
}

// Steps shared by both accounts: the list fees, the payment text and the
// amount to pay, underlined in the large font.
Money accountEnd(PrintEngine& pr, const AnmRec& a, Money toPay) {
    if (!a.StartListFee().isZero()) {
        at(pr, 40, "Startlista/utdrag");
        at(pr, 58, AmountRight(a.StartListFee(), 10));
        toPay += a.StartListFee();
    }
    pr.prline("");
    if (!a.ResultListFee().isZero()) {
        at(pr, 40, "Resultatlista/klubbutdrag");
        // This label has 25 characters and starts at 40, so it runs past 58, where the amount
        // would begin; the start-list label has 17 and ends before it.
        amountAt(pr, 58, AmountRight(a.ResultListFee(), 10));
        toPay += a.ResultListFee();
    }
    pr.prline("");
    pr.prline("");
    at(pr, 5, PaymentText(a));
    pr.prline("");
    pr.prtab(40);
    // The mark is the left end of the underline, which runs to where the amount ends.
    pr.prmark();
    pr.prtext("Att betala");
    pr.prtab(58);
    pr.prfont('B');
    pr.prtext(AmountRight(toPay, 10));
    pr.prunderline();
    pr.prfontpop();
    pr.prline("");
    pr.prline("");
    pr.prrule();
    return toPay;
}

void rightPart(PrintEngine& pr, std::string_view label, int32_t count, Money sum) {
    at(pr, 40, label);
    at(pr, 47, IntRight(count, 5));
    at(pr, 58, AmountRight(sum, 10));
}

// Prints two tables side by side: the extra fees on the left, from the counts in e, and the
// categories on the right, from the competition's counters. The two sums are added only in the
// amount to pay.
LetterTotals PrintAccounting(PrintEngine& pr, const InfoRec& club, const AnmRec& a, const int e[3], bool classMark) {
    LetterTotals t;
    pr.prfont('N');
    if (classMark) {
        pr.prlines("", 1);
        pr.prline("* klassbeteckningen annan än enl. soft-listan"_ansi);
    }
    pr.prlines("", 1);
    accountHead(pr, club);
    // With no extra fee in use the left table is left out altogether: its heading, its underline
    // and its total.
    const int32_t n = e[0] + e[1] + e[2];
    int xL = 0, xR = 0;
    if (n != 0) {
        at(pr, 5, "Anmärkning"_ansi);
        at(pr, 16, "Antal");
        at(pr, 22, "Avgift....");
        // The right edge of each heading is remembered, so that the underline before the totals
        // ends where the amount column does.
        xL = pr.prgetx();
    }
    at(pr, 47, "Antal");
    at(pr, 58, "Avgift....");
    xR = pr.prgetx();
    pr.prline("");
    const Money extraFee[3] = {a.ExtraFee1(), a.ExtraFee2(), a.ExtraFee3()};
    struct Category {
        std::string_view label;
        int32_t count;
        Money sum;
    };
    // Ordinary and late entries are put together in one line per category: 6 ordinary and 2 late
    // give a count of 8 and the sum of both amounts.
    const Category cats[3] = {
        {"Elit..", a.CntOrdElite() + a.CntLateElite(), a.SumOrdElite() + a.SumLateElite()},
        {"Ungdom", a.CntOrdYouth() + a.CntLateYouth(), a.SumOrdYouth() + a.SumLateYouth()},
        {"Övriga"_ansi, a.CntOrdOther() + a.CntLateOther(), a.SumOrdOther() + a.SumLateOther()},
    };
    int32_t catCount = 0;
    // Extra fee j and category j share a line only to save space and have nothing else in common.
    // Either side can be blank, and the line is fed even when both are.
    for (int j = 0; j < 3; ++j) {
        if (e[j] != 0) {
            // The fee times the number of entries that have it: a fee of 75 on 3 entries gives
            // 225.
            const Money amount = extraFee[j] * e[j];
            at(pr, 5, Text(1, char('1' + j)));
            at(pr, 16, IntRight(e[j], 5));
            at(pr, 22, AmountRight(amount, 10));
            t.extras += amount;
        }
        if (cats[j].count != 0) {
            rightPart(pr, cats[j].label, cats[j].count, cats[j].sum);
            catCount += cats[j].count;
            t.categories += cats[j].sum;
        }
        pr.prline("");
    }
    if (n != 0) {
        pr.prtab(5);
        pr.prmark();
        pr.prmovex(xL);
        pr.prunderline();
    }
    pr.prtab(40);
    pr.prmark();
    pr.prmovex(xR);
    pr.prunderline();
    pr.prline("");
    if (n != 0) {
        at(pr, 5, "Totalt");
        at(pr, 16, IntRight(n, 5));
        at(pr, 22, AmountRight(t.extras, 10));
    }
    rightPart(pr, "Totalt", catCount, t.categories);
    pr.prline("");
    t.toPay = accountEnd(pr, a, t.categories + t.extras);
    pr.prfontpop();
    return t;
}

// Teams have no extra fees, so t.extras stays zero. The total line is printed even when the count
// is 0, while the line above it is then left out.
LetterTotals PrintTeamAccounting(PrintEngine& pr, const InfoRec& club, const AnmRec& a) {
    LetterTotals t;
    pr.prfont('N');
    accountHead(pr, club);
    at(pr, 47, "Antal");
    at(pr, 58, "Avgift....");
    const int xR = pr.prgetx();
    pr.prline("");
    const int32_t count = a.CntOrd() + a.CntLate();
    t.categories = a.SumOrd() + a.SumLate();
    if (count != 0) {
        rightPart(pr, "Avg...", count, t.categories);
        pr.prline("");
    }
    pr.prtab(40);
    pr.prmark();
    pr.prmovex(xR);
    pr.prunderline();
    pr.prline("");
    rightPart(pr, "Totalt", count, t.categories);
    pr.prline("");
    t.toPay = accountEnd(pr, a, t.categories);
    pr.prfontpop();
    return t;
}

}  // namespace

Text PaymentText(const AnmRec& a) {
    const Text giro = a.OrgGiroKind() == 0 ? "postgiro " + quoted(a.OrgPostgiro())
                                           : "bankgiro " + quoted(a.OrgBankgiro());
    // The search covers the giro that was chosen by kind, in upper case, so a postgiro field
    // holding "Faktureras" counts as invoiced when the kind is 0.
    const bool invoiced = UpperText(giro).find("FAKTUR") != Text::npos ||
                          (TrimRight(a.OrgPostgiro()).empty() && TrimRight(a.OrgBankgiro()).empty());
    if (invoiced) return "Avgiften faktureras klubbadressen";
    return "Avgiften betalas till " + giro;
}

Text EndLine(int colChars) {
    Text line(static_cast<std::size_t>(colChars > 0 ? colChars : 0), '=');
    const Text slut = " SLUT ";
    // The text starts at index 7, the eighth character, and is cut at the end of a narrow line: a
    // width of 10 gives "======= SL". A width of 0 or less gives an empty line.
    for (std::size_t i = 0; i < slut.size() && 7 + i < line.size(); ++i) line[7 + i] = slut[i];
    return line;
}

bool PrintEntryLetter(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, const AnmRec& a,
                      const LagRec* team, MemberSource& members, int32_t count, int32_t of, LetterTotals* totals) {
    // Each letter is a document of its own, named after its competition.
    pr.setPartName(TrimRight(a.CompDate()) + " " + TrimRight(a.CompName()));
    // prexit is called at the end whether or not this succeeds; totals is written only when it
    // does.
    const bool opened = pr.prinit(kTitle, settings);
    if (opened) {
        LetterTotals t;
        pr.prstatus(1, kTitle);
        pr.prprogress(count, of);
        pr.prstatus(2, a.CompDate() + " " + a.Organiser());
        pr.prfont('B');
        pr.prlines("", 3);
        pr.prline(Text("Anmälan: "_ansi) + quoted(club.Klubbnamn()));
        pr.prline(quoted(a.Organiser()) + " " + a.CompWeekday() + " " + a.CompDate());
        pr.prline(quoted(a.CompName()) + " ");
        pr.prfontpop();
        pr.prlines("", 1);
        pr.prline("");
        if (a.TeamRecNo() > 0) {
            PrintEntryHeading(pr, club, a, true);
            // team is null when the team record could not be read. The heading and the account are
            // printed all the same, since they need only the competition record.
            if (team)
                for (int i = 1; i <= lag::kSlots; ++i) {
                    const TeamSlot s = team->Slot(i);
                    // A slot with a class but no teams is still printed; one with neither is
                    // passed over.
                    if (s.Teams() > 0 || !TrimRight(s.TeamClass()).empty()) PrintTeamRow(pr, a, s);
                    if (pr.praborted()) break;
                }
            t = PrintTeamAccounting(pr, club, a);
        } else {
            PrintEntryHeading(pr, club, a, false);
            const FeeTable fees = BuildFeeTable(a);
            int e[3] = {0, 0, 0};
            bool classMark = false;
            int32_t k = 0;
            for (int i = 1; i <= anm::kSlots && !pr.praborted(); ++i) {
                const EntrySlot s = a.Entry(i);
                // Empty slots can lie between used ones, so they are skipped and do not end the
                // list. k counts the used ones.
                if (s.MemberRecNo() <= 0) continue;
                ++k;
                MedlRec m;
                if (!members.ReadMemberByNumber(s.MemberRecNo(), m)) {
                    BlankMember(m);
                    m.setLnr(kUnknownLnr);
                    m.setFörnamn(kUnknownFirst);
                    m.setEfternamn(kUnknownLast);
                }
                e[0] += s.Extra1() ? 1 : 0;
                e[1] += s.Extra2() ? 1 : 0;
                e[2] += s.Extra3() ? 1 : 0;
                // One differing class is enough to bring the footnote that explains the star.
                if (PrintEntryRow(pr, a, s, m, fees.at(s.Late(), s.FeeCat()))) classMark = true;
            }
            t = PrintAccounting(pr, club, a, e, classMark);
            t.entries = k;
        }
        if (totals) *totals = t;
        pr.prpictures();
    }
    pr.prexit(false);
    return opened;
}

int32_t PrintEntryLetters(PrintEngine& pr, const UtskrInst& settings, Ui& ui, const InfoRec& club,
                          CompetitionSource& competitions, MemberSource& members,
                          const std::vector<int32_t>& recNos) {
    int32_t printed = 0;
    const auto n = static_cast<int32_t>(recNos.size());
    // On the screen the letters are one preview, not a window each.
    std::optional<PrintEngine::Binder> onePreview;
    // The binder is made only for a preview and lives until the function returns, so it spans the
    // whole loop.
    if (settings.printer().forhandstitt()) onePreview.emplace(pr);
    for (int32_t i = 0; i < n; ++i) {
        AnmRec a;
        // An unreadable competition ends the run, and the letters before it stay counted. An
        // unreadable team record does not: that letter is printed with a null team.
        if (!competitions.ReadCompetitionByNumber(recNos[static_cast<std::size_t>(i)], a)) break;
        LagRec team;
        const bool hasTeam = a.TeamRecNo() > 0 && competitions.ReadTeamByNumber(a.TeamRecNo(), team);
        // A letter whose printer could not be opened is not counted, but the loop goes on to the
        // next unless the print or the progress window was cancelled.
        if (PrintEntryLetter(pr, settings, club, a, hasTeam ? &team : nullptr, members, i + 1, n)) ++printed;
        if (pr.praborted() || ui.progressCancelled()) break;
    }
    return printed;
}

int32_t EntryLetter(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, const InfoRec& club,
                    CompetitionSource& competitions, MemberSource& members) {
    if (competitions.UsedRecords() <= 0) {
        ui.statusLine("Inga tävlingsinbjudningar inmatade!"_ansi);
        return -1;
    }
    MultiPick pick;
    if (!PickCompetitions(ui, picks, competitions, pick, "Välj tävling(ar)"_ansi, 0, 0, kOrderList)) return -1;
    std::vector<int32_t> recNos;
    for (int i = 0; i < pick.MarkedCount(); ++i) {
        AnmRec a;
        const int32_t r = MarkedCompetition(competitions, pick, i, a);
        // A negative number ends the collecting, and the competitions found before it still get
        // their letters.
        if (r < 0) break;
        recNos.push_back(r);
    }
    return PrintEntryLetters(pr, settings, ui, club, competitions, members, recNos);
}

}  // namespace tallux::reports
