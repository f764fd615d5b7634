// Lines the printed reports share.
#pragma once

#include <string_view>

#include "store/text.h"

namespace tallux {
class PrintEngine;
struct InfoRec;
struct AnmRec;
}  // namespace tallux

namespace tallux::reports {

// Text s at column c of the current line.
void at(PrintEngine& pr, int c, std::string_view s);

// The club's three address blocks side by side (Klubbadress,
// Startlistemottagare, Resultatmottagare: a heading line and four lines),
// then two rules.
void PrintClubAddresses(PrintEngine& pr, const InfoRec& club);

// The competition's entry address on one line: the lines that hold text,
// joined by ", " (empty when none does).
Text EntryAddressLine(const AnmRec& a);

}  // namespace tallux::reports
