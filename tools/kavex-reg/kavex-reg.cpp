// kavex-reg QUERY|ADD|DELETE KEY ...: reads and changes the registry stand-in as reg.exe does, so
// set-up scripts and people can look at and prepare the settings the add-in reads.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/registry/RegistryHive.h"
#include "platform/windows/registry/RegistryStore.h"
#include "platform/windows/registry/RegistryText.h"
#include "platform/windows/registry/RegistryValue.h"
#include "platform/windows/registry/WindowsNames.h"

namespace {

namespace windows = kavex::platform::windows;
namespace regtype = windows::regtype;

// Printed after every UsageError message by main, so a syntax error, a bad key or value name and
// bad /d or /t data all end with this text and exit code 1.
constexpr const char* kUsage =
    "Usage:\n"
    "  kavex-reg QUERY KEY [/v NAME | /ve]\n"
    "  kavex-reg ADD KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/f]\n"
    "  kavex-reg DELETE KEY [/v NAME | /ve | /va] [/f]\n"
    "\n"
    "  KEY   ROOT\\SubKey, ROOT one of HKCU, HKLM, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE\n"
    "  /v    the value NAME; /ve the key's default (unnamed) value; /va every value of the key\n"
    "  /t    REG_SZ (the default), REG_EXPAND_SZ, REG_DWORD, REG_QWORD or REG_BINARY\n"
    "  /d    the data: text, a number (decimal or 0x hexadecimal) or hexadecimal bytes\n"
    "  /f    change or delete without asking\n";

// QUERY and DELETE print this with exit code 1 when the key or value is absent, and DELETE also
// prints it when asked to remove a whole root.
constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";
constexpr const char* kDone = "The operation completed successfully.";
// A declined confirmation still exits with 0, the same code as a completed change.
constexpr const char* kCancelled = "The operation was cancelled by the user.";

// Errors of this type get the usage text after their message in main; any other exception prints
// only "ERROR: " and its text.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Operation { Query, Add, Delete };

// Parse fills it once; Query, Add and Delete only read it.
struct Command {
  Operation Op{};
  windows::RegistryRoot Root{};
  std::string KeyText;  // as given, for messages
  // Subkey names below the root, in order; empty when KEY is only a root such as "HKCU".
  std::vector<std::string> Path;
  // Unset when neither /v nor /ve was given, which means the whole key for QUERY and DELETE.
  std::optional<std::string> ValueName;  // "" is the default value
  // Only DELETE /va sets it, and Parse never lets it coexist with ValueName.
  bool AllValues = false;
  // Upper-cased by Parse; an unknown type is rejected only later, in ValueToAdd.
  std::string TypeName = "REG_SZ";
  // Unset without /d; ValueToAdd then uses empty text, which the string types and REG_BINARY
  // accept and the number types reject.
  std::optional<std::string> Data;
  bool Force = false;
};

// "/x" or "-x" in any letter case.
std::optional<std::string> Switch(std::string_view arg) {
  // A lone "/" or "-", or any argument not starting with one, gives nullopt, so every comparison
  // in Parse fails and it throws a syntax error; "/VE" gives "ve".
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return std::nullopt;
  std::string name(arg.substr(1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void SplitKey(std::string_view key, Command& command) {
  const std::size_t slash = key.find('\\');
  // With no backslash, slash is npos and substr takes the whole argument as the root, so "HKCU"
  // alone is accepted with an empty path.
  const std::string root = windows::UpperCaseName(key.substr(0, slash));
  if (root == "HKCU" || root == "HKEY_CURRENT_USER") {
    command.Root = windows::RegistryRoot::CurrentUser;
  } else if (root == "HKLM" || root == "HKEY_LOCAL_MACHINE") {
    command.Root = windows::RegistryRoot::LocalMachine;
  } else {
    throw UsageError("ERROR: Invalid key name.");
  }
  const auto path =
      windows::SplitKeyPath(slash == std::string_view::npos ? "" : key.substr(slash + 1));
  if (!path) throw UsageError("ERROR: Invalid key name.");
  command.KeyText = std::string(key);
  command.Path = *path;
}

Command Parse(int argc, char** argv) {
  // Fewer than two arguments after the program name leaves no operation and key to read.
  if (argc < 3) throw UsageError("ERROR: Invalid syntax.");
  Command command;
  const std::string op = windows::UpperCaseName(argv[1]);
  if (op == "QUERY") command.Op = Operation::Query;
  else if (op == "ADD") command.Op = Operation::Add;
  else if (op == "DELETE") command.Op = Operation::Delete;
  else throw UsageError("ERROR: Invalid syntax.");
  SplitKey(argv[2], command);

  // Refuses a second /v or /ve and any /v or /ve after /va, so a command names at most one of
  // them.
  auto setValueName = [&](std::string name) {
    if (command.ValueName || command.AllValues) throw UsageError("ERROR: Invalid syntax.");
    command.ValueName = std::move(name);
  };
  // Switches may come in any order; each one either consumes the next argument through ++i or
  // stands alone, and anything unmatched, including a switch the operation does not take, is a
  // syntax error.
  for (int i = 3; i < argc; ++i) {
    const auto name = Switch(argv[i]);
    // "/v", "/t" or "/d" as the last argument has nothing to take and falls through to the syntax
    // error.
    const bool hasArgument = i + 1 < argc;
    if (name == "v" && hasArgument) {
      // The next argument becomes the name verbatim, even if it looks like a switch.
      setValueName(argv[++i]);
    } else if (name == "ve") {
      setValueName("");
    } else if (name == "va" && command.Op == Operation::Delete && !command.ValueName) {
      command.AllValues = true;
    } else if (name == "t" && hasArgument && command.Op == Operation::Add) {
      // A repeated /t is allowed and the last one wins, while a second /d is refused.
      command.TypeName = windows::UpperCaseName(argv[++i]);
    } else if (name == "d" && hasArgument && command.Op == Operation::Add && !command.Data) {
      command.Data = argv[++i];
    } else if (name == "f" && command.Op != Operation::Query) {
      command.Force = true;
    } else {
      throw UsageError("ERROR: Invalid syntax.");
    }
  }
  // Checked once after the loop, so the empty name from /ve goes through IsValidValueName too.
  if (command.ValueName && !windows::IsValidValueName(*command.ValueName))
    throw UsageError("ERROR: Invalid value name.");
  return command;
}

// Decimal, or hexadecimal after "0x" or "0X", up to max: "0x1F" gives 31, and "4294967296" with
// max UINT32_MAX throws. "0x" alone is not treated as hex, since the size must exceed 2, and then
// fails as decimal.
std::uint64_t ParseNumber(const std::string& text, std::uint64_t max) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Digits only: stoull itself would take a sign or leading blanks.
  bool valid = !digits.empty();
  for (const char c : digits)
    valid = valid && (hex ? std::isxdigit(static_cast<unsigned char>(c))
                          : std::isdigit(static_cast<unsigned char>(c)));
  std::uint64_t number = 0;
  // stoull throws out_of_range beyond 64 bits; that becomes the same usage error as a bad digit.
  try {
    if (valid) number = std::stoull(digits, nullptr, hex ? 16 : 10);
  } catch (const std::out_of_range&) {
    valid = false;
  }
  if (!valid || number > max) throw UsageError("ERROR: Invalid value for the type: " + text);
  return number;
}

// Two hex digits per byte, high digit first, either case: "0aFF" gives {0x0A, 0xFF}; empty text
// gives no bytes, and odd length is refused.
std::vector<std::uint8_t> ParseHexBytes(const std::string& text) {
  if (text.size() % 2 != 0) throw UsageError("ERROR: Invalid value for the type: " + text);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::string pair = text.substr(i, 2);
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])))
      throw UsageError("ERROR: Invalid value for the type: " + text);
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  }
  return bytes;
}

