// The desktop's table of registered window message names: one "<hex number> <escaped name>" line
// per name, in the order they were registered.
#include "platform/windows/desktop/AtomTable.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/TextRules.h"

namespace kavex::platform::windows::desktop {

namespace {

// File name of the table inside the desktop folder.
constexpr const char* kTableName = "atoms";
constexpr std::size_t kMaxNameUnits = 255;  // Windows' longest atom name
// Read throws DesktopError once the table grows past this, before any line is parsed.
constexpr std::size_t kMaxTableBytes = 8 * 1024 * 1024;

// Line numbers count from 1, as lineNumber does in the loop below.
[[noreturn]] void ThrowDamaged(const DesktopFolder& folder, std::size_t line, const char* why) {
  throw DesktopError((folder.Path() / kTableName).string() + " line " + std::to_string(line) +
                     ": " + why);
}

}  // namespace

UINT RegisterMessageName(const DesktopFolder& folder, std::string_view name) {
  if (name.empty()) throw std::invalid_argument("a registered message name cannot be empty");
  RequireText(name, "the registered message name", kMaxNameUnits);

  // The folder lock is held from the read to the write, so two processes cannot both append the
  // same next number.
  const DesktopFolder::Lock lock(folder);
  const std::string table = folder.Read(kTableName, kMaxTableBytes).value_or(std::string());
  // Numbers must run without gaps from kFirstRegisteredMessage: the third line must carry
  // kFirstRegisteredMessage + 2, or the table counts as damaged.
  UINT expected = kFirstRegisteredMessage;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < table.size()) {
    ++lineNumber;
    const std::size_t end = table.find('\n', start);
    // A final line without '\n' is damaged; every throw comes before the write, so the file stays
    // as it was.
    if (end == std::string::npos) ThrowDamaged(folder, lineNumber, "the line has no end");
    const std::string_view line(table.data() + start, end - start);
    start = end + 1;

    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
      ThrowDamaged(folder, lineNumber, "no name after the number");
    UINT number = 0;
    // Hex digits must fill everything up to the space, so "c00x name" is rejected.
    const auto [numberEnd, error] = std::from_chars(line.data(), line.data() + space, number, 16);
    if (error != std::errc() || numberEnd != line.data() + space || number != expected) {
      ThrowDamaged(folder, lineNumber, "the number is not the next one of the table");
    }
    const auto known = UnescapeField(line.substr(space + 1));
    if (!known || known->empty()) ThrowDamaged(folder, lineNumber, "the name is malformed");
    // A known name answers its existing number and writes nothing.
    if (EqualsIgnoringCase(*known, name)) return number;
    ++expected;
  }
  // After the loop, expected is one past the last line's number, the next free one.
  if (expected > kLastRegisteredMessage) {
    throw DesktopError("the desktop's table of registered messages is full");
  }
  char digits[8];
  const auto written = std::to_chars(digits, digits + sizeof digits, expected, 16);
  // The whole table is rewritten with the new line appended, replacing the file in one step.
  folder.WriteAtomically(kTableName,
                         table + std::string(digits, written.ptr) + " " + EscapeField(name) + "\n");
  return expected;
}

}  // namespace kavex::platform::windows::desktop
