// The read-order window and the single writer. Everything a run writes comes in units, opened
// in read order: the reader's console text between two sets, each set's output, and the places
// where the run itself acts (the trace file opens, the input or the range ends). Producers on
// any thread fill their own unit; one writer takes the units strictly in order, and the text
// of each unit as it comes.
//
// Guarantees: the writer gets every unit's chunks in the order they were produced, and the
// units in the order they were opened; at most `unit_limit` units wait at once; the text that
// waits for the writer stays within `byte_limit`, except that the unit being written is never
// held back, so a unit larger than the limit waits until it is the writer's and then streams.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "run/capture_log.h"
#include "run/set_steps.h"

namespace vantrel {

/// What a set's worker leaves for the writer besides its text.
struct SetOutcome {
  SetResult solved;
  bool report_left = false;  // stopped before the report: it needs the set before
  StepsEnd end = StepsEnd::done;
  std::string internal_error;  // an exception that stopped the set
};

class OutputQueue {
 public:
  enum class Kind { text, set, open_trace, input_ended, range_ended, reader_failed };

  struct Unit {
    Kind kind = Kind::text;
    SetJob job;             // set
    bool in_range = false;  // open_trace: the header's place is in the range; input_ended:
                            // the closing message is
    std::string message;    // reader_failed
    SetOutcome outcome;     // set, once complete

   private:
    friend class OutputQueue;
    std::vector<Chunk> chunks;
    std::size_t bytes = 0;
    bool complete = false;
  };

  OutputQueue(std::size_t unit_limit, std::size_t byte_limit)
      : unit_limit_(unit_limit), byte_limit_(byte_limit) {}

  /// Producer: appends a unit (complete unless it is a text or set unit); waits while
  /// unit_limit units wait. nullptr once the run is stopping.
  Unit* open(Unit unit);
  /// Producer: hands chunks of `unit` to the writer, waiting while the text held is over the
  /// byte limit and `unit` is not being written. Dropped once the run is stopping.
  void publish(Unit& unit, std::vector<Chunk> chunks);
  /// Producer: the last chunks of a set unit and its outcome, or of a text unit.
  void complete(Unit& unit, std::vector<Chunk> chunks, SetOutcome outcome = {});

  /// Writer: the oldest unit, once opened.
  Unit& front();
  /// Writer: the front unit's next chunks; false once it is complete and all were taken.
  bool take(std::vector<Chunk>& chunks);
  /// Writer: done with the front unit.
  void pop();

  /// Wakes every producer; from now on nothing waits and nothing more is kept.
  void stop();

 private:
  std::size_t size_of(const std::vector<Chunk>& chunks) const;
  void hand_over(Unit& unit, std::vector<Chunk>& chunks, std::unique_lock<std::mutex>& lock);

  const std::size_t unit_limit_;
  const std::size_t byte_limit_;
  std::mutex mutex_;
  std::condition_variable writer_wake_;
  std::condition_variable producer_wake_;
  std::deque<std::unique_ptr<Unit>> units_;
  std::size_t held_ = 0;
  bool stopping_ = false;
};

}  // namespace vantrel
