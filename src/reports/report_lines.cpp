/*
 * Shared pieces for the printed reports: text placed at a column, the club's address table built
 * on that, and an entry address joined into one string.
 */
#include "reports/report_lines.h"

#include "print/engine.h"
#include "store/anmrec.h"
#include "store/records.h"

namespace tallux::reports {

void at(PrintEngine& pr, int c, std::string_view s) {
    pr.prtab(c);
    pr.prtext(s);
}

Text EntryAddressLine(const AnmRec& a) {
    Text out;
    for (int line = 1; line <= 4; ++line) {
        const Text t = TrimRight(a.EntryAddress(line));
        if (t.find_first_not_of(' ') == Text::npos) continue;
        // The separator goes in front of later parts only, so "A", blank, "B" gives "A, B".
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

void PrintClubAddresses(PrintEngine& pr, const InfoRec& club) {
    // Integer thirds of the line: 90 characters give columns 30 and 60.
    const int c3 = pr.prcolchars() / 3, c23 = 2 * c3;
    at(pr, 1, "Klubbadress");
    at(pr, c3, "Startlistemottagare");
    at(pr, c23, "Resultatmottagare");
    pr.prline("");
    for (int j = 1; j <= 4; ++j) {
        at(pr, 1, club.Klubbadress(j));
        at(pr, c3, club.Startlistemottagare(j));
        at(pr, c23, club.Resultatlistemottagare(j));
        pr.prline("");
    }
    pr.prrule();
    pr.prrule();
}

}  // namespace tallux::reports
