// The .reg text reader and writer: every value form, regedit's layout, and damaged files by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/registry/RegistryText.h"

namespace kavex::platform::windows {
namespace {

// The header regedit writes: the version line, CR LF and a blank line. A text that does not start
// with it is rejected on its first line.
const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// Every text is parsed as the current-user hive under the name test.reg, which error messages
// report as the file.
RegistryKeyNode Parse(const std::string& text) {
  return ParseRegistryText(text, RegistryRoot::CurrentUser, "test.reg");
}

// One value form: the text of the value line, the name the parser should store and the value it
// should produce. PrintTo and the name generator both use name.
struct ValueCase {
  const char* name;
  std::string line;  // one value line (or several, for continued hex data)
  // The name after unescaping, "" for the @ default value.
  std::string valueName;
  RegistryValue expected;
  friend void PrintTo(const ValueCase& row, std::ostream* os) { *os << row.name; }
};

class RegistryTextValueTest : public testing::TestWithParam<ValueCase> {};

// After checking the parsed value, the whole tree is formatted and parsed again. The trees, not
// the texts, must match, since the writer may spell a value differently from the input (for
// example, upper-case DWORD).
TEST_P(RegistryTextValueTest, ReadsTheValueAndWritesItBackTheSame) {
  const ValueCase& c = GetParam();
  const RegistryKeyNode hive = Parse(kHeader + "[HKEY_CURRENT_USER\\Software\\Test]\r\n" + c.line);
  const RegistryKeyNode* key = hive.Find({"Software", "Test"});
  ASSERT_NE(key, nullptr);
  const RegistryValue* value = key->FindValue(c.valueName);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, c.expected);
  EXPECT_EQ(Parse(FormatRegistryText(hive)), hive);
}

// Lays each UTF-16 code unit out little-endian, low byte first: 'a' (0x61) becomes 61,00. The
// units are taken as given, with no checks on surrogates.
std::vector<uint8_t> Utf16(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RegistryTextValueTest,
    testing::Values(
        ValueCase{"plain_string", "\"ServerIP\"=\"srv.example.test\"", "ServerIP",
                  StringValue("srv.example.test")},
        ValueCase{"escapes_in_name_and_text", R"("a\\b\"c"="C:\\Temp\\\"x\"")", "a\\b\"c",
                  StringValue("C:\\Temp\\\"x\"")},
        ValueCase{"utf8_text", "\"Name\"=\"Grüße €\"", "Name", StringValue("Grüße €")},
        ValueCase{"default_value", "@=\"default\"", "", StringValue("default")},
        ValueCase{"dword", "\"CodeLevel\"=dword:0000002a", "CodeLevel", DWordValue(42)},
        ValueCase{"dword_short_upper_case", "\"X\"=DWORD:FFffFFff", "X", DWordValue(0xFFFFFFFF)},
        ValueCase{"qword", "\"Q\"=hex(b):2a,00,00,00,00,00,00,80", "Q",
                  QWordValue(0x800000000000002Aull)},
        ValueCase{"binary", "\"B\"=hex:00,ff,10", "B",
                  BinaryValue(std::vector<uint8_t>{0, 255, 16})},
        ValueCase{"empty_binary", "\"B\"=hex:", "B", BinaryValue(std::vector<uint8_t>{})},
        ValueCase{"binary_continued", "\"B\"=hex:01,02,\\\r\n  03,\\\n\t04", "B",
                  BinaryValue(std::vector<uint8_t>{1, 2, 3, 4})},
        ValueCase{"string_as_hex_1", "\"S\"=hex(1):61,00,0d,00,0a,00,00,00", "S",
                  RegistryValue{regtype::kString, Utf16(std::u16string(u"a\r\n\0", 4))}},
        ValueCase{"expand_string", "\"E\"=hex(2):25,00,00,00", "E",
                  RegistryValue{regtype::kExpandString, {0x25, 0, 0, 0}}},
        ValueCase{"unknown_type_kept", "\"U\"=hex(100):01", "U", RegistryValue{0x100, {1}}}),
    [](const testing::TestParamInfo<ValueCase>& param) { return std::string(param.param.name); });

