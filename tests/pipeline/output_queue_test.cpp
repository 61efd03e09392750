// The read-order window under a small memory limit: units in open order, text in produced
// order, the memory held bounded, and a unit larger than the limit streamed once it is written.
#include "pipeline/output_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pipeline/worker_pool.h"

namespace vantrel {
namespace {

CapturedText text_of(const std::string& text) {
  CapturedText captured;
  captured.append(kReport, text.data(), text.size());
  return captured.take(0);
}

std::string joined(const std::vector<CapturedText>& texts) {
  std::string all;
  for (const CapturedText& text : texts) {
    text.for_each([&](int, std::string_view part) { all += part; });
  }
  return all;
}

TEST(OutputQueue, ProducersUnderASmallLimitReachTheWriterInOrderAndWithinTheLimit) {
  constexpr int kUnits = 12, kPieces = 40;
  constexpr std::size_t kLimit = 256 * 1024;
  const std::string piece(48 * 1024, 'x');
  WorkerPool pool(4);
  OutputQueue queue(8, kLimit, pool);
  std::thread reader([&] {
    for (int u = 0; u < kUnits; ++u) {
      OutputQueue::Unit unit;
      unit.kind = OutputQueue::Kind::set;
      unit.job.number = u;
      OutputQueue::Unit* opened = queue.open(std::move(unit));
      // The last unit ends with a text larger than the limit: it waits until it is written.
      const std::size_t last = u + 1 == kUnits ? 3 * kLimit : 10;
      pool.submit([&queue, opened, &piece, u, last] {
        for (int p = 0; p < kPieces; ++p) {
          queue.publish(*opened, text_of(std::to_string(u) + ":" + std::to_string(p) + piece));
        }
        queue.complete(*opened, text_of(std::string(last, 'y')));
      });
    }
    OutputQueue::Unit end;
    end.kind = OutputQueue::Kind::input_ended;
    queue.open(std::move(end));
  });
  for (int u = 0; u < kUnits; ++u) {
    queue.wait_for_writer();
    OutputQueue::Unit& unit = *queue.front();
    ASSERT_EQ(unit.kind, OutputQueue::Kind::set);
    EXPECT_EQ(unit.job.number, u);
    std::string written;
    std::vector<CapturedText> texts;
    for (OutputQueue::Taken taken; (taken = queue.take(texts)) != OutputQueue::Taken::all;) {
      if (taken == OutputQueue::Taken::none_yet) {
        queue.wait_for_writer();
        continue;
      }
      std::size_t held = 0;
      for (const CapturedText& text : texts) held += text.footprint();
      if (texts.size() > 1) {
        EXPECT_LE(held, kLimit) << "unit " << u;
      }
      written += joined(texts);
    }
    std::string wanted;
    for (int p = 0; p < kPieces; ++p) wanted += std::to_string(u) + ":" + std::to_string(p) + piece;
    wanted += std::string(u + 1 == kUnits ? 3 * kLimit : 10, 'y');
    EXPECT_TRUE(written == wanted) << "unit " << u;
    queue.pop();
  }
  queue.wait_for_writer();
  EXPECT_EQ(queue.front()->kind, OutputQueue::Kind::input_ended);
  queue.stop();
  reader.join();
}

}  // namespace
}  // namespace vantrel
