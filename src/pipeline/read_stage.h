// The reader's stage of a run: reads the input once, in order, and opens a unit for each thing
// the writer must do at its place (pipeline/output_queue.h): the console text between two sets, the
// opening of the trace file, each set of the range, which it hands on to be solved, and the
// end. The sets before the range go to the carry (pipeline/carry.h). Consecutive sets of the same
// settings are handed on to be solved in groups, each as large as its owner asks.
#pragma once

#include <vector>

#include "input/reader.h"
#include "pipeline/carry.h"
#include "pipeline/output_queue.h"
#include "pipeline/program.h"
#include "pipeline/set_range.h"

namespace vantrel {

/// Where the reader's sets go to be solved.
class SetHandOn {
 public:
  /// How many sets of `settings` one hand-over should carry, at least one.
  virtual int group_size(const Settings& settings) = 0;
  /// Has the sets of `units`, open and consecutive, solved in order.
  virtual void hand_on(const std::vector<OutputQueue::Unit*>& units) = 0;

 protected:
  ~SetHandOn() = default;
};

class ReadStage final : private TextSink, private TraceSwitch, private ReaderEvents {
 public:
  ReadStage(Program& program, const SetRange& range, OutputQueue& queue, Carry& carry,
            SetHandOn& hand_on)
      : program_(program), range_(range), queue_(queue), carry_(carry), hand_on_(hand_on) {}

  /// Reads up to the next set of the range and hands it on, or to the end of the input or the
  /// range; false once there is nothing more to read. An exception ends the run with its
  /// message, in read order.
  bool step();

 private:
  /// One step; false when it was the last.
  bool read_next();
  /// Adds a set to the group, handing the group on when it is full; false once the run is
  /// stopping.
  bool group(SetJob job);
  /// Opens the units of the sets read so far and hands them on; before anything else is
  /// opened, so the writer never waits for a set that is not handed on. False once the run is
  /// stopping.
  bool hand_on_group();
  /// Opens a unit that is complete as it is; false once the run is stopping.
  bool open(OutputQueue::Kind kind, bool in_range = false);
  /// The console text of the reader, handed to the writer as it grows. Its unit is opened at
  /// the first byte, so an empty stretch costs none.
  void append(const char* data, std::size_t size) override;
  /// Ends the text's unit, if there was one.
  void close_text();
  bool trace_opened() const override { return trace_opened_; }
  /// The trace file opens at its place in read order: the writer opens it.
  bool open_trace_file() override;
  /// The line of the set, for its row in the results table; the rejections, for the record.
  void on_set(long long line, const SetInputs& inputs, const Settings& settings) override;
  void on_rejected(long long line, const RatioDescription& ratio,
                   const std::string& message) override;

  Program& program_;
  const SetRange& range_;
  OutputQueue& queue_;
  Carry& carry_;
  SetHandOn& hand_on_;
  std::vector<OutputQueue::Unit> group_;
  std::vector<OutputQueue::Unit*> opened_;
  std::size_t group_limit_ = 1;
  TextStream out_;  // unopened outside the range: drops the text there
  SetInputs inputs_;
  OutputQueue::Unit* text_unit_ = nullptr;
  CapturedText text_;
  bool trace_opened_ = false;
  bool done_ = false;
  long long set_line_ = 0;
  long long rejected_ = 0;  // in the call of the reader under way
};

}  // namespace vantrel
