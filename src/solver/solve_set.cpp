/*
 * Iterates the two discharges to a fixed point: each pass derives tc, tg and ti from the last
 * qc/kh and qd/kh, evaluates ten integrals in two batches and turns them into new discharges. The
 * second batch waits for tf, which comes out of integrals of the first. Results gather in one
 * SetResult whose inherited bits start all set and are cleared as fields get values of their own,
 * so a failure at any point can fill the rest from the previous set.
 */
#include "solver/solve_set.h"

#include <cmath>
#include <string_view>

#include "model/carried_fields.h"
#include "model/messages.h"
#include "solver/iterations_batch.h"

namespace vantrel {
namespace {

void write_trace_line(const SetResult& c, TextStream& trace) {
  const std::string_view sep = column_separator;
  trace << c.main_iterations << sep << c.tc << sep << c.tf << sep << c.tg << sep << c.ti << sep
        << c.qc_kh << sep << c.qci_kh << sep << c.hf_h << sep << c.qd_kh << sep << c.I3 << sep
        << c.I4 << sep << c.I9 << sep << c.I10;
  trace.line_feed();
}

/// Takes call i of `batch` into the pair S1, S2 of integral n; false when the call failed.
bool take_pair(const IterationsBatch& batch, std::size_t i, int n, double& S1, double& S2,
               SetResult& c, TextStream& err) {
  // A call that failed after writing its pair still leaves values of this set, so the bits are
  // cleared for every end but failed_unwritten, before the failure is told.
  const IterationsEnd end = batch.take(i, S1, S2, err);
  if (end != IterationsEnd::failed_unwritten) {
    c.inherited &= ~(carries_integral(n) | carries_integral(n + 1));
  }
  return end == IterationsEnd::done;
}

// The change is taken against the new value: 0.50 to 0.51 gives about 0.0196. From a previous 0 it
// is 1, and 0 after 0 gives NaN, which compares false.
bool relative_change_within(double value, double previous, double tolerance) {
  return std::fabs((value - previous) / value) <= tolerance;
}

}  // namespace

SetResult solve_set(const Settings& settings, const SetInputs& in, const SetResult& previous,
                    TextStream& err, TextStream& trace, ParallelFor& parallel) {
  // Results, set_error and the pass count start afresh; nothing else is written yet.
  SetResult c;
  c.inherited = carries_all;
  c.main_iterations = 1;
  auto fail = [&c, &previous] {
    c.set_error = 1;
    return carry_from(c, previous);
  };
  double previous_qc_kh = 0;
  double previous_qd_kh = 0;

  for (;;) {
    // The divisor is the numerator of rc plus L1/h. With B/h = 2, qc/kh = 0.5 and L1/h = 1.5 it is
    // 3, so rc = 0.5 and tc = 0.25.
    const double divisor = 0.5 * in.B_h + c.qc_kh + in.L1_h;
    const double rc = (0.5 * in.B_h + c.qc_kh) / divisor;
    const double rg = (0.5 * in.B_h + c.qd_kh + in.b_h + in.L1_h) / divisor;
    const double ri = (0.5 * in.B_h + c.qd_kh + in.L_h) / divisor;
    c.tc = rc * rc;
    c.tg = rg * rg;
    c.ti = ri * ri;

    // I3/I4, I9/I10 and I1/I2 need only tc, tg and ti; I5..I8 need tf as well. Each group may
    // run at once; results and messages are taken in the order of the calls.
    IterationsBatch before_tf(settings, roots_of(c));
    before_tf.add(c.tc, 1);
    before_tf.add(c.tg, c.ti);
    before_tf.add(0, c.tc);
    before_tf.run(parallel);
    if (!take_pair(before_tf, 0, 3, c.I3, c.I4, c, err)) return fail();
    if (!take_pair(before_tf, 1, 9, c.I9, c.I10, c, err)) return fail();
    // Solves (I3 tf - I4) / D = h1/h for tf, with the D computed further down.
    c.tf = ((c.I4 - c.I10) * in.h1_h - c.I4) / ((c.I3 - c.I9) * in.h1_h - c.I3);
    c.inherited &= ~carries_tf;
    if (!take_pair(before_tf, 2, 1, c.I1, c.I2, c, err)) return fail();

    enum { CE, EG, GI } formulas;
    switch (point_f(c.tf, c.tg)) {
      case PointF::CE:
        formulas = CE;
        break;
      case PointF::EG:
        formulas = EG;
        break;
      default:
        formulas = GI;
        break;
    }
    // Built only now, so that roots_of gets this pass's tf. In each case the two stretches join
    // end to end, with tf as their start, middle or end.
    IterationsBatch stretches(settings, roots_of(c));
    switch (formulas) {
      case CE:
        stretches.add(c.tf, 1);
        stretches.add(1, c.tg);
        break;
      case EG:
        stretches.add(1, c.tf);
        stretches.add(c.tf, c.tg);
        break;
      case GI:
        stretches.add(1, c.tg);
        stretches.add(c.tg, c.tf);
        break;
    }
    stretches.run(parallel);
    if (!take_pair(stretches, 0, 5, c.I5, c.I6, c, err)) return fail();
    if (!take_pair(stretches, 1, 7, c.I7, c.I8, c, err)) return fail();

    const double D = (c.I3 - c.I9) * c.tf + (c.I10 - c.I4);
    c.qc_kh = (c.I1 * c.tf - c.I2) / D;
    // In all three cases qd/kh is qc/kh less the terms over 1 to tg, which tf splits in two for
    // EG. The stretch outside that range, in CE and GI, lowers hf/h below h1/h by its term; EG has
    // none.
    switch (formulas) {
      case CE:
        c.qci_kh = 0;
        c.hf_h = in.h1_h - (c.I5 * c.tf - c.I6) / D;
        c.qd_kh = c.qc_kh - (c.I7 * c.tf - c.I8) / D;
        break;
      case EG:
        c.qci_kh = (c.I5 * c.tf - c.I6) / D;
        c.hf_h = in.h1_h;
        c.qd_kh = c.qc_kh - (c.I7 * c.tf - c.I8) / D - c.qci_kh;
        break;
      case GI:
        c.qci_kh = (c.I5 * c.tf - c.I6) / D;
        c.hf_h = in.h1_h - (c.I7 * c.tf - c.I8) / D;
        c.qd_kh = c.qc_kh - c.qci_kh;
        break;
    }
    if (settings.trace != 0) write_trace_line(c, trace);

    // A result that is not a finite number never counts as converged: the pass limit fails it.
    const bool finite = std::isfinite(c.qc_kh) && std::isfinite(c.qci_kh) &&
                        std::isfinite(c.hf_h) && std::isfinite(c.qd_kh) && std::isfinite(c.tf);
    if (finite && relative_change_within(c.qc_kh, previous_qc_kh, settings.seepage_accuracy) &&
        relative_change_within(c.qd_kh, previous_qd_kh, settings.seepage_accuracy)) {
      return c;
    }
    // Tested after convergence, so a set that converges on the last allowed pass still succeeds.
    if (c.main_iterations >= settings.max_main_iterations) {
      err << messages::kPassLimitError << settings.max_main_iterations << messages::kPassLimit;
      return fail();
    }
    previous_qc_kh = c.qc_kh;
    previous_qd_kh = c.qd_kh;
    ++c.main_iterations;
  }
}

}  // namespace vantrel
