// Invariants shared by the fuzz targets; a violation aborts, which the fuzzer reports.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "model/state.h"

namespace vantrel {

inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

inline void check_settings(const Settings& s) {
  require(s.accuracy >= 1e-14 && s.accuracy <= 0.5, "accuracy range");
  require(s.seepage_accuracy >= 1e-14 && s.seepage_accuracy <= 0.5, "seepage accuracy range");
  require(s.max_main_iterations >= 2 && s.max_main_iterations <= 10000, "iterations range");
  require(s.points >= 4 && s.points <= 30000, "points range");
  require(s.surface_points >= 2 && s.surface_points <= 20000, "surface points range");
  for (int v : {s.trace, s.free_surface_output, s.no_drain_output}) {
    require(v >= -32767 && v <= 32767, "16-bit setting");
  }
}

inline void check_accepted_set(const CaseRecord& r) {
  require(r.L_h > 0 && r.L_h <= 1e20, "L/h bound");
  require(r.B_h > 0 && r.B_h <= 1e8, "B/h bound");
  require(r.L1_L > 0 && r.L1_L < 1, "L1/L bound");
  require(r.L1_h == r.L1_L * r.L_h, "L1/h derived");
  require(r.b_h > 0 && r.b_h <= r.L_h - r.L1_h, "b/h bound");
  require(r.h1_h >= -100 && r.h1_h <= 100, "h1/h bound");
}

}  // namespace vantrel
