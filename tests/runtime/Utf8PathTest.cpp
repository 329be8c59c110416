// Paths made from UTF-8 text name the same file on every system, and give the same text back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/Utf8Path.h"

namespace kavex {
namespace {

TEST(Utf8PathTest, AFileNamedInUtf8IsFoundUnderThatName) {
  const std::string name =
      "Akte M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x93\x81.ini";  // ü € and a folder sign
  // The temp folder is the test's own sandbox.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "utf8-path";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / PathFromUtf8(name)) << "x";

  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    found.push_back(Utf8FromPath(entry.path().filename()));
  }
  std::filesystem::remove_all(folder);
  EXPECT_EQ(found, std::vector<std::string>{name});
  EXPECT_EQ(Utf8FromPath(PathFromUtf8("a/" + name)), "a/" + name);
}

}  // namespace
}  // namespace kavex
