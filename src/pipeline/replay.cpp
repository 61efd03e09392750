#include "pipeline/replay.h"

#include "files/output_files.h"

namespace vantrel {

void Replay::flush_files() {
  for (int id = kReport; id < kStreamCount; ++id) {
    if (written_[id]) stream_of(streams_, id).flush();
    written_[id] = false;
  }
}

bool Replay::write(const CapturedText& text) {
  bool written = true;
  text.for_each([&](int stream, std::string_view part) {
    if (!written) return;
    if (stream == CapturedText::checkpoint || stream == CapturedText::check_only) {
      // Text without its flushes is flushed here, where the run on one thread had flushed it.
      if (stream == CapturedText::checkpoint) flush_files();
      written = !report_write_failure(streams_);
      return;
    }
    if (stream < CapturedText::check_only) {
      const int id = CapturedText::flush_of(stream);
      stream_of(streams_, id).flush();
      written_[id] = false;
      return;
    }
    stream_of(streams_, stream) << part;
    // Every console text of a set ends in a flush where the run on one thread writes it.
    if (stream == kOut) streams_.out.flush();
    written_[stream] = true;
  });
  return written;
}

void Replay::end_unit() {
  flush_files();
  streams_.out.flush();
}

}  // namespace vantrel
