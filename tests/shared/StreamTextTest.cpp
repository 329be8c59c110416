// The email-data encoding: the system's examples, every byte value in every position of a group,
// lengths around the group edge, the round trip with its fill bytes, and the decoder's refusals.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/Exceptions.h"
#include "src/shared/StreamText.h"

namespace kavex {
namespace {

using namespace std::string_literals;

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

TEST(StreamText, EncodesTheSystemsExamples) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"a", "hAAB"}, {"ab", "hiAF"}, {"abc", "hijV"}, {"abcabc", "hijVhijV"}};
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(EncodeStreamText(bytes), text);
  }
}

// A byte b alone in position p of a group gives A[b mod 64] there, "A" in the other two places,
// and its top pair in the fourth character, weighted 1, 4 or 16 by position.
TEST(StreamText, EveryByteValueInEachPositionOfAGroup) {
  const int weights[] = {1, 4, 16};
  for (int b = 0; b < 256; ++b) {
    for (int position = 0; position < 3; ++position) {
      SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(position));
      std::string group(3, '\0');
      group[position] = static_cast<char>(b);
      std::string expected = "AAA";
      expected[position] = kAlphabet[b % 64];
      expected += kAlphabet[weights[position] * (b / 64)];
      EXPECT_EQ(EncodeStreamText(group), expected);
      if (position == 0) {
        EXPECT_EQ(EncodeStreamText(group.substr(0, 1)), expected);
      }
      EXPECT_EQ(DecodeStreamText(expected), group);
    }
  }
}

TEST(StreamText, LengthsAroundTheGroupEdge) {
  const std::pair<std::string, std::string> cases[] = {
      {""s, ""},
      {"\xFF"s, "/AAD"},
      {"\xFF\xFF"s, "//AP"},
      {"\xFF\xFF\xFF"s, "////"},
      {"\xFF\xFF\xFF\x40"s, "////AAAB"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(EncodeStreamText(bytes), text);
    EXPECT_EQ(text.size(), 4 * ((bytes.size() + 2) / 3));
  }
}

TEST(StreamText, DecodingGivesTheBytesFollowedByTheFillZeros) {
  std::mt19937 random(11);
  for (const std::size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 1000u, 65'537u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string text = EncodeStreamText(bytes);
    ASSERT_EQ(text.find_first_not_of(kAlphabet), std::string::npos);
    const std::string back = DecodeStreamText(text);
    ASSERT_EQ(back.size(), (size + 2) / 3 * 3);
    EXPECT_EQ(back.substr(0, size), bytes);
    EXPECT_EQ(back.substr(size), std::string(back.size() - size, '\0'));
  }
}

TEST(StreamText, DecoderRefusesBadLengthsAndCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"h", "not a multiple of 4"},
      {"hij", "not a multiple of 4"},
      {"hijVh", "not a multiple of 4"},
      {"hij=", "outside its alphabet (code 61) at position 3"},
      {"hi V", "(code 32) at position 2"},
      {"hijVhij\n", "(code 10) at position 7"},
      {"\xC3\xA9"
       "AA"s,
       "(code 195) at position 0"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      DecodeStreamText(text);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kavex