// Only the string types catch invalid_argument from StringValue; ParseNumber and ParseHexBytes
// throw UsageError themselves, and an unknown /t is reported only here.
windows::RegistryValue ValueToAdd(const Command& command) {
  const std::string data = command.Data.value_or("");
  const std::string& type = command.TypeName;
  try {
    if (type == "REG_SZ") return windows::StringValue(data);
    if (type == "REG_EXPAND_SZ") {
      windows::RegistryValue value = windows::StringValue(data);
      value.type = regtype::kExpandString;
      return value;
    }
  } catch (const std::invalid_argument&) {
    throw UsageError("ERROR: The data is not valid UTF-8 text.");
  }
  // ParseNumber has already capped the value at UINT32_MAX, so the cast drops no bits.
  if (type == "REG_DWORD")
    return windows::DWordValue(static_cast<std::uint32_t>(ParseNumber(data, UINT32_MAX)));
  if (type == "REG_QWORD") return windows::QWordValue(ParseNumber(data, UINT64_MAX));
  if (type == "REG_BINARY") return windows::BinaryValue(ParseHexBytes(data));
  throw UsageError("ERROR: Invalid type: " + type);
}

std::string TypeName(std::uint32_t type) {
  switch (type) {
    case regtype::kNone: return "REG_NONE";
    case regtype::kString: return "REG_SZ";
    case regtype::kExpandString: return "REG_EXPAND_SZ";
    case regtype::kBinary: return "REG_BINARY";
    case regtype::kDWord: return "REG_DWORD";
    case regtype::kMultiString: return "REG_MULTI_SZ";
    case regtype::kQWord: return "REG_QWORD";
    default: return "REG_UNKNOWN(" + std::to_string(type) + ")";
  }
}

