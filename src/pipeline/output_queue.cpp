#include "pipeline/output_queue.h"

#include <algorithm>

namespace vantrel {

void OutputQueue::wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready) {
  if (ready()) return;
  ++waiting_;
  lock.unlock();
  // The pool checks under its own lock, then takes this one; it returns with this one held.
  pool_.help_until([&] {
    lock.lock();
    if (ready()) return true;
    lock.unlock();
    return false;
  });
  --waiting_;
}

void OutputQueue::wake_producers(std::unique_lock<std::mutex>& lock) {
  const bool waiting = waiting_ > 0;
  lock.unlock();
  if (waiting) pool_.notify_waiting();
}

OutputQueue::Unit* OutputQueue::open(Unit unit) {
  std::unique_lock<std::mutex> lock(mutex_);
  wait(lock, [this] { return stopping_ || units_.size() < unit_limit_; });
  if (stopping_) return nullptr;
  unit.complete = unit.kind != Kind::text && unit.kind != Kind::set;
  unit.place = opened_++;
  units_.push_back(std::make_unique<Unit>(std::move(unit)));
  Unit* opened = units_.back().get();
  if (units_.size() == 1) writer_wake_.notify_one();
  return opened;
}

std::size_t OutputQueue::share(const Unit& unit) const {
  const unsigned long long behind = unit.place - written_;  // 0 for the unit being written
  const std::size_t halved = behind < 63 ? byte_limit_ >> (behind + 1) : 0;
  return std::max(halved, kLeastShare);
}

bool OutputQueue::hand_over(Unit& unit, CapturedText& text, std::unique_lock<std::mutex>& lock) {
  const std::size_t size = text.footprint();
  // The unit being written is held back by its own text only: what the units after it hold
  // leaves only once it is written. Any unit may hand on text while it holds none.
  wait(lock, [&] {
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
  std::unique_lock<std::mutex> lock(mutex_);
  if (hand_over(unit, text, lock) && units_.front().get() == &unit) writer_wake_.notify_one();
}

void OutputQueue::complete(Unit& unit, CapturedText text, SetOutcome outcome) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!hand_over(unit, text, lock)) return;
  unit.outcome = std::move(outcome);
  unit.complete = true;
  if (units_.front().get() == &unit) writer_wake_.notify_one();
}

OutputQueue::Unit& OutputQueue::front() {
  std::unique_lock<std::mutex> lock(mutex_);
  writer_wake_.wait(lock, [this] { return !units_.empty(); });
  return *units_.front();
}

bool OutputQueue::take(std::vector<CapturedText>& texts) {
  texts.clear();  // the memory of the texts written before goes back outside the lock
  std::unique_lock<std::mutex> lock(mutex_);
  Unit& unit = *units_.front();
  writer_wake_.wait(lock, [&unit] { return !unit.texts.empty() || unit.complete; });
  if (unit.texts.empty()) return false;
  texts.swap(unit.texts);
  held_ -= unit.bytes;
  unit.bytes = 0;
  wake_producers(lock);
  return true;
}

void OutputQueue::pop() {
  std::unique_lock<std::mutex> lock(mutex_);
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
