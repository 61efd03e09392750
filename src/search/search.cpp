#include "search/search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "output/results_table.h"
#include "solver/solve_set.h"
#include "streams/shortest_real.h"
#include "streams/text_stream.h"

namespace vantrel {
namespace {

// Fixed counts, whatever the number of threads: the bytes of the answer depend on them.
constexpr int kSampleIntervals = 64;
static_assert((kSampleIntervals & (kSampleIntervals - 1)) == 0,
              "sample_points halves");  // a power of two: the samples halve the range
constexpr int kBracketPoints = 8;       // placed in each bracket in a round, solved at once
constexpr int kRounds = 60;             // of narrowing, in case a bracket stops shrinking
constexpr int kRefinements = 4;
constexpr int kErrorPoints = 6;  // inside a crossing's sample bracket, for its error
// Points between two crossings outside the error are solved again at finer settings before the
// crossings are taken for two roots, in rounds of a few.
constexpr std::size_t kOutliers = 8;  // solved at once
constexpr int kOutlierRounds = 4;
// A narrowing round places its points in a window around the linear estimate of the root,
// a share of the bracket on each side; a bracket whose root fell outside gets even points.
constexpr double kFirstWindow = 0.05;
constexpr double kWindow = 0.02;

struct Point {
  double x = 0;
  bool ok = false;  // converged, with a finite result
  double f = 0;     // result - target
  SetResult result;
  std::string message;  // the solver's, when not ok
};

int sign(const Point& p) {
  return (p.f > 0) - (p.f < 0);
}

}  // namespace

bool reader_accepts(const SetInputs& inputs) {
  SetInputs so_far;
  for (const RatioDescription& ratio : ratio_descriptions) {
    if (!ratio.accepts(inputs.*ratio.field, so_far)) return false;
    so_far.*ratio.field = inputs.*ratio.field;
    for (const DerivedDescription& derived : derived_descriptions) {
      if (derived.computed_after == ratio.field) so_far.*derived.field = derived.compute(so_far);
    }
  }
  return true;
}

SetInputs with_value(const SetInputs& base, const RatioDescription& ratio, double x) {
  SetInputs inputs = base;
  inputs.*ratio.field = x;
  for (const DerivedDescription& derived : derived_descriptions) {
    inputs.*derived.field = derived.compute(inputs);
  }
  return inputs;
}

namespace {

std::string real_text(double v) {
  return shortest_real(v);
}

/// The reader's bounds of the unknown, written with the names.
std::string bounds_text(const RatioDescription& ratio) {
  std::string text =
      real_text(ratio.low) + (ratio.low_included ? " <= " : " < ") + ratio.name +
      (ratio.high_included ? " <= " : " < ") +
      (ratio.high_expression != nullptr ? ratio.high_expression : real_text(ratio.high));
  // b/h's bound moves with L/h and L1/L too.
  if (ratio.high_of == nullptr &&
      (ratio.field == &SetInputs::L_h || ratio.field == &SetInputs::L1_L)) {
    text += ", b_h <= L_h - L1_h";
  }
  return text;
}

/// The ratio's own bound values and where b/h's bound puts it: the places to look for a value
/// the reader accepts when neither end of the range is one.
std::vector<double> bound_candidates(const SetInputs& base, const RatioDescription& ratio) {
  std::vector<double> values = {ratio.low, ratio.high};
  const double b_h = base.b_h;
  if (ratio.field == &SetInputs::L_h) values.push_back(b_h / (1 - base.L1_L));
  if (ratio.field == &SetInputs::L1_L) values.push_back(1 - b_h / base.L_h);
  if (ratio.field == &SetInputs::b_h) values.push_back(base.L_h - base.L1_h);
  std::vector<double> nudged;
  for (const double v : values) {
    for (const double factor : {1.0, 1 + 1e-12, 1 - 1e-12}) nudged.push_back(v * factor);
    nudged.push_back(v + 1e-12);
    nudged.push_back(v - 1e-12);
  }
  return nudged;
}

/// The part [a, c] of [low, high] that the reader accepts (an interval for each ratio), to the
/// last bit; false when none.
bool accepted_part(const SetInputs& base, const RatioDescription& ratio, double low, double high,
                   double& a, double& c) {
  auto accepts = [&](double x) { return reader_accepts(with_value(base, ratio, x)); };
  std::vector<double> candidates = {low, high, low + (high - low) / 2};
  if (low > 0) candidates.push_back(std::sqrt(low) * std::sqrt(high));
  for (const double v : bound_candidates(base, ratio)) candidates.push_back(v);
  double inside = 0;
  bool found = false;
  for (const double x : candidates) {
    if (std::isfinite(x) && x >= low && x <= high && accepts(x)) {
      inside = x;
      found = true;
      break;
    }
  }
  if (!found) return false;
  // Bisection between a rejected and an accepted value until they are neighbours.
  auto edge = [&](double out, double in) {
    for (int i = 0; i < 4000; ++i) {
      const double mid = out + (in - out) / 2;
      if (mid == out || mid == in) break;
      (accepts(mid) ? in : out) = mid;
    }
    return in;
  };
  a = accepts(low) ? low : edge(low, inside);
  c = accepts(high) ? high : edge(high, inside);
  return true;
}

/// The samples of [a, c]: evenly spaced in the logarithm where the range is positive and spans
/// more than a decade, else evenly. Geometric means by square roots, never a logarithm: the
/// C libraries' exp and log may differ in the last bit, square roots are correctly rounded.
std::vector<double> sample_points(double a, double c) {
  std::vector<double> x(static_cast<std::size_t>(kSampleIntervals) + 1);
  x.front() = a;
  x.back() = c;
  const bool logarithmic = a > 0 && c / a > 10;
  for (std::size_t step = x.size() - 1; step > 1; step /= 2) {
    for (std::size_t i = step / 2; i < x.size(); i += step) {
      const double lo = x[i - step / 2], hi = x[i + step / 2];
      x[i] = logarithmic ? std::sqrt(lo) * std::sqrt(hi) : lo + (hi - lo) / 2;
    }
  }
  return x;
}

/// The point a share t of the way from a to b.
double between(double a, double b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return a + (b - a) * t;
}

/// A point's settings: the pass's, or the finer ones of the error estimate.
struct Job {
  double x;
  const Settings* settings;
};

/// A bracket being narrowed: a change of sign between lo and hi (lo == hi for an exact zero),
/// or, for the edge of a stretch where the result equals the target, a zero and a non-zero.
struct Bracket {
  Point lo, hi;
  bool open = true;      // still to be narrowed
  bool uniform = false;  // the last window missed: even points next
  bool first = true;     // no round yet
};

/// Consecutive changes of sign that the result's error makes one root: the lowest and highest
/// brackets (one while only one is known), its estimated error and the width and the results'
/// difference of the sample bracket it was found in.
struct Group {
  std::vector<Bracket> ends;  // one, or the lowest and the highest
  double error = 0;
  double coarse_width = 0, coarse_gap = 0;
};

/// A stretch of exact zeros and its two edges (a bracket from the last zero to the first point
/// beyond, absent at a range end).
struct Stretch {
  Point first, last;
  bool has_below = false, has_above = false;
  Bracket below, above;  // lo is the non-zero point for `below`, hi for `above`
};

class Searcher {
 public:
  Searcher(const SetInputs& base, const SearchQuestion& question, ParallelFor& parallel)
      : base_(base), question_(question), parallel_(parallel) {}

