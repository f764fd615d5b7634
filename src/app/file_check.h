// The check of a data directory (tallux-cli check, Klubb ▸ Filvård ▸
// Kontrollera): every file block opened read-only and checked (record
// length, slots, live records, index entries, and whether the index matches
// the data: every live record's key present once, no key for a deleted
// record, keys in order), then what lies between the files (entry rows and
// team references, the club record's counts and year statistics), and a
// copy into the directory that was not finished. Nothing is written.
#pragma once

#include <functional>
#include <string>

namespace tallux {

// One line of the report (UTF-8).
using CheckLine = std::function<void(const std::string& utf8)>;

enum class CheckResult {
    Whole,       // every file whole ("Alla filer är hela.")
    Faults,      // something is inconsistent, or there are no data files
    Unreadable,  // the directory cannot be read; the reason in error
};

CheckResult CheckDataDirectory(const std::string& dir, const CheckLine& line, std::string& error);

}  // namespace tallux
