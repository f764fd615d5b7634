// Klubb ▸ Exportera ▸ Medlemmar som CSV-fil: the club's members as a
// spreadsheet file — UTF-8 with a byte-order mark, fields separated by
// semicolons (what Swedish spreadsheet programs open directly), quoted where
// a field holds a semicolon, a comma, a double quote, a line break or blanks
// at its ends, lines ended by CR LF, and a header row with the columns' names
// as users read them ("Medlemsnr", "Efternamn", "Förnamn" ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

class MemberSource;
class Session;

// One field as it stands in the file (UTF-8 in, UTF-8 out).
std::string CsvField(std::string_view utf8);
// The header row's field names (UTF-8), in column order.
const std::vector<std::string>& MemberCsvHeader();
// The whole file: byte-order mark, header row and one row per member in key
// order. `count` gets the number of members written.
std::string BuildMembersCsv(MemberSource& members, int32_t* count = nullptr);

// Writes the open club's members to path (UTF-8), whole or not at all. False
// with the reason in `message` (ANSI); on success `message` says how many.
bool WriteMembersCsvFile(Session& session, const std::string& path, Text& message, int32_t* count = nullptr);

}  // namespace tallux
