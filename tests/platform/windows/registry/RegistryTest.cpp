// The registry class as the system uses it, on every registry of the build (the hive files or
// Windows' own, and the in-memory fake) alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/registry/RegistryBackends.h"
#include "platform/windows/registry/TestFolder.h"

namespace kavex::platform::windows {
namespace {

using ::kavex::testsupport::TestFolder;
using testsupport::RegistryBackend;

// Each test runs once on every registry, so the fake behaves as the real thing.
class RegistryTest : public ::testing::TestWithParam<RegistryBackend> {
 protected:
  // Each test builds its registry from the backend's factory in the test's own folder, so it
  // starts with no add-in keys at all. Opening with create set to true then makes the whole path
  // under the default root, the current user, and leaves reg_ inside an empty, writable key.
  // ASSERT_TRUE stops the test here if that fails.
  void SetUp() override {
    keys_ = GetParam().make(folder_.Path());
    reg_ = std::make_unique<TRegistry>(keys_);
    ASSERT_TRUE(reg_->OpenKey("\\Software\\Kavex\\KavexOffice", true));
  }

  // A second registry object on the same registry, as another part of the add-in would make.
  TRegistry Other() { return TRegistry(keys_); }

  // Declared first so it is built first and destroyed last. Members are destroyed in reverse
  // order, so reg_ and keys_ are gone before the folder and its hive files are removed.
  TestFolder folder_;
  // Shared by reg_ and by every Other() object, so all of them work on one registry.
  std::shared_ptr<IRegistryKeys> keys_;
  // Held by pointer because it can only be built in SetUp, once the backend is known.
  std::unique_ptr<TRegistry> reg_;
};

// The third argument names each instance after its backend, for example
// Registries/RegistryTest.X/Memory. The build's names ("Files", "Windows", "Memory") are plain
// identifiers, as gtest needs.
INSTANTIATE_TEST_SUITE_P(Registries, RegistryTest,
                         ::testing::ValuesIn(testsupport::RegistryBackendsOfThisBuild()),
                         [](const auto& param) { return param.param.name; });

// The values are read back by a second object that opens the key read-only with other letter case.
// The check therefore goes through the shared registry, not through the object that wrote them.
TEST_P(RegistryTest, EveryTypeReadsBackWhatWasWritten) {
  const std::vector<uint8_t> bytes{0, 1, 0xFE, 0xFF};
  // Quotes, a backslash and a non-ASCII letter, which a text-backed store has to escape or encode
  // and still give back unchanged.
  reg_->WriteString("ServerIP", "srv.example.test \"x\" C:\\y ü");
  // CR LF and a control character must survive the round trip byte for byte.
  reg_->WriteString("KavexW", "line1\r\nline2\x01");
  // An expand string is stored and read back literally; %TEMP% is not expanded on read.
  reg_->WriteExpandString("Path", "%TEMP%\\x");
  // A negative number goes through a 32-bit integer value and must come back as -8080, sign
  // included.
  reg_->WriteInteger("ServerPort", -8080);
  reg_->WriteBool("UseOSID", true);
  reg_->WriteBool("WantFees", false);
  reg_->WriteInt64("Big", -1234567890123LL);
  reg_->WriteBinaryData("Blob", bytes);

  TRegistry reader(keys_);
  ASSERT_TRUE(reader.OpenKeyReadOnly("\\SOFTWARE\\kavex\\kavexoffice"));
  EXPECT_EQ(reader.ReadString("ServerIP"), "srv.example.test \"x\" C:\\y ü");
  EXPECT_EQ(reader.ReadString("KavexW"), "line1\r\nline2\x01");
  EXPECT_EQ(reader.ReadString("Path"), "%TEMP%\\x");
  EXPECT_EQ(reader.ReadInteger("ServerPort"), -8080);
  EXPECT_TRUE(reader.ReadBool("UseOSID"));
  EXPECT_FALSE(reader.ReadBool("WantFees"));
  // Reading a bool as an integer gives 1 without an error, so WriteBool stores the integer type.
  EXPECT_EQ(reader.ReadInteger("UseOSID"), 1);
  EXPECT_EQ(reader.ReadInt64("Big"), -1234567890123LL);
  EXPECT_EQ(reader.ReadBinaryData("Blob"), bytes);

  // No bool row: a bool has the integer type. A name that does not exist reports rdUnknown instead
  // of throwing.
  const std::vector<std::pair<const char*, TRegDataType>> types{
      {"ServerIP", TRegDataType::rdString},    {"Path", TRegDataType::rdExpandString},
      {"ServerPort", TRegDataType::rdInteger}, {"Big", TRegDataType::rdInt64},
      {"Blob", TRegDataType::rdBinary},        {"Missing", TRegDataType::rdUnknown}};
  // Streaming the name tells which row failed.
  for (const auto& [name, type] : types) EXPECT_EQ(reader.GetDataType(name), type) << name;
}

// Each read of a value of the wrong type must throw with the message below. Text "1" is not
// converted to a number, and an integer is neither widened to Int64 nor a 64-bit value narrowed to
// integer.
TEST_P(RegistryTest, ReadingAnotherTypeFailsAsTheRegistryClassDoes) {
  reg_->WriteString("Text", "1");
  reg_->WriteInteger("Number", 1);
  reg_->WriteInt64("Big", 1);
  // Four bytes, the size of an integer, so refusing ReadInteger on it below rests on the type
  // alone, not on the size.
  reg_->WriteBinaryData("Blob", std::vector<uint8_t>{1, 0, 0, 0});

  // Each pair holds the value name, for the expected message, and the read to try. The lambdas
  // capture by reference and run while reg_ is alive.
  const std::vector<std::pair<std::string, std::function<void()>>> reads{{"Text", [&] { reg_->ReadInteger("Text"); }},
                                                                         {"Text", [&] { reg_->ReadBool("Text"); }},
                                                                         {"Text", [&] { reg_->ReadInt64("Text"); }},
                                                                         {"Text", [&] { reg_->ReadBinaryData("Text"); }},
                                                                         {"Number", [&] { reg_->ReadString("Number"); }},
                                                                         {"Number", [&] { reg_->ReadInt64("Number"); }},
                                                                         {"Big", [&] { reg_->ReadInteger("Big"); }},
                                                                         {"Big", [&] { reg_->ReadString("Big"); }},
                                                                         {"Blob", [&] { reg_->ReadInteger("Blob"); }},
                                                                         {"Blob", [&] { reg_->ReadString("Blob"); }}};
  // ADD_FAILURE rather than FAIL, so one missing error does not stop the rest of the rows from
  // being tried.
  for (const auto& [name, read] : reads) {
    try {
      read();
      ADD_FAILURE() << "no error reading " << name;
    } catch (const ERegistryException& error) {
      // The whole message must match exactly, quotes around the name included.
      EXPECT_EQ(std::string(error.what()), "Invalid data type for '" + name + "'");
    }
  }
}

// Values are written straight through keys_ with types TRegistry has no member for. They must
// report rdUnknown and still read as raw bytes.
TEST_P(RegistryTest, ABinaryReadGivesTheBytesOfAValueOfAnUnlistedType) {
  const std::vector<uint8_t> bytes{'a', 0, 0, 0, 0xFF};
  // The same bytes are used under each type: a zero byte, a run of zeros and 0xFF must all come
  // back whole.
  const std::vector<std::pair<const char*, uint32_t>> values{
      {"None", regtype::kNone}, {"List", regtype::kMultiString}, {"Odd", 0x1234}};
  for (const auto& [name, type] : values) {
    // The current user root and this path are the key reg_ opened in SetUp, so reg_ sees these
    // values without reopening.
    ASSERT_TRUE(keys_->SetValue(RegistryRoot::CurrentUser, {"Software", "Kavex", "KavexOffice"},
                                name, RegistryValue{type, bytes}));
  }
  for (const auto& [name, type] : values) {
    EXPECT_EQ(reg_->GetDataType(name), TRegDataType::rdUnknown) << name;
    EXPECT_EQ(reg_->ReadBinaryData(name), bytes) << name;
  }
}

// A missing value reads as an empty string, but every other read throws "Failed to get data". That
// message differs from the wrong-type one, so the two cases can be told apart.
TEST_P(RegistryTest, AMissingValueReadsEmptyAsTextAndFailsAsANumber) {
  EXPECT_EQ(reg_->ReadString("Absent"), "");
  EXPECT_FALSE(reg_->ValueExists("Absent"));
  const std::vector<std::function<void()>> reads{
      [&] { reg_->ReadInteger("Absent"); }, [&] { reg_->ReadBool("Absent"); },
      [&] { reg_->ReadInt64("Absent"); }, [&] { reg_->ReadBinaryData("Absent"); }};
  for (const auto& read : reads) {
    try {
      read();
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& error) {
      EXPECT_STREQ(error.what(), "Failed to get data for 'Absent'");
    }
  }
}

// The count constructor keeps all 7 characters; the plain literal would end at the NUL. The read
// gives back only the part before it, "abc".
TEST_P(RegistryTest, ReadStringStopsAtTheFirstNulAsTheRegistryClassDoes) {
  reg_->WriteString("Cut", std::string("abc\0def", 7));
  EXPECT_EQ(reg_->ReadString("Cut"), "abc");
}

// The second write, under other letter case, replaces the value but keeps the first spelling, so
// only "ServerIP" is listed and it holds "b". Keys work the same way below.
TEST_P(RegistryTest, NamesIgnoreLetterCaseAndKeepTheCaseFirstGiven) {
  reg_->WriteString("ServerIP", "a");
  reg_->WriteString("SERVERIP", "b");
  EXPECT_EQ(reg_->GetValueNames(), std::vector<std::string>{"ServerIP"});
  EXPECT_EQ(reg_->ReadString("serverip"), "b");
  EXPECT_TRUE(reg_->ValueExists("sErVeRiP"));

  TRegistry other = Other();
  ASSERT_TRUE(other.OpenKey("\\software\\KAVEX", false));
  EXPECT_EQ(other.GetKeyNames(), std::vector<std::string>{"KavexOffice"});
  EXPECT_TRUE(other.KeyExists("kavexoffice"));
  // CurrentPath gives the path as it was passed, without its leading backslash, not the stored
  // spelling.
  EXPECT_EQ(other.CurrentPath(), "software\\KAVEX");
}

// Subkeys are created out of order and must come back in alphabetical order. Values come back in
// the order they were written, or, on a backend that lists them by name, in sorted order.
TEST_P(RegistryTest, EnumeratesSubkeysInWindowsOrderAndValuesInWrittenOrder) {
  // OpenKey with create moves the open key into each new subkey, so the parent has to be reopened
  // afterwards.
  for (const char* name : {"zeta", "Alpha", "beta"})
    ASSERT_TRUE(reg_->OpenKey(std::string("\\Software\\Kavex\\KavexOffice\\") + name, true));
  ASSERT_TRUE(reg_->OpenKey("\\Software\\Kavex\\KavexOffice", false));
  EXPECT_TRUE(reg_->HasSubKeys());
  EXPECT_EQ(reg_->GetKeyNames(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  reg_->WriteInteger("b", 1);
  reg_->WriteInteger("a", 2);
  // The empty name is the key's default value; it is listed as "" and ValueExists accepts it.
  reg_->WriteString("", "default");
  std::vector<std::string> values = reg_->GetValueNames();
  // For a backend that lists values by name, the result is sorted before comparing. The empty name
  // sorts first, giving "", "a", "b".
  if (!GetParam().valuesInWrittenOrder) std::sort(values.begin(), values.end());
  const std::vector<std::string> expected = GetParam().valuesInWrittenOrder
                                                ? std::vector<std::string>{"b", "a", ""}
                                                : std::vector<std::string>{"", "a", "b"};
  EXPECT_EQ(values, expected);
  EXPECT_TRUE(reg_->ValueExists(""));
}

// A path with a leading backslash starts at the root. Without one it is taken below the open key,
// or below the root when no key is open.
TEST_P(RegistryTest, OpenKeyFollowsRelativeAndAbsolutePaths) {
  TRegistry other = Other();
  // A missing key without create fails and leaves no key open, so CurrentPath is empty.
  EXPECT_FALSE(other.OpenKey("\\Software\\Kavex\\KavexHubMaint", false));
  EXPECT_EQ(other.CurrentPath(), "");
  ASSERT_TRUE(other.OpenKey("Software", false));  // relative to the root when none is open
  ASSERT_TRUE(other.OpenKey("Kavex\\KavexOffice", false));
  EXPECT_EQ(other.CurrentPath(), "Software\\Kavex\\KavexOffice");
  EXPECT_FALSE(other.OpenKey("Missing", false));
  EXPECT_EQ(other.CurrentPath(), "Software\\Kavex\\KavexOffice");  // the open key stays open
  ASSERT_TRUE(other.OpenKey("Sub\\Deeper", true));
  EXPECT_EQ(other.CurrentPath(), "Software\\Kavex\\KavexOffice\\Sub\\Deeper");
  EXPECT_FALSE(other.OpenKey("\\Software\\\\Kavex", true));  // an empty name is no path
  EXPECT_FALSE(other.KeyExists("\\Software\\\\Kavex"));
  // A trailing backslash is accepted and dropped from CurrentPath.
  ASSERT_TRUE(other.OpenKey("\\Software\\Kavex\\", false));
  EXPECT_EQ(other.CurrentPath(), "Software\\Kavex");
}

// The value name passed to DeleteValue ignores case ("DROP" removes "Drop"); deleting it a second
// time returns false. DeleteKey removes a subkey together with its own subkeys and values.
TEST_P(RegistryTest, DeleteKeyTakesItsSubkeysAndDeleteValueOneValue) {
  ASSERT_TRUE(reg_->OpenKey("Sub\\Deeper", true));
  reg_->WriteString("V", "x");
  ASSERT_TRUE(reg_->OpenKey("\\Software\\Kavex\\KavexOffice", false));
  reg_->WriteString("Keep", "k");
  reg_->WriteString("Drop", "d");

  EXPECT_TRUE(reg_->DeleteValue("DROP"));
  EXPECT_FALSE(reg_->DeleteValue("Drop"));
  // A relative, lower-case name removes Sub together with Deeper and the value V inside it.
  EXPECT_TRUE(reg_->DeleteKey("sub"));
  EXPECT_FALSE(reg_->KeyExists("Sub\\Deeper"));
  EXPECT_FALSE(reg_->DeleteKey("Sub"));
  EXPECT_FALSE(reg_->DeleteKey("\\"));  // the root cannot go
  EXPECT_EQ(reg_->GetValueNames(), std::vector<std::string>{"Keep"});
  EXPECT_FALSE(reg_->HasSubKeys());

  // Deleting an ancestor of the open key takes the open key with it; reg_ keeps pointing at a key
  // that no longer exists.
  EXPECT_TRUE(reg_->DeleteKey("\\Software\\Kavex"));
  EXPECT_FALSE(reg_->KeyExists("\\Software\\Kavex\\KavexOffice"));
  // The open key went with it: its values are gone and writing into it fails.
  EXPECT_FALSE(reg_->ValueExists("Keep"));
  EXPECT_THROW(reg_->WriteString("Keep", "again"), ERegistryException);
}

// Every refused write either throws or returns false, and leaves the values that were already
// there as they were.
TEST_P(RegistryTest, WritesNeedAWritableOpenKeyAndLoseNothingWhenRefused) {
  reg_->WriteString("Before", "kept");
  TRegistry other = Other();
  EXPECT_THROW(other.WriteString("X", "y"), ERegistryException);  // no key open
  ASSERT_TRUE(other.OpenKeyReadOnly("\\Software\\Kavex\\KavexOffice"));
  try {
    other.WriteInteger("X", 1);
    ADD_FAILURE() << "read-only key written";
  } catch (const ERegistryException& error) {
    // rfind from position 0 only tests that the message starts with this text. Whatever follows it
    // may differ between backends.
    EXPECT_EQ(std::string(error.what()).rfind("Failed to set data for 'X'", 0), 0u) << error.what();
  }
  // On a read-only key DeleteValue returns false rather than throwing, and "Before" stays.
  EXPECT_FALSE(other.DeleteValue("Before"));
  // These two bytes are not valid UTF-8, so the text is refused.
  EXPECT_THROW(reg_->WriteString("Bad", "\xC3\x28"), ERegistryException);  // not UTF-8
  // A line break in a value name is refused.
  EXPECT_THROW(reg_->WriteString("Two\nLines", "x"), ERegistryException);
  // Neither refused write left a value behind.
  EXPECT_EQ(reg_->GetValueNames(), std::vector<std::string>{"Before"});
  EXPECT_EQ(reg_->ReadString("Before"), "kept");
}

// A key written under the current user must not appear under the local machine, and the reverse.
TEST_P(RegistryTest, TheTwoRootKeysAreSeparateHives) {
  reg_->WriteString("Where", "user");
  TRegistry machine = Other();
  // SetUp created the key only under the current user, so under the local machine it does not
  // exist until the next line creates it.
  machine.SetRootKey(RegistryRoot::LocalMachine);
  EXPECT_FALSE(machine.KeyExists("\\Software\\Kavex\\KavexOffice"));
  ASSERT_TRUE(machine.OpenKey("\\Software\\Kavex\\KavexOffice\\Security", true));
  machine.WriteString("Where", "machine");
  EXPECT_EQ(reg_->ReadString("Where"), "user");
  // A relative name: Security was created only under the local machine, so it is not below reg_'s
  // open key.
  EXPECT_FALSE(reg_->KeyExists("Security"));
  machine.SetRootKey(RegistryRoot::CurrentUser);
  EXPECT_EQ(machine.CurrentPath(), "");  // changing the root closes the key
}

// SetDefaultRegistryStore makes a TRegistry built without arguments use the given store. The inner
// scope ends reg before the store is reset.
TEST(DefaultRegistryStoreTest, ATestCanPutAFakeInPlaceOfTheFiles) {
  MemoryRegistryStore fake;
  SetDefaultRegistryStore(&fake);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kavex\\KavexHubMaint", true));
    reg.WriteBool("VisibleOfficeProps", true);
  }
  // Resetting to nullptr restores the default for later tests. It has to happen before fake is
  // destroyed at the end of the test.
  SetDefaultRegistryStore(nullptr);
  // Export gives the hive as .reg text, so the bool shows up as a dword equal to 1.
  EXPECT_NE(fake.Export(RegistryRoot::CurrentUser).find("\"VisibleOfficeProps\"=dword:00000001"),
            std::string::npos);
  // A TRegistry made after the reset no longer sees the key that was written to the fake.
  EXPECT_FALSE(TRegistry().KeyExists("\\Software\\Kavex\\KavexHubMaint"));
}

}  // namespace
}  // namespace kavex::platform::windows
