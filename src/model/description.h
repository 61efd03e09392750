// The program's description of its input and results: the settings, the ratios of an input set
// with their bounds, the derived L1/h and the results. The reader checks against these tables,
// --describe prints them, and the clients take the bounds from there.
#pragma once

#include <array>
#include <cstddef>

#include "model/state.h"

namespace vantrel {

enum class ValueKind { real, integer };

/// What the reader does with a setting value outside [low, high].
enum class OutOfRange {
  clamp,   // below low becomes low, above high becomes high, silently
  stored,  // no bounds: stored as read
};

/// Integers are read within these limits; beyond them the read fails, which ends the reading.
inline constexpr int kIntegerLimit = 32767;

struct SettingDescription {
  char letter;  // of the setting line, in either case
  const char* name;
  ValueKind kind;
  double Settings::*real;  // the setting, for a real one
  int Settings::*integer;  // for an integer one
  OutOfRange outside;
  double low, high;  // with OutOfRange::clamp
  const char* meaning;

  /// The value a run starts with.
  constexpr double initial() const {
    return kind == ValueKind::real ? Settings{}.*real : Settings{}.*integer;
  }
  /// Applies the reader's rule to a value just read; true when it changed it. The lower bound
  /// is tested first, the upper one only when the value is not below it.
  template <class T>
  constexpr bool apply_bounds(T& value) const {
    if (outside == OutOfRange::stored) return false;
    if (value < low) {
      value = static_cast<T>(low);
    } else if (value > high) {
      value = static_cast<T>(high);
    } else {
      return false;
    }
    return true;
  }
};

inline constexpr std::array<SettingDescription, 8> setting_descriptions = {{
    {'A', "accuracy", ValueKind::real, &Settings::accuracy, nullptr, OutOfRange::clamp, 1e-14, 0.5,
     "relative tolerance of an integral: the share of a half-interval's sum that its last "
     "piece may add"},
    {'S', "seepage_accuracy", ValueKind::real, &Settings::seepage_accuracy, nullptr,
     OutOfRange::clamp, 1e-14, 0.5,
     "relative change of qc/kh and qd/kh between two passes that ends the outer iteration"},
    {'I', "max_main_iterations", ValueKind::integer, nullptr, &Settings::max_main_iterations,
     OutOfRange::clamp, 2, 10000,
     "passes of the outer iteration before a set fails; also the pieces of the upper half of an "
     "integral"},
    {'P', "points", ValueKind::integer, nullptr, &Settings::points, OutOfRange::clamp, 4, 30000,
     "Simpson intervals per piece; an odd value stays odd (the report shows it, one more "
     "interval is used)"},
    {'N', "surface_points", ValueKind::integer, nullptr, &Settings::surface_points,
     OutOfRange::clamp, 2, 20000,
     "intervals of each free-surface table; 20 takes a fixed table denser at both ends"},
    {'T', "trace", ValueKind::integer, nullptr, &Settings::trace, OutOfRange::stored, 0, 0,
     "nonzero: one trace line per pass; the first nonzero value opens the trace file"},
    {'F', "free_surface_output", ValueKind::integer, nullptr, &Settings::free_surface_output,
     OutOfRange::stored, 0, 0, "nonzero: the free-surface tables of every solved set"},
    {'W', "no_drain_output", ValueKind::integer, nullptr, &Settings::no_drain_output,
     OutOfRange::stored, 0, 0,
     "nonzero: the comparison case without the intermediate drain for every solved set"},
}};

/// The setting of an upper-case letter, or null.
constexpr const SettingDescription* setting_of_letter(int letter) {
  for (const SettingDescription& setting : setting_descriptions) {
    if (setting.letter == letter) return &setting;
  }
  return nullptr;
}

/// One of the five values of an input set, in reading order. A value is accepted within its
/// bounds, each of them included or not; b/h's upper bound is L/h - L1/h.
struct RatioDescription {
  const char* name;
  const char* label;  // as the report and the reader's messages write it
  double SetInputs::*field;
  double low;
  bool low_included;
  double high;  // when high_of is null
  bool high_included;
  double (*high_of)(const SetInputs& read_so_far);
  const char* high_expression;  // high_of written with the names, or null
  const char* meaning;

