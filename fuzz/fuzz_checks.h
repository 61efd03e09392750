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

inline bool same_integer_settings(const Settings& x, const Settings& y) {
  return x.max_main_iterations == y.max_main_iterations && x.points == y.points &&
         x.surface_points == y.surface_points && x.trace == y.trace &&
         x.free_surface_output == y.free_surface_output && x.no_drain_output == y.no_drain_output;
}

}  // namespace vantrel
