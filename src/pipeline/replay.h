// Replay of captured output on the program's streams, so that what a worker wrote reaches the
// files and the console as the run on one thread writes it: the same bytes in the same order
// on each stream, the files flushed where that run checks them for write failures and where
// the capture kept a flush, and the console flushed at the end of every unit.
#pragma once

#include "pipeline/capture_log.h"
#include "streams/streams.h"

namespace vantrel {

class Replay {
 public:
  explicit Replay(Streams& streams) : streams_(streams) {}

  /// Writes `text` in order; false when a checkpoint found an output that could not be
  /// written (its message then on the console).
  bool write(const CapturedText& text);
  /// Flushes what the unit wrote: the files first, then the console.
  void end_unit();

 private:
  void flush_files();

  Streams& streams_;
  bool written_[kStreamCount] = {};
};

}  // namespace vantrel
