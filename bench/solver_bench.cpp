// Benchmarks of the solver's hot path and of whole sets. Compare ratios within one run only.
#include <benchmark/benchmark.h>

#include "output/set_report.h"
#include "pipeline/table_steps.h"
#include "run/driver.h"
#include "solver/integrate_kernels.h"
#include "solver/iterations.h"
#include "solver/solve_set.h"

namespace vantrel {
namespace {

// Parameters of the example set's last pass; the piece lies next to the root tc.
const Integrand kExample{0.0210128055783493, 1.44299968088559, 3.55429146776224, 500};

// Each call is credited with intervals + 1 items, so Arg(500) counts 501 per iteration and the
// items per second of the two sizes can be set side by side.
void BM_IntegrateReference(benchmark::State& state) {
  Integrand f = kExample;
  f.intervals = static_cast<int>(state.range(0));
  TextStream err;
  double J1, J2;
  for (auto _ : state) {
    integrate_reference(0.03, 0.5, f, J1, J2, err);
    // Nothing else reads J1 and J2; without these two lines the optimizer could drop the work
    // being timed.
    benchmark::DoNotOptimize(J1);
    benchmark::DoNotOptimize(J2);
  }
  state.SetItemsProcessed(state.iterations() * (f.intervals + 1));
}
BENCHMARK(BM_IntegrateReference)->Arg(500)->Arg(30000);

void BM_IntegrateVector(benchmark::State& state) {
  // The kernel must not run where its instructions are missing. The return leaves before the timed
  // loop, so the benchmark shows as skipped with this message and has no time.
  if (!vector_path_available()) {
    state.SkipWithError("no AVX2 on this CPU");
    return;
  }
  Integrand f = kExample;
  f.intervals = static_cast<int>(state.range(0));
  double J1, J2;
  for (auto _ : state) {
    // Same limits and integrand as BM_IntegrateReference, so the ratio of the two at equal Arg is
    // the gain of the vector path.
    integrate_vector(0.03, 0.5, f, J1, J2);
    benchmark::DoNotOptimize(J1);
    benchmark::DoNotOptimize(J2);
  }
  state.SetItemsProcessed(state.iterations() * (f.intervals + 1));
}
BENCHMARK(BM_IntegrateVector)->Arg(500)->Arg(30000);

// Shared by BM_SolveSet and BM_WholeSet, which makes the difference between them the cost of the
// streams and the output steps.
const SetInputs kExampleInputs{10, 1, 0.5, 5, 1, 0.5};

// Fills in the three roots only; every other field keeps the default of SetResult.
SetResult example_record() {
  SetResult r;
  r.tc = kExample.tc, r.tg = kExample.tg, r.ti = kExample.ti;
  return r;
}

void BM_Iterations(benchmark::State& state) {
  Settings settings;
  SetResult record = example_record();
  TextStream err;
  double S1, S2;
  for (auto _ : state) {
    Iterations(record.tc, 1, roots_of(record), settings, S1, S2, err);
    benchmark::DoNotOptimize(S1);
  }
}
BENCHMARK(BM_Iterations);

void BM_SolveSet(benchmark::State& state) {
  Settings settings;
  // Set up once outside the loop, so the rounds time solve_set and not the making of streams.
  Streams streams;
  streams.capture_console();
  InOrder in_order;
  for (auto _ : state) {
    const SetResult record =
        solve_set(settings, kExampleInputs, SetResult(), streams.err, streams.trace_file, in_order);
    benchmark::DoNotOptimize(record.qc_kh);
  }
}
BENCHMARK(BM_SolveSet)->Unit(benchmark::kMillisecond);

void BM_WholeSet(benchmark::State& state) {
  Settings settings;
  InOrder in_order;
  for (auto _ : state) {
    // Made anew each round because captured text accumulates; streams kept across rounds would
    // grow with the iteration count. Their construction is therefore part of the measured time.
    Streams streams;
    streams.capture_console();
    streams.report_file.capture();
    streams.data_file.capture();
    streams.surface_file.capture();
    const SetResult record =
        solve_set(settings, kExampleInputs, SetResult(), streams.err, streams.trace_file, in_order);
    // Report, profiles, then comparison is the order in which a set's text stands in the report.
    write_set_report(1, settings, kExampleInputs, record, streams.report_file, streams.data_file);
    free_surface_profiles(1, settings, kExampleInputs, record, streams.report_file,
                          streams.surface_file, streams.err, in_order);
    NumericError error;
    no_drain_comparison(settings, kExampleInputs, streams.report_file, streams.surface_file, error,
                        in_order);
    benchmark::DoNotOptimize(streams.report_file.text().size());
  }
}
BENCHMARK(BM_WholeSet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
