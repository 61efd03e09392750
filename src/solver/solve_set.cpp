#include "solver/solve_set.h"

#include <cmath>
#include <string_view>

#include "solver/iterations_batch.h"

namespace vantrel {
namespace {

void write_trace_line(const CaseRecord& c, TextStream& trace) {
  const std::string_view sep = column_separator;
  trace << c.main_iterations << sep << c.tc << sep << c.tf << sep << c.tg << sep << c.ti << sep
        << c.qc_kh << sep << c.qci_kh << sep << c.hf_h << sep << c.qd_kh << sep << c.I3 << sep
        << c.I4 << sep << c.I9 << sep << c.I10;
  trace.line_feed();
}

void fail(CaseRecord& c) {
  c.set_error = 1;
}

bool relative_change_within(double value, double previous, double tolerance) {
  return std::fabs((value - previous) / value) <= tolerance;
}

}  // namespace

void solve_set(const Settings& settings, CaseRecord& c, Streams& streams, ParallelFor* parallel) {
  TextStream& err = streams.err;
  double previous_qc_kh = 0;
  double previous_qd_kh = 0;
  c.qd_kh = 0;
  c.hf_h = 0;
  c.qci_kh = 0;
  c.qc_kh = 0;
  c.set_error = 0;
  c.main_iterations = 1;

  for (;;) {
    const double divisor = 0.5 * c.B_h + c.qc_kh + c.L1_h;
    const double rc = (0.5 * c.B_h + c.qc_kh) / divisor;
    const double rg = (0.5 * c.B_h + c.qd_kh + c.b_h + c.L1_h) / divisor;
    const double ri = (0.5 * c.B_h + c.qd_kh + c.L_h) / divisor;
    c.tc = rc * rc;
    c.tg = rg * rg;
    c.ti = ri * ri;

    // I3/I4, I9/I10 and I1/I2 need only tc, tg and ti; I5..I8 need tf as well. Each group may
    // run at once; results and messages are taken in the order of the calls.
    IterationsBatch roots(settings, c, err, parallel);
    roots.add(c.tc, 1, c.I3, c.I4);
    roots.add(c.tg, c.ti, c.I9, c.I10);
    roots.add(0, c.tc, c.I1, c.I2);
    roots.run();
    if (!roots.take(0, c.I3, c.I4)) return fail(c);
    if (!roots.take(1, c.I9, c.I10)) return fail(c);
    c.tf = ((c.I4 - c.I10) * c.h1_h - c.I4) / ((c.I3 - c.I9) * c.h1_h - c.I3);
    if (!roots.take(2, c.I1, c.I2)) return fail(c);

    enum { CE, EG, GI } point_f;
    if (c.tf < 1) {
      point_f = CE;
    } else if (c.tf < c.tg) {
      point_f = EG;
    } else {
      point_f = GI;
    }
    IterationsBatch stretches(settings, c, err, parallel);
    switch (point_f) {
      case CE:
        stretches.add(c.tf, 1, c.I5, c.I6);
        stretches.add(1, c.tg, c.I7, c.I8);
        break;
      case EG:
        stretches.add(1, c.tf, c.I5, c.I6);
        stretches.add(c.tf, c.tg, c.I7, c.I8);
        break;
      case GI:
        stretches.add(1, c.tg, c.I5, c.I6);
        stretches.add(c.tg, c.tf, c.I7, c.I8);
        break;
    }
    stretches.run();
    if (!stretches.take(0, c.I5, c.I6)) return fail(c);
    if (!stretches.take(1, c.I7, c.I8)) return fail(c);

    const double D = (c.I3 - c.I9) * c.tf + (c.I10 - c.I4);
    c.qc_kh = (c.I1 * c.tf - c.I2) / D;
    switch (point_f) {
      case CE:
        c.qci_kh = 0;
        c.hf_h = c.h1_h - (c.I5 * c.tf - c.I6) / D;
        c.qd_kh = c.qc_kh - (c.I7 * c.tf - c.I8) / D;
        break;
      case EG:
        c.qci_kh = (c.I5 * c.tf - c.I6) / D;
        c.hf_h = c.h1_h;
        c.qd_kh = c.qc_kh - (c.I7 * c.tf - c.I8) / D - c.qci_kh;
        break;
      case GI:
        c.qci_kh = (c.I5 * c.tf - c.I6) / D;
        c.hf_h = c.h1_h - (c.I7 * c.tf - c.I8) / D;
        c.qd_kh = c.qc_kh - c.qci_kh;
        break;
    }
    if (settings.trace != 0) write_trace_line(c, streams.trace_file);

    // A result that is not a finite number never counts as converged: the pass limit fails it.
    const bool finite = std::isfinite(c.qc_kh) && std::isfinite(c.qci_kh) &&
                        std::isfinite(c.hf_h) && std::isfinite(c.qd_kh) && std::isfinite(c.tf);
    if (finite && relative_change_within(c.qc_kh, previous_qc_kh, settings.seepage_accuracy) &&
        relative_change_within(c.qd_kh, previous_qd_kh, settings.seepage_accuracy)) {
      return;
    }
    if (c.main_iterations >= settings.max_main_iterations) {
      err << "\t\t\nERROR: " << settings.max_main_iterations
          << " Main Iterations are already done...\nDiscountinuing this set...\n";
      c.set_error = 1;
      return;
    }
    previous_qc_kh = c.qc_kh;
    previous_qd_kh = c.qd_kh;
    ++c.main_iterations;
  }
}

}  // namespace vantrel