// Every key gets its own header, the root and keys with no values included. Keys are sorted by
// name, values stay in insertion order, and each block ends with a blank line. Long hex lists
// continue on lines that start with two spaces.
TEST(RegistryTextTest, WritesTheHiveAsRegeditExportsIt) {
  // The root node carries the hive's name, the same one Parse gives its result.
  RegistryKeyNode hive("HKEY_CURRENT_USER");
  RegistryKeyNode& office = hive.Create({"Software", "Kavex", "KavexOffice"});
  office.SetValue("ServerIP", StringValue("C:\\x \"y\""));
  office.SetValue("CodeLevel", DWordValue(15));
  office.SetValue("Big", QWordValue(1));
  // Text holding CR LF is not written as a quoted string. The expected text shows it as hex(1):
  // UTF-16 little-endian with a closing NUL.
  office.SetValue("", StringValue("line1\r\nline2"));
  std::vector<uint8_t> bytes(30);
  // Bytes 0x00 to 0x1d. The expected text breaks them after 23 bytes, leaving 7 on the
  // continuation line.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  office.SetValue("Bin", BinaryValue(bytes));
  // Created after Kavex but written before it, because keys are sorted by name.
  hive.Create({"Software", "Alpha"});

  const std::string expected =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Alpha]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kavex]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice]\r\n"
      "\"ServerIP\"=\"C:\\\\x \\\"y\\\"\"\r\n"
      "\"CodeLevel\"=dword:0000000f\r\n"
      "\"Big\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "@=hex(1):6c,00,69,00,6e,00,65,00,31,00,0d,00,0a,00,6c,00,69,00,6e,00,65,00,32,\\\r\n"
      "  00,00,00\r\n"
      "\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
      "  17,18,19,1a,1b,1c,1d\r\n"
      "\r\n";
  EXPECT_EQ(FormatRegistryText(hive), expected);
  // Parsing the exact export gives back the tree it was made from.
  EXPECT_EQ(Parse(expected), hive);
}

// Two headers that differ only in letter case name one key, whose path keeps the spelling of the
// first (SOFTWARE, Kavex). The second "NAME" line replaces the value but keeps the name "Name".
TEST(RegistryTextTest, KeysAndValuesIgnoreLetterCaseAndKeepTheFirstCase) {
  const RegistryKeyNode hive = Parse(kHeader +
                                     "[hkey_current_user\\SOFTWARE\\Kavex]\r\n\"Name\"=\"1\"\r\n"
                                     "[HKEY_CURRENT_USER\\software\\KAVEX]\r\n\"NAME\"=\"2\"\r\n");
  ASSERT_EQ(hive.Children().size(), 1u);
  EXPECT_EQ(hive.Children()[0].Name(), "SOFTWARE");
  const RegistryKeyNode* key = hive.Find({"software", "kavex"});
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Name(), "Kavex");
  ASSERT_EQ(key->Values().size(), 1u);
  EXPECT_EQ(key->Values()[0].name, "Name");
  EXPECT_EQ(key->Values()[0].value, StringValue("2"));
}

// [-key] removes C together with D below it. "name"=- removes a value, with the name matched
// regardless of case. Naming A\B a second time adds to the existing key instead of replacing it.
TEST(RegistryTextTest, ImportFormsDeleteKeysAndValues) {
  const RegistryKeyNode hive =
      Parse(kHeader +
            "[HKEY_CURRENT_USER\\A\\B]\r\n\"Keep\"=\"1\"\r\n\"Drop\"=\"2\"\r\n"
            "[HKEY_CURRENT_USER\\C\\D]\r\n"
            "[-HKEY_CURRENT_USER\\C]\r\n"
            "[HKEY_CURRENT_USER\\A\\B]\r\n\"drop\"=-\r\n");
  EXPECT_EQ(hive.Find({"C"}), nullptr);
  const RegistryKeyNode* key = hive.Find({"A", "B"});
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->Values().size(), 1u);
  EXPECT_EQ(key->Values()[0].name, "Keep");
}

