#include "run/replay.h"

#include "run/output_files.h"

namespace vantrel {

void Replay::flush_files() {
  for (int id = kReport; id < kStreamCount; ++id) {
    if (written_[id]) stream_of(streams_, id).flush();
    written_[id] = false;
  }
}

bool Replay::write(const std::vector<Chunk>& chunks) {
  for (const Chunk& chunk : chunks) {
    if (chunk.stream == Chunk::checkpoint) {
      flush_files();
      if (report_write_failure(streams_)) return false;
      continue;
    }
    stream_of(streams_, chunk.stream) << chunk.text;
    // Every console text of a set ends in a flush where the run on one thread writes it.
    if (chunk.stream == kOut) streams_.out.flush();
    written_[chunk.stream] = true;
  }
  return true;
}

void Replay::end_unit() {
  flush_files();
  streams_.out.flush();
}

}  // namespace vantrel
