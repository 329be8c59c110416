// EncryptStr and DecryptStr: known vectors, round trips, the zero byte and the DONOTDECRYPT switch.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/windows/system/CommandLine.h"
#include "src/server/untSYSEncryption.h"

namespace kavex {
namespace {

using platform::windows::CommandLine;

// Its 0x00 and 0xFF bytes are the ones the key_byte_0 and key-255 vectors rely on.
const TStoredPasswordKey kKey{0x01, 0x00, 0xFF, 0x10, 0x20, 0x30,
                              0x40, 0x50, 0x60, 0x70, 0x80, 0x90};

// Builds bytes from ints so vectors can hold zero and values above 0x7F without escape sequences.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text.push_back(static_cast<char>(v));
  return text;
}

struct VectorCase {
  const char* name;
  std::string plain;
  std::string cipher;
  friend void PrintTo(const VectorCase& row, std::ostream* os) { *os << row.name; }
};

class CipherVectors : public testing::TestWithParam<VectorCase> {};

TEST_P(CipherVectors, EnciphersToTheVectorAndBack) {
  const VectorCase& c = GetParam();
  EXPECT_EQ(EncryptStr(c.plain, kKey), c.cipher);
  EXPECT_EQ(DecryptStr(c.cipher, kKey), c.plain);
}

// By the vectors, each byte adds the key byte at its position and a sum of 256 or more loses 255:
// 0x80 + 0x80 gives 0x01, 0xFE + 0x01 stays 0xFF, and the thirteenth byte uses key byte 0 again, 5
// + 1 = 6.
INSTANTIATE_TEST_SUITE_P(
    StoredPasswordCipher, CipherVectors,
    testing::Values(
        VectorCase{"empty_text_gives_empty", "", ""},
        VectorCase{"key_byte_0_leaves_the_byte", Bytes({0x01, 0x41}), Bytes({0x02, 0x41})},
        VectorCase{"byte_255_with_key_1_gives_1", Bytes({0xFF}), Bytes({0x01})},
        VectorCase{"byte_1_with_key_255_gives_1", Bytes({0x01, 0x01, 0x01}),
                   Bytes({0x02, 0x01, 0x01})},
        VectorCase{"sum_255_needs_no_carry", Bytes({0xFE}), Bytes({0xFF})},
        VectorCase{"sum_256_carries_around_to_1", Bytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x80}),
                   Bytes({2, 1, 1, 0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x71, 0x01})},
        VectorCase{"position_13_reuses_key_byte_1", Bytes({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}),
                   Bytes({6, 5, 5, 0x15, 0x25, 0x35, 0x45, 0x55, 0x65, 0x75, 0x85, 0x95, 6})}),
    [](const auto& row) { return std::string(row.param.name); });

// Padding with position x bytes places byte 1 at each key position in turn, so every nonzero value
// meets every key byte; the cipher must keep the length, hold no zero byte and decipher back.
TEST(StoredPasswordCipher, EveryNonZeroByteAtEveryKeyPositionRoundTripsWithoutZeroBytes) {
  const TStoredPasswordKey keys[] = {kKey, TStoredPasswordKey{}, [] {
                                       TStoredPasswordKey k;
                                       k.fill(0xFF);
                                       return k;
                                     }()};
  for (const TStoredPasswordKey& key : keys) {
    for (std::size_t position = 0; position < key.size(); ++position) {
      std::string text(position, 'x');
      for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
      const std::string cipher = EncryptStr(text, key);
      ASSERT_EQ(cipher.size(), text.size());
      EXPECT_EQ(cipher.find('\0'), std::string::npos);
      EXPECT_EQ(DecryptStr(cipher, key), text);
    }
  }
}

// A zero byte, alone or inside the text, must throw Exception with exactly this message.
TEST(StoredPasswordCipher, ZeroByteIsOutOfBounds) {
  for (const std::string& text : {Bytes({0}), Bytes({'a', 'b', 0, 'c'})}) {
    try {
      EncryptStr(text, kKey);
      ADD_FAILURE() << "no error for a zero byte";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "EncryptStr character out of bounds.");
    }
  }
}