  long long solves = 0;

  std::vector<Point> solve(const std::vector<Job>& jobs) {
    std::vector<Point> points(jobs.size());
    parallel_.run(static_cast<int>(jobs.size()), [&](int i) {
      points[static_cast<std::size_t>(i)] = solve_one(jobs[static_cast<std::size_t>(i)]);
      return true;
    });
    solves += static_cast<long long>(jobs.size());
    return points;
  }

  double value(const Point& p) const { return p.result.*question_.result->field; }

 private:
  Point solve_one(const Job& job) const {
    Point p;
    p.x = job.x;
    SetMessages messages;
    TextStream err, trace;  // trace unopened: tracing is off
    err.capture_into(&messages);
    InOrder in_order;
    p.result = solve_set(*job.settings, with_value(base_, *question_.ratio, job.x), SetResult{},
                         err, trace, in_order);
    const double v = value(p);
    p.ok = p.result.set_error == 0 && std::isfinite(v);
    p.f = v - question_.target;
    if (!p.ok) {
      p.message = messages.reason();
      if (p.message.empty()) p.message = "the result is not a finite number";
    }
    return p;
  }

  const SetInputs& base_;
  const SearchQuestion& question_;
  ParallelFor& parallel_;
};

/// v divided by 10 to the k in decimal: its shortest text with the exponent lowered, read back.
double tenths(double v, int k) {
  std::string text = shortest_real(v);
  int exponent = 0;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    exponent = std::atoi(text.c_str() + e + 1);
    text.resize(e);
  }
  return std::strtod((text + "e" + std::to_string(exponent - k)).c_str(), nullptr);
}

}  // namespace

