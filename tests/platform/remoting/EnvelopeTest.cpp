// The AES envelope: layout, round trips, the example made with the OpenSSL tool, every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ExampleFiles.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/RemotingErrors.h"

namespace kavex::platform::remoting {
namespace {

// The password holds a non-ASCII character, so how it turns into the key's bytes affects every
// body these tests make.
constexpr char kPassword[] = "test envelope password \u00e9";

// The stated length is four little-endian bytes after the 9-byte header ("ROENV", a marker-length
// byte, "AES"); the 16-byte vector follows at 13 and the ciphertext at 29.
std::uint32_t StatedLength(const std::string& body) {
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= std::uint32_t{static_cast<std::uint8_t>(body[9 + i])} << (8 * i);
  return length;
}

TEST(EnvelopeTest, WrapsWithHeaderMarkerLengthAndWholeBlocks) {
  const TROAESEncryptionEnvelope envelope(kPassword);
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(size);
    const std::string message(size, 'm');
    const std::string body = envelope.Wrap(message);
    EXPECT_EQ(body.substr(0, 9), std::string("ROENV\x03"
                                             "AES"));
    EXPECT_EQ(StatedLength(body), size);
    // The size is header 9, length 4, vector 16, then the message rounded up to whole 16-byte
    // blocks: 17 bytes give 13 + 16 + 32 = 61, and an empty message gives 29.
    EXPECT_EQ(body.size(), 5 + 1 + 3 + 4 + 16 + (size + 15) / 16 * 16);
    EXPECT_EQ(envelope.Unwrap(body), message);
  }
}

// The in-place forms make the same bodies and read them the same way as the copying forms.
TEST(EnvelopeTest, InPlaceFormsAgreeWithTheCopyingForms) {
  const TROAESEncryptionEnvelope envelope(kPassword);
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(size);
    const std::string message(size, 'm');
    // WrapInPlace expects room for the header ahead of the message; the filler bytes are
    // overwritten.
    std::string buffer(TROAESEncryptionEnvelope::kHeaderSize, 'x');
    buffer += message;
    envelope.WrapInPlace(buffer);
    EXPECT_EQ(buffer.size(), TROAESEncryptionEnvelope::BodySize(size));
    EXPECT_EQ(buffer.substr(0, 9), envelope.Wrap(message).substr(0, 9));
    EXPECT_EQ(StatedLength(buffer), size);
    EXPECT_EQ(envelope.Unwrap(buffer), message);
    std::string body = envelope.Wrap(message);
    EXPECT_EQ(envelope.UnwrapInPlace(body), message);
  }
  // A buffer shorter than the header has no room for it and is refused.
  std::string tooShort(TROAESEncryptionEnvelope::kHeaderSize - 1, 'x');
  EXPECT_THROW(envelope.WrapInPlace(tooShort), EROInvalidEnvelope);
  std::string plain = "{}";
  EXPECT_THROW(envelope.UnwrapInPlace(plain), EROInvalidEnvelope);
}

TEST(EnvelopeTest, EveryMessageGetsAFreshInitialisationVector) {
  const TROAESEncryptionEnvelope envelope(kPassword);
  const std::string first = envelope.Wrap("same message");
  const std::string second = envelope.Wrap("same message");
  // The vector sits at offset 13 and the ciphertext from 29: both differ for the same text.
  EXPECT_NE(first.substr(13, 16), second.substr(13, 16));
  EXPECT_NE(first.substr(29), second.substr(29));
}

TEST(EnvelopeTest, BothEndsWithTheSamePasswordAgreeAndAnotherPasswordDoesNot) {
  const std::string message = "{\"version\":\"1.1\"}";
  const std::string body = TROAESEncryptionEnvelope(kPassword).Wrap(message);
  EXPECT_EQ(TROAESEncryptionEnvelope(kPassword).Unwrap(body), message);
  // Another password yields other bytes rather than a refusal.
  EXPECT_NE(TROAESEncryptionEnvelope("another password").Unwrap(body), message);
}