// Decryption rejects no bytes: 0x00 less key byte 0x01, with 255 added back, gives 0xFE, and 0x05
// under key byte 0x00 stays.
TEST(StoredPasswordCipher, ForeignTextDeciphersToOtherBytesWithoutFailing) {
  EXPECT_EQ(DecryptStr(Bytes({0x00, 0x05}), kKey), Bytes({0xFE, 0x05}));
}

// The UTF-8 umlauts and euro sign must survive the trip through code page 1252 and the byte
// cipher.
TEST(StoredPasswordCipher, PasswordsRoundTripThroughCodePage1252) {
  for (const std::string password : {"s3cret!", "Grüße €5", "pässwörd with a long tail 1234"}) {
    const std::string stored = EncryptPassword(password, kKey);
    EXPECT_NE(stored, password);
    EXPECT_EQ(DecryptPassword(stored, kKey), password);
  }
  // Characters code page 1252 cannot hold are lost on the way in.
  EXPECT_EQ(DecryptPassword(EncryptPassword("ab\u4E2D", kKey), kKey), "ab?");
}

struct SwitchCase {
  const char* name;
  std::vector<std::string> parameters;
  bool expected;
  friend void PrintTo(const SwitchCase& row, std::ostream* os) { *os << row.name; }
};

class DoNotDecryptSwitch : public testing::TestWithParam<SwitchCase> {};

// The host's name goes in as the program and each row's texts only as parameters.
TEST_P(DoNotDecryptSwitch, IsFoundAsWindowsFindsSwitches) {
  EXPECT_EQ(HasDoNotDecryptSwitch(CommandLine("OUTLOOK.EXE", GetParam().parameters)),
            GetParam().expected);
}

// A switch counts when a parameter is one dash or slash, then DONOTDECRYPT in any case, then
// nothing or a value after an equals sign, bar or colon; a blank, a second dash, or a letter too
// many or too few does not count.
INSTANTIATE_TEST_SUITE_P(
    StoredPasswordCipher, DoNotDecryptSwitch,
    testing::Values(SwitchCase{"dash", {"-DONOTDECRYPT"}, true},
                    SwitchCase{"slash_lower_case", {"/donotdecrypt"}, true},
                    SwitchCase{"value_after_equals", {"-DoNotDecrypt=1"}, true},
                    SwitchCase{"value_after_bar", {"/DONOTDECRYPT|yes"}, true},
                    SwitchCase{"empty_value_after_colon", {"-DONOTDECRYPT:"}, true},
                    SwitchCase{
                        "after_other_parameters", {"mail.msg", "/safe", "/DONOTDECRYPT"}, true},
                    SwitchCase{"no_parameters", {}, false},
                    SwitchCase{"without_dash_or_slash", {"DONOTDECRYPT"}, false},
                    SwitchCase{"double_dash", {"--DONOTDECRYPT"}, false},
                    SwitchCase{"longer_name", {"-DONOTDECRYPTX"}, false},
                    SwitchCase{"shorter_name", {"-DONOTDECRYP"}, false},
                    SwitchCase{"value_after_blank", {"-DONOTDECRYPT 1"}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Only the parameters are searched, so a program name that looks like the switch is ignored.
TEST(DoNotDecryptSwitch, ProgramNameIsNotAParameter) {
  EXPECT_FALSE(HasDoNotDecryptSwitch(CommandLine("/DONOTDECRYPT", {})));
}

class HostSwitch : public testing::Test {
 protected:
  // Restores the host command line even when an expectation fails, so the switch set below never
  // reaches other tests.
  void TearDown() override { platform::windows::ResetHostCommandLine(); }
};

// With the switch on the host's command line DecryptStr returns its input untouched, and once the
// switch is gone the same call deciphers again, so the check is made at each call.
TEST_F(HostSwitch, DecryptStrReturnsTheTextUnchangedWhenTheHostHasTheSwitch) {
  const std::string cipher = EncryptStr("secret", kKey);
  platform::windows::SetHostCommandLine(CommandLine("OUTLOOK.EXE", {"/DoNotDecrypt"}));
  EXPECT_EQ(DecryptStr(cipher, kKey), cipher);
  platform::windows::SetHostCommandLine(CommandLine("OUTLOOK.EXE", {"/safe"}));
  EXPECT_EQ(DecryptStr(cipher, kKey), "secret");
}

}  // namespace
}  // namespace kavex