Settings finer(const Settings& s, int steps) {
  Settings f = s;
  for (int i = 0; i < steps; ++i) {
    f.points = std::min(30000, f.points * 4);
    f.max_main_iterations = std::min(10000, f.max_main_iterations * 2);
  }
  f.accuracy = std::max(1e-14, tenths(s.accuracy, steps));
  f.seepage_accuracy = std::max(1e-14, tenths(s.seepage_accuracy, steps));
  return f;
}

namespace {

bool finest(const Settings& s) {
  return s.points >= 30000 && s.accuracy <= 1e-14 && s.seepage_accuracy <= 1e-14;
}

std::string settings_text(const Settings& s) {
  return "P " + std::to_string(s.points) + ", A " + real_text(s.accuracy) + ", S " +
         real_text(s.seepage_accuracy) + ", I " + std::to_string(s.max_main_iterations);
}

/// One search at one set of settings.
class Pass {
 public:
  Pass(Searcher& searcher, const SearchQuestion& question, const Settings& settings, double a,
       double c)
      : searcher_(searcher), q_(question), settings_(settings), fine_(finer(settings, 1)) {
    a_ = a;
    c_ = c;
  }

  bool all_resolved = true;
  int roots = 0;  // rows of roots and intervals
  long long samples = 0, failed = 0;
  std::string failure;

  std::vector<Found> run() {
    sample();
    estimate_errors();
    merge();
    narrow();
    return rows();
  }

  /// The pass's samples, appended to `out`.
  void add_samples(int pass, std::vector<Sample>& out) const {
    for (const Point& p : samples_) {
      Sample sample;
      sample.pass = pass;
      sample.x = p.x;
      sample.status = p.ok ? SampleStatus::solved : SampleStatus::failed;
      if (p.ok) sample.result = p.result;
      out.push_back(sample);
    }
  }

 private:
  bool within(double lo, double hi) const {
    return hi - lo <= q_.tolerance * std::max({1.0, std::fabs(lo), std::fabs(hi)});
  }

  void keep(const std::vector<Point>& points) {
    for (const Point& p : points) {
      if (p.ok) seen_.push_back(p);
    }
  }

  void sample() {
    std::vector<Job> jobs;
    if (a_ < c_) {
      for (const double x : sample_points(a_, c_)) jobs.push_back({x, &settings_});
    } else {
      jobs.push_back({a_, &settings_});
    }
    samples_ = searcher_.solve(jobs);
    samples = static_cast<long long>(samples_.size());
    for (const Point& p : samples_) {
      if (p.ok) continue;
      if (failed++ == 0) failure = p.message;
    }
    keep(samples_);
    std::vector<const Point*> valid;
    for (const Point& p : samples_) {
      if (p.ok) valid.push_back(&p);
    }
    for (std::size_t i = 0; i < valid.size(); ++i) {
      const Point& p = *valid[i];
      if (sign(p) == 0) {
        std::size_t j = i;
        while (j + 1 < valid.size() && sign(*valid[j + 1]) == 0) ++j;
        const Point* below = i > 0 ? valid[i - 1] : nullptr;
        const Point* above = j + 1 < valid.size() ? valid[j + 1] : nullptr;
        if (j == i) {
          // A lone exact zero: a root already found, its neighbours the coarse bracket.
          Group group;
          group.ends.push_back({p, p, false});
          coarse_.emplace_back(below != nullptr ? *below : p, above != nullptr ? *above : p);
          groups_.push_back(std::move(group));
        } else {
          Stretch stretch;
          stretch.first = p;
          stretch.last = *valid[j];
          if (below != nullptr) {
            stretch.has_below = true;
            stretch.below = {*below, p};
          }
          if (above != nullptr) {
            stretch.has_above = true;
            stretch.above = {*valid[j], *above};
          }
          stretches_.push_back(std::move(stretch));
        }
        i = j;
        continue;
      }
      if (i + 1 < valid.size() && sign(p) * sign(*valid[i + 1]) < 0) {
        Group group;
        group.ends.push_back({p, *valid[i + 1]});
        coarse_.emplace_back(p, *valid[i + 1]);
        groups_.push_back(std::move(group));
      }
    }
  }

