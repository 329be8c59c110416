// AES-256 in CBC and CFB8 and SHA-256 against the NIST examples, in place and in two calls that
// continue the chain; the refusals; random bytes. The same answers on both systems'
// implementations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows/crypto/Crypto.h"
#include "runtime/Exceptions.h"
#include "support/HexBytes.h"

namespace kavex::platform::windows {
namespace {

using test::FromHex;
using test::ToHex;

// Converts a hex string to bytes by way of FromHex's string result. The NIST key, vector and texts
// below are all built this way.
std::vector<std::uint8_t> Bytes(std::string_view hex) {
  const std::string bytes = FromHex(hex);
  return {bytes.begin(), bytes.end()};
}

// NIST SP 800-38A, F.2.5 and F.3.17: CBC-AES256 and CFB8-AES256.
const std::vector<std::uint8_t> kKey =
    Bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
// The NIST vector 00 to 0f. The two-call test also starts its first call from it.
const std::vector<std::uint8_t> kIV = Bytes("000102030405060708090a0b0c0d0e0f");

// One mode's plaintext and ciphertext in hex. CBC's are 64 bytes, four 16-byte blocks. CFB8's are
// 18 bytes, which is not a whole number of blocks and which only CFB8 accepts.
struct Example {
  const char* name;
  TAESMode mode;
  const char* plain;
  const char* cipher;
};
const Example kExamples[] = {
    {"CBC", TAESMode::Cbc,
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    {"CFB8", TAESMode::Cfb8, "6bc1bee22e409f96e93d7e117393172aae2d",
     "dc1f1a8520a64db55fcc8ac554844e889700"},
};

// Writes into a new buffer of the input's size, since neither mode changes the length. Every call
// uses kKey.
std::vector<std::uint8_t> Cipher(TAESMode mode, TCipherDirection direction,
                                 const std::vector<std::uint8_t>& iv,
                                 const std::vector<std::uint8_t>& in) {
  std::vector<std::uint8_t> out(in.size());
  AES256(mode, direction, kKey, iv, in.data(), in.size(), out.data());
  return out;
}

// Each example is run both ways from the same kIV. The results are compared as hex strings, so a
// mismatch prints readably.
TEST(Crypto, AESMatchesTheNistExamplesBothWays) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.name);
    const auto plain = Bytes(e.plain);
    const auto cipher = Bytes(e.cipher);
    EXPECT_EQ(ToHex(Cipher(e.mode, TCipherDirection::Encrypt, kIV, plain)), e.cipher);
    EXPECT_EQ(ToHex(Cipher(e.mode, TCipherDirection::Decrypt, kIV, cipher)), e.plain);
  }
}

TEST(Crypto, AESInPlaceAndInTwoCallsContinuingTheChain) {
  for (const Example& e : kExamples) {
    for (TCipherDirection direction : {TCipherDirection::Encrypt, TCipherDirection::Decrypt}) {
      const bool encrypt = direction == TCipherDirection::Encrypt;
      SCOPED_TRACE(std::string(e.name) + (encrypt ? " encrypt" : " decrypt"));
      const auto in = Bytes(encrypt ? e.plain : e.cipher);
      const std::string expected = encrypt ? e.cipher : e.plain;

      // The same buffer is input and output, so AES256 must read each block before it overwrites
      // it.
      std::vector<std::uint8_t> buffer = in;
      AES256(e.mode, direction, kKey, kIV, buffer.data(), buffer.size(), buffer.data());
      EXPECT_EQ(ToHex(buffer), expected);

      // The second call's vector is the last 16 bytes of ciphertext of the first.
      const std::size_t first = 16;
      // When encrypting, the ciphertext is the in-place result just checked. When decrypting, it
      // is the input itself.
      const auto& cipher = encrypt ? buffer : in;
      // With first = 16, the first call's whole ciphertext is its last 16 bytes. For CBC that is
      // the one block that chains on. For CFB8 it fills the 16-byte shift register after 16
      // one-byte steps.
      const std::vector<std::uint8_t> chain(cipher.begin(), cipher.begin() + first);
      std::vector<std::uint8_t> out(in.size());
      AES256(e.mode, direction, kKey, kIV, in.data(), first, out.data());
      // The remainder is 48 bytes (three blocks) for CBC and 2 bytes for CFB8. It is written right
      // after the first call's 16 bytes of output.
      AES256(e.mode, direction, kKey, chain, in.data() + first, in.size() - first,
             out.data() + first);
      EXPECT_EQ(ToHex(out), expected);
    }
  }
}

// Each case breaks one rule and must throw Exception. The rules are a key that is not 32 bytes
// (including none), a vector that is not 16 bytes, and a CBC length that is not a multiple of 16.
TEST(Crypto, AESRefusesBadKeysVectorsAndLengths) {
  const std::vector<std::uint8_t> data(32, 7);
  std::vector<std::uint8_t> out(32);
  struct Case {
    const char* name;
    TAESMode mode;
    std::size_t keySize, ivSize, size;
  };
  const Case cases[] = {
      {"short key", TAESMode::Cbc, 31, 16, 16},   {"long key", TAESMode::Cfb8, 33, 16, 16},
      {"no key", TAESMode::Cbc, 0, 16, 16},       {"short vector", TAESMode::Cfb8, 32, 15, 16},
      {"long vector", TAESMode::Cbc, 32, 17, 16}, {"CBC part block", TAESMode::Cbc, 32, 16, 17},
  };
  const std::vector<std::uint8_t> bytes(40, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Key and vector are cut from one 40-byte buffer of ones, so only their lengths differ from
    // case to case.
    const std::span<const std::uint8_t> key(bytes.data(), c.keySize);
    const std::span<const std::uint8_t> iv(bytes.data(), c.ivSize);
    EXPECT_THROW(
        AES256(c.mode, TCipherDirection::Encrypt, key, iv, data.data(), c.size, out.data()),
        Exception);
  }
  // Nothing to cipher is no error; CFB8 takes any length.
  EXPECT_NO_THROW(
      AES256(TAESMode::Cbc, TCipherDirection::Decrypt, kKey, kIV, data.data(), 0, out.data()));
  // The same 17 bytes that CBC refuses in the table above are accepted by CFB8.
  EXPECT_NO_THROW(
      AES256(TAESMode::Cfb8, TCipherDirection::Decrypt, kKey, kIV, data.data(), 17, out.data()));
}

// The inputs cover zero length and a million-byte input spanning many 64-byte SHA-256 blocks.
TEST(Crypto, SHA256MatchesTheNistExamples) {
  const std::pair<std::string, const char*> examples[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [data, digest] : examples) {
    // Only the first ten characters go into the trace, so the million-byte input does not flood
    // the failure output.
    SCOPED_TRACE(data.substr(0, 10));
    EXPECT_EQ(ToHex(SHA256Digest(data)), digest);
  }
}

TEST(Crypto, RandomBytesDifferFromDrawToDraw) {
  std::vector<std::uint8_t> first(32), second(32);
  FillRandomBytes(first);
  FillRandomBytes(second);
  // Equal draws of 256 random bits, or a draw of all zeros, do not happen by chance.
  EXPECT_NE(first, second);
  EXPECT_NE(first, std::vector<std::uint8_t>(32, 0));
  // An empty span is accepted and fills nothing.
  EXPECT_NO_THROW(FillRandomBytes({}));
}

}  // namespace
}  // namespace kavex::platform::windows
