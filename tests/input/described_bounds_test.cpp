// The reader's verdict on every bound that --describe gives, and on the doubles beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/reader.h"
#include "model/description.h"
#include "streams/shortest_real.h"
#include "streams/text_stream.h"

namespace vantrel {
namespace {

struct Reading {
  Settings settings;
  SetInputs record;
  bool accepted = false;
  bool clamped = false;  // as the reader tells a setting line
  std::string console;
};

class SettingClamps final : public ReaderEvents {
 public:
  explicit SettingClamps(bool& clamped) : clamped_(clamped) {}
  void on_setting(long long, const SettingDescription&, const Settings&, bool clamped) override {
    clamped_ = clamped;
  }

 private:
  bool& clamped_;
};

Reading read_deck(const std::string& deck) {
  Reading reading;
  InputFile in;
  in.open_text(deck);
  TextStream out;
  out.capture();
  TraceNotWritten trace;
  SettingClamps events(reading.clamped);
  reading.accepted = next_input_set(reading.settings, reading.record, in, out, trace, events) ==
                     ReadResult::set_ready;
  reading.console = out.text();
  return reading;
}

/// A bound and the doubles on either side of it.
std::vector<double> around(double bound) {
  return {std::nextafter(bound, -HUGE_VAL), bound, std::nextafter(bound, HUGE_VAL)};
}

TEST(DescribedBounds, RatiosAreAcceptedExactlyWithinThem) {
  const double valid[] = {10, 1, 0.5, 1, 0.5};  // every ratio well inside its bounds
  int index = 0;
  for (const RatioDescription& ratio : ratio_descriptions) {
    SetInputs before;  // the ratios before this one, as the bound of b/h needs them
    for (int i = 0; i < index; ++i) before.*ratio_descriptions[i].field = valid[i];
    before.L1_h = before.L1_L * before.L_h;
    const double top = ratio.high_of != nullptr ? ratio.high_of(before) : ratio.high;
    std::vector<double> values = around(ratio.low);
    for (double v : around(top)) values.push_back(v);
    for (double v : values) {
      // The description's verdict, from its bounds alone.
      const bool inside = (ratio.low_included ? v >= ratio.low : v > ratio.low) &&
                          (ratio.high_included ? v <= top : v < top);
      std::string deck;
      for (int i = 0; i < 5; ++i)
        deck += (i == index ? shortest_real(v) : shortest_real(valid[i])) + " ";
      const Reading reading = read_deck(deck + "\n");
      const std::string rejected =
          std::string("Incorrect ") + ratio.label + " Value. Ignoring this set\n";
      // A value inside may still make a later ratio fail (L/h beside 0 leaves b/h no room).
      EXPECT_EQ(reading.console != rejected, inside) << deck << "-> " << reading.console;
      if (reading.accepted) {
        EXPECT_EQ(reading.record.*ratio.field, v) << deck;
      }
    }
    ++index;
  }
}

TEST(DescribedBounds, SettingsAreAppliedAsDescribed) {
  const std::string set = "\n10 1 0.5 1 0.5\n";
  for (const SettingDescription& setting : setting_descriptions) {
    const bool integer = setting.kind == ValueKind::integer;
    // The integers beside a bound of an integer setting, the doubles beside that of a real one.
    auto beside = [&](double bound) {
      return integer ? std::vector<double>{bound - 1, bound, bound + 1} : around(bound);
    };
    std::vector<double> values;
    if (setting.outside == OutOfRange::clamp) {
      values = beside(setting.low);
      for (double v : beside(setting.high)) values.push_back(v);
    } else {
      // No bounds but the integers' own: beyond them the read fails, and the reading ends.
      values = beside(-kIntegerLimit);
      for (double v : beside(kIntegerLimit)) values.push_back(v);
    }
    for (double v : values) {
      const double limit = setting.outside == OutOfRange::clamp ? HUGE_VAL : kIntegerLimit;
      const double low = setting.outside == OutOfRange::clamp ? setting.low : -limit;
      const double high = setting.outside == OutOfRange::clamp ? setting.high : limit;
      const double expected = v < low ? low : (v > high ? high : v);
      const std::string deck = std::string("[") + setting.letter + " " + shortest_real(v) + set;
      const Reading reading = read_deck(deck);
      const double got =
          integer ? reading.settings.*setting.integer : reading.settings.*setting.real;
      EXPECT_EQ(got, expected) << deck;
      EXPECT_EQ(reading.clamped, setting.outside == OutOfRange::clamp && got != v) << deck;
      EXPECT_EQ(reading.accepted, std::fabs(v) <= limit) << deck;
    }
  }
}

// The clients turn a physical value into its ratio by the names these tables give: each must be
// one the description knows, the scales named before their use, each quantity's base unit first.
TEST(DescribedUnits, EveryNameIsKnownAndEveryQuantityHasItsBaseFirst) {
  std::vector<std::string> known, scales;
  for (const RatioDescription& ratio : ratio_descriptions) known.push_back(ratio.name);
  for (const ResultDescription& result : result_descriptions) known.push_back(result.name);
  auto has = [](const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<std::string> quantities;
  for (const UnitDescription& unit : unit_descriptions) {
    if (!has(quantities, unit.quantity)) {
      EXPECT_EQ(unit.factor, 1) << unit.name;
      quantities.push_back(unit.quantity);
    }
    EXPECT_GT(unit.factor, 0) << unit.name;
  }
  for (const PhysicalDescription& physical : physical_descriptions) {
    EXPECT_TRUE(has(quantities, physical.quantity)) << physical.name;
    EXPECT_TRUE(physical.ratio == nullptr || has(known, physical.ratio)) << physical.name;
    EXPECT_EQ(physical.ratio == nullptr, physical.over[0] == nullptr) << physical.name;
    for (const char* scale : physical.over) {
      EXPECT_TRUE(scale == nullptr || has(scales, scale)) << physical.name << " over " << scale;
    }
    scales.push_back(physical.name);
  }
}

}  // namespace
}  // namespace vantrel
