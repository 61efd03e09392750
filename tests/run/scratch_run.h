// A fixture for end-to-end runs of the built program in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_path.h"

class ScratchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = scratch_path(std::string("vantrel_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  /// Runs the program with `args` inside the scratch directory, its console sent where
  /// `redirect` says; returns its exit status.
  int run(const std::string& args, const std::string& redirect = ">stdout.txt 2>stderr.txt") {
    return shell(program() + " " + args + " " + redirect);
  }
  /// Runs a shell command line inside the scratch directory; returns its exit status.
  int shell(const std::string& line) {
    int status = std::system(("cd '" + dir_.string() + "' && " + line).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  /// The program, quoted for the shell.
  static std::string program() { return "'" VANTREL_BINARY "'"; }

  std::filesystem::path dir_;
};
