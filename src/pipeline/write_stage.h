// The writer's stage of a run: the one place that writes the program's files and console. It
// takes the units strictly in read order (pipeline/output_queue.h), replays each one's text as it
// comes (pipeline/replay.h) and does what the run does at that place: opens the trace file, makes a
// set's result final from the carry and writes what needs the set before, ends the run.
#pragma once

#include <vector>

#include "pipeline/carry.h"
#include "pipeline/output_queue.h"
#include "pipeline/program.h"
#include "pipeline/replay.h"

namespace vantrel {

class WriteStage {
 public:
  /// The carry and a report left to the writer run their loops on `parallel`.
  WriteStage(Program& program, OutputQueue& queue, Carry& carry, ParallelFor& parallel,
             SetSolver& solver)
      : program_(program),
        queue_(queue),
        carry_(carry),
        parallel_(parallel),
        solver_(solver),
        replay_(program.streams) {}

  /// Writes what the units have ready, in order, without waiting for any; true once the run
  /// has ended, its exit status then in status(). The queue is stopped then.
  bool advance();
  int status() const { return status_; }

 private:
  /// What comes before the unit's text; false when it ends the run.
  bool start(const OutputQueue::Unit& unit);
  /// What follows the unit's text; false when it ends the run.
  bool finish(const OutputQueue::Unit& unit);
  /// A set's outcome: its result made final, and what the set left to the writer.
  bool finish_set(const OutputQueue::Unit& unit);
  /// Ends the run with `status`, which ended it as `how`; false, for the callers above.
  bool end(int status, RunEnd how);
  /// Ends the run where the files are closed.
  bool close(bool closing_message);

  Program& program_;
  OutputQueue& queue_;
  Carry& carry_;
  ParallelFor& parallel_;
  SetSolver& solver_;
  Replay replay_;
  std::vector<CapturedText> texts_;
  bool started_ = false;         // start() has run for the front unit
  bool trace_deferred_ = false;  // opened before a part's range: its file waits for a set
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace vantrel
