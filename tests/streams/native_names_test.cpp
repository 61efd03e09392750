// Names in UTF-8 reach the file system whole, and console text is in the console's code page.
#include "streams/native_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantrel {
namespace {

TEST(NativeNames, FilesWithNamesInAnyScript) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "vantrel_native_names";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // "ροή", "试验" and "case_α": outside every ANSI code page but one, or all.
  for (const std::string name :
       {"\xCF\x81\xCE\xBF\xCE\xAE", "\xE8\xAF\x95\xE9\xAA\x8C", "case_\xCE\xB1"}) {
    const std::filesystem::path path = dir / std::filesystem::u8path(name + ".in");
    const std::string utf8_name = (dir.string() + "/") + name + ".in";
    std::FILE* file = open_file(utf8_name, "wb");
    ASSERT_NE(file, nullptr) << name;
    std::fputs("10 1 0.5 1 0.5\n", file);
    std::fclose(file);
    EXPECT_TRUE(std::filesystem::exists(path)) << name;  // under that name, not a lookalike
    file = open_file(utf8_name, "rb");
    ASSERT_NE(file, nullptr) << name;
    std::fclose(file);
    EXPECT_FALSE(is_directory(utf8_name));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "case_a.in"));
  EXPECT_TRUE(is_directory(dir.string()));
  std::filesystem::remove_all(dir);
}

TEST(NativeNames, ConsoleText) {
  EXPECT_EQ(console_text("Unable to Open File x.in"), "Unable to Open File x.in");
#ifdef _WIN32
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = GetACP();
  // "café": é is 0xE9 in the ANSI code page 1252, 0x82 in the OEM pages 437 and 850.
  const std::string expected = code_page == 1252                      ? "caf\xE9"
                               : code_page == 437 || code_page == 850 ? "caf\x82"
                               : code_page == CP_UTF8                 ? "caf\xC3\xA9"
                                                                      : "";
  if (expected.empty()) GTEST_SKIP() << "code page " << code_page;
  EXPECT_EQ(console_text("caf\xC3\xA9"), expected) << code_page;
#else
  EXPECT_EQ(console_text("caf\xC3\xA9"), "caf\xC3\xA9");
#endif
}

}  // namespace
}  // namespace vantrel
