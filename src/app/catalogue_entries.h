// The entries of the catalogue that both front ends run, kept in this
// folder so that the desktop and tallux-cli run the same objects. The
// catalogue adds them before any entry a front end registers of its own.
#pragma once

#include <vector>

#include "app/catalogue.h"

namespace tallux {

// check, copy, rebuild, repair, init, add-club (file_care_entries.cpp).
void AddFileCareEntries(std::vector<CommandEntry>& list);
// import, import-members, export, write, number-members (exchange_entries.cpp).
void AddExchangeEntries(std::vector<CommandEntry>& list);
// backup, restore, backups (backup_entries.cpp).
void AddBackupEntries(std::vector<CommandEntry>& list);
// iof (iof_entries.cpp).
void AddIofEntries(std::vector<CommandEntry>& list);

}  // namespace tallux
