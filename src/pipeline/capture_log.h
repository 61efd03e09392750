// Output on its way from a set's worker (or the reader) to the writer: the text of several
// streams in the order it was written.
//
// Guarantees: every byte written to a captured stream is kept once, in write order, with the
// stream it belongs to; consecutive writes to one stream join; footprint() is the memory the
// text holds, so a limit on it bounds memory and not only bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "streams/streams.h"

namespace vantrel {

/// The one table of stream ids: what a stretch's `stream` means.
enum StreamId { kOut, kErr, kReport, kData, kSurface, kTrace, kResults, kSurfaces, kStreamCount };

inline TextStream& stream_of(Streams& streams, int id) {
  TextStream* const table[kStreamCount] = {
      &streams.out,          &streams.err,        &streams.report_file,   &streams.data_file,
      &streams.surface_file, &streams.trace_file, &streams.results_table, &streams.surfaces_table};
  return *table[id];
}

/// Captured text in write order: one buffer for every stream, and which stream wrote each
/// stretch of it. A table's many short rows then cost little more than their own bytes, where a
/// string per row would cost several times that.
class CapturedText {
 public:
  static constexpr int checkpoint = -1;  // where the run on one thread looks for write failures
  static constexpr int check_only = -2;  // a checkpoint in text that keeps its flushes
  /// The stretch that marks a flush of stream `id` (and its inverse).
  static constexpr int flush_of(int id) { return -16 - id; }

  void append(int stream, const char* data, std::size_t size) {
    text_.append(data, size);
    while (size > 0) {
      const std::uint32_t part = size < kMaxPiece ? static_cast<std::uint32_t>(size) : kMaxPiece;
      if (!pieces_.empty() && pieces_.back().stream == stream &&
          pieces_.back().size <= kMaxPiece - part) {
        pieces_.back().size += part;
      } else {
        pieces_.push_back({stream, part});
      }
      size -= part;
    }
  }
  void mark_checkpoint(bool flushes_kept = false) {
    pieces_.push_back({flushes_kept ? check_only : checkpoint, 0});
  }
  void mark_flush(int stream) { pieces_.push_back({flush_of(stream), 0}); }
  void reserve(std::size_t text_bytes) { text_.reserve(text_bytes); }
  /// Moves the text out, without memory much beyond what it needs, and starts empty with room
  /// for `next` bytes.
  CapturedText take(std::size_t next) {
    CapturedText taken;
    taken.reserve(next);
    std::swap(taken, *this);
    taken.trim();
    return taken;
  }

  bool empty() const { return pieces_.empty(); }
  /// Bytes of the text and of its index.
  std::size_t size() const { return text_.size() + pieces_.size() * sizeof(Piece); }
  /// Bytes of memory held: the buffer and the index as allocated.
  std::size_t footprint() const { return text_.capacity() + pieces_.capacity() * sizeof(Piece); }
  /// Calls f(stream, text) for each stretch in write order; a checkpoint or flush comes with
  /// no text.
  template <typename F>
  void for_each(F&& f) const {
    std::size_t at = 0;
    for (const Piece& piece : pieces_) {
      f(piece.stream, std::string_view(text_).substr(at, piece.size));
      at += piece.size;
    }
  }

 private:
  static constexpr std::uint32_t kMaxPiece = UINT32_MAX;
  /// Gives back what was reserved beyond a quarter more than the text needs.
  void trim() {
    if (text_.capacity() / 5 * 4 > text_.size()) text_.shrink_to_fit();
    if (pieces_.capacity() / 5 * 4 > pieces_.size()) pieces_.shrink_to_fit();
  }
  struct Piece {
    std::int32_t stream;
    std::uint32_t size;
  };

  std::string text_;
  std::vector<Piece> pieces_;
};

/// A capturing sink per stream id, all into one CapturedText.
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
  void mark_checkpoint() { text_.mark_checkpoint(keep_flushes_); }
  /// Keeps the streams' flushes too, so that a replay flushes where they did; each flush
  /// hands the text on, as growth to the limit does.
  void keep_flushes() { keep_flushes_ = true; }
  /// Calls on_growth once the text and its index reach `limit` bytes.
  void watch_growth(Growth* on_growth, std::size_t limit) {
    on_growth_ = on_growth;
    growth_limit_ = limit;
  }

  const CapturedText& text() const { return text_; }
  /// Hands the text over and starts empty.
  CapturedText take() { return text_.take(0); }

 private:
  struct Sink final : TextSink {
    CaptureLog* log = nullptr;
    int stream = 0;
    Sink() = default;
    Sink(CaptureLog* l, int s) : log(l), stream(s) {}
    void append(const char* data, std::size_t size) override { log->append(stream, data, size); }
    void flushed() override {
      if (log->keep_flushes_) log->flushed(stream);
    }
  };
  void flushed(int stream) {
    text_.mark_flush(stream);
    if (on_growth_ != nullptr) on_growth_->grown(*this);
  }
  void append(int stream, const char* data, std::size_t size) {
    text_.append(stream, data, size);
    if (on_growth_ != nullptr && text_.size() >= growth_limit_) on_growth_->grown(*this);
  }

  Sink sinks_[kStreamCount];
  CapturedText text_;
  Growth* on_growth_ = nullptr;
  bool keep_flushes_ = false;
  std::size_t growth_limit_ = 0;
};

}  // namespace vantrel
