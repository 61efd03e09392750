// What a thread does while it waits for room in the writer's queue (pipeline/output_queue.h).
#pragma once

#include <functional>

namespace vantrel {

class HelpingWait {
 public:
  /// Does other work until ready() returns true; ready() takes the waiter's lock and keeps it
  /// when it returns true. Where no other thread could make ready() hold, returns after doing
  /// what it can, and the waiter goes on.
  virtual void help_until(const std::function<bool()>& ready) = 0;
  /// Has the threads in help_until check ready() again.
  virtual void notify_waiting() = 0;
  /// Told after a producer handed text on; on one thread the writer writes it then.
  virtual void handed_on() {}

 protected:
  ~HelpingWait() = default;
};

}  // namespace vantrel
