// Through the C runtime, whose copy of the environment getenv reads (the process block follows).
#include <stdlib.h>

#include <stdexcept>

#include "tests/support/EnvironmentVariable.h"

namespace kavex::test {

void SetEnvVar(const std::string& name, const std::string& value) {
  if (value.empty()) throw std::invalid_argument("an empty value removes the variable on Windows");
  if (::_putenv_s(name.c_str(), value.c_str()) != 0) throw std::runtime_error("_putenv_s " + name);
}

void UnsetEnvVar(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace kavex::test
