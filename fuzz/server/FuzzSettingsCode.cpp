// Fuzz target: pasted endpoint settings codes, decoded and checked with a fixed test key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"
#include "src/server/untEndPointSettings.h"

// The seed corpus was made with this key (see CMakeLists.txt).
static const std::string kKey = "kavex-fuzz-settings-code-key-32b";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const kavex::platform::windows::TFormatSettings us;
  const kavex::TDateTime now = kavex::EncodeDate(2026, 1, 1);
  const kavex::TEndPointCode code = kavex::CheckEndPointSettingsCode(text, kKey, us, now);
  // A refused code hands over nothing.
  if (code.Status != kavex::TEndPointCodeStatus::ecsValid &&
      !(code.User.empty() && code.Password.empty() && code.Host.empty() && code.Port.empty()))
    std::abort();
  try {
    (void)kavex::DecodeEndPointSettings(text, kKey);
  } catch (const std::exception&) {
    // Text that is not base64 is refused with an error; anything else would escape here.
  }
  return 0;
}
