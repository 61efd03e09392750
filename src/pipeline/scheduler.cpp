#include "pipeline/scheduler.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "pipeline/carry.h"
#include "pipeline/output_queue.h"
#include "pipeline/read_stage.h"
#include "pipeline/solve_stage.h"
#include "pipeline/worker_pool.h"
#include "pipeline/write_stage.h"

namespace vantrel {
namespace {

// Memory of the text waiting for the writer, whatever the number of threads: enough for the
// sets written next to be solved ahead while the writer catches up with the others.
constexpr std::size_t kHeldBytes = 32 * 1024 * 1024;

class Pipeline final : private HelpingWait, private SetHandOn {
 public:
  Pipeline(Program& program, int workers, const SetRange& range, SetSolver& solver)
      : solver_(solver),
        tables_(program.control.tables),
        carry_(range.first, solver),
        queue_(static_cast<std::size_t>(4 * workers + 4) * SetTimes::kMaxGroup, kHeldBytes, *this),
        reader_(program, range, queue_, carry_, *this),
        writer_(program, queue_, carry_, pool_, solver),
        pool_(workers) {}
  ~Pipeline();

  /// The run's exit status.
  int run();

 private:
  /// The reader on a thread of its own; false when none could be made.
  bool start_reader();
  int group_size(const Settings& settings) override;
  void hand_on(const std::vector<OutputQueue::Unit*>& units) override;
  void help_until(const std::function<bool()>& ready) override;
  void notify_waiting() override;
  void handed_on() override;

  SetSolver& solver_;
  const bool tables_;
  Carry carry_;  // the reader keeps the sets before the range; the writer uses it after
  OutputQueue queue_;
  ReadStage reader_;
  WriteStage writer_;
  bool threaded_ = false;  // the reader has its thread, the sets go to the workers
  SetTimes times_;
  Settings timed_;  // the settings times_ measures (reader only)
  std::thread reader_thread_;
  WorkerPool pool_;  // last: its threads end before the queue and carry they use
};

Pipeline::~Pipeline() {
  queue_.stop();
  if (reader_thread_.joinable()) reader_thread_.join();
}

bool Pipeline::start_reader() {
  threaded_ = true;  // before the reader's first set
  try {
    reader_thread_ = std::thread([this] {
      while (reader_.step()) {
      }
    });
  } catch (const std::system_error&) {
    threaded_ = false;
  }
  return threaded_;
}

int Pipeline::run() {
  if (pool_.threads() > 0) start_reader();
  for (;;) {
    if (writer_.advance()) return writer_.status();
    if (threaded_) {
      queue_.wait_for_writer();
    } else {
      reader_.step();
    }
  }
}

// Light sets go to the workers in groups, so that handing them over costs little beside their
// work; one heavy set is a group of its own.
int Pipeline::group_size(const Settings& settings) {
  if (!threaded_) return 1;
  if (!same_settings(settings, timed_)) {
    timed_ = settings;
    times_.restart();
  }
  return times_.group_size();
}

void Pipeline::hand_on(const std::vector<OutputQueue::Unit*>& units) {
  if (threaded_) {
    pool_.submit([this, units, epoch = times_.epoch()] {
      solve_units(queue_, units, pool_, solver_, times_, epoch, tables_);
    });
    return;
  }
  // On one thread every line reaches its file as it is written, as the set writes it.
  Handing handing;
  handing.every_line = true;
  for (OutputQueue::Unit* unit : units) {
    solve_unit(queue_, *unit, pool_, solver_, handing, tables_);
  }
}

// On one thread, a producer that waits for room is what keeps the writer from taking it.
void Pipeline::help_until(const std::function<bool()>& ready) {
  if (threaded_) {
    pool_.help_until(ready);
  } else if (!ready()) {
    writer_.advance();
    ready();
  }
}

void Pipeline::notify_waiting() {
  if (threaded_) pool_.notify_waiting();
}

void Pipeline::handed_on() {
  if (!threaded_) writer_.advance();
}

}  // namespace

int run_sets(Program& program, int jobs, const SetRange& range, SetSolver& solver) {
  if (jobs == 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  Pipeline pipeline(program, jobs > 1 ? jobs : 0, range, solver);
  return pipeline.run();
}

}  // namespace vantrel
