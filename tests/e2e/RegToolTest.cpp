// kavex-reg as a real process on a registry folder of the test's own: what it writes is what the
// add-in's registry class reads, and bad input changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/windows/registry/FileRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "tests/e2e/E2eProcess.h"

namespace kavex::e2e {
namespace {

using platform::windows::FileRegistryStore;
using platform::windows::RegistryRoot;
using platform::windows::TRegistry;

// The short HKCU form. The tool prints the full HKEY_CURRENT_USER name in query output, and the
// registry class opens the same key without any root prefix.
constexpr const char* kOfficeKey = "HKCU\\Software\\Kavex\\KavexOffice";

class RegToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    registry = folder / "registry";
  }

  // Prepends the tool's path and points it at this test's registry folder; standard input is given
  // nothing.
  TRunResult Reg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KAVEX_REG);
    return RunProgram(arguments, folder, {"KAVEX_REGISTRY_DIR=" + registry.string()});
  }

  // The add-in's settings key as the add-in reads it.
  template <typename Check>
  void InOfficeKey(Check check) {
    // A fresh store and registry object are made on each call, so the check reads what is on disk
    // at that moment.
    FileRegistryStore store(registry);
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Kavex\\KavexOffice"));
    check(reg);
  }

  std::filesystem::path folder, registry;
};

TEST_F(RegToolTest, addedValuesAreReadByTheRegistryClassAndShownByQuery) {
  // The mixed-case command, switches, type and long root name are expected to work like the usual
  // forms. The last call, with no /t, is listed as REG_SZ by query.
  for (const auto& add : std::vector<std::vector<std::string>>{
           {"add", kOfficeKey, "/v", "ServerIP", "/t", "REG_SZ", "/d", "localhost", "/f"},
           {"ADD", "HKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice", "/V", "ServerPort", "/T",
            "reg_dword", "/D", "0x1FA3", "/F"},
           {"add", kOfficeKey, "/v", "UseOSID", "/t", "REG_DWORD", "/d", "1", "/f"},
           {"add", kOfficeKey, "/v", "Stamp", "/t", "REG_BINARY", "/d", "00ff10", "/f"},
           {"add", kOfficeKey, "/v", "Note", "/d", "Łódź office"}}) {
    const TRunResult run = Reg(add);
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.Out, "The operation completed successfully.\n");
  }

  InOfficeKey([](TRegistry& reg) {
    EXPECT_EQ(reg.ReadString("ServerIP"), "localhost");
    // 0x1FA3 = 1·4096 + 15·256 + 10·16 + 3 = 8099.
    EXPECT_EQ(reg.ReadInteger("ServerPort"), 8099);
    EXPECT_TRUE(reg.ReadBool("UseOSID"));
    // "00ff10" is read two hex digits per byte, giving three bytes.
    EXPECT_EQ(reg.ReadBinaryData("Stamp"), (std::vector<std::uint8_t>{0x00, 0xFF, 0x10}));
    EXPECT_EQ(reg.ReadString("Note"), "Łódź office");
  });

  // Querying the parent key prints the key itself and then its subkey, each after a blank line.
  const TRunResult key = Reg({"query", "HKCU\\Software\\Kavex"});
  EXPECT_EQ(key.ExitCode, 0);
  EXPECT_EQ(key.Out,
            "\nHKEY_CURRENT_USER\\Software\\Kavex\n\n"
            "HKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice\n");
  const TRunResult values = Reg({"query", kOfficeKey});
  // Values come in the order they were added. DWORDs are printed in lowercase hex and binary data
  // in uppercase.
  EXPECT_EQ(values.Out,
            "\nHKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice\n"
            "    ServerIP    REG_SZ    localhost\n"
            "    ServerPort    REG_DWORD    0x1fa3\n"
            "    UseOSID    REG_DWORD    0x1\n"
            "    Stamp    REG_BINARY    00FF10\n"
            "    Note    REG_SZ    Łódź office\n\n");
  // The value name matches regardless of case, and the stored spelling ServerPort is printed.
  const TRunResult one = Reg({"query", kOfficeKey, "/v", "serverport"});
  EXPECT_EQ(one.Out,
            "\nHKEY_CURRENT_USER\\Software\\Kavex\\KavexOffice\n"
            "    ServerPort    REG_DWORD    0x1fa3\n\n");
}