  constexpr double upper(const SetInputs& read_so_far) const {
    return high_of != nullptr ? high_of(read_so_far) : high;
  }
  constexpr bool accepts(double value, const SetInputs& read_so_far) const {
    const double top = upper(read_so_far);
    return (low_included ? value >= low : value > low) &&
           (high_included ? value <= top : value < top);
  }
};

inline constexpr std::array<RatioDescription, 5> ratio_descriptions = {{
    {"L_h", "L/h", &SetInputs::L_h, 0, false, 1e20, true, nullptr, nullptr,
     "L divided by h, the first value of a set"},
    {"B_h", "B/h", &SetInputs::B_h, 0, false, 1e8, true, nullptr, nullptr,
     "B divided by h, the second value of a set"},
    {"L1_L", "L1/L", &SetInputs::L1_L, 0, false, 1, false, nullptr, nullptr,
     "L1 divided by L, the third value of a set"},
    {"b_h", "b/h", &SetInputs::b_h, 0, false, 0, true,
     [](const SetInputs& r) { return r.L_h - r.L1_h; }, "L_h - L1_h",
     "b divided by h, the fourth value of a set; at most L/h - L1/h"},
    {"h1_h", "h1/h", &SetInputs::h1_h, -100, true, 100, true, nullptr, nullptr,
     "h1 divided by h, the fifth value of a set"},
}};

/// A value the reader computes from the ratios, as soon as the last one it needs is accepted.
struct DerivedDescription {
  const char* name;
  const char* label;
  double SetInputs::*field;
  double (*compute)(const SetInputs& read_so_far);
  double SetInputs::*computed_after;  // the ratio whose acceptance computes it
  const char* expression;
  const char* meaning;
};

inline constexpr std::array<DerivedDescription, 1> derived_descriptions = {{
    {"L1_h", "L1/h", &SetInputs::L1_h, [](const SetInputs& r) { return r.L1_L * r.L_h; },
     &SetInputs::L1_L, "L1_L * L_h", "L1 divided by h: L1/L times L/h"},
}};

/// What solving a set gives, as the report, the data lines and the trace name it.
struct ResultDescription {
  const char* name;
  const char* label;
  const char* group;  // "result", "parameter" or "integral"
  double SetResult::*field;
  const char* meaning;
};

inline constexpr std::array<ResultDescription, 18> result_descriptions = {{
    {"qc_kh", "qc/kh", "result", &SetResult::qc_kh,
     "discharge qc over k*h (k: the hydraulic conductivity); with qd/kh, the two discharges "
     "the outer iteration converges on"},
    {"qci_kh", "qci/kh", "result", &SetResult::qci_kh,
     "discharge taken along the intermediate drain when F lies beyond E; 0 when F lies between "
     "C and E"},
    {"hf_h", "hf/h", "result", &SetResult::hf_h,
     "height of point F over h; h1/h when F lies between E and G"},
    {"qd_kh", "qd/kh", "result", &SetResult::qd_kh,
     "discharge of the part from the intermediate drain to the cell's end (GHI) over k*h; "
     "qc/kh - qci/kh when F lies between G and I"},
    {"tc", "tc", "parameter", &SetResult::tc,
     "position of point C on the axis of the integration variable t (E lies at t = 1)"},
    {"tg", "tg", "parameter", &SetResult::tg, "position of point G on the t axis"},
    {"ti", "ti", "parameter", &SetResult::ti, "position of point I on the t axis"},
    {"tf", "tf", "parameter", &SetResult::tf,
     "position of point F on the t axis; it decides the case: CE (tf < 1), EG (1 <= tf < tg), "
     "GI (tf >= tg)"},
    {"I1", "I1", "integral", &SetResult::I1,
     "integral of 1/d(t) from 0 to tc, with d(t) = sqrt|t (1 - t) (tc - t) (tg - t) (ti - t)|"},
    {"I2", "I2", "integral", &SetResult::I2, "integral of t/d(t) from 0 to tc"},
    {"I3", "I3", "integral", &SetResult::I3, "integral of 1/d(t) from tc to 1 (C to E)"},
    {"I4", "I4", "integral", &SetResult::I4, "integral of t/d(t) from tc to 1 (C to E)"},
    {"I5", "I5", "integral", &SetResult::I5,
     "integral of 1/d(t) over the first stretch that F bounds: tf to 1 (CE), 1 to tf (EG), 1 "
     "to tg (GI)"},
    {"I6", "I6", "integral", &SetResult::I6, "integral of t/d(t) over the stretch of I5"},
    {"I7", "I7", "integral", &SetResult::I7,
     "integral of 1/d(t) over the second stretch that F bounds: 1 to tg (CE), tf to tg (EG), tg "
     "to tf (GI)"},
    {"I8", "I8", "integral", &SetResult::I8, "integral of t/d(t) over the stretch of I7"},
    {"I9", "I9", "integral", &SetResult::I9, "integral of 1/d(t) from tg to ti (G to I)"},
    {"I10", "I10", "integral", &SetResult::I10, "integral of t/d(t) from tg to ti (G to I)"},
}};

/// A unit of a physical quantity that the clients take and show: a value in it times `factor`
/// is the value in the quantity's base unit, its first here. Units of one `system` form
/// dimensionless ratios as written (ft, ft/day and ft3/day/ft give q/kh without conversion).
struct UnitDescription {
  const char* quantity;  // "length", "conductivity" or "discharge"
  const char* name;      // as the clients take it
  const char* label;
  double factor;       // exact in decimal: 1 ft is 0.3048 m, 1 cm/h 0.24 m/day
  const char* system;  // or null
  const char* pint;    // the same unit in the notation of the pint library
};

inline constexpr std::array<UnitDescription, 7> unit_descriptions = {{
    {"length", "m", "m", 1, "m", "meter"},
    {"length", "ft", "ft", 0.3048, "ft", "foot"},
    {"conductivity", "m/day", "m/day", 1, "m", "meter / day"},
    {"conductivity", "cm/h", "cm/h", 0.24, nullptr, "centimeter / hour"},
    {"conductivity", "ft/day", "ft/day", 0.3048, "ft", "foot / day"},
    // Per length of drain: m3/day per metre is m2/day.
    {"discharge", "m3/day/m", "m3/day per m of drain", 1, "m", "meter ** 2 / day"},
    {"discharge", "ft3/day/ft", "ft3/day per ft of drain", 0.09290304, "ft", "foot ** 2 / day"},
}};

/// A physical value behind a ratio or a result: the ratio times the values named in `over`
/// (left to right) is the value, and the value divided by their product the ratio. h and k
/// are the scales themselves (no ratio).
struct PhysicalDescription {
  const char* name;
  const char* quantity;             // of unit_descriptions
  const char* ratio;                // a ratio or result name, or null
  std::array<const char*, 2> over;  // null where unused
  const char* meaning;
};

inline constexpr std::array<PhysicalDescription, 11> physical_descriptions = {{
    {"h",
     "length",
     nullptr,
     {nullptr, nullptr},
     "the length that L/h, B/h, b/h and h1/h divide by"},
    {"L", "length", "L_h", {"h", nullptr}, "L/h times h"},
    {"B", "length", "B_h", {"h", nullptr}, "B/h times h"},
    {"L1", "length", "L1_L", {"L", nullptr}, "L1/L times L"},
    {"b", "length", "b_h", {"h", nullptr}, "b/h times h"},
    {"h1", "length", "h1_h", {"h", nullptr}, "h1/h times h"},
    {"k",
     "conductivity",
     nullptr,
     {nullptr, nullptr},
     "the hydraulic conductivity that the discharges are divided by, with h"},
    {"qc", "discharge", "qc_kh", {"k", "h"}, "qc/kh times k*h, per length of drain"},
    {"qci", "discharge", "qci_kh", {"k", "h"}, "qci/kh times k*h, per length of drain"},
    {"hf", "length", "hf_h", {"h", nullptr}, "hf/h times h"},
    {"qd", "discharge", "qd_kh", {"k", "h"}, "qd/kh times k*h, per length of drain"},
}};

/// The columns of the results table (--tables, NAME.csv), a row per accepted set: its number,
/// the input line of its first number, the ratios and L1/h, the settings it was solved with,
/// the case of point F (CE, EG or GI), the passes, whether it failed and why, then the
/// parameters, integrals and results, empty where the main iteration failed.
// clang-format off
inline constexpr std::array<const char*, 38> results_table_columns = {
    "set", "line", "L_h", "B_h", "L1_L", "L1_h", "b_h", "h1_h",
    "accuracy", "seepage_accuracy", "max_main_iterations", "points", "surface_points", "trace",
    "free_surface_output", "no_drain_output",
    "case", "passes", "failed", "reason",
    "tc", "tg", "ti", "tf", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8", "I9", "I10",
    "qc_kh", "qci_kh", "hf_h", "qd_kh"};
// clang-format on

/// The columns of the find table (--find, NAME.find.csv), a row per root, interval or jump of a
/// set, or one `none` row: RATIO stands for the unknown ratio's name (RATIO_end for L_h_end),
/// RESULT for the target's result and OTHER_RESULTS for the other three results, in the order
/// qc_kh, qci_kh, hf_h, qd_kh.
// clang-format off
inline constexpr std::array<const char*, 14> find_table_columns = {
    "set", "line", "kind", "RATIO", "RATIO_end", "RATIO_low", "RATIO_high", "resolved", "error",
    "RESULT", "OTHER_RESULTS", "case", "passes", "note"};
// clang-format on

/// The columns of the samples table (--find, NAME.samples.csv), a row per sample that a set's
/// search solved, pass by pass (0 at the deck's settings, then each --refine pass): `answer`
/// is true on the pass whose rows the find table gives, RATIO the unknown's value (named as in
/// the find table), the four results empty where the sample failed or lies outside the
/// reader's bounds for the set, and `status` solved, failed or outside.
// clang-format off
inline constexpr std::array<const char*, 12> samples_table_columns = {
    "set", "line", "pass", "answer", "RATIO", "qc_kh", "qci_kh", "hf_h", "qd_kh", "case",
    "passes", "status"};
// clang-format on

/// The columns of the errors table (--error-estimate, NAME.errors.csv), a row per accepted set:
/// its number, the input line of its first number, then for each result its estimated error
/// (|fine - own|, empty where either failed) and whether it jitters between neighbouring inputs
/// (true or false, empty when unknown).
// clang-format off
inline constexpr std::array<const char*, 10> errors_table_columns = {
    "set", "line", "qc_kh_error", "qc_kh_jitter", "qci_kh_error", "qci_kh_jitter",
    "hf_h_error", "hf_h_jitter", "qd_kh_error", "qd_kh_jitter"};
// clang-format on

/// The free-surface table (NAME.surfaces.csv) in long form: a row per point of the .fs file's
/// tables, `table` naming which.
inline constexpr std::array<const char*, 4> surfaces_table_columns = {"set", "table", "x_L",
                                                                      "one_minus_y_h"};

}  // namespace vantrel
