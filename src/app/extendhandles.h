// Starting the keyed record engine at program start.
#pragma once

#include <string>
#include <vector>

#include "ui/ui.h"
#include "store/isam.h"

namespace tallux {

inline constexpr int kWantedFileHandles = 38;
inline constexpr int kPageStackPages = 200;
inline constexpr int kHighestWorkstation = 4;

// Starts the engine, in network mode when a parameter contains "/NET" (in
// any case). Returns true when it is ready; otherwise the diagnostic lines
// are written to the text output and the store status says why.
bool Extendhandles(Store& store, const std::vector<std::string>& args, Ui& ui);

}  // namespace tallux
