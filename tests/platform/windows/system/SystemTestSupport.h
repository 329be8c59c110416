// Helpers of the system facility tests: environment values set for one scope, fresh folders, files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kavex::platform::windows::testing {

// Sets the variable for this process and the programs it starts, or removes it when empty.
void SetEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

// The stop requests a console program gets from this build's system, by name.
std::vector<std::string> StopRequestKinds();
// Sends this process the named stop request the way the system does; false when it cannot.
bool AskOwnStop(const std::string& kind);

class ScopedEnv {
 public:
  // Sets the variable, or removes it when value is empty; puts the old value back at the end.
  ScopedEnv(std::string name, const std::optional<std::string>& value) : FName(std::move(name)) {
    if (const char* old = std::getenv(FName.c_str())) FOld = old;
    SetEnvironmentValue(FName, value);
  }
  ~ScopedEnv() { SetEnvironmentValue(FName, FOld); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// A new empty folder under the test's temp folder, named after the running test.
inline std::filesystem::path FreshFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // TMPDIR (else /tmp) on Linux; the user's own temp folder on Windows, which under Wine lies on
  // the prefix's C: drive (the unix /tmp is one everyone may change, which the trust checks
  // refuse).
  const auto folder = std::filesystem::temp_directory_path() / "kavex-system" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

}  // namespace kavex::platform::windows::testing