TEST(EnvelopeTest, UnwrapsTheExampleMadeWithTheOpenSslTool) {
  const TROAESEncryptionEnvelope envelope("Example \u20acnvelope password");
  EXPECT_EQ(envelope.Unwrap(remoting_test::ReadExample("request.roenv")),
            remoting_test::ReadExample("request.json"));
}

TEST(EnvelopeTest, RefusesMalformedBodiesWithoutInterpretingThem) {
  const TROAESEncryptionEnvelope envelope(kPassword);
  // 20 bytes round up to two blocks, making a 61-byte body; head is the first 13 bytes, header and
  // length.
  const std::string good = envelope.Wrap("twenty bytes of text");  // 2 blocks, length 20
  const std::string head = good.substr(0, 13);
  struct Case {
    const char* name;
    std::string body;
    const char* reason;
  };
  // The marker-length case claims 9 bytes where only 3 follow; 0x21 is 33, past two blocks' 32
  // bytes; the last case keeps the vector alone, so length 1 has no ciphertext behind it.
  const std::vector<Case> cases = {
      {"empty body", "", "no ROENV header"},
      {"plain JSON", "{\"version\":\"1.1\"}", "no ROENV header"},
      {"header only", "ROENV", "cut short"},
      {"marker length past the end",
       std::string("ROENV\x09"
                   "AES",
                   9),
       "cut short"},
      {"another marker",
       std::string("ROENV\x03"
                   "DES",
                   9) +
           good.substr(9),
       "marker is not AES"},
      {"longer marker",
       std::string("ROENV\x04"
                   "AES2",
                   10) +
           good.substr(9),
       "marker is not AES"},
      {"vector cut short", good.substr(0, 20), "cut short"},
      {"ciphertext not whole blocks", good.substr(0, good.size() - 1), "whole number of blocks"},
      {"stated length beyond ciphertext",
       head.substr(0, 9) + std::string("\x21\x00\x00\x00", 4) + good.substr(13),
       "beyond its ciphertext"},
      {"length with no ciphertext",
       head.substr(0, 9) + std::string("\x01\x00\x00\x00", 4) + good.substr(13, 16),
       "beyond its ciphertext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      envelope.Unwrap(c.body);
      ADD_FAILURE() << "accepted";
    } catch (const EROInvalidEnvelope& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    // UnwrapTail must refuse every body Unwrap refuses.
    EXPECT_THROW(envelope.UnwrapTail(c.body, 64), EROInvalidEnvelope);
  }
}

// The tail read alone is the message's end, whatever block boundaries the cut falls on.
TEST(EnvelopeTest, TheTailReadAloneIsTheMessagesEnd) {
  const TROAESEncryptionEnvelope envelope(kPassword);
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 100u, 1000u}) {
    std::string message(size, '\0');
    // Cycling letters make each position distinct, so a tail taken from the wrong offset fails.
    for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<char>('a' + i % 26);
    const std::string body = envelope.Wrap(message);
    for (const std::size_t max : {0u, 1u, 16u, 20u, 64u, 5000u}) {
      SCOPED_TRACE(std::to_string(size) + " bytes, tail of " + std::to_string(max));
      // Expected is the last min(size, max) bytes: 17 bytes with a tail of 16 give
      // message.substr(1), and an empty message gives an empty tail.
      EXPECT_EQ(envelope.UnwrapTail(body, max), message.substr(size - std::min(size, max)));
    }
  }
  // A stated length short of the ciphertext ends the message there, as Unwrap does.
  std::string body = envelope.Wrap(std::string(40, 'x') + "end" + std::string(40, 'y'));
  // The 83-byte message has its length in the low byte alone; 43 stops it right after "end".
  body[9] = 43;
  EXPECT_EQ(envelope.Unwrap(body), std::string(40, 'x') + "end");
  EXPECT_EQ(envelope.UnwrapTail(body, 5), "xxend");
}

TEST(EnvelopeTest, AnEmptyPasswordIsRefused) {
  // The envelope refuses an empty password when it is constructed, before any body is wrapped.
  EXPECT_THROW(TROAESEncryptionEnvelope(""), EROInvalidEnvelope);
}

}  // namespace
}  // namespace kavex::platform::remoting
