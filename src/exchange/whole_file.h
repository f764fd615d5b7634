// Output files written whole: the bytes go to a new file beside the target,
// are synced, and only then take the target's name, so a failed or cut-off
// write never leaves half a file where the user expects one.
#pragma once

#include <string>
#include <string_view>

namespace tallux {

// path is a file-system path (UTF-8). False with an errno in `err` when the
// file could not be written; the target is then as it was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, int& err);

// The whole file (at most maxBytes; larger gives EFBIG). False with an errno.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes, int& err);

}  // namespace tallux
