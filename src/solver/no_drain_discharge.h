// The discharge of the comparison case: the same cell without its intermediate drain, where
// qc/kh = K(k')/K(k) with k = 1/r and r = (B/2 + Q + L) / (B/2 + Q) depending on Q itself.
#pragma once

#include "elliptic/carlson_rf.h"
#include "model/state.h"

namespace vantrel {

/// The fixed point Q and the last pass's r² and k' of the table that follows.
struct NoDrainDischarge {
  double Q = 0, r2 = 0, k_prime = 0;
};

/// Iterates Q from 0 until it changes by at most seepage_accuracy relative (at most 1000
/// passes). False when an elliptic integral met the fatal numeric error (then in `error`).
bool no_drain_discharge(const Settings& settings, const SetInputs& inputs, NumericError& error,
                        NoDrainDischarge& discharge);

}  // namespace vantrel
