// Reads a spreadsheet's first sheet as a table of cells: a CSV file (";",
// "," or tab between fields, told from its first line; quoted fields; UTF-8
// with or without a byte-order mark, UTF-16 with one, or else
// Windows-1252) or an .xlsx workbook (its first sheet, through libarchive's
// zip reader and libxml2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/ansi.h"

namespace tallux {

struct SheetCell {
    std::string text;     // UTF-8; a number cell in decimal ("8", "12.5")
    bool number = false;  // an .xlsx number cell
};
using SheetRow = std::vector<SheetCell>;

struct SheetTable {
    std::vector<SheetRow> rows;  // row 0 is the header row
    std::string kind;            // what was read, for the report (UTF-8): "CSV-fil (semikolon, UTF-8)"
};

// Larger files are refused.
inline constexpr std::size_t kSheetMaxBytes = std::size_t{32} << 20;

// The file at path (UTF-8). False with the reason (UTF-8).
bool ReadSheetFile(const std::string& path, SheetTable& table, std::string& error);
bool ParseCsvSheet(std::string_view bytes, SheetTable& table, std::string& error);
bool ParseXlsxSheet(std::string_view bytes, SheetTable& table, std::string& error);

}  // namespace tallux
