// The import and export benchmarks against their sqlite3 peers.
#pragma once

namespace tallux::bench {
// The ratios of the medians, after the run.
void PrintExchangeRatios();
}  // namespace tallux::bench