// Reads at most size bytes, lowest first, and stops early on shorter data: {0x01, 0x02} with size
// 4 gives 0x0201, which is 513.
std::uint64_t LittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t size) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < size && i < bytes.size(); ++i)
    number |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return number;
}

// Upper-case digit pairs with no separators, so {0x0A, 0xFF} gives "0AFF"; pair holds two digits
// and the terminator.
std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char pair[3];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", byte);
    text += pair;
  }
  return text;
}

// The data as reg.exe shows it.
std::string DataText(const windows::RegistryValue& value) {
  // Room for "0x", 16 hex digits and the terminator, the longest the QWORD case writes.
  char number[24];
  switch (value.type) {
    case regtype::kString:
    case regtype::kExpandString:
      return windows::Utf16LeToUtf8(value.data, true);
    case regtype::kMultiString: {
      // Trailing NULs are dropped and each inner NUL is shown as backslash-zero, so "a\0b\0\0"
      // prints as a\0b.
      std::string all = windows::Utf16LeToUtf8(value.data, false);
      while (!all.empty() && all.back() == '\0') all.pop_back();
      std::string shown;
      for (const char c : all) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
      return shown;
    }
    case regtype::kDWord:
      // DWORD or QWORD data of the wrong length is shown as raw hex bytes instead of a number.
      if (value.data.size() != 4) return HexBytes(value.data);
      std::snprintf(number, sizeof number, "0x%x",
                    static_cast<unsigned>(LittleEndian(value.data, 4)));
      return number;
    case regtype::kQWord:
      if (value.data.size() != 8) return HexBytes(value.data);
      std::snprintf(number, sizeof number, "0x%llx",
                    static_cast<unsigned long long>(LittleEndian(value.data, 8)));
      return number;
    default:
      return HexBytes(value.data);
  }
}

std::string ShownName(const std::string& name) { return name.empty() ? "(Default)" : name; }

std::string FullKeyName(windows::RegistryRoot root, const std::vector<std::string>& path) {
  std::string name(windows::RootName(root));
  for (const std::string& part : path) name += "\\" + part;
  return name;
}

void PrintValue(const std::string& name, const windows::RegistryValue& value) {
  std::cout << "    " << ShownName(name) << "    " << TypeName(value.type) << "    "
            << DataText(value) << "\n";
}

// Runs inside the store's Read callback; found stays false when the key is missing or, with /v or
// /ve, when no value matches SameName, and that gives the not-found message and exit code 1.
int Query(const Command& command) {
  bool found = false;
  windows::DefaultRegistryStore().Read(command.Root, [&](const windows::RegistryKeyNode& hive) {
    const windows::RegistryKeyNode* key = hive.Find(command.Path);
    if (key == nullptr) return;
    if (command.ValueName) {
      for (const auto& named : key->Values()) {
        if (!windows::SameName(named.name, *command.ValueName)) continue;
        found = true;
        std::cout << "\n" << FullKeyName(command.Root, command.Path) << "\n";
        PrintValue(named.name, named.value);  // in the letter case it was stored with
        std::cout << "\n";
      }
      return;
    }
    // Without a value name, the key's values are listed, then the full names of its direct
    // subkeys, one per line.
    found = true;
    std::cout << "\n" << FullKeyName(command.Root, command.Path) << "\n";
    for (const auto& named : key->Values()) PrintValue(named.name, named.value);
    std::cout << "\n";
    // One copy of the path is extended and restored for each child, so FullKeyName gets each
    // child's path.
    std::vector<std::string> childPath = command.Path;
    for (const auto& child : key->Children()) {
      childPath.push_back(child.Name());
      std::cout << FullKeyName(command.Root, childPath) << "\n";
      childPath.pop_back();
    }
  });
  if (!found) {
    std::cout << kNotFound << "\n";
    return 1;
  }
  return 0;
}