// A UTF-8 byte order mark, LF-only line ends, a ; comment line and spaces around = or at the end
// of a line are all accepted. An empty text gives an empty root instead of a missing-header error.
TEST(RegistryTextTest, AcceptsAByteOrderMarkLfLineEndsCommentsAndAnEmptyText) {
  const RegistryKeyNode hive = Parse(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n; comment\n[HKEY_CURRENT_USER\\K]\n"
      "  \"V\" = dword:00000001  \n");
  const RegistryKeyNode* key = hive.Find({"K"});
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*key->FindValue("V"), DWordValue(1));
  EXPECT_EQ(Parse(""), RegistryKeyNode("HKEY_CURRENT_USER"));
}

// line is the 1-based line the error must name, and reason a fragment its message must contain.
struct DamagedCase {
  const char* name;
  std::string text;
  int line;
  const char* reason;
  friend void PrintTo(const DamagedCase& row, std::ostream* os) { *os << row.name; }
};

class RegistryTextDamagedTest : public testing::TestWithParam<DamagedCase> {};

// The error must carry the file name and line as fields and start its message with "test.reg, line
// N: ".
TEST_P(RegistryTextDamagedTest, NamesTheFileAndTheLine) {
  const DamagedCase& c = GetParam();
  try {
    Parse(c.text);
    FAIL() << "no error for " << c.name;
  } catch (const ERegistryFileError& error) {
    EXPECT_EQ(error.File(), "test.reg");
    EXPECT_EQ(error.Line(), c.line);
    EXPECT_NE(std::string(error.what()).find("test.reg, line " + std::to_string(c.line) + ": "),
              std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
  }
}

// With kHeader in front, this header is the text's third line, so errors in the value lines that
// follow are reported on the fourth.
const std::string kKey = "[HKEY_CURRENT_USER\\K]\r\n";

// An empty first line with REGEDIT4 after it is named as that version, not as a missing header. A
// key from another hive, an empty key name between two backslashes, nine dword digits and a
// continuation that runs into the end of the text are each rejected on the line where they start.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryTextDamagedTest,
    testing::Values(
        DamagedCase{"no_header", "[HKEY_CURRENT_USER\\K]\r\n", 1, "first line"},
        DamagedCase{"regedit4", "\r\nREGEDIT4\r\n", 2, "REGEDIT4"},
        DamagedCase{"other_hive", kHeader + "[HKEY_LOCAL_MACHINE\\K]\r\n", 3, "not in"},
        DamagedCase{"unclosed_key", kHeader + "[HKEY_CURRENT_USER\\K\r\n", 3, "]"},
        DamagedCase{"empty_key_name", kHeader + "[HKEY_CURRENT_USER\\A\\\\B]\r\n", 3, "key name"},
        DamagedCase{"value_outside_key", kHeader + "\"V\"=\"x\"\r\n", 3, "outside"},
        DamagedCase{"unclosed_string", kHeader + kKey + "\"V\"=\"x\r\n", 4, "closing quote"},
        DamagedCase{"bad_escape", kHeader + kKey + "\"V\"=\"a\\nb\"\r\n", 4, "escape"},
        DamagedCase{"text_after_string", kHeader + kKey + "\"V\"=\"a\" b\r\n", 4, "after"},
        DamagedCase{"no_equals", kHeader + kKey + "\"V\" \"a\"\r\n", 4, "="},
        DamagedCase{"dword_too_long", kHeader + kKey + "\"V\"=dword:123456789\r\n", 4, "dword"},
        DamagedCase{"bad_hex_byte", kHeader + kKey + "\"V\"=hex:01,xz\r\n", 4, "xz"},
        DamagedCase{"hex_past_end", kHeader + kKey + "\"V\"=hex:01,\\\r\n", 4, "end of the file"},
        DamagedCase{"unknown_type", kHeader + kKey + "\"V\"=str:1\r\n", 4, "unknown value type"},
        DamagedCase{"invalid_utf8", kHeader + kKey + "\"V\"=\"\xC3\x28\"\r\n", 4, "UTF-8"},
        DamagedCase{"stray_text", kHeader + kKey + "junk\r\n", 4, "unexpected"}),
    [](const testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kavex::platform::windows
