// TMessageStream: the bytes of each typed value, round trips, and reads that stop at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/emailmanager/untCopyDataDebug.h"
#include "src/emailmanager/untMessageStream.h"

namespace kavex {
namespace {

// Renders each byte as two uppercase hex digits, with one space between bytes, so an expected
// layout can be written as readable text; an empty input gives an empty string.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// One row per string gives the stream size after writing and the exact bytes; name is printed
// through PrintTo and also becomes the test's suffix through the name generator below.
struct StringCase {
  const char* name;
  std::string text;
  std::int64_t size;
  std::string hex;
  friend void PrintTo(const StringCase& row, std::ostream* os) { *os << row.name; }
};

class StringBytes : public ::testing::TestWithParam<StringCase> {};

// Writes, checks the layout, rewinds and reads back; a final Position equal to the size proves the
// read used up exactly the bytes written, no more and no less.
TEST_P(StringBytes, TakeACountAndTwoBytesPerUtf16Unit) {
  const StringCase& c = GetParam();
  TMessageStream stream;
  stream.WriteInString(c.text);
  EXPECT_EQ(stream.Size(), c.size);
  EXPECT_EQ(Hex(stream.Bytes()), c.hex);
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadOutString(), c.text);
  EXPECT_EQ(stream.Position(), c.size);
}

// The count is in UTF-16 units, not UTF-8 bytes: the two-byte UTF-8 letter is one unit (4 + 2 = 6
// bytes), and the four-byte emoji is a surrogate pair of two units (4 + 4 = 8 bytes).
INSTANTIATE_TEST_SUITE_P(
    Strings, StringBytes,
    ::testing::Values(StringCase{"empty_is_the_count_alone", "", 4, "00 00 00 00"},
                      StringCase{"ascii", "Hi", 8, "02 00 00 00 48 00 69 00"},
                      StringCase{"latin_letter", "\xC3\xA9", 6, "01 00 00 00 E9 00"},
                      StringCase{"surrogate_pair_counts_two", "\xF0\x9F\x98\x80", 8,
                                 "02 00 00 00 3D D8 00 DE"}),
    [](const auto& param) { return std::string(param.param.name); });

// The integer takes four bytes, the date-time eight and each boolean one: 4 + 8 + 1 + 1 = 14
// bytes, each number with its least significant byte first.
TEST(MessageStream, NumbersAreLittleEndian) {
  TMessageStream stream;
  stream.WriteInInteger(-2);
  stream.WriteInDateTime(1.5);
  stream.WriteInBoolean(true);
  stream.WriteInBoolean(false);
  EXPECT_EQ(Hex(stream.Bytes()), "FE FF FF FF 00 00 00 00 00 00 F8 3F 01 00");
}

TEST(MessageStream, MixedValuesReadBackInOrder) {
  TMessageStream stream;
  stream.WriteInString("Kavex");
  stream.WriteInInteger(2147483647);
  stream.WriteInBoolean(true);
  stream.WriteInDateTime(45000.75);
  stream.WriteInString("");
  // The most negative 32-bit value is written as an expression because the literal 2147483648 does
  // not fit in int.
  stream.WriteInInteger(-2147483647 - 1);
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadOutString(), "Kavex");
  EXPECT_EQ(stream.ReadOutInteger(), 2147483647);
  EXPECT_TRUE(stream.ReadOutBoolean());
  EXPECT_EQ(stream.ReadOutDateTime(), 45000.75);
  EXPECT_EQ(stream.ReadOutString(), "");
  EXPECT_EQ(stream.ReadOutInteger(), -2147483647 - 1);
  EXPECT_EQ(stream.Position(), stream.Size());
}

// The byte is written raw with WriteBuffer because WriteInBoolean emits only 0 or 1; here every
// byte other than 1 must read as false.
TEST(MessageStream, OnlyTheByteOneReadsAsTrue) {
  const std::vector<std::pair<std::uint8_t, bool>> cases{
      {0, false}, {1, true}, {2, false}, {255, false}};
  for (const auto& [byte, expected] : cases) {
    TMessageStream stream;
    stream.WriteBuffer(&byte, 1);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadOutBoolean(), expected) << "byte " << int(byte);
  }
}

TEST(MessageStream, EveryTruncatedRecordRaisesAReadErrorAndTheFullOneReads) {
  TMessageStream full;
  const TDebugRecord record{"KavexAddin.so", 45000.5,      3,
                            "TCopyData",     "Connection", "21 Location 22"};
  WriteDebugRecord(full, record);
  // Every prefix, from zero bytes up to one byte short of the full record, must fail, so no field
  // reader may accept a partial value.
  for (std::int64_t cut = 0; cut < full.Size(); ++cut) {
    TMessageStream part;
    part.WriteBuffer(full.Memory(), static_cast<std::size_t>(cut));
    part.SetPosition(0);
    EXPECT_THROW(ReadDebugRecord(part), EReadError) << "cut at " << cut;
  }
  full.SetPosition(0);
  EXPECT_EQ(ReadDebugRecord(full), record);
}

TEST(MessageStream, AFailedReadConsumesNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // In each case the read throws and the position stays at 0: the count exceeds the data that
  // follows, the count is negative, the count is far beyond the data, or the count field itself
  // has only two bytes.
  const std::vector<Case> cases{
      {"string_longer_than_the_data", std::string("\x03\x00\x00\x00\x41\x00", 6)},
      {"negative_count", std::string("\xFF\xFF\xFF\xFF\x41\x00", 6)},
      {"huge_count", std::string("\xFF\xFF\xFF\x7F", 4)},
      {"count_cut_short", std::string("\x01\x00", 2)},
  };
  for (const Case& c : cases) {
    TMessageStream stream;
    stream.WriteBuffer(c.bytes.data(), c.bytes.size());
    stream.SetPosition(0);
    EXPECT_THROW(stream.ReadOutString(), EReadError) << c.name;
    EXPECT_EQ(stream.Position(), 0) << c.name;
  }
  // One byte is enough for a boolean but not for a four-byte integer or an eight-byte date-time.
  // The failed reads leave that byte in place, so the boolean read after them still succeeds, and
  // a second boolean read finds nothing left.
  TMessageStream shortInteger;
  shortInteger.WriteInBoolean(true);
  shortInteger.SetPosition(0);
  EXPECT_THROW(shortInteger.ReadOutInteger(), EReadError);
  EXPECT_THROW(shortInteger.ReadOutDateTime(), EReadError);
  EXPECT_TRUE(shortInteger.ReadOutBoolean());
  EXPECT_THROW(shortInteger.ReadOutBoolean(), EReadError);
}

TEST(MessageStream, ErrorTextSaysWhatWasMissing) {
  TMessageStream stream;
  stream.WriteInInteger(5);
  stream.SetPosition(0);
  try {
    stream.ReadOutString();
    FAIL() << "no error";
  } catch (const EReadError& error) {
    // The message names what was wanted (5 characters, from the count just written), the position
    // where the read started and the stream size of 4 bytes.
    EXPECT_STREQ(error.what(),
                 "Stream read error: string of 5 characters at position 0 of a stream of 4 bytes");
    EXPECT_EQ(error.ClassName(), "EReadError");
  }
}

}  // namespace
}  // namespace kavex
