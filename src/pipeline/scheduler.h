// Solving the sets of a run in order on one thread, or on several threads, with every byte of
// every output the same.
//
// How byte identity across threads is kept:
// - One reader reads the input once, in order, and one writer writes every output stream;
//   nothing else touches the program's files or console (pipeline/output_queue.h).
// - A set solved on a worker writes to streams of its own that capture its text, tagged by
//   stream and in write order (pipeline/capture_log.h); the writer replays it in read order, with
//   the flushes and write checks where the run on one thread has them (pipeline/replay.h).
// - A step that shares work among threads (the integrals of a pass, the points and rows of a
//   table) computes into a slot per index and takes the slots in index order up to the first
//   failure, with each index's messages kept in its slot (model/parallel_for.h); on one thread
//   the same code runs with InOrder. Floating-point operations are the same in every case.
// - The only thing a set takes from the set before it is what a failed first pass leaves
//   unwritten: a worker solves without its predecessor and marks those fields, and the writer
//   fills them in read order from the carry (model/carried_fields.h, pipeline/carry.h).
// - The reader's console text, the opening of the trace file and the end of the input are
//   units in read order like the sets, so each happens where the run on one thread has it.
// - A part of a run (--sets) reads the whole input, writes only its range (pipeline/set_range.h)
//   and finds the result before its first set from the sets it kept while reading.
#pragma once

#include "pipeline/program.h"
#include "pipeline/set_range.h"

namespace vantrel {

/// Reads and solves the sets of `range` in order on the calling thread, flushing each line as
/// it is written; the files are open. Returns the exit status.
int run_in_order(Program& program, const SetRange& range = {});

/// Reads the input on a thread of its own, solves up to `jobs` sets at once on worker threads
/// and writes their outputs strictly in input order on the calling thread; with fewer threads
/// than asked for it uses those it could make, and with none it runs in order.
int run_pipeline(Program& program, int jobs, const SetRange& range = {});

}  // namespace vantrel
