// Upper case through Windows' own tables, the ones it folds registry and INI names with.
#include <windows.h>

#include "platform/windows/registry/UnicodeUpperCase.h"

namespace kavex::platform::windows {

char32_t UnicodeUpperCase(char32_t c) {
  // Windows folds names one UTF-16 unit at a time: characters beyond the first plane keep their
  // case.
  if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
  WCHAR unit = static_cast<WCHAR>(c);
  CharUpperBuffW(&unit, 1);
  if (unit >= 0xD800 && unit <= 0xDFFF) return c;
  return unit;
}

}  // namespace kavex::platform::windows
