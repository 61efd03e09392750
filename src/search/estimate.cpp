/*
 * Judges how far a set's results can be relied on, by solving the set again at finer settings and
 * at neighbouring inputs. estimate_sets first lays out the points of all sets in one flat job
 * list, with Places remembering the indices, then solves them in parallel, and last reads the
 * results back set by set. errors_table_row turns one estimate into a line of text.
 */
#include "search/estimate.h"

#include <cmath>
#include <cstddef>

#include "model/description.h"
#include "output/results_table.h"
#include "search/search.h"
#include "solver/solve_set.h"

namespace vantrel {
namespace {

// This order fixes what index k means in SetEstimate::error and jitter, and so the order of the
// cells in a row.
constexpr std::array<double SetResult::*, 4> kResults = {&SetResult::qc_kh, &SetResult::qci_kh,
                                                         &SetResult::hf_h, &SetResult::qd_kh};
constexpr std::size_t kLines = ratio_descriptions.size();

/// Where a set's points stand among all the points solved: its own solve, the finer one and
/// the first point of each neighbourhood (npos where the reader rejects one of its values).
struct Places {
  std::size_t own = 0, fine = 0;
  std::array<std::size_t, kLines> line{};
};

// The largest size_t, which cannot be the index of a job.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Job {
  Settings settings;
  SetInputs inputs;
};

/// The values of a ratio around `value` in the neighbourhood.
std::array<double, kJitterPoints> neighbours(const RatioDescription& ratio, double value) {
  // h1/h may be 0, which would make all the points equal, so its scale is at least 1: a value of 0
  // gives points from -0.0004 to 0.0004.
  const double scale =
      ratio.field == &SetInputs::h1_h ? std::fmax(std::fabs(value), 1.0) : std::fabs(value);
  const double width = kJitterStep * scale;
  std::array<double, kJitterPoints> values{};
  for (int j = 0; j < kJitterPoints; ++j) {
    // The offsets run from -4 to 4 steps, so a value of 2 gives 1.9992 to 2.0008, and the middle
    // point is the value itself, exactly.
    values[static_cast<std::size_t>(j)] =
        value + static_cast<double>(j - kJitterPoints / 2) * width;
  }
  return values;
}

/// A unit of the sixth significant digit of v >= 0 (0 for 0, NaN for NaN).
double printed_unit(double v) {
  if (v == 0) return 0;
  // For 123.456 the floor of the logarithm is 2, which gives 10^-3, the place of the 6.
  return std::pow(10.0, std::floor(std::log10(v)) - 5);
}

/// The largest of `values`, NaN when one is NaN.
double largest(const std::vector<double>& values) {
  double m = values.front();
  for (const double v : values) {
    // A NaN must be returned at once, because v > m is false for it and would pass over it.
    if (std::isnan(v)) return v;
    if (v > m) m = v;
  }
  return m;
}

}  // namespace

// Needs at least three values, as largest() reads the first second difference. A steady slope
// gives differences near 0 and does not count; 1, 1.00001, 1 gives 0.00002, above the unit of
// 0.00001, and does.
bool jittery(const std::vector<double>& values) {
  std::vector<double> second, size;
  for (std::size_t i = 0; i + 2 < values.size(); ++i) {
    second.push_back(std::fabs(values[i] - 2 * values[i + 1] + values[i + 2]));
  }
  for (const double v : values) size.push_back(std::fabs(v));
  return largest(second) > printed_unit(largest(size));
}

