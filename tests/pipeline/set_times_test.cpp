// How many sets one hand-over to a worker carries: about SetTimes::kGroupNanoseconds of work
// by the times measured since the settings last changed.
#include <gtest/gtest.h>

#include "pipeline/solve_stage.h"

namespace vantrel {
namespace {

TEST(SetTimes, AGroupCarriesAboutTheWorkThatMakesItsHandOverCheap) {
  const struct {
    long long nanoseconds;  // of each set measured; 0: none
    int expected;
  } cases[] = {
      {0, 1},  // nothing measured yet: one at a time
      {14'000, static_cast<int>(SetTimes::kGroupNanoseconds / 14'000)},
      {SetTimes::kGroupNanoseconds, 1},
      {50 * SetTimes::kGroupNanoseconds, 1},
      {10, static_cast<int>(SetTimes::kMaxGroup)},
  };
  for (const auto& c : cases) {
    SetTimes times;
    const unsigned epoch = times.restart();
    for (int set = 0; set < 3 && c.nanoseconds > 0; ++set) times.add(epoch, c.nanoseconds);
    EXPECT_EQ(times.group_size(), c.expected) << c.nanoseconds;
  }
}

TEST(SetTimes, NewSettingsForgetTheTimesOfTheOldOnes) {
  SetTimes times;
  const unsigned old = times.restart();
  times.add(old, 10);
  EXPECT_EQ(times.group_size(), SetTimes::kMaxGroup);
  times.restart();
  times.add(old, 10);  // a set of the old settings finishing late
  EXPECT_EQ(times.group_size(), 1);
}

}  // namespace
}  // namespace vantrel
