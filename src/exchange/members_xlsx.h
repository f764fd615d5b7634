// Klubb ▸ Exportera ▸ Medlemmar som Excel-fil: the club's members as an
// .xlsx workbook of one sheet "Medlemmar", with the CSV file's columns and
// header. Member numbers, postcodes, phone numbers and personnummer are
// text cells (their leading zeros stay, and a cell typed over in a
// spreadsheet program stays text); SI and Emit cards, ranking and the two
// extra numbers are number cells, empty when 0. The header row is frozen
// and every column is as wide as its longest value.
#pragma once

#include <cstdint>
#include <string>

#include "store/ansi.h"

namespace tallux {

class MemberSource;
class Session;

// Writes the workbook to path (UTF-8), whole or not at all. False with the
// reason in `message` (ANSI); `count` gets the members written.
bool WriteMembersXlsx(MemberSource& members, const std::string& path, Text& message, int32_t* count = nullptr);
// The open club's members; on success `message` says how many.
bool WriteMembersXlsxFile(Session& session, const std::string& path, Text& message, int32_t* count = nullptr);

}  // namespace tallux
