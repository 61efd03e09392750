#include "pipeline/output_queue.h"

#include <algorithm>

namespace vantrel {

void OutputQueue::wait(std::unique_lock<std::mutex>& lock, int& waiting,
                       const std::function<bool()>& ready) {
  if (ready()) return;
  ++waiting;
  lock.unlock();
  // The pool checks under its own lock, then takes this one; it returns with this one held.
  help_.help_until([&] {
    lock.lock();
    if (ready()) return true;
    lock.unlock();
    return false;
  });
  if (!lock.owns_lock()) lock.lock();  // on one thread: the writer has taken what it could
  --waiting;
}

void OutputQueue::wake_producers(std::unique_lock<std::mutex>& lock) {
  // The opener waits for room for many units, so that it is not woken for each one written.
  const bool waiting = text_waiting_ > 0 || (open_waiting_ > 0 && units_.size() <= low_water_);
  lock.unlock();
  if (waiting) help_.notify_waiting();
}

OutputQueue::Unit* OutputQueue::open(Unit unit) {
  std::vector<Unit> one;
  one.push_back(std::move(unit));
  std::vector<Unit*> opened;
  return open(one, opened) ? opened.front() : nullptr;
}

bool OutputQueue::open(std::vector<Unit>& units, std::vector<Unit*>& opened) {
  std::vector<std::unique_ptr<Unit>> made;  // allocated outside the lock
  for (Unit& unit : units) {
    unit.complete = unit.kind != Kind::text && unit.kind != Kind::set;
    made.push_back(std::make_unique<Unit>(std::move(unit)));
  }
  units.clear();
  opened.clear();
  std::unique_lock<std::mutex> lock(mutex_);
  wait(lock, open_waiting_, [this] { return stopping_ || units_.size() < unit_limit_; });
  if (stopping_) return false;
  const bool was_empty = units_.empty();
  for (std::unique_ptr<Unit>& unit : made) {
    unit->place_ = opened_++;
    opened.push_back(unit.get());
    units_.push_back(std::move(unit));
  }
  if (was_empty) writer_wake_.notify_one();
  return true;
}

std::size_t OutputQueue::share(const Unit& unit) const {
  const unsigned long long behind = unit.place_ - written_.load();  // 0 for the unit being written
  const std::size_t halved = behind < 63 ? byte_limit_ >> (behind + 1) : 0;
  return std::max(halved, kLeastShare);
}

bool OutputQueue::hand_over(Unit& unit, CapturedText& text, std::unique_lock<std::mutex>& lock) {
  const std::size_t size = text.footprint();
  // The unit being written is held back by its own text only: what the units after it hold
  // leaves only once it is written. Any unit may hand on text while it holds none.
  wait(lock, text_waiting_, [&] {
    if (stopping_ || text.empty()) return true;
    const bool within_share = unit.bytes == 0 || unit.bytes + size <= share(unit);
    return within_share && (units_.front().get() == &unit || held_ + size <= byte_limit_);
  });
  if (stopping_) return false;
  if (!text.empty()) {
    unit.texts.push_back(std::move(text));
    unit.bytes += size;
    held_ += size;
  }
  return true;
}

void OutputQueue::publish(Unit& unit, CapturedText text) {
  if (text.empty()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!hand_over(unit, text, lock)) return;
    if (units_.front().get() == &unit) writer_wake_.notify_one();
  }
  help_.handed_on();
}

void OutputQueue::complete(Unit& unit, CapturedText text, SetOutcome outcome,
                           unsigned long long wake_since) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!hand_over(unit, text, lock)) return;
  unit.outcome = std::move(outcome);
  unit.complete = true;
  const unsigned long long at = units_.front()->place_;
  const bool wake = wake_since == kWakeAtThis
                        ? at == unit.place_
                        : wake_since != kNoWake && at >= wake_since && at <= unit.place_;
  if (wake) writer_wake_.notify_one();
}

OutputQueue::Unit* OutputQueue::front() {
  std::lock_guard<std::mutex> lock(mutex_);
  return units_.empty() ? nullptr : units_.front().get();
}

OutputQueue::Taken OutputQueue::take(std::vector<CapturedText>& texts) {
  texts.clear();  // the memory of the texts written before goes back outside the lock
  std::unique_lock<std::mutex> lock(mutex_);
  Unit& unit = *units_.front();
  if (unit.texts.empty()) return unit.complete ? Taken::all : Taken::none_yet;
  texts.swap(unit.texts);
  held_ -= unit.bytes;
  unit.bytes = 0;
  wake_producers(lock);
  return Taken::texts;
}

void OutputQueue::wait_for_writer() {
  std::unique_lock<std::mutex> lock(mutex_);
  writer_wake_.wait(lock, [this] {
    return !units_.empty() && (!units_.front()->texts.empty() || units_.front()->complete);
  });
}

void OutputQueue::pop() {
  std::unique_ptr<Unit> written;  // freed outside the lock
  std::unique_lock<std::mutex> lock(mutex_);
  written = std::move(units_.front());
  units_.pop_front();
  ++written_;
  wake_producers(lock);
}

void OutputQueue::stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  wake_producers(lock);
}

}  // namespace vantrel
