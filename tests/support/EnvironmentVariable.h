// A test's environment variables, set and removed in both builds (getenv sees them at once).
#pragma once

#include <optional>
#include <string>

namespace kavex::test {

void SetEnvVar(const std::string& name, const std::string& value);
void UnsetEnvVar(const std::string& name);

// Sets the variable, or removes it for an empty optional; puts back what it was at the end.
class ScopedEnvVar {
 public:
  ScopedEnvVar(std::string name, const std::optional<std::string>& value);
  ~ScopedEnvVar();
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace kavex::test
