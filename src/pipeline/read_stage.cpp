/*
 * Turns one pass over the input into queue units in read order. step() reads until one set of the
 * range joins group_ or the reading ends. Grouped sets are not in the queue yet, so each path that
 * opens another kind of unit hands the group on first; otherwise that unit would overtake them.
 * Console text reaches append while next_input_set runs, and its unit is completed before the set
 * that follows joins a group.
 */
#include "pipeline/read_stage.h"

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
    hand_on_group();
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
    // Judged by the sets accepted before this read, since set_number rises only afterwards. For
    // range 5:8 it holds from 4 through 7, so text ahead of set 5 is captured and text after set 8
    // is not.
    const bool in_range = range_.reaches(control.set_number);
    if (in_range) out_.capture_into(this);
    rejected_ = 0;
    const ReadResult result =
        next_input_set(program_.settings, inputs_, program_.streams.input_file, out_, *this, *this);
    if (in_range) control.counts.rejected += rejected_;
    out_.close();
    close_text();
    if (result == ReadResult::trace_open_failed) return false;  // the run is stopping
    if (result == ReadResult::input_ended) {
      if (hand_on_group()) open(OutputQueue::Kind::input_ended, in_range);
      return false;
    }
    const long long number = ++control.set_number;
    if (number < range_.first) {
      carry_.keep_earlier({number, program_.settings, inputs_, set_line_});
      continue;
    }
    ++control.counts.accepted;
    if (!group({number, program_.settings, inputs_, set_line_})) return false;
    if (range_.ends_at(number)) {
      if (hand_on_group()) open(OutputQueue::Kind::range_ended);
      return false;
    }
    return true;
  }
}

bool ReadStage::group(SetJob job) {
  if (!group_.empty() && !same_settings(group_.front().job.settings, job.settings) &&
      !hand_on_group()) {
    return false;
  }
  // The limit is asked for once per group, from its first set, which is why a set with other
  // settings must start a new group.
  if (group_.empty()) group_limit_ = static_cast<std::size_t>(hand_on_.group_size(job.settings));
  OutputQueue::Unit unit;
  unit.kind = OutputQueue::Kind::set;
  unit.job = std::move(job);
  group_.push_back(std::move(unit));
  return group_.size() < group_limit_ || hand_on_group();
}

bool ReadStage::hand_on_group() {
  if (group_.empty()) return true;
  // The queue's open() empties group_ even when it returns false, so a repeated call finds nothing
  // and no set is queued twice.
  if (!queue_.open(group_, opened_)) return false;
  hand_on_.hand_on(opened_);  // the units may be written and gone when this returns
  return true;
}

bool ReadStage::open(OutputQueue::Kind kind, bool in_range) {
  OutputQueue::Unit unit;
  unit.kind = kind;
  unit.in_range = in_range;
  return queue_.open(std::move(unit)) != nullptr;
}

void ReadStage::append(const char* data, std::size_t size) {
  if (text_unit_ == nullptr) {
    hand_on_group();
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
  text_unit_ = nullptr;
}

bool ReadStage::open_trace_file() {
  // Set before the writer has opened the file, because the reader asks trace_opened() while the
  // unit may still be waiting in the queue.
  trace_opened_ = true;
  close_text();
  hand_on_group();
  return open(OutputQueue::Kind::open_trace, range_.reaches(program_.control.set_number));
}

void ReadStage::on_set(long long line, const SetInputs&, const Settings&) {
  set_line_ = line;
}

void ReadStage::on_rejected(long long, const RatioDescription&, const std::string&) {
  ++rejected_;
}

}  // namespace vantrel