  /// The result's error at each crossing: its coarse bracket solved again at finer settings at
  /// its ends and at kErrorPoints points between, against the pass's settings at the same points.
  void estimate_errors() {
    std::vector<Job> jobs;
    auto share = [](int j) { return static_cast<double>(j) / (kErrorPoints + 1); };
    for (const auto& [lo, hi] : coarse_) {
      for (int j = 1; j <= kErrorPoints; ++j)
        jobs.push_back({between(lo.x, hi.x, share(j)), &settings_});
      for (int j = 0; j <= kErrorPoints + 1; ++j)
        jobs.push_back({between(lo.x, hi.x, share(j)), &fine_});
    }
    const std::vector<Point> points = searcher_.solve(jobs);
    const std::size_t per = 2 * kErrorPoints + 2;
    for (std::size_t k = 0; k < coarse_.size(); ++k) {
      const Point* own = &points[per * k];
      const Point* fine = own + kErrorPoints;
      keep(std::vector<Point>(own, fine));
      double error = 0;
      bool known = false;
      for (int j = 0; j <= kErrorPoints + 1; ++j) {
        const Point& at = j == 0             ? coarse_[k].first
                          : j > kErrorPoints ? coarse_[k].second
                                             : own[j - 1];
        if (at.ok && fine[j].ok) {
          error = std::max(error, std::fabs(searcher_.value(fine[j]) - searcher_.value(at)));
          known = true;
        }
      }
      // Where the finer settings fail at every point the error is unknown, not 0: it then
      // neither joins crossings into one root nor makes a leap a jump.
      if (!known) error = std::numeric_limits<double>::quiet_NaN();
      Group& group = groups_[k];
      group.error = error;
      group.coarse_width = coarse_[k].second.x - coarse_[k].first.x;
      group.coarse_gap =
          std::fabs(searcher_.value(coarse_[k].second) - searcher_.value(coarse_[k].first));
      // The points at the set's settings narrow the bracket already, and show the crossings
      // that the samples step over.
      if (group.ends[0].lo.x == group.ends[0].hi.x) continue;
      std::vector<const Point*> seq = {&coarse_[k].first};
      for (int j = 0; j < kErrorPoints; ++j) {
        if (own[j].ok) seq.push_back(&own[j]);
      }
      seq.push_back(&coarse_[k].second);
      const std::vector<std::pair<Point, Point>> found = changes(seq);
      group.ends = {Bracket{found.front().first, found.front().second}};
      if (found.size() > 1) group.ends.push_back({found.back().first, found.back().second});
    }
  }

