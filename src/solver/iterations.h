// Integration of the pair 1/d(t), t/d(t) over [a, b] with singular ends: each half of the
// interval is covered by pieces that halve in length toward its end, until the last piece adds
// no more than `accuracy` of the half's sum.
#pragma once

#include "model/state.h"
#include "solver/integrate.h"
#include "streams/text_stream.h"

namespace vantrel {

/// How a call of Iterations ended; on failure S1 and S2 hold what the set report prints.
enum class IterationsEnd {
  done,
  failed,            // S1 and S2 written (0, or the sums so far)
  failed_unwritten,  // Integrate failed in the lower half: S1 and S2 as they were
};

/// Refines the pair over [a, b] toward both ends, where d may vanish, by Integrate on pieces
/// that halve: S1 = integral of 1/d, S2 = integral of t/d, d built from `roots`. The lower half
/// takes at most 50 pieces, the upper half at most max_main_iterations. False after a failure,
/// its message on `err`; S1 and S2 then hold what the set report prints: unchanged when
/// Integrate failed in the lower half, 0 when that half reached its limit, the upper half's
/// completed pieces when Integrate failed there, every piece when the upper half reached its
/// limit.
IterationsEnd Iterations(double a, double b, const Roots& roots, const Settings& settings,
                         double& S1, double& S2, TextStream& err);

}  // namespace vantrel
