// Captured text keeps every stream's bytes in write order, joins consecutive writes to one
// stream, and hands over without more memory than it needs.
#include "pipeline/capture_log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vantrel {
namespace {

std::string listed(const CapturedText& text) {
  std::string list;
  text.for_each([&](int stream, std::string_view part) {
    list += std::to_string(stream) + "[" + std::string(part) + "]";
  });
  return list;
}

TEST(CaptureLog, StreamsInWriteOrderWithConsecutiveWritesJoined) {
  CaptureLog log;
  Streams streams;
  log.capture(streams);
  streams.out << "Set " << 1LL;
  streams.report_file << "a";
  streams.report_file << 2.5;
  log.mark_checkpoint();
  streams.surface_file << "";
  streams.report_file << "b";
  streams.out << "\n";
  EXPECT_EQ(listed(log.text()), "0[Set 1]2[a2.5]-1[]2[b]0[\n]");
  const CapturedText taken = log.take();
  EXPECT_EQ(listed(taken), "0[Set 1]2[a2.5]-1[]2[b]0[\n]");
  EXPECT_TRUE(log.text().empty());
  EXPECT_LE(taken.footprint(), 2 * taken.size() + 64);
}

TEST(CaptureLog, GrowthIsToldOnceTheTextReachesItsLimit) {
  struct Watch final : CaptureLog::Growth {
    std::string handed;
    void grown(CaptureLog& log) override { handed += listed(log.take()); }
  } watch;
  CaptureLog log;
  log.watch_growth(&watch, 100);
  const std::string row(30, 'r');
  for (int i = 0; i < 3; ++i) log.sink(kReport).append(row.data(), row.size());
  EXPECT_EQ(watch.handed, "");  // 90 bytes of text and 8 of index
  log.sink(kReport).append(row.data(), row.size());
  EXPECT_EQ(watch.handed, "2[" + std::string(120, 'r') + "]");
  EXPECT_TRUE(log.text().empty());
}

}  // namespace
}  // namespace vantrel
