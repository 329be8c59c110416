// The child's Windows modes: whether a handle value of the caller is open in the child, and the
// user's format settings read in a process of its own locale.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "TestChildModes.h"
#include "platform/windows/system/LocaleFormat.h"

namespace kavex::platform::windows::testing {

int RunSystemChildMode(const std::string& mode, const std::string& file, int argc, char** argv) {
  if (mode == "handle" && argc > 3) {
    const auto value = static_cast<std::uintptr_t>(std::strtoull(argv[3], nullptr, 10));
    // The number may name another handle of the child: only the caller's file's content counts.
    char content[16] = {};
    DWORD got = 0;
    OVERLAPPED start{};
    const bool open =
        ::ReadFile(reinterpret_cast<HANDLE>(value), content, sizeof content - 1, &got, &start) &&
        std::string(content, got) == "caller's file";
    std::ofstream(file, std::ios::binary) << (open ? "open" : "closed");
    return 0;
  }
  if (mode == "formats") {
    const TFormatSettings f = ReadUserFormatSettings();
    std::ofstream(file, std::ios::binary)
        << f.ShortDateFormat << '|' << f.LongDateFormat << '|' << f.ShortTimeFormat << '|'
        << f.LongTimeFormat << '|' << f.DateSeparator << '|' << f.TimeSeparator << '|'
        << f.TimeAMString << '|' << f.TimePMString << '|' << f.DecimalSeparator << '|'
        << f.ThousandSeparator << '|' << f.ListSeparator << '|' << f.CurrencyString << '|'
        << f.CurrencyDecimals << '|' << f.CurrencyFormat << '|' << f.NegCurrFormat << '\n';
    return 0;
  }
  return 64;
}

}  // namespace kavex::platform::windows::testing
