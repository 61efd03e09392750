#include "solver/solve_set.h"

#include <cmath>
#include <string_view>

#include "solver/iterations.h"

namespace vantrel {
namespace {

void write_trace_line(const CaseRecord& c, TextStream& trace) {
  const std::string_view sep = column_separator;
  trace << c.main_iterations << sep << c.tc << sep << c.tf << sep << c.tg << sep << c.ti << sep
        << c.qc_kh << sep << c.qci_kh << sep << c.hf_h << sep << c.qd_kh << sep << c.I3 << sep
        << c.I4 << sep << c.I9 << sep << c.I10;
  trace.line_feed();
}

bool relative_change_within(double value, double previous, double tolerance) {
  return std::fabs((value - previous) / value) <= tolerance;
}

}  // namespace

void solve_set(const Settings& settings, CaseRecord& c, Streams& streams) {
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

    const Roots roots = roots_of(c);
    auto integrate = [&](double a, double b, double& S1, double& S2) {
      if (Iterations(a, b, roots, settings, S1, S2, err)) return true;
      c.set_error = 1;
      return false;
    };
    if (!integrate(c.tc, 1, c.I3, c.I4) || !integrate(c.tg, c.ti, c.I9, c.I10)) return;
    c.tf = ((c.I4 - c.I10) * c.h1_h - c.I4) / ((c.I3 - c.I9) * c.h1_h - c.I3);
    if (!integrate(0, c.tc, c.I1, c.I2)) return;

    enum { CE, EG, GI } point_f;
    if (c.tf < 1) {
      point_f = CE;
    } else if (c.tf < c.tg) {
      point_f = EG;
    } else {
      point_f = GI;
    }
    bool integrated = false;
    switch (point_f) {
      case CE:
        integrated = integrate(c.tf, 1, c.I5, c.I6) && integrate(1, c.tg, c.I7, c.I8);
        break;
      case EG:
        integrated = integrate(1, c.tf, c.I5, c.I6) && integrate(c.tf, c.tg, c.I7, c.I8);
        break;
      case GI:
        integrated = integrate(1, c.tg, c.I5, c.I6) && integrate(c.tg, c.tf, c.I7, c.I8);
        break;
    }
    if (!integrated) return;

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