// reg.exe's question before it overwrites or deletes: a "y" or "yes" answer goes on.
bool Confirmed(const std::string& question) {
  std::cout << question << " (Yes/No)? " << std::flush;
  std::string answer;
  // End of input or a read error counts as No.
  if (!std::getline(std::cin, answer)) return false;
  const std::string upper = windows::UpperCaseName(answer);
  return upper == "Y" || upper == "YES";
}

int Add(const Command& command) {
  // Data is parsed before any read or prompt, so bad /d or /t fails without asking and without
  // changing anything.
  const windows::RegistryValue value = ValueToAdd(command);
  const std::string name = command.ValueName.value_or("");
  bool exists = false;
  if (!command.Force) {
    windows::DefaultRegistryStore().Read(command.Root, [&](const windows::RegistryKeyNode& hive) {
      const windows::RegistryKeyNode* key = hive.Find(command.Path);
      exists = key != nullptr && key->FindValue(name) != nullptr;
    });
    // Only an existing value prompts; a new value or a new key is written without asking.
    if (exists && !Confirmed("Value " + ShownName(name) + " exists, overwrite")) {
      std::cout << kCancelled << "\n";
      return 0;
    }
  }
  windows::DefaultRegistryStore().Modify(command.Root, [&](windows::RegistryKeyNode& hive) {
    windows::RegistryKeyNode& key = hive.Create(command.Path);
    // A bare ADD creates the key only; a value needs /v, /ve or /d.
    if (command.ValueName || command.Data) key.SetValue(name, value);
    return true;
  });
  std::cout << kDone << "\n";
  return 0;
}

int Delete(const Command& command) {
  bool found = false;
  windows::DefaultRegistryStore().Read(command.Root, [&](const windows::RegistryKeyNode& hive) {
    const windows::RegistryKeyNode* key = hive.Find(command.Path);
    // With /va, or with no value name, only the key must exist; with /v or /ve, the named value
    // must exist too.
    found = key != nullptr && (!command.ValueName || key->FindValue(*command.ValueName) != nullptr);
  });
  // Refuses to delete a root itself with the not-found message, which also keeps an empty Path
  // away from end() - 1 and back() below.
  const bool wholeHive = command.Path.empty() && !command.ValueName && !command.AllValues;
  if (!found || wholeHive) {
    std::cout << kNotFound << "\n";
    return 1;
  }
  const std::string question =
      command.ValueName ? "Delete the registry value " + ShownName(*command.ValueName)
      : command.AllValues ? "Delete all values under the registry key " + command.KeyText
                          : "Permanently delete the registry key " + command.KeyText;
  if (!command.Force && !Confirmed(question)) {
    std::cout << kCancelled << "\n";
    return 0;
  }
  windows::DefaultRegistryStore().Modify(command.Root, [&](windows::RegistryKeyNode& hive) {
    windows::RegistryKeyNode* key = hive.Find(command.Path);
    // The key may be gone since the Read above; the lambda then reports false, as it also does
    // when RemoveValue removes nothing.
    if (key == nullptr) return false;
    if (command.ValueName) return key->RemoveValue(*command.ValueName);
    if (command.AllValues) {
      // Names are copied first so no value is removed from the list being iterated.
      std::vector<std::string> names;
      for (const auto& named : key->Values()) names.push_back(named.name);
      for (const auto& name : names) key->RemoveValue(name);
      return true;
    }
    // Path is non-empty here because of the wholeHive check, and its parent exists because the key
    // was found under it.
    std::vector<std::string> parentPath(command.Path.begin(), command.Path.end() - 1);
    return hive.Find(parentPath)->RemoveChild(command.Path.back());
  });
  std::cout << kDone << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Command command = Parse(argc, argv);
    // Each operation's result is the exit code: 0 on success or a declined prompt, 1 when nothing
    // was found.
    switch (command.Op) {
      case Operation::Query: return Query(command);
      case Operation::Add: return Add(command);
      case Operation::Delete: return Delete(command);
    }
  } catch (const UsageError& error) {
    std::cout << error.what() << "\n\n" << kUsage;
    return 1;
  } catch (const std::exception& error) {
    std::cout << "ERROR: " << error.what() << "\n";
    return 1;
  }
  // Reached only if Op holds a value outside the three enumerators.
  return 1;
}
