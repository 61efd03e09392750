// File names as Windows users write them: drive letters, "\" and "/" mixed, letter case,
// devices. Name derivation is the same on every system; the same-file rules are the system's.
#include <gtest/gtest.h>

#include <string>

#include "files/file_names.h"
#include "scratch_path.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <fstream>
#endif

namespace vantrel {
namespace {

TEST(WindowsNames, DerivedNamesKeepDriveAndDirectory) {
  const struct {
    const char* input;
    const char* derived;
  } cases[] = {
      {"C:run.in", "C:run.out"},
      {"C:\\data\\run.in", "C:\\data\\run.out"},
      {"C:/data/run.in", "C:/data/run.out"},
      {"C:\\data.v2/sub\\run", "C:\\data.v2/sub\\run.out"},
      {"\\\\server\\share\\study.1\\run.in", "\\\\server\\share\\study.1\\run.out"},
      {"C:\\", "C:\\.out"},
  };
  for (const auto& c : cases) EXPECT_EQ(derived_name(c.input, "out"), c.derived) << c.input;
}

#ifdef _WIN32

namespace fs = std::filesystem;

/// Works in a scratch directory holding the file run.in and the directory sub.
class WindowsSameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = scratch_path("vantrel_windows_names");
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    std::ofstream(dir_ / "run.in") << "10 1 0.5 1 0.5\n";
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }

  fs::path previous_, dir_;
};

TEST_F(WindowsSameFile, LetterCaseAndSeparatorsDoNotMatterDevicesAreNoFiles) {
  const std::string absolute = dir_.string();
  const std::string drive = absolute.substr(0, 2);  // "C:"; its current directory is dir_
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      // An existing file, by another letter case or path.
      {"run.in", "RUN.IN", true},
      {"run.in", "sub\\..\\Run.In", true},
      {"run.in", drive + "RUN.in", true},
      {"run.in", absolute + "\\run.in", true},
      {"run.in", absolute + "/SUB/../RUN.IN", true},
      // Outputs not created yet.
      {"sub/x.out", "SUB\\X.OUT", true},
      {"x.out", ".\\x.out", true},
      {"x.out", "x.out.", true},  // trailing dots are dropped by the system
      {"x.out", "x.dat", false},
      {"x.out", "sub\\x.out", false},
      {"run.in", "run.in.out", false},
      // Devices take any number of writers.
      {"NUL", "NUL", false},
      {"nul", "NUL", false},
      {"CON", "con", false},
      {"NUL", "\\\\.\\NUL", false},
      {"run.in", "NUL", false},
      {"\\\\.\\pipe\\vantrel", "\\\\.\\pipe\\vantrel", false},
      // The device namespace also reaches files on a drive, existing or new.
      {"run.in", "\\\\.\\" + absolute + "\\RUN.IN", true},
      {"x.out", "\\\\.\\" + absolute + "\\x.out", true},
      {"x.out", "\\\\.\\" + absolute + "\\x.dat", false},
      // Names outside the ANSI code page, in UTF-8; Greek letters have a case too.
      {"\xCF\x81\xCE\xBF\xCE\xAE.in", "\xCE\xA1\xCE\x9F\xCE\x89.IN", true},
      {"case_\xCE\xB1.in", "case_a.in", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(same_file(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

TEST_F(WindowsSameFile, HardLinkIsTheSameFile) {
  ASSERT_TRUE(CreateHardLinkW(L"link.in", L"run.in", nullptr));
  EXPECT_TRUE(same_file("LINK.IN", "run.in"));
}

#endif

}  // namespace
}  // namespace vantrel
