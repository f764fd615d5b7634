// The entry letter "anmälan" (Utskrifter ▸ Anmälningsbrev, Alt+B): for each
// picked competition a print job of its own with the organiser's address
// block, the club's entries with their fees and the account "Redovisning"
// that totals the fees by category from the competition's counters, adds the
// extra fees and the start-list and result-list fees and says how the amount
// is paid.
#pragma once

#include <cstdint>
#include <vector>

#include "store/anmrec.h"
#include "store/lagrec.h"
#include "store/money.h"
#include "store/records.h"

namespace tallux {

class CompetitionSource;
class MemberSource;
class PickPort;
class PrintEngine;
class Ui;
class UtskrInst;

namespace reports {

// What one letter totals, for the caller and the tests.
struct LetterTotals {
    int32_t entries = 0;       // individual entries printed (team letters: 0)
    Money extras;              // the extra fees of the account
    Money categories;          // the category (or team) sum of the account
    Money toPay;               // "Att betala"
};

// The payment text of a competition: "Avgiften faktureras klubbadressen" when
// the organiser invoices (the giro text holds "faktur" in any case, or both
// giro numbers are empty), otherwise "Avgiften betalas till " and the giro.
Text PaymentText(const AnmRec& a);

// The end line: "=" across the column with " SLUT " at characters 8 to 13.
Text EndLine(int colChars);

// One letter for the competition (with its team record when TeamRecNo is
// above 0) as a print job of its own. False when the printer could not be
// opened (nothing was printed then).
bool PrintEntryLetter(PrintEngine& pr, const UtskrInst& settings, const InfoRec& club, const AnmRec& a,
                      const LagRec* team, MemberSource& members, int32_t count, int32_t of,
                      LetterTotals* totals = nullptr);

// The letters of the competitions with these record numbers, in this order;
// stops after a cancelled print or progress window. Returns the number of
// letters printed.
int32_t PrintEntryLetters(PrintEngine& pr, const UtskrInst& settings, Ui& ui, const InfoRec& club,
                          CompetitionSource& competitions, MemberSource& members,
                          const std::vector<int32_t>& recNos);

// The whole command: "Inga tävlingsinbjudningar inmatade!" when the year has
// no competition, else the pick "Välj tävling(ar)" and a letter for each
// marked competition. Returns the number of letters printed, -1 when
// nothing was picked.
int32_t EntryLetter(PrintEngine& pr, const UtskrInst& settings, Ui& ui, PickPort& picks, const InfoRec& club,
                    CompetitionSource& competitions, MemberSource& members);

}  // namespace reports
}  // namespace tallux