  /// True when |result - target| stays within `error` at every point seen between x and y.
  /// The points outside are solved again at the finer settings, the furthest first, a few at a
  /// time, and `error` grows by what that changes them: a point that the finer settings bring
  /// within the error is taken in, one outside at both settings is the result leaving the
  /// target.
  bool stays_within(double x, double y, double& error) {
    if (std::isnan(error)) return false;
    for (int round = 0; round < kOutlierRounds; ++round) {
      std::vector<const Point*> outside;
      for (const Point& p : seen_) {
        if (!(p.x > x && p.x < y && std::fabs(p.f) > error)) continue;
        const auto again = fine_at_.find(p.x);
        if (again == fine_at_.end() || std::fabs(again->second.f) > error) outside.push_back(&p);
      }
      if (outside.empty()) return true;
      std::stable_sort(outside.begin(), outside.end(), [](const Point* a, const Point* b) {
        return std::fabs(a->f) > std::fabs(b->f);
      });
      if (outside.size() > kOutliers) outside.resize(kOutliers);
      std::vector<Job> jobs;
      for (const Point* p : outside) {
        if (fine_at_.count(p->x) == 0) jobs.push_back({p->x, &fine_});
      }
      const std::vector<Point> fine = searcher_.solve(jobs);
      for (const Point& p : fine) fine_at_.emplace(p.x, p);
      double wider = error;
      for (const Point* p : outside) {
        const Point& again = fine_at_.at(p->x);
        if (!again.ok) return false;
        wider = std::max(wider, std::fabs(searcher_.value(again) - searcher_.value(*p)));
      }
      // Outside at both settings: the result leaves the target there.
      for (const Point* p : outside) {
        if (std::fabs(p->f) > wider && std::fabs(fine_at_.at(p->x).f) > wider) return false;
      }
      error = wider;
    }
    return false;
  }

  void merge() {
    std::vector<Group> merged;
    for (Group& group : groups_) {
      if (!merged.empty()) {
        Group& last = merged.back();
        double error = std::isnan(last.error) || std::isnan(group.error)
                           ? std::numeric_limits<double>::quiet_NaN()
                           : std::max(last.error, group.error);
        if (stays_within(last.ends.back().hi.x, group.ends.front().lo.x, error)) {
          last.error = error;
          if (last.ends.size() == 2) last.ends.pop_back();
          last.ends.push_back(std::move(group.ends.back()));
          continue;
        }
      }
      merged.push_back(std::move(group));
    }
    groups_ = std::move(merged);
  }

  /// Points strictly inside a bracket for its next round.
  std::vector<double> interior(Bracket& b) const {
    std::vector<double> xs;
    double center = 0.5, half = 0.5;
    const bool windowed = !b.uniform && b.lo.ok && b.hi.ok && sign(b.lo) * sign(b.hi) < 0;
    if (windowed) {
      half = b.first ? kFirstWindow : kWindow;
      center = std::min(1 - half, std::max(half, b.lo.f / (b.lo.f - b.hi.f)));
      for (int j = 0; j < kBracketPoints; ++j) {
        xs.push_back(between(b.lo.x, b.hi.x, center - half + 2 * half * j / (kBracketPoints - 1)));
      }
    } else {
      for (int j = 1; j <= kBracketPoints; ++j) {
        xs.push_back(between(b.lo.x, b.hi.x, static_cast<double>(j) / (kBracketPoints + 1)));
      }
    }
    std::vector<double> inside;
    for (const double x : xs) {
      if (x > b.lo.x && x < b.hi.x && (inside.empty() || x > inside.back())) inside.push_back(x);
    }
    return inside;
  }

  /// The changes of sign among lo, the points and hi: (p, q) pairs, (p, p) for an exact zero.
  static std::vector<std::pair<Point, Point>> changes(const std::vector<const Point*>& seq) {
    std::vector<std::pair<Point, Point>> found;
    for (std::size_t i = 0; i < seq.size(); ++i) {
      if (sign(*seq[i]) == 0) {
        found.emplace_back(*seq[i], *seq[i]);
      } else if (i + 1 < seq.size() && sign(*seq[i]) * sign(*seq[i + 1]) < 0) {
        found.emplace_back(*seq[i], *seq[i + 1]);
      }
    }
    return found;
  }

