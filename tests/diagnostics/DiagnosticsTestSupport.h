// Helpers of the diagnostics tests: a folder of the test's own, a program's printed lines, and the
// records of a kit log file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ShortTempFolder.h"

namespace kavex::testing {

// A fresh, empty folder of the running test. Short paths under /tmp: the trace switches cut file
// names at 250 characters, which a sandbox deep in a clone could reach.
inline std::filesystem::path FreshTestFolder() {
  static const test::ShortTempFolder root;
  static int count = 0;
  const std::filesystem::path folder = root.Path() / std::to_string(++count);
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

// The pieces of text before each end; what follows the last end is not a line.
inline std::vector<std::string> SplitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  for (std::size_t from = 0, at; (at = text.find(end, from)) != std::string::npos;
       from = at + end.size()) {
    lines.push_back(text.substr(from, at - from));
  }
  return lines;
}

// A program's standard output is text: its lines end in LF, or CR LF on Windows.
inline std::vector<std::string> PrintedLines(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text, "\n");
  for (std::string& line : lines) {
    if (line.ends_with('\r')) line.pop_back();
  }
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
