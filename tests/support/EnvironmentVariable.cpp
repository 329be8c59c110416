/*
 * Saves a variable's value, sets or removes it, and puts the saved state back on destruction.
 */
#include "tests/support/EnvironmentVariable.h"

#include <cstdlib>

namespace kavex::test {

ScopedEnvVar::ScopedEnvVar(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // An absent variable leaves before_ empty, so destruction removes it rather than restoring it.
  if (const char* before = std::getenv(name_.c_str())) before_ = before;
  if (value) {
    SetEnvVar(name_, *value);
  } else {
    UnsetEnvVar(name_);
  }
}

ScopedEnvVar::~ScopedEnvVar() {
  if (before_) {
    SetEnvVar(name_, *before_);
  } else {
    UnsetEnvVar(name_);
  }
}

}  // namespace kavex::test
