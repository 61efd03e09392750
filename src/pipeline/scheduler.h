// Solving the sets of a run on one thread or on several, with every byte of every output the
// same. A run is a pipeline of three stages:
// - the reader (pipeline/read_stage.h) reads the input once, in order, and opens a unit for each
//   thing to write: its own console text, the opening of the trace file, each set, the end;
// - each set is solved (pipeline/solve_stage.h) into streams of its own that capture its text,
//   tagged by stream and in write order (pipeline/capture_log.h);
// - the writer (pipeline/write_stage.h), the one thing that touches the program's files and
//   console, takes the units strictly in read order (pipeline/output_queue.h) and replays their
//   text with the flushes and write checks where the run on one thread has them
//   (pipeline/replay.h).
// With several jobs the reader has a thread of its own, the sets are solved on worker threads
// (pipeline/worker_pool.h) and the writer runs on the calling thread. With one job no thread is
// made: the writer's loop steps the reader whenever it has written all there is, each set is
// solved as it is read, and a producer that must wait for room has the writer take what waits.
//
// Other guarantees that keep the bytes the same:
// - A step that shares work among threads (the integrals of a pass, the points and rows of a
//   table) computes into a slot per index and takes the slots in index order up to the first
//   failure, with each index's messages kept in its slot (model/parallel_for.h). Floating-point
//   operations are the same in every case.
// - The only thing a set takes from the set before it is what a failed first pass leaves
//   unwritten: every set is solved without its predecessor and marks those fields, and the
//   writer fills them in read order from the carry (model/carried_fields.h, pipeline/carry.h).
// - A part of a run (--sets) reads the whole input, writes only its range (pipeline/set_range.h)
//   and finds the result before its first set from the sets it kept while reading.
#pragma once

#include "pipeline/program.h"
#include "pipeline/set_range.h"
#include "pipeline/set_steps.h"

namespace vantrel {

/// Reads, solves and writes the sets of `range`, the files open, with up to `jobs` sets solved
/// at once (0: one per hardware thread), and returns the exit status. With fewer threads than
/// asked for it uses those it could make; with none everything runs on the calling thread.
int run_sets(Program& program, int jobs, const SetRange& range, SetSolver& solver);

}  // namespace vantrel
