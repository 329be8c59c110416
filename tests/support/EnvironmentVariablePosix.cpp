/*
 * Sets and removes variables with POSIX setenv and unsetenv; setenv overwrites, and its failure
 * throws.
 */
#include <stdlib.h>

#include <stdexcept>

#include "tests/support/EnvironmentVariable.h"

namespace kavex::test {

void SetEnvVar(const std::string& name, const std::string& value) {
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) throw std::runtime_error("setenv " + name);
}

void UnsetEnvVar(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace kavex::test
