// Scratch files and directories of the tests, one set per test process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

/// `name` below the temporary directory, with the process id: the suites of several build
/// trees, run at once on one machine, must not share (and delete) each other's files.
inline std::filesystem::path scratch_path(const std::string& name) {
#ifdef _WIN32
  const long long process = _getpid();
#else
  const long long process = getpid();
#endif
  return std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(process));
}
