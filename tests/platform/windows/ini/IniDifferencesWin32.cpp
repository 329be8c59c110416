// What Wine's private-profile functions do otherwise than the stand-in's rules. Kept here so a
// change on either side shows as a failure; each is written down with the Windows build.
#include <map>

#include "platform/windows/ini/IniDifferences.h"

namespace kavex::platform::windows::initest {

std::optional<std::string> DifferentOutcome(std::string_view caseName) {
  static const std::map<std::string, std::string, std::less<>> kWine{
      // Wine writes the whole file anew: blank lines go, every line ends in CR LF.
      {"new_key_after_the_sections_last_non_blank_line", "[A]\r\na=1\r\nc=3\r\n[B]\r\nb=2\r\n"},
      {"comments_and_blank_lines_kept", "; top\r\n[A]\r\n; about a\r\na=2\r\n"},
      {"lf_file_stays_lf", "[A]\r\na=1\r\nb=2\r\n[C]\r\nc=3\r\n"},
      // Only leading blanks of the names are dropped.
      {"names_written_without_surrounding_blanks", "[A ]\r\nk =v\r\n"},
      // Entries before the first section belong to the section "".
      {"entries_before_any_section_ignored", "1"},
      // ";" starts no comment for the functions: ";k" is a key.
      {"comment_is_no_key", "1"},
      // A file without a byte-order mark is read in the ANSI code page, not as UTF-8.
      {"unicode_letters_fold", "(none)"},
  };
  const auto found = kWine.find(caseName);
  if (found == kWine.end()) return std::nullopt;
  return found->second;
}

}  // namespace kavex::platform::windows::initest
