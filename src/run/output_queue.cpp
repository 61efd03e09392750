/*
 * Passes output from many producers to one writer under a single mutex, with one condition
 * variable for the writer and one shared by producers waiting for a unit slot or for bytes. A unit
 * goes through open, publish and complete, while the writer calls front, then take until it
 * returns false, then pop.
 */
#include "run/output_queue.h"

namespace vantrel {

OutputQueue::Unit* OutputQueue::open(Unit unit) {
  std::unique_lock<std::mutex> lock(mutex_);
  producer_wake_.wait(lock, [this] { return stopping_ || units_.size() < unit_limit_; });
  if (stopping_) return nullptr;
  // Text and set units stay open until complete is called; for the other kinds take returns false
  // at once.
  unit.complete = unit.kind != Kind::text && unit.kind != Kind::set;
  units_.push_back(std::make_unique<Unit>(std::move(unit)));
  Unit* opened = units_.back().get();
  if (units_.size() == 1) writer_wake_.notify_one();
  return opened;
}

std::size_t OutputQueue::size_of(const std::vector<Chunk>& chunks) const {
  std::size_t size = 0;
  for (const Chunk& chunk : chunks) size += chunk.text.size();
  return size;
}

void OutputQueue::hand_over(Unit& unit, std::vector<Chunk>& chunks,
                            std::unique_lock<std::mutex>& lock) {
  const std::size_t size = size_of(chunks);
  // With a limit of 100 and 80 held, a batch of 30 waits until at most 70 are held or its unit is
  // at the front. Without the front exemption the writer could wait for this unit while its
  // producer waits for bytes held by units behind it.
  producer_wake_.wait(lock, [&] {
    return stopping_ || units_.front().get() == &unit || held_ + size <= byte_limit_;
  });
  if (stopping_) return;
  for (Chunk& chunk : chunks) unit.chunks.push_back(std::move(chunk));
  unit.bytes += size;
  held_ += size;
}

void OutputQueue::publish(Unit& unit, std::vector<Chunk> chunks) {
  if (chunks.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  hand_over(unit, chunks, lock);
  if (units_.front().get() == &unit) writer_wake_.notify_one();
}

void OutputQueue::complete(Unit& unit, std::vector<Chunk> chunks, SetOutcome outcome) {
  std::unique_lock<std::mutex> lock(mutex_);
  hand_over(unit, chunks, lock);
  if (stopping_) return;
  unit.outcome = std::move(outcome);
  unit.complete = true;
  if (units_.front().get() == &unit) writer_wake_.notify_one();
}

OutputQueue::Unit& OutputQueue::front() {
  std::unique_lock<std::mutex> lock(mutex_);
  writer_wake_.wait(lock, [this] { return !units_.empty(); });
  return *units_.front();
}

bool OutputQueue::take(std::vector<Chunk>& chunks) {
  std::unique_lock<std::mutex> lock(mutex_);
  Unit& unit = *units_.front();
  writer_wake_.wait(lock, [&unit] { return !unit.chunks.empty() || unit.complete; });
  chunks.clear();
  if (unit.chunks.empty()) return false;
  chunks.swap(unit.chunks);
  held_ -= unit.bytes;
  unit.bytes = 0;
  producer_wake_.notify_all();
  return true;
}

void OutputQueue::pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The next unit's producer may now pass the byte limit and a slot is free, so both kinds of
  // waiter are woken.
  units_.pop_front();
  producer_wake_.notify_all();
}

void OutputQueue::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  producer_wake_.notify_all();
}

}  // namespace vantrel