std::vector<SetEstimate> estimate_sets(const std::vector<EstimatedSet>& sets,
                                       ParallelFor& parallel) {
  std::vector<Job> jobs;
  std::vector<Places> places(sets.size());
  for (std::size_t s = 0; s < sets.size(); ++s) {
    Settings own = sets[s].settings;
    own.trace = 0;
    const SetInputs& inputs = sets[s].inputs;
    // Indices are kept rather than pointers, because jobs grows and may move its elements. A set
    // whose first line is accepted has its own solve at n, the finer at n + 1 and that line at n +
    // 2 to n + 10.
    places[s].own = jobs.size();
    jobs.push_back({own, inputs});
    places[s].fine = jobs.size();
    jobs.push_back({finer(own, 1), inputs});
    for (std::size_t r = 0; r < kLines; ++r) {
      const RatioDescription& ratio = ratio_descriptions[r];
      std::vector<Job> line;
      for (const double x : neighbours(ratio, inputs.*ratio.field)) {
        line.push_back({own, with_value(inputs, ratio, x)});
        if (!reader_accepts(line.back().inputs)) break;
      }
      // The loop above stops just after adding a rejected point, so the line is short or its last
      // point is rejected. The second test is needed for a rejection at the ninth point, where the
      // size is already full.
      if (line.size() < static_cast<std::size_t>(kJitterPoints) ||
          !reader_accepts(line.back().inputs)) {
        places[s].line[r] = kNone;
        continue;
      }
      places[s].line[r] = jobs.size();
      jobs.insert(jobs.end(), line.begin(), line.end());
    }
  }

  // Sized before the loop so that each index writes only its own element and needs no lock.
  std::vector<SetResult> solved(jobs.size());
  parallel.run(static_cast<int>(jobs.size()), [&](int i) {
    const Job& job = jobs[static_cast<std::size_t>(i)];
    TextStream err, trace;  // unopened: the messages of a failure are not needed
    InOrder in_order;
    solved[static_cast<std::size_t>(i)] =
        solve_set(job.settings, job.inputs, SetResult{}, err, trace, in_order);
    // Asks for the remaining indices as well; a false would let WorkerPool skip later ones.
    return true;
  });

  std::vector<SetEstimate> estimates(sets.size());
  for (std::size_t s = 0; s < sets.size(); ++s) {
    SetEstimate& estimate = estimates[s];
    const SetResult& own = solved[places[s].own];
    const SetResult& fine = solved[places[s].fine];
    // These values stand wherever a solve below failed or a line is missing.
    for (std::size_t k = 0; k < kResults.size(); ++k) {
      estimate.error[k] = std::nan("");
      estimate.jitter[k] = Jitter::unknown;
    }
    if (own.set_error != 0) continue;
    for (std::size_t k = 0; k < kResults.size(); ++k) {
      // A failed finer solve costs only the error; the jitter rests on the neighbourhoods and is
      // still judged.
      if (fine.set_error == 0) estimate.error[k] = std::fabs(fine.*kResults[k] - own.*kResults[k]);
      std::size_t seen = 0;
      bool any = false;
      for (const std::size_t first : places[s].line) {
        if (first == kNone) continue;
        std::vector<double> values;
        for (std::size_t j = first; j < first + kJitterPoints; ++j) {
          if (solved[j].set_error != 0) break;
          values.push_back(solved[j].*kResults[k]);
        }
        // One failed solve drops the whole line, which then is not counted in seen.
        if (values.size() < static_cast<std::size_t>(kJitterPoints)) continue;
        ++seen;
        any = any || jittery(values);
      }
      // A single jittering line is enough for yes, even when others were dropped, but no needs
      // every line judged. Otherwise the result stays unknown.
      if (any || seen == kLines) estimate.jitter[k] = any ? Jitter::yes : Jitter::no;
    }
  }
  return estimates;
}

std::string errors_table_row(long long set, long long line, const SetEstimate& estimate) {
  std::string text;
  put_integer(text, set);
  text += ',';
  put_integer(text, line);
  for (std::size_t k = 0; k < kResults.size(); ++k) {
    text += ',';
    // The commas are written regardless, so an unknown error or jitter leaves an empty cell and
    // later columns keep their place.
    if (std::isfinite(estimate.error[k])) put_real(text, estimate.error[k]);
    text += ',';
    if (estimate.jitter[k] != Jitter::unknown) {
      text += estimate.jitter[k] == Jitter::yes ? "true" : "false";
    }
  }
  return text + "\n";
}

}  // namespace vantrel
