// The stored-password key setting: read from the security key, refused clearly when unusable.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/windows/registry/MemoryRegistryStore.h"
#include "platform/windows/registry/Registry.h"
#include "src/server/untSYSEncryption.h"

namespace kavex {
namespace {

using platform::windows::MemoryRegistryStore;
using platform::windows::RegistryRoot;
using platform::windows::TRegistry;

// The twelve bytes that the 24-digit hex text used throughout this file spells, and the bytes
// written directly as binary data.
const TStoredPasswordKey kExpected{0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                   0x66, 0x77, 0x88, 0x99, 0xAA, 0xFF};

// Creates the security key under LocalMachine in the given store and lets write fill it; if the
// key cannot be opened, the assertion returns before write runs.
void WriteSecurity(MemoryRegistryStore& store, const std::function<void(TRegistry&)>& write) {
  TRegistry registry(store);
  registry.SetRootKey(RegistryRoot::LocalMachine);
  ASSERT_TRUE(registry.OpenKey(kSecurityKeyPath, true));
  write(registry);
}

TEST(StoredPasswordKey, ReadsHexTextInEitherCaseAndBinaryData) {
  const std::vector<std::function<void(TRegistry&)>> writes = {
      [](TRegistry& r) { r.WriteString("StoredPasswordKey", "00112233445566778899AAFF"); },
      [](TRegistry& r) { r.WriteString("StoredPasswordKey", "00112233445566778899aaff"); },
      [](TRegistry& r) { r.WriteBinaryData("StoredPasswordKey", kExpected); },
  };
  for (const auto& write : writes) {
    // A fresh store for each form, so a value left by one write cannot satisfy the next case.
    MemoryRegistryStore store;
    WriteSecurity(store, write);
    EXPECT_EQ(ReadStoredPasswordKey(store), kExpected);
  }
}

TEST(StoredPasswordKey, DefaultStoreIsRead) {
  MemoryRegistryStore store;
  WriteSecurity(
      store, [](TRegistry& r) { r.WriteString("StoredPasswordKey", "00112233445566778899AAFF"); });
  // The overload without a store reads the default store, so this one is installed for that call
  // only.
  platform::windows::SetDefaultRegistryStore(&store);
  const TStoredPasswordKey key = ReadStoredPasswordKey();
  // Cleared before the check because store is a local that ends with the test.
  platform::windows::SetDefaultRegistryStore(nullptr);
  EXPECT_EQ(key, kExpected);
}

// One unusable setting: seed prepares the store, messagePart must appear in the error text, and
// name labels the case in test names and printouts.
struct BadKeyCase {
  const char* name;
  std::function<void(MemoryRegistryStore&)> seed;
  const char* messagePart;
  friend void PrintTo(const BadKeyCase& row, std::ostream* os) { *os << row.name; }
};

class UnusableKey : public testing::TestWithParam<BadKeyCase> {};

TEST_P(UnusableKey, IsAClearErrorThatNeverShowsTheValue) {
  MemoryRegistryStore store;
  GetParam().seed(store);
  try {
    ReadStoredPasswordKey(store);
    // Reached only when no error is raised; an exception of another type escapes the catch and
    // fails the test as well.
    ADD_FAILURE() << "no error";
  } catch (const EStoredPasswordKeyError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message;
    EXPECT_NE(message.find("HKEY_LOCAL_MACHINE\\Software\\Kavex\\KavexOffice\\Security"),
              std::string::npos)
        << message;
    // The seeded rows begin their hex with these digits, so their absence shows the value itself
    // is kept out of the message.
    EXPECT_EQ(message.find("0011223344"), std::string::npos) << message;
  }
}

void Seed(MemoryRegistryStore& store, const std::function<void(TRegistry&)>& write) {
  WriteSecurity(store, write);
}

INSTANTIATE_TEST_SUITE_P(
    StoredPasswordKey, UnusableKey,
    testing::Values(BadKeyCase{"no_security_key", [](MemoryRegistryStore&) {}, "is missing"},
                    BadKeyCase{"no_value",
                               [](MemoryRegistryStore& s) {
                                 // The key exists but holds only another value, so what is missing
                                 // is the value, not the key.
                                 Seed(s,
                                      [](TRegistry& r) { r.WriteString("EnvelopePassword", "x"); });
                               },
                               "is missing"},
                    BadKeyCase{"hex_too_short",
                               [](MemoryRegistryStore& s) {
                                 Seed(s, [](TRegistry& r) {
                                   // 22 digits, one byte short of the 24 required.
                                   r.WriteString("StoredPasswordKey", "00112233445566778899AA");
                                 });
                               },
                               "is not 24 hex digits"},
                    BadKeyCase{"not_hex",
                               [](MemoryRegistryStore& s) {
                                 Seed(s, [](TRegistry& r) {
                                   // The right length with non-hex digits gives the same message
                                   // as a wrong length.
                                   r.WriteString("StoredPasswordKey", "00112233445566778899AAZZ");
                                 });
                               },
                               "is not 24 hex digits"},
                    BadKeyCase{"binary_of_11_bytes",
                               [](MemoryRegistryStore& s) {
                                 Seed(s, [](TRegistry& r) {
                                   // Binary data is held to the same 24-digit wording, here 11
                                   // bytes instead of 12.
                                   r.WriteBinaryData(
                                       "StoredPasswordKey",
                                       std::vector<std::uint8_t>(11, std::uint8_t{0x11}));
                                 });
                               },
                               "is not 24 hex digits"},
                    BadKeyCase{"dword",
                               [](MemoryRegistryStore& s) {
                                 // An integer value is refused with that message too.
                                 Seed(s,
                                      [](TRegistry& r) { r.WriteInteger("StoredPasswordKey", 7); });
                               },
                               "is not 24 hex digits"},
                    BadKeyCase{"in_the_current_user_hive_only",
                               [](MemoryRegistryStore& s) {
                                 // No SetRootKey here, unlike WriteSecurity, so a valid value
                                 // lands outside LocalMachine and the reader still reports it
                                 // missing.
                                 TRegistry r(s);
                                 ASSERT_TRUE(r.OpenKey(kSecurityKeyPath, true));
                                 r.WriteString("StoredPasswordKey", "00112233445566778899AAFF");
                               },
                               "is missing"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kavex