  void narrow() {
    for (int round = 0; round < kRounds; ++round) {
      struct Work {
        Bracket* bracket;
        int role;  // 0: the only bracket of a group, 1: a group's lowest, 2: its highest,
                   // 3: a stretch's lower edge, 4: its upper edge
        Group* group;
        std::size_t first, count;
      };
      std::vector<Work> work;
      std::vector<Job> jobs;
      auto add = [&](Bracket& b, int role, Group* group) {
        if (!b.open) return;
        if (b.lo.x == b.hi.x || within(b.lo.x, b.hi.x)) {
          b.open = false;
          return;
        }
        const std::vector<double> xs = interior(b);
        if (xs.empty()) {
          b.open = false;
          return;
        }
        work.push_back({&b, role, group, jobs.size(), xs.size()});
        for (const double x : xs) jobs.push_back({x, &settings_});
      };
      for (Group& group : groups_) {
        if (group.ends.size() == 1) {
          add(group.ends[0], 0, &group);
        } else {
          add(group.ends[0], 1, &group);
          add(group.ends[1], 2, &group);
        }
      }
      for (Stretch& stretch : stretches_) {
        if (stretch.has_below) add(stretch.below, 3, nullptr);
        if (stretch.has_above) add(stretch.above, 4, nullptr);
      }
      if (jobs.empty()) return;
      const std::vector<Point> points = searcher_.solve(jobs);
      keep(points);
      for (const Work& w : work) {
        Bracket& b = *w.bracket;
        std::vector<const Point*> seq = {&b.lo};
        for (std::size_t i = w.first; i < w.first + w.count; ++i) {
          if (points[i].ok) seq.push_back(&points[i]);
        }
        seq.push_back(&b.hi);
        const double width = b.hi.x - b.lo.x;
        const double lo_before = b.lo.x, hi_before = b.hi.x;
        if (w.role >= 3) {
          narrow_edge(b, seq, w.role == 3);
        } else {
          const std::vector<std::pair<Point, Point>> found = changes(seq);
          if (found.empty()) {
            b.open = false;
            continue;
          }
          if (w.role == 0 && found.size() > 1) {
            // Several crossings inside one bracket: the lowest and highest stand for them.
            w.group->ends = {Bracket{found.front().first, found.front().second},
                             Bracket{found.back().first, found.back().second}};
            for (Bracket& end : w.group->ends) end.first = false;
            continue;  // `b` is gone
          }
          const auto& pick = w.role == 2 ? found.back() : found.front();
          const bool in_window = !b.uniform;
          b.lo = pick.first;
          b.hi = pick.second;
          b.first = false;
          // A window that held the root shrinks the bracket to a few per cent.
          b.uniform = in_window && b.hi.x - b.lo.x > 0.5 * width;
        }
        if (b.lo.x == lo_before && b.hi.x == hi_before) b.open = false;  // no progress
      }
    }
  }

  static void narrow_edge(Bracket& b, const std::vector<const Point*>& seq, bool lower) {
    if (lower) {
      for (std::size_t i = 1; i < seq.size(); ++i) {
        if (sign(*seq[i]) == 0) {
          b.lo = *seq[i - 1];
          b.hi = *seq[i];
          return;
        }
      }
    } else {
      for (std::size_t i = seq.size() - 1; i > 0; --i) {
        if (sign(*seq[i - 1]) == 0) {
          b.lo = *seq[i - 1];
          b.hi = *seq[i];
          return;
        }
      }
    }
  }

  Found single(const Group& group, const Bracket& b) {
    Found row;
    row.error = group.error;
    row.low = b.lo.x;
    row.high = b.hi.x;
    const double gap = std::fabs(searcher_.value(b.hi) - searcher_.value(b.lo));
    const double width = b.hi.x - b.lo.x;
    // A leap: wider than the error and than the slope of the coarse bracket explains.
    const bool leap =
        b.lo.x != b.hi.x && within(b.lo.x, b.hi.x) && gap > group.error &&
        (group.coarse_width <= 0 || gap > 4 * group.coarse_gap * width / group.coarse_width);
    const std::string& name = q_.result->name;
    if (leap) {
      row.kind = FoundKind::jump;
      row.at = b.lo.x;
      row.end = b.hi.x;
      row.result = b.lo.result;
      row.solved = true;
      row.note = name + std::string(" jumps from ") + real_text(searcher_.value(b.lo)) + " to " +
                 real_text(searcher_.value(b.hi)) + ", further than its error";
      return row;
    }
    row.kind = FoundKind::root;
    const Point& at = std::fabs(b.hi.f) < std::fabs(b.lo.f) ? b.hi : b.lo;
    row.at = at.x;
    row.result = at.result;
    row.solved = true;
    row.resolved = b.lo.x == b.hi.x || within(b.lo.x, b.hi.x);
    if (b.lo.x != b.hi.x) {
      row.note = name + std::string(" ") + real_text(searcher_.value(b.lo)) + " and " +
                 real_text(searcher_.value(b.hi)) + " on the two sides";
      if (std::isnan(group.error)) row.note += "; its error unknown: the finer settings fail here";
    }
    return row;
  }

