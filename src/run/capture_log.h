// Output on its way from a set's worker (or the reader) to the writer: chunks of text, each
// tagged with the stream it belongs to, in the order they were written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "streams/streams.h"

namespace vantrel {

/// The one table of stream ids: what a chunk's `stream` means.
enum StreamId { kOut, kErr, kReport, kData, kSurface, kTrace, kStreamCount };

inline TextStream& stream_of(Streams& streams, int id) {
  TextStream* const table[kStreamCount] = {&streams.out,          &streams.err,
                                           &streams.report_file,  &streams.data_file,
                                           &streams.surface_file, &streams.trace_file};
  return *table[id];
}

struct Chunk {
  static constexpr int checkpoint = -1;  // where the run on one thread looks for write failures
  int stream;
  std::string text;
};

/// Chunks in write order, with one sink per stream id. Consecutive writes to one stream join.
class CaptureLog {
 public:
  /// Told when the log has grown to a limit, so that its owner can hand the text on early.
  class Growth {
   public:
    virtual void grown(CaptureLog& log) = 0;

   protected:
    ~Growth() = default;
  };

  CaptureLog() {
    for (int id = 0; id < kStreamCount; ++id) sinks_[id] = {this, id};
  }
  CaptureLog(const CaptureLog&) = delete;
  CaptureLog& operator=(const CaptureLog&) = delete;

  TextSink& sink(int stream) { return sinks_[stream]; }
  /// Captures every stream of `streams` but the input into this log.
  void capture(Streams& streams) {
    for (int id = 0; id < kStreamCount; ++id) stream_of(streams, id).capture_into(&sinks_[id]);
  }
  void mark_checkpoint() { chunks_.push_back({Chunk::checkpoint, std::string()}); }
  void watch_growth(Growth* on_growth, std::size_t limit) {
    on_growth_ = on_growth;
    growth_limit_ = limit;
  }

  const std::vector<Chunk>& chunks() const { return chunks_; }
  /// Bytes of text held.
  std::size_t size() const { return size_; }
  /// Hands the chunks over and starts empty.
  std::vector<Chunk> take() {
    size_ = 0;
    std::vector<Chunk> taken;
    taken.swap(chunks_);
    return taken;
  }

 private:
  struct Sink final : TextSink {
    CaptureLog* log = nullptr;
    int stream = 0;
    Sink() = default;
    Sink(CaptureLog* l, int s) : log(l), stream(s) {}
    void append(const char* data, std::size_t size) override { log->append(stream, data, size); }
  };
  void append(int stream, const char* data, std::size_t size) {
    if (!chunks_.empty() && chunks_.back().stream == stream) {
      chunks_.back().text.append(data, size);
    } else {
      chunks_.push_back({stream, std::string(data, size)});
    }
    size_ += size;
    if (on_growth_ != nullptr && size_ >= growth_limit_) on_growth_->grown(*this);
  }

  Sink sinks_[kStreamCount];
  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
  Growth* on_growth_ = nullptr;
  std::size_t growth_limit_ = 0;
};

}  // namespace vantrel
