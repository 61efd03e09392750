/*
 * Reads up to one set in the range per step and turns what it meets into queue units in reading
 * order. Console text arrives through append during next_input_set and gathers in a text unit,
 * which is closed before another unit is opened, since the writer cannot pass an unfinished one.
 * Once step has returned false, further calls read nothing.
 */
#include "run/read_stage.h"

#include <exception>
#include <utility>

namespace vantrel {

bool ReadStage::step() {
  if (done_) return false;
  try {
    done_ = !read_next();
  } catch (const std::exception& e) {
    out_.close();
    close_text();
    OutputQueue::Unit unit;
    unit.kind = OutputQueue::Kind::reader_failed;
    unit.message = e.what();
    queue_.open(std::move(unit));
    done_ = true;
  }
  return !done_;
}

bool ReadStage::read_next() {
  RunControl& control = program_.control;
  for (;;) {
    // Taken before the read, while set_number still counts the sets accepted so far.
    const bool in_range = range_.reaches(control.set_number);
    if (in_range) out_.capture_into(this);
    const ReadResult result =
        next_input_set(program_.settings, inputs_, program_.streams.input_file, out_, *this);
    out_.close();
    close_text();
    if (result == ReadResult::trace_open_failed) return false;  // the run is stopping
    if (result == ReadResult::input_ended) {
      open(OutputQueue::Kind::input_ended, in_range);
      return false;
    }
    const long long number = ++control.set_number;
    // Sets before the range get no unit: with first = 5, sets 1 to 4 go to carry_ and the loop
    // reads on.
    if (number < range_.first) {
      carry_.keep_earlier({number, program_.settings, inputs_});
      continue;
    }
    OutputQueue::Unit unit;
    unit.kind = OutputQueue::Kind::set;
    unit.job = {number, program_.settings, inputs_};
    OutputQueue::Unit* opened = queue_.open(std::move(unit));
    if (opened == nullptr) return false;
    hand_on_(*opened);  // the unit may be written and gone when this returns
    if (range_.ends_at(number)) {
      open(OutputQueue::Kind::range_ended);
      return false;
    }
    return true;
  }
}

bool ReadStage::open(OutputQueue::Kind kind, bool in_range) {
  OutputQueue::Unit unit;
  unit.kind = kind;
  unit.in_range = in_range;
  return queue_.open(std::move(unit)) != nullptr;
}

void ReadStage::append(const char* data, std::size_t size) {
  // The unit is opened on the first append, so a read without console text leaves none in the
  // queue.
  if (text_unit_ == nullptr) {
    OutputQueue::Unit unit;
    unit.kind = OutputQueue::Kind::text;
    text_unit_ = queue_.open(std::move(unit));
    if (text_unit_ == nullptr) return;  // the run is stopping
  }
  text_.append(kOut, data, size);
  if (text_.size() >= kHandOnBytes) queue_.publish(*text_unit_, text_.take(0));
}

void ReadStage::close_text() {
  if (text_unit_ != nullptr) queue_.complete(*text_unit_, text_.take(0));
  // The writer may pop a completed unit, so the pointer must not outlive the call above; later
  // text opens a new unit.
  text_unit_ = nullptr;
}

bool ReadStage::open_trace_file() {
  trace_opened_ = true;
  // Text read before the trace setting must come before the trace unit in the queue.
  close_text();
  return open(OutputQueue::Kind::open_trace, range_.reaches(program_.control.set_number));
}

}  // namespace vantrel