  std::vector<Found> rows() {
    std::vector<Found> out;
    for (Group& group : groups_) {
      if (group.ends.size() == 2 &&
          !stays_within(group.ends[0].hi.x, group.ends[1].lo.x, group.error)) {
        // Narrowing showed the result leave the target's error band between them.
        out.push_back(single(group, group.ends[0]));
        out.push_back(single(group, group.ends[1]));
        continue;
      }
      if (group.ends.size() == 1) {
        out.push_back(single(group, group.ends[0]));
        continue;
      }
      Found row;
      row.kind = FoundKind::root;
      row.error = group.error;
      row.low = group.ends[0].lo.x;
      row.high = group.ends[1].hi.x;
      row.resolved = within(row.low, row.high);
      const Point* best = nullptr;
      for (const Point& p : seen_) {
        if (p.x >= row.low && p.x <= row.high &&
            (best == nullptr || std::fabs(p.f) < std::fabs(best->f) ||
             (std::fabs(p.f) == std::fabs(best->f) && p.x < best->x))) {
          best = &p;
        }
      }
      row.at = best->x;
      row.result = best->result;
      row.solved = true;
      row.note = std::string("crossings of ") + q_.result->name + " from " + real_text(row.low) +
                 " to " + real_text(row.high) + " within its error";
      out.push_back(std::move(row));
    }
    for (const Stretch& s : stretches_) {
      Found row;
      row.kind = FoundKind::interval;
      row.at = s.has_below ? s.below.hi.x : s.first.x;
      row.end = s.has_above ? s.above.lo.x : s.last.x;
      row.low = s.has_below ? s.below.lo.x : row.at;
      row.high = s.has_above ? s.above.hi.x : row.end;
      row.resolved = (!s.has_below || within(s.below.lo.x, s.below.hi.x)) &&
                     (!s.has_above || within(s.above.lo.x, s.above.hi.x));
      row.error = 0;
      row.result = s.has_below ? s.below.hi.result : s.first.result;
      row.solved = true;
      row.note = std::string(q_.result->name) + " equals the target exactly";
      out.push_back(std::move(row));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Found& x, const Found& y) { return x.low < y.low; });
    for (const Found& row : out) {
      if (row.kind != FoundKind::jump && !row.resolved) all_resolved = false;
      if (row.kind != FoundKind::jump) ++roots;
    }
    if (out.empty()) out.push_back(none());
    return out;
  }

  Found none() const {
    Found row;
    double least = 0, most = 0;
    bool any = false;
    for (const Point& p : samples_) {
      if (!p.ok) continue;
      const double v = searcher_.value(p);
      least = any ? std::min(least, v) : v;
      most = any ? std::max(most, v) : v;
      any = true;
    }
    row.note = any ? std::string(q_.result->name) + " from " + real_text(least) + " to " +
                         real_text(most) + " over " + q_.ratio->name + " " + real_text(a_) +
                         " to " + real_text(c_)
                   : std::string("no sample converged");
    return row;
  }

  Searcher& searcher_;
  const SearchQuestion& q_;
  const Settings settings_, fine_;
  double a_ = 0, c_ = 0;
  std::vector<Point> samples_;
  std::vector<Point> seen_;                      // every converged point of the pass
  std::map<double, Point> fine_at_;              // the points solved again at the finer settings
  std::vector<std::pair<Point, Point>> coarse_;  // the sample bracket of each group, in order
  std::vector<Group> groups_;
  std::vector<Stretch> stretches_;
};

void append_note(std::string& note, const std::string& text) {
  if (text.empty()) return;
  if (!note.empty()) note += "; ";
  note += text;
}

}  // namespace

