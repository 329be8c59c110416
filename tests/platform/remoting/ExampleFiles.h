// Reading the byte-for-byte example messages kept beside the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kavex::remoting_test {

inline std::string ReadExample(const std::string& name) {
  const char* source = std::getenv("KAVEX_SOURCE_DIR");
  const std::filesystem::path path = std::filesystem::path(source != nullptr ? source : ".") /
                                     "tests/platform/remoting/examples" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kavex::remoting_test
