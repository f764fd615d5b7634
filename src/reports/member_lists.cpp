/*
 * Prints members as a list in one of two layouts, and supplies the club block, heading, member
 * line and card as blocks that draw into a report already opened. MemberList runs the pick and
 * passes the marked record numbers to PrintMemberList, which opens the report, prints the heading
 * once and then reads and prints one member after another. Heading and member line are built
 * apart, so their font, widths and field order have to be kept in step by hand. The blocks leave
 * the font stack as they found it.
 */
#include "reports/member_lists.h"

#include "ui/picks.h"
#include "members/member_pick.h"
#include "members/member_source.h"
#include "print/engine.h"
#include "store/text.h"

namespace tallux::reports {

namespace {

constexpr std::string_view kTitle = "medlemsrapport";

// The two spaces are the gap between columns and come on top of the width.
void field(PrintEngine& pr, std::string_view text, int width) { pr.prtext(PadSpaces(text, width) + "  "); }
void label(PrintEngine& pr, std::string_view text, int width) { pr.prtext(PadRight(text, '.', width) + "  "); }

// Zero counts as no card and prints as blanks instead of a figure.
Text cardText(int32_t number) {
    if (number != 0) return IntRight(number, 6) + " ";
    return Text(6, ' ') + "  ";
}

// Both forms take nine characters, the label's 7 plus its gap: 1234 gives "( 1234)" and two
// spaces, 0 gives nine blanks.
Text rankingText(int32_t ranking) {
    if (ranking != 0) return "(" + IntRight(ranking, 5) + ")  ";
    return Text(7, ' ') + "  ";
}

}  // namespace

void PrintClubBlock(PrintEngine& pr, const InfoRec& club, bool memberFileOpen) {
    if (!memberFileOpen) return;
    // Pushed twice for the two pops below, one right after the space request and one at the end.
    pr.prfont('N');
    pr.prfont('N');
    pr.prlines("", 2);
    pr.prfontpop();
    pr.prtab(1);
    pr.prtext(club.KlubbNr());
    pr.prtab(5);
    pr.prtext(club.Klubbnamn());
    pr.prline("");
    // The six categories share one line; code A with the number 12 reads "A    12,".
    for (int row = 0; row <= 5; ++row)
        pr.prtext(PadSpaces(club.KategoriKod(row), 2) + IntRight(club.KategoriAntal(row), 5) + ",  ");
    pr.prline("");
    pr.prfontpop();
}

void PrintMemberHeading(PrintEngine& pr, const InfoRec& club, bool memberFileOpen, int mode) {
    PrintClubBlock(pr, club, memberFileOpen);
    // PrintMemberLine makes the same choice; with different fonts the columns would drift away
    // from their labels.
    const char font = mode == kMemberListAll ? 'S' : 'N';
    pr.prfont(font);
    pr.prfont(font);
    pr.prlines("", 2);
    pr.prfontpop();
    pr.prrule();
    // A width or an order changed here must be changed in PrintMemberLine too. There as here, a
    // mode other than kMemberListAll takes the second layout.
    if (mode == kMemberListAll) {
        label(pr, "Lnr", 4);
        label(pr, "Efternamn", 18);
        label(pr, "Förnamn"_ansi, 14);
        label(pr, "Adress", 22);
        label(pr, "Postnr", 7);
        label(pr, "Adrort", 12);
        pr.prline("");
        label(pr, "Telefon", 14);
        label(pr, "Persnr", 11);
        label(pr, "Ut", 2);
        label(pr, "Av", 2);
        label(pr, "Funkt", 8);
        label(pr, "BrickSI", 8);
        label(pr, "BrickEM", 8);
        label(pr, "Klass", 8);
        label(pr, "Ranking", 7);
        pr.prline("");
    } else {
        label(pr, "Efternamn", 18);
        label(pr, "Förnamn"_ansi, 14);
        label(pr, "Persnr", 11);
        pr.prline("");
        label(pr, "Adress", 22);
        label(pr, "Postnr", 7);
        label(pr, "Adrort", 12);
        label(pr, "Telefon", 14);
        pr.prline("");
    }
    pr.prrule();
    pr.prrule();
    pr.prfontpop();
}

void PrintMemberLine(PrintEngine& pr, const MedlRec& m, int mode) {
    pr.prfont(mode == kMemberListAll ? 'S' : 'N');
    pr.prlines(kTitle, 2);
    if (mode == kMemberListAll) {
        field(pr, m.Lnr(), 4);
        field(pr, m.Efternamn(), 18);
        field(pr, m.Förnamn(), 14);
        field(pr, m.Adress(), 22);
        field(pr, m.Postnr(), 7);
        field(pr, m.Adrort(), 12);
        pr.prline("");
        field(pr, m.Telefon(), 14);
        field(pr, m.Persnr(), 11);
        field(pr, m.Ut(), 2);
        field(pr, m.Av(), 2);
        field(pr, m.Funkt(), 8);
        pr.prtext(cardText(m.BrickSI()));
        pr.prtext(cardText(m.BrickEM()));
        field(pr, m.Klass(), 8);
        pr.prtext(rankingText(m.Ranking()));
        pr.prline("");
    } else {
        field(pr, m.Efternamn(), 18);
        field(pr, m.Förnamn(), 14);
        field(pr, m.Persnr(), 11);
        pr.prline("");
        field(pr, m.Adress(), 22);
        field(pr, m.Postnr(), 7);
        field(pr, m.Adrort(), 12);
        field(pr, m.Telefon(), 14);
        pr.prline("");
    }
    pr.prrule();
    pr.prfontpop();
}

void PrintMemberCard(PrintEngine& pr, const MedlRec& m) {
    pr.prfont('N');
    // Twelve matches the prline calls below; a further line needs a larger number here to keep the
    // card on one page.
    pr.prlines("", 12);
    pr.prrule();
    pr.prline("Personnr    : " + m.Persnr());
    pr.prline("Namn        : " + m.Förnamn() + " " + m.Efternamn());
    pr.prline("Adress      : " + m.Adress());
    pr.prline("Ort         : " + m.Postnr() + " " + m.Adrort());
    pr.prline("Telefon     : " + m.Telefon());
    pr.prline("Utdelnkod   : " + m.Ut());
    pr.prline("Avgkod      : " + m.Av());
    pr.prline(Text("Funktionär  : "_ansi) + m.Funkt());
    pr.prline("Bricknummersi : " + cardText(m.BrickSI()));
    pr.prline("Bricknummeremit " + cardText(m.BrickEM()));
    pr.prline("Klass       : " + m.Klass());
    pr.prline("Ranking     : " + rankingText(m.Ranking()));
    pr.prrule();
    pr.prfontpop();
}

int32_t PrintMemberList(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, bool memberFileOpen,
                        MemberSource& members, const std::vector<int32_t>& recNos, int mode) {
    int32_t count = -1;
    if (pr.prinit(kTitle, settings)) {
        pr.prstatus(1, kTitle);
        pr.prfont('B');
        pr.prlines("", 1);
        pr.prline(kTitle);
        pr.prfontpop();
        pr.prlines("", 1);
        pr.prline("");
        PrintMemberHeading(pr, club, memberFileOpen, mode);
        // Set only after the printer has opened, so 0 means a report without members and -1 no
        // report.
        count = 0;
        const auto n = static_cast<int32_t>(recNos.size());
        for (int32_t i = 0; i < n; ++i) {
            MedlRec m;
            // Stops rather than skips: if the third of five members cannot be read, two are
            // printed and the closing line says 2.
            if (!members.ReadMemberByNumber(recNos[static_cast<std::size_t>(i)], m)) break;
            ++count;
            pr.prprogress(i + 1, n);
            pr.prstatus(2, m.Förnamn() + " " + m.Efternamn());
            PrintMemberLine(pr, m, mode);
            // Tested after the line is printed, so that member is in the count; the closing line
            // follows an abort as well.
            if (pr.praborted()) break;
        }
        pr.prlines("", 1);
        pr.prline("Antal utskrivna medlemmar:" + IntRight(count, 3));
        pr.prpictures();
    }
    pr.prexit(false);
    return count;
}

MemberPickOptions MemberListPickOptions() {
    MemberPickOptions o;
    o.sortWanted = true;
    o.askSort = true;
    return o;
}

bool MemberList(int mode, PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks,
                MemberSource& members, InfoRec& club, bool memberFileOpen, const MemberPickOptions& options) {
    MultiPick pick;
    // The club record is handed to the pick directly and not put back afterwards, unlike in
    // PickReportMembers.
    if (!PickMembers(ui, picks, members, club, pick, "Välj medlem(mar)"_ansi, options)) return false;
    std::vector<int32_t> recNos;
    for (int i = 0; i < pick.MarkedCount(); ++i) recNos.push_back(pick.MarkedRecord(i));
    // The returned count is dropped: true says that the pick went through, not that anything was
    // printed.
    PrintMemberList(pr, settings, club, memberFileOpen, members, recNos, mode);
    return true;
}

}  // namespace tallux::reports