const RatioDescription* search_ratio(const std::string& name) {
  for (const RatioDescription& ratio : ratio_descriptions) {
    if (name == ratio.name) return &ratio;
  }
  return nullptr;
}

const ResultDescription* search_result(const std::string& name) {
  for (const ResultDescription& result : result_descriptions) {
    if (name == result.name && std::string(result.group) == "result") return &result;
  }
  return nullptr;
}

const char* found_kind_name(FoundKind kind) {
  switch (kind) {
    case FoundKind::root:
      return "root";
    case FoundKind::interval:
      return "interval";
    case FoundKind::jump:
      return "jump";
    case FoundKind::none:
      break;
  }
  return "none";
}

const char* sample_status_name(SampleStatus status) {
  switch (status) {
    case SampleStatus::solved:
      return "solved";
    case SampleStatus::failed:
      return "failed";
    case SampleStatus::outside:
      break;
  }
  return "outside";
}

SearchAnswer search_set(const Settings& settings, const SetInputs& inputs,
                        const SearchQuestion& question, ParallelFor& parallel) {
  SearchAnswer answer;
  const RatioDescription& ratio = *question.ratio;
  double a = 0, c = 0;
  const std::string range =
      std::string(ratio.name) + " " + real_text(question.low) + " to " + real_text(question.high);
  if (!accepted_part(inputs, ratio, question.low, question.high, a, c)) {
    for (const double x : sample_points(question.low, question.high)) {
      Sample sample;
      sample.x = x;
      answer.sampled.push_back(sample);
    }
    Found row;
    row.note = range + " lies wholly outside the reader's bounds for this set (" +
               bounds_text(ratio) + ")";
    answer.rows.push_back(std::move(row));
    return answer;
  }
  std::string common;
  if (a != question.low || c != question.high) {
    answer.range_outside = real_text(a) + " to " + real_text(c);
    common = "searched " + std::string(ratio.name) + " " + answer.range_outside + ", the rest of " +
             range + " is outside the reader's bounds (" + bounds_text(ratio) + ")";
  }
  Settings own = settings;
  own.trace = 0;
  Searcher searcher(inputs, question, parallel);
  std::vector<Found> rows;
  std::string refined;
  Settings at = own;
  auto times = [](int n) { return std::to_string(n) + (n == 1 ? " time" : " times"); };
  for (int step = 0;; ++step) {
    Pass pass(searcher, question, at, a, c);
    std::vector<Found> found = pass.run();
    pass.add_samples(step, answer.sampled);
    if (step > 0 && pass.failed > answer.failed) {
      // Finer settings that fail on more samples answer less: the pass before them stands.
      const std::string failing = "the finer settings " + settings_text(at) + " fail on " +
                                  std::to_string(pass.failed) + " of " +
                                  std::to_string(pass.samples) + " samples";
      refined = step == 1 ? "not refined: " + failing
                          : "refined " + times(step - 1) + " up to " +
                                settings_text(finer(own, step - 1)) + ": " + failing;
      break;
    }
    rows = std::move(found);
    answer.pass = step;
    answer.samples = pass.samples;
    answer.failed = pass.failed;
    answer.failure = pass.failure;
    if (!question.refine) break;
    const char* stop = nullptr;
    if (pass.all_resolved) {
      stop = pass.roots > 0 ? "every root resolved" : "no root left to resolve";
    } else if (finest(at)) {
      stop = "the finest settings reached";
    } else if (step == kRefinements) {
      stop = "four refinements made";
    }
    if (stop != nullptr) {
      refined = step == 0 ? std::string("not refined: ") + stop
                          : "refined " + times(step) + " up to " + settings_text(at) + ": " + stop;
      break;
    }
    at = finer(own, step + 1);
  }
  if (answer.failed > 0) {
    append_note(common, std::to_string(answer.failed) + " of " + std::to_string(answer.samples) +
                            " samples failed: " + answer.failure);
  }
  append_note(common, refined);
  for (Found& row : rows) {
    append_note(row.note, common);
    if (row.kind == FoundKind::root || row.kind == FoundKind::interval) ++answer.roots;
  }
  answer.rows = std::move(rows);
  answer.solves = searcher.solves;
  return answer;
}

}  // namespace vantrel
