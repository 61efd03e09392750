#include "elliptic/carlson_rf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "output/text_stream.h"

namespace vantrel {
namespace {

const double pi = std::acos(-1.0);

TEST(CarlsonRF, PublishedValues) {
  const struct {
    double x, y, z, value;
  } cases[] = {
      {1, 2, 0, 1.3110287771461},   // Carlson (1995), table 1
      {2, 3, 4, 0.58408284167715},  // Carlson (1995), table 1
      {0, 1, 1, pi / 2},
      {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(rf(c.x, c.y, c.z), c.value, 1e-13 * c.value) << c.x << "," << c.y << "," << c.z;
  }
  EXPECT_EQ(rf(4, 4, 4), 0.5);
}

TEST(EllipticF, MatchesTheStandardLibrary) {
  for (double k = 0; k <= 0.99; k += 0.09) {
    EXPECT_NEAR(elliptic_f(pi / 2, k), std::comp_ellint_1(k), 1e-15 * std::comp_ellint_1(k));
    for (double phi = 0.1; phi < pi / 2; phi += 0.2) {
      const double expected = std::ellint_1(k, phi);
      EXPECT_NEAR(elliptic_f(phi, k), expected, 2e-15 * expected) << phi << " " << k;
    }
  }
  EXPECT_EQ(elliptic_f(0, 0.7), 0);
  EXPECT_NEAR(elliptic_f(pi / 2, 1 / std::sqrt(2.0)), 1.8540746773014, 1e-13);
}

const char* const kFatal =
    "\nNumerical Recipes run-time error...\ninvalid arguments in rf...\nnow exiting to system...\n";

TEST(CarlsonRFDeathTest, ArgumentsOutsideTheDomainEndTheProgram) {
  const struct {
    double x, y, z;
  } cases[] = {{-1e-300, 1, 1}, {0, 0, 1}, {1, 1, 4e237}, {1e-239, 1e-239, 1}};
  for (const auto& c : cases) {
    EXPECT_EXIT(rf(c.x, c.y, c.z), ::testing::ExitedWithCode(1), kFatal);
  }
  EXPECT_EXIT(elliptic_f(pi / 2, 1.5), ::testing::ExitedWithCode(1), kFatal);
  // The limits themselves pass.
  EXPECT_GT(rf(0, 1.5e-238, 3e237), 0);
}

TEST(CarlsonRFDeathTest, FilesWrittenBeforeTheExitAreComplete) {
  const std::string path = ::testing::TempDir() + "fatal_exit_test.txt";
  EXPECT_EXIT(
      {
        static TextStream file;  // as the program keeps its streams: closed at exit
        file.open(path);
        file << "written before\n";
        rf(-1, 1, 1);
      },
      ::testing::ExitedWithCode(1), "invalid arguments in rf");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "written before\n");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vantrel
