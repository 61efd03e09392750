// The rows of the tables that follow a set's report block, as the solver computes them and
// output writes them.
#pragma once

namespace vantrel {

/// One row of a table: its point in the report's coordinates and in the free-surface file's.
struct TableRow {
  double X = 0, Y = 0;                  // the report's columns
  double surface_x = 0, surface_y = 0;  // the free-surface file's columns, x/L and 1 - y/h
};

/// The drain between the free-surface tables CDE and GHI, as the free-surface file shows it:
/// from x/L = start_x to x/L = end_x at 1 - y/h = y.
struct SurfaceDrain {
  double start_x = 0, end_x = 0, y = 0;
  bool level = false;  // h1/h exactly 1, level with the water table: GHI shows y/h, not y/(h-h1)
};

}  // namespace vantrel
