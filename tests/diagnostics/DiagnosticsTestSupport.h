// Helpers of the diagnostics tests: a folder of the test's own, and the records of a kit log file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kavex::testing {

// A fresh folder under the test's temp folder, named after the running test.
inline std::filesystem::path FreshTestFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A kit record line without its time: "<kind>\t<category>\t<colour>\t<text>".
inline std::vector<std::string> KitRecords(const std::filesystem::path& file) {
  std::vector<std::string> records;
  for (const std::string& line : ReadLines(file)) {
    records.push_back(line.substr(line.find('\t') + 1));
  }
  return records;
}

}  // namespace kavex::testing
