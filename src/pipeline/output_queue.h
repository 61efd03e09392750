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
// helps meanwhile (pipeline/helping_wait.h): the pool's loops, or, on one thread, the writer
// itself. The writer never blocks in its calls but wait_for_writer, so one thread can be both.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "output/results_table.h"
#include "pipeline/capture_log.h"
#include "pipeline/helping_wait.h"
#include "pipeline/set_steps.h"

namespace vantrel {

/// A producer hands its text on to the writer whenever it has grown to this size, so that a
/// long stretch streams.
inline constexpr std::size_t kHandOnBytes = 64 * 1024;

/// What a set's worker leaves for the writer besides its text.
struct SetOutcome {
  SetResult solved;
  bool report_left = false;  // stopped before the report: it needs the set before
  StepsEnd end = StepsEnd::done;
  bool failed = false;         // in the main iteration or in the tables (report_left: unknown yet)
  SetMessages messages;        // with the tables: the set's messages so far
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

    /// Units opened before this one.
    unsigned long long place() const { return place_; }

   private:
    friend class OutputQueue;
    std::vector<CapturedText> texts;
    std::size_t bytes = 0;  // footprint of texts
    unsigned long long place_ = 0;
    bool complete = false;
  };

  /// What the writer's take found of the front unit.
  enum class Taken { texts, none_yet, all };

  /// Producers that wait call `help`.
  OutputQueue(std::size_t unit_limit, std::size_t byte_limit, HelpingWait& help)
      : unit_limit_(unit_limit),
        low_water_(unit_limit - unit_limit / 4 - 1),
        byte_limit_(byte_limit),
        help_(help) {}

  /// Producer: appends a unit (complete unless it is a text or set unit); waits while
  /// unit_limit units wait. nullptr once the run is stopping.
  Unit* open(Unit unit);
  /// Producer: appends `units` in order, at once (they may go over the unit limit), their
  /// places in `opened`; false once the run is stopping.
  bool open(std::vector<Unit>& units, std::vector<Unit*>& opened);
  /// Producer: hands text of `unit` to the writer, waiting while it would take the text held
  /// over the byte limit. Dropped once the run is stopping.
  void publish(Unit& unit, CapturedText text);
  /// Producer: whether `unit` is the one the writer is at, without the lock: text handed on
  /// sooner would only wait.
  bool at_writer(const Unit& unit) const {
    return unit.place_ == written_.load(std::memory_order_relaxed);
  }
  /// Producer: the last text of a set unit and its outcome, or of a text unit. The writer is
  /// woken when it waits for a unit placed from `wake_since` up to this one; kWakeAtThis:
  /// this one only; kNoWake: none (a later completion wakes it).
  static constexpr unsigned long long kWakeAtThis = ~0ULL, kNoWake = ~0ULL - 1;
  void complete(Unit& unit, CapturedText text, SetOutcome outcome = {},
                unsigned long long wake_since = kWakeAtThis);

  /// Writer: the oldest unit; nullptr while none is open.
  Unit* front();
  /// Writer: the front unit's texts handed on since the last take (texts), none yet, or none
  /// more since it is complete (all).
  Taken take(std::vector<CapturedText>& texts);
  /// Writer: done with the front unit.
  void pop();
  /// Writer: waits until a unit is open and its front has text to take or is complete.
  void wait_for_writer();

  /// Wakes every producer; from now on nothing waits and nothing more is kept.
  void stop();

 private:
  /// What a unit may hold: half the limit for the one being written, a quarter for the next,
  /// and so on, so the units written soonest get the room; at least kLeastShare.
  std::size_t share(const Unit& unit) const;
  /// Waits, helping, until `ready` holds under the lock (or the help cannot wait); the lock
  /// is then held.
  void wait(std::unique_lock<std::mutex>& lock, int& waiting, const std::function<bool()>& ready);
  /// False once the run is stopping.
  bool hand_over(Unit& unit, CapturedText& text, std::unique_lock<std::mutex>& lock);
  /// Lets the producers that wait look again; the lock is released.
  void wake_producers(std::unique_lock<std::mutex>& lock);

  static constexpr std::size_t kLeastShare = 64 * 1024;

  const std::size_t unit_limit_;
  const std::size_t low_water_;  // room for a quarter of the units again
  const std::size_t byte_limit_;
  HelpingWait& help_;
  std::mutex mutex_;
  std::condition_variable writer_wake_;
  int open_waiting_ = 0;  // producers waiting in open
  int text_waiting_ = 0;  // producers waiting to hand text on
  std::deque<std::unique_ptr<Unit>> units_;
  std::size_t held_ = 0;
  unsigned long long opened_ = 0;
  std::atomic<unsigned long long> written_{0};  // changed under the lock
  bool stopping_ = false;
};

}  // namespace vantrel
