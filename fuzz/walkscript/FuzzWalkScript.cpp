// Fuzzes the walk-through script reader: an error names a line of the script; a script read
// without error, written back step by step, reads as the same steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kavex-outlook/WalkScript.h"

using namespace kavex::outlookhost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TWalkStep> steps;
  try {
    steps = ParseWalkScript(text);
  } catch (const EWalkScriptError& error) {
    // The message must begin with "line N: ", where N is the line the error reports.
    const std::string expected = "line " + std::to_string(error.Line()) + ": ";
    // Lines are the newline count plus one: "a\nb" has 2 lines, and "a\n" also counts 2, since
    // there is an empty last line.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (error.Line() < 1 || static_cast<std::size_t>(error.Line()) > lines ||
        std::string_view(error.what()).substr(0, expected.size()) != expected) {
      std::abort();
    }
    return 0;
  }
  std::string written;
  int previous = 0;
  for (const TWalkStep& step : steps) {
    // Step lines must rise strictly. A Wait must lie within [0, kMaxWaitSeconds]; a NaN fails both
    // comparisons and is caught too.
    if (step.Line <= previous || (step.Kind == TWalkStepKind::Wait &&
                                  !(step.Seconds >= 0.0 && step.Seconds <= kMaxWaitSeconds))) {
      std::abort();
    }
    previous = step.Line;
    written += DescribeStep(step) + "\n";
  }
  const std::vector<TWalkStep> again = ParseWalkScript(written);
  if (again.size() != steps.size()) std::abort();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    TWalkStep same = steps[i];
    // The written script puts step i on line i+1, so only Line is renumbered before the steps are
    // compared.
    same.Line = static_cast<int>(i) + 1;
    if (!(again[i] == same)) std::abort();
  }
  return 0;
}
