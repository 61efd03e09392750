// The carry from one set to the next, the one place that says which fields a set takes from
// the set before it. The first pass of a set writes tc, tg and ti before anything can fail, and
// tf and the integrals one call after another; a set whose first pass fails keeps the fields
// that pass had not yet written as the set before it left them (set 1: zeros). Every later
// pass starts with all of them written, so only a first-pass failure depends on its predecessor.
#pragma once

#include "model/state.h"

namespace vantrel {

/// Bits of SetResult::inherited, one per field a first pass may leave unwritten.
enum CarriedField : unsigned {
  carries_tf = 1u << 0,
  carries_I1 = 1u << 1,  // I1..I10 follow at the next bits
  carries_all = (1u << 11) - 1,
};

/// The bit of integral I(n), n = 1..10.
constexpr unsigned carries_integral(int n) {
  return carries_I1 << (n - 1);
}

/// `own` with its inherited fields taken from `previous`, the result of the set before it.
inline SetResult carry_from(SetResult own, const SetResult& previous) {
  if (own.inherited == 0) return own;
  double* const fields[] = {&own.tf, &own.I1, &own.I2, &own.I3, &own.I4, &own.I5,
                            &own.I6, &own.I7, &own.I8, &own.I9, &own.I10};
  const double values[] = {previous.tf, previous.I1, previous.I2, previous.I3,
                           previous.I4, previous.I5, previous.I6, previous.I7,
                           previous.I8, previous.I9, previous.I10};
  for (unsigned bit = 0; bit < 11; ++bit) {
    if ((own.inherited & (1u << bit)) != 0) *fields[bit] = values[bit];
  }
  return own;
}

/// True when the result of a set cannot be known before the result of the set before it.
inline bool needs_previous(const SetResult& result) {
  return result.inherited != 0;
}

}  // namespace vantrel
