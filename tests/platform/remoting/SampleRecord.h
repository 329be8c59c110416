// A small record type with every kind of value, registered with the remoting codecs for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remoting/Values.h"

namespace kavex::remoting_test {

// Values run 0, 1, 2 in declaration order, the order of the names in TROEnumTraits below. The
// tests expect a cast value of 3 to be refused when written.
enum ETSampleKind : int { ETSampleKind_First, ETSampleKind_Second, ETSampleKind_Third };

struct DTSampleItem {
  std::int32_t OID = 0;
  std::string Code;
  friend bool operator==(const DTSampleItem&, const DTSampleItem&) = default;
};

struct DTSample {
  std::int32_t Count = 0;
  std::string Name;
  bool Active = false;
  double Ratio = 0;
  Currency Amount;
  platform::remoting::Decimal Hours;
  TDateTime When = 0;
  std::string Key = "{00000000-0000-0000-0000-000000000000}";
  std::string Blob;
  ETSampleKind Kind = ETSampleKind_First;
  std::vector<DTSampleItem> Items;
  std::optional<DTSampleItem> Nothing;
  // The defaulted equality compares every field in declaration order, so a test can check a
  // decoded record against an expected one with one EXPECT_EQ.
  friend bool operator==(const DTSample&, const DTSample&) = default;
};

// The record the response example holds.
DTSample ExampleSample();

}  // namespace kavex::remoting_test

namespace kavex::platform::remoting {

// The names are listed in the order of the enumerators' values, so the name at index 1 is that of
// ETSampleKind_Second. The tests expect the text to match these names exactly, case included.
template <>
struct TROEnumTraits<remoting_test::ETSampleKind> {
  static constexpr std::string_view TypeName = "ETSampleKind";
  // The array size 3 has to match the enumerator count.
  static constexpr std::array<std::string_view, 3> Names = {
      "ETSampleKind_First", "ETSampleKind_Second", "ETSampleKind_Third"};
};

// Only the declaration is here; the field table itself is built in SampleRecord.cpp.
template <>
struct TRORecordTraits<remoting_test::DTSampleItem> {
  static const TRORecordType<remoting_test::DTSampleItem>& Type();
};

template <>
struct TRORecordTraits<remoting_test::DTSample> {
  static const TRORecordType<remoting_test::DTSample>& Type();
};

}  // namespace kavex::platform::remoting
