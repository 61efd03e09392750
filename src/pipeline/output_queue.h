// The read-order window and the single writer. Everything a run writes comes in units, opened
// in read order: the reader's console text between two sets, each set's output, and the places
// where the run itself acts (the trace file opens, the input or the range ends). Producers on
// any thread fill their own unit; one writer takes the units strictly in order, and the text
// of each unit as it comes.
//
// Guarantees: the writer gets every unit's text in the order it was produced, and the units in
// the order they were opened; at most `unit_limit` units wait at once; the memory of the text
// that waits for the writer stays within `byte_limit` for the units after the one being written,
// and within `byte_limit` more for that one, which the others never hold back: a unit larger
// than the limit waits until it is the writer's and then streams. A producer that must wait
// helps the pool's loops meanwhile (pipeline/worker_pool.h).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pipeline/capture_log.h"
#include "pipeline/set_steps.h"
#include "pipeline/worker_pool.h"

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
    std::vector<CapturedText> texts;
    std::size_t bytes = 0;         // footprint of texts
    unsigned long long place = 0;  // units opened before this one
    bool complete = false;
  };

  /// Producers that wait help `pool`.
  OutputQueue(std::size_t unit_limit, std::size_t byte_limit, WorkerPool& pool)
      : unit_limit_(unit_limit), byte_limit_(byte_limit), pool_(pool) {}

  /// Producer: appends a unit (complete unless it is a text or set unit); waits while
  /// unit_limit units wait. nullptr once the run is stopping.
  Unit* open(Unit unit);
  /// Producer: hands text of `unit` to the writer, waiting while it would take the text held
  /// over the byte limit. Dropped once the run is stopping.
  void publish(Unit& unit, CapturedText text);
  /// Producer: the last text of a set unit and its outcome, or of a text unit.
  void complete(Unit& unit, CapturedText text, SetOutcome outcome = {});

  /// Writer: the oldest unit, once opened.
  Unit& front();
  /// Writer: the front unit's next texts; false once it is complete and all were taken.
  bool take(std::vector<CapturedText>& texts);
  /// Writer: done with the front unit.
  void pop();

  /// Wakes every producer; from now on nothing waits and nothing more is kept.
  void stop();

 private:
  /// What a unit may hold: half the limit for the one being written, a quarter for the next,
  /// and so on, so the units written soonest get the room; at least kLeastShare.
  std::size_t share(const Unit& unit) const;
  /// Waits, helping the pool, until `ready` holds under the lock; the lock is then held.
  void wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready);
  /// False once the run is stopping.
  bool hand_over(Unit& unit, CapturedText& text, std::unique_lock<std::mutex>& lock);
  /// Lets the producers that wait look again; the lock is released.
  void wake_producers(std::unique_lock<std::mutex>& lock);

  static constexpr std::size_t kLeastShare = 64 * 1024;

  const std::size_t unit_limit_;
  const std::size_t byte_limit_;
  WorkerPool& pool_;
  std::mutex mutex_;
  std::condition_variable writer_wake_;
  int waiting_ = 0;  // producers in wait
  std::deque<std::unique_ptr<Unit>> units_;
  std::size_t held_ = 0;
  unsigned long long opened_ = 0, written_ = 0;
  bool stopping_ = false;
};

}  // namespace vantrel