TEST_F(RegToolTest, overwritingAndDeletingAskFirstAndNoAnswerChangesNothing) {
  // The value does not exist yet, so this add goes through without /f and without a question.
  ASSERT_EQ(Reg({"add", kOfficeKey, "/v", "ServerIP", "/d", "old.example"}).ExitCode, 0);

  // Standard input is empty: no "yes".
  const TRunResult overwrite = Reg({"add", kOfficeKey, "/v", "ServerIP", "/d", "new.example"});
  // A cancelled overwrite still exits with 0; only the unchanged value below shows that nothing
  // was written.
  EXPECT_EQ(overwrite.ExitCode, 0);
  EXPECT_EQ(
      overwrite.Out,
      "Value ServerIP exists, overwrite (Yes/No)? The operation was cancelled by the user.\n");
  const TRunResult remove = Reg({"delete", kOfficeKey, "/v", "ServerIP"});
  EXPECT_EQ(remove.Out,
            "Delete the registry value ServerIP (Yes/No)? The operation was cancelled by the "
            "user.\n");
  InOfficeKey([](TRegistry& reg) { EXPECT_EQ(reg.ReadString("ServerIP"), "old.example"); });

  // /f skips the question, so the deletion happens.
  EXPECT_EQ(Reg({"delete", kOfficeKey, "/v", "ServerIP", "/f"}).ExitCode, 0);
  InOfficeKey([](TRegistry& reg) { EXPECT_FALSE(reg.ValueExists("ServerIP")); });
  // Deleting the parent takes its subkey with it, which is why querying the office key afterwards
  // fails with exit code 1.
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\Kavex", "/f"}).ExitCode, 0);
  const TRunResult gone = Reg({"query", kOfficeKey});
  EXPECT_EQ(gone.ExitCode, 1);
  EXPECT_EQ(gone.Out,
            "ERROR: The system was unable to find the specified registry key or value.\n");
}

// One refused call. FirstLine is compared only with the first line of the tool's output.
struct BadCall {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string FirstLine;
  friend void PrintTo(const BadCall& row, std::ostream* os) { *os << row.Name; }
};

class RegToolBadInput : public RegToolTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(RegToolBadInput, isRefusedWithItsReasonAndWritesNothing) {
  // Seeds exactly one value, so "writes nothing" can be checked as the value list still being just
  // this value with its old number.
  ASSERT_EQ(Reg({"add", kOfficeKey, "/v", "ServerPort", "/t", "REG_DWORD", "/d", "8099"}).ExitCode,
            0);
  const TRunResult run = Reg(GetParam().Arguments);
  EXPECT_EQ(run.ExitCode, 1);
  // When the output has no newline, find gives npos and the whole output is compared.
  EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')), GetParam().FirstLine) << run.Out;
  InOfficeKey([](TRegistry& reg) {
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"ServerPort"});
    EXPECT_EQ(reg.ReadInteger("ServerPort"), 8099);
  });
}

// 4294967296 is 2^32, one past the largest DWORD. "abc" has an odd number of hex digits. The
// empty_key_name case has two backslashes in a row. Deleting a bare HKCU with no key path is
// refused as not found.
INSTANTIATE_TEST_SUITE_P(
    Calls, RegToolBadInput,
    ::testing::Values(
        BadCall{"negative_dword",
                {"add", kOfficeKey, "/v", "ServerPort", "/t", "REG_DWORD", "/d", "-1", "/f"},
                "ERROR: Invalid value for the type: -1"},
        BadCall{
            "dword_too_large",
            {"add", kOfficeKey, "/v", "ServerPort", "/t", "REG_DWORD", "/d", "4294967296", "/f"},
            "ERROR: Invalid value for the type: 4294967296"},
        BadCall{"not_hexadecimal",
                {"add", kOfficeKey, "/v", "ServerPort", "/t", "REG_DWORD", "/d", "0x1G", "/f"},
                "ERROR: Invalid value for the type: 0x1G"},
        BadCall{"odd_binary",
                {"add", kOfficeKey, "/v", "Stamp", "/t", "REG_BINARY", "/d", "abc", "/f"},
                "ERROR: Invalid value for the type: abc"},
        BadCall{"unknown_type",
                {"add", kOfficeKey, "/v", "List", "/t", "REG_LINK", "/d", "x", "/f"},
                "ERROR: Invalid type: REG_LINK"},
        BadCall{"unknown_root",
                {"add", "HKCR\\Software\\Kavex", "/v", "X", "/f"},
                "ERROR: Invalid key name."},
        BadCall{"empty_key_name",
                {"add", "HKCU\\Software\\\\Kavex", "/v", "X", "/f"},
                "ERROR: Invalid key name."},
        BadCall{"two_value_names",
                {"add", kOfficeKey, "/v", "A", "/ve", "/f"},
                "ERROR: Invalid syntax."},
        BadCall{"missing_value",
                {"query", kOfficeKey, "/v", "ServerIP"},
                "ERROR: The system was unable to find the specified registry key or value."},
        BadCall{"whole_hive",
                {"delete", "HKCU", "/f"},
                "ERROR: The system was unable to find the specified registry key or value."}),
    [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace kavex::e2e
