// The import and export benchmarks against their sqlite3 peers.
#pragma once

namespace tallux::bench {
// The ratios of the medians, after the run.
void PrintExchangeRatios();
// The reports against their QPdfWriter floors (bench_print.cpp).
void PrintPrintRatios();
// A small report as a whole process against its floor (bench_start.cpp).
void PrintStartRatios();
}  // namespace tallux::bench
