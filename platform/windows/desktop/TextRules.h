// Text rules of the desktop: UTF-8 checks, UTF-16 lengths, names compared without case, and the
// escaping that keeps a name or title on one line of a desktop file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavex::platform::windows::desktop {

bool IsValidUtf8(std::string_view text);

// Count of UTF-16 code units of valid UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);

// Throws std::invalid_argument naming what when text is not valid UTF-8, holds a NUL or is longer
// than maxUtf16Units.
void RequireText(std::string_view text, std::string_view what, std::size_t maxUtf16Units);

// The longest window class name Windows takes.
inline constexpr std::size_t kMaxClassNameUnits = 256;

// Throws std::invalid_argument for a window class without a name, with a name RequireText refuses,
// or without a window procedure.
void RequireWindowClass(std::string_view className, bool hasProcedure);

// Windows compares class and message names without case; ASCII letters fold, others must match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// The name with ASCII letters in lower case: a key under which names equal without case meet.
std::string FoldCase(std::string_view name);

// Bytes below 0x20, 0x7F and '%' become %XX, so the result holds no line break or control byte.
std::string EscapeField(std::string_view text);
// The reverse; empty when the text holds a malformed escape.
std::optional<std::string> UnescapeField(std::string_view text);

}  // namespace kavex::platform::windows::desktop
