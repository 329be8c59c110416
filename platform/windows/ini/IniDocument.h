// An INI file's text with Windows' private-profile rules, kept line for line so nothing is lost.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kavex::platform::windows {

// A refused INI write (a name or value that would change the file's other entries).
class EIniFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reading follows Windows:
// - Lines end in CR LF, LF or CR. Spaces and tabs around names and values do not count.
// - "[Name]" starts a section (text after the first "]" is ignored); a line starting with ";" is
//   a comment; "key=value" is an entry; other lines, and entries before the first section, are
//   ignored. A value in matching double or single quotes is read without them.
// - Section and key names are compared without letter case; the first matching section and, in
//   it, the first matching key count.
// Writing changes only the lines it must, every other byte stays as it was:
// - An existing key's line is rewritten in place as "Name=value", keeping the name's letter case
//   in the file (as Windows does).
// - A new key goes after the section's last non-blank line; a missing section is appended at the
//   end of the file, without a blank line before it.
// - Written lines end as the file's first line does (LF or CR LF), CR LF in a new file or after a
//   lone CR (as Windows writes).
// - Section names, keys and values holding CR, LF or NUL are refused with EIniFileError, as are a
//   key holding "=" or starting with ";" or "[", an empty key and a section name holding "]",
//   so one entry can never become another. Names are written without surrounding blanks.
// Texts are kept as the caller's bytes (UTF-8 in this project), with no code page conversion.
class IniDocument {
 public:
  IniDocument() = default;
  // Every text is an INI file; nothing in it is an error.
  static IniDocument Parse(std::string_view text);
  std::string Text() const;

  std::vector<std::string> SectionNames() const;
  bool SectionExists(std::string_view section) const;
  // The key names of the section's entries, in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;

  void Write(std::string_view section, std::string_view key, std::string_view value);
  // Raises EIniFileError when Write would refuse the entry (the rules above).
  static void CheckEntry(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

 private:
  struct Line {
    std::string text;
    std::string end;  // "\r\n", "\n", "\r", or "" for a last line without a line break
  };
  struct Range {
    size_t header;  // index of the "[Name]" line
    size_t end;     // one past the section's last line
  };

  std::optional<Range> FindSection(std::string_view section) const;
  std::optional<size_t> FindKey(const Range& range, std::string_view key) const;
  void Insert(size_t at, std::string text);
  void Erase(size_t from, size_t to);

  std::vector<Line> lines_;
  std::string lineEnd_ = "\r\n";
};

}  // namespace kavex::platform::windows
