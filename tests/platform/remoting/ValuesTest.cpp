// Values on the wire: exact numbers, dates, GUIDs, base64, enumerations, records and their errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "SampleRecord.h"
#include "platform/remoting/Values.h"
#include "runtime/DateTime.h"
#include "runtime/TimeZoneVariable.h"

namespace kavex::platform::remoting {
namespace {

using remoting_test::DTSample;
using remoting_test::DTSampleItem;
using remoting_test::ETSampleKind;

// All five options are switched on. A test that needs a stricter setting copies this value and
// switches one field off, as done below with AllowToReadMissingFields and IncludeTypeName.
const TROMessageOptions kLenient{true, true, true, true, true};

// The value type a codec reads: the second parameter of its Read.
template <class F>
struct ReadTarget;
// This matches a Read that is a plain function taking three parameters and keeps the second
// without its reference; for example, Read(json, Currency&, options) gives Currency.
template <class A, class B, class C>
struct ReadTarget<void (*)(A, B, C)> {
  using type = std::remove_reference_t<B>;
};

// Read starts from the given value, which defaults to T{}. A test can pass a non-empty start value
// and check whether Read replaces it, as the GUID test does with "x".
template <class Codec, class T = typename ReadTarget<decltype(&Codec::Read)>::type>
T ReadAs(const Json& json, T value = T{}) {
  Codec::Read(json, value, kLenient);
  return value;
}

// Returns the message of an EROInvalidMessage thrown by action, or "(no error)" when nothing is
// thrown. Any other exception passes through.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EROInvalidMessage& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(JsonTextTest, NumbersKeepTheirExactText) {
  // The text holds more digits than a double keeps, an exponent, negative zero and the smallest
  // 64-bit integer, and every one must come back unchanged.
  const std::string text = "[12.3456789012345678901,1E300,-0.0,7,-9223372036854775808]";
  const Json json = ReadJsonText(text);
  EXPECT_EQ(NumberText(json[0]), "12.3456789012345678901");
  EXPECT_EQ(NumberText(json[1]), "1E300");
  EXPECT_EQ(WriteJsonText(json), text);
  // Two decimal points do not make a number, so NumberNode throws.
  EXPECT_THROW(NumberNode("1.5.2"), EROInvalidMessage);
}

TEST(JsonTextTest, MalformedOrTooDeepTextIsRefused) {
  // The cases are an unclosed object, a trailing comma, a string with the non-UTF-8 byte 0xFF, and
  // one bracket more than kMaxJsonDepth.
  for (const std::string& text : {std::string("{"), std::string("[1,]"), std::string("\"\xFF\""),
                                  std::string(kMaxJsonDepth + 1, '[')}) {
    EXPECT_THROW(ReadJsonText(text), EROInvalidMessage) << text.substr(0, 10);
  }
  // Exactly kMaxJsonDepth levels are accepted, so the limit includes its own value.
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(WriteJsonText(ReadJsonText(deepest)), deepest);
}

TEST(JsonTextTest, IllFormedUtf8IsWrittenAsTheReplacementCharacter) {
  // 0xFF cannot begin a UTF-8 sequence, so it is written as U+FFFD, the bytes EF BF BD. The
  // literal is split so that "b" is not read as part of the \xFF escape.
  EXPECT_EQ(WriteJsonText(Json("a\xFF"
                               "b")),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

// Strings are written as nlohmann writes them (escapes, U+FFFD), and the text is sized exactly
// up front: it comes after the room asked for, in one buffer with the spare capacity asked for.
TEST(JsonTextTest, WritesNlohmannsTextInOneBufferOfTheExactSize) {
  const std::string strings[] = {"plain base64+/=",
                                 "quote \" and backslash \\",
                                 "tab\tnew line\ncontrol \x01 and \x1F, delete \x7F",
                                 "caf\xC3\xA9 \xE2\x82\xAC",
                                 "ill-formed \xFF\xC3 end",
                                 std::string(200, 'x')};
  for (const std::string& text : strings) {
    SCOPED_TRACE(text);
    Json document = Json::object();
    document[text] = text;
    document["list"] = Json::array({text, 1, -2, true, false, nullptr, Json::object()});
    // The reference is nlohmann's compact dump with ill-formed UTF-8 replaced, and the writer must
    // match it byte for byte.
    const std::string expected = document.dump(-1, ' ', false, Json::error_handler_t::replace);
    EXPECT_EQ(WriteJsonText(document), expected);
    // For example, a 50-byte text written with 4 and 16 gives a string of 54 bytes, the first 4
    // being zeros, with a capacity of 70.
    const std::string written = WriteJsonText(document, 4, 16);
    EXPECT_EQ(written, std::string(4, '\0') + expected);
    EXPECT_EQ(written.capacity(), 4 + expected.size() + 16);
  }
  const Json number = Json::array({NumberNode("1.50"), NumberNode("-0.0001")});
  // "1.50" counts as four characters, so the size has to come from the stored number text, not
  // from a value reformatted later.
  EXPECT_EQ(WriteJsonText(number, 0, 300).capacity(), 300 + std::string("[1.50,-0.0001]").size());
}

TEST(ValuesTest, CurrencyTravelsAsExactDecimalText) {
  // The first two are the ends of the range, 2^63−1 and −2^63 ten-thousandths. The rest have fewer
  // decimals, and each must be written back as the same text.
  for (const char* text :
       {"922337203685477.5807", "-922337203685477.5808", "0.0001", "12.5", "3"}) {
    SCOPED_TRACE(text);
    const Currency value = Currency::Parse(text);
    const Json json = CurrencyCodec::Write(value, kLenient);
    EXPECT_EQ(WriteJsonText(json), text);
    EXPECT_EQ(ReadAs<CurrencyCodec>(ReadJsonText(text)), value);
    EXPECT_EQ(ReadAs<CurrencyCodec>(Json(text)), value);  // a string holding the number
  }
  // An exponent is accepted, so 1.5E2 reads as 150.
  EXPECT_EQ(ReadAs<CurrencyCodec>(ReadJsonText("1.5E2")), Currency::FromInteger(150));
  // A string that is not a number, a boolean, 1E30 (beyond the range) and an array are all
  // refused.
  for (const char* bad : {"\"abc\"", "true", "1E30", "[1]"}) {
    EXPECT_THROW(ReadAs<CurrencyCodec>(ReadJsonText(bad)), EROInvalidMessage) << bad;
  }
}

TEST(ValuesTest, DecimalKeepsThePrecisionItHas) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Trailing zeros are kept, an exponent moves the point, and zero loses its sign. Leading zeros
  // are dropped, and 22 fraction digits survive, more than a double can hold.
  for (const Case& c :
       std::vector<Case>{{"1.50", "1.50"},
                         {"1.5E-2", "0.015"},
                         {"-0.0", "0.0"},
                         {"007", "7"},
                         {"1e3", "1000"},
                         {"-12.3456789012345678901234", "-12.3456789012345678901234"}}) {
    SCOPED_TRACE(c.text);
    const Decimal value = ReadAs<DecimalCodec>(Json(c.text));  // a string holding the number
    EXPECT_EQ(value.ToString(), c.expected);
    EXPECT_EQ(WriteJsonText(DecimalCodec::Write(value, kLenient)), c.expected);
  }
  // -1.250E1 moves the point one place to give -12.50, and the trailing zero is kept.
  EXPECT_EQ(ReadAs<DecimalCodec>(ReadJsonText("-1.250E1")).ToString(), "-12.50");
  Decimal scratch;
  for (const char* bad : {"1.2.3", "", "e5", "--1", "1e", "12a"}) {
    EXPECT_FALSE(Decimal::TryParse(bad, scratch)) << bad;
  }
  // One digit more than kMaxDigits is refused.
  EXPECT_FALSE(Decimal::TryParse(std::string(Decimal::kMaxDigits + 1, '9'), scratch));
}

TEST(ValuesTest, DateTimeIsIsoLocalTimeAndZonedTimesBecomeLocal) {
  const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 45, 7, 89);
  EXPECT_EQ(DateTimeCodec::Write(when, kLenient), Json("2024-02-29T13:45:07.089"));
  EXPECT_EQ(ReadAs<DateTimeCodec>(Json("2024-02-29T13:45:07.089")), when);
  EXPECT_EQ(ReadAs<DateTimeCodec>(Json("2024-02-29T13:45:07")),
            EncodeDateTime(2024, 2, 29, 13, 45, 7, 0));

  // TZ is saved so that the zone can be put back after the test. An unset TZ is saved as nullopt,
  // and nullptr is passed back in that case.
  const char* oldZone = std::getenv("TZ");
  const std::optional<std::string> saved =
      oldZone != nullptr ? std::optional<std::string>(oldZone) : std::nullopt;
  SetTimeZoneVariable("EST5");  // five hours west of UTC, no daylight saving
  // Z means UTC, and 13:45 UTC minus five hours is 08:45 in EST5.
  EXPECT_EQ(ReadAs<DateTimeCodec>(Json("2024-02-29T13:45:07.089Z")),
            EncodeDateTime(2024, 2, 29, 8, 45, 7, 89));
  // 01:00 at +02:00 on 1 March is 23:00 UTC on 29 February, which is 18:00 in EST5, so the date
  // moves back a day.
  EXPECT_EQ(ReadAs<DateTimeCodec>(Json("2024-03-01T01:00:00.000+02:00")),
            EncodeDateTime(2024, 2, 29, 18, 0, 0, 0));
  SetTimeZoneVariable(saved ? saved->c_str() : nullptr);

  // The cases are 30 February, plain words, and a space in place of T; all are refused.
  for (const char* bad : {"2024-02-30T00:00:00", "yesterday", "2024-02-29 13:45:07"}) {
    EXPECT_THROW(ReadAs<DateTimeCodec>(Json(bad)), EROInvalidMessage) << bad;
  }
  // A JSON number is refused, because a date is read only from text.
  EXPECT_THROW(ReadAs<DateTimeCodec>(Json(45000.5)), EROInvalidMessage);
}

TEST(ValuesTest, GuidsAreWrittenInUpperCaseWithBracesAndReadInAnyForm) {
  const std::string upper = "{0E12B87F-0906-4D9C-8B37-286844EAB6B2}";
  for (const char* text : {"{0e12b87f-0906-4d9c-8b37-286844eab6b2}",
                           "0E12B87F-0906-4D9C-8B37-286844EAB6B2", upper.c_str()}) {
    // The lower-case form and the form without braces both read as the upper-case form with
    // braces.
    EXPECT_EQ(ReadAs<GuidCodec>(Json(text), std::string()), upper) << text;
    EXPECT_EQ(GuidCodec::Write(text, kLenient), Json(upper)) << text;
  }
  // An empty string replaces the start value "x" with kNullGuid and is written as kNullGuid too.
  EXPECT_EQ(ReadAs<GuidCodec>(Json(""), std::string("x")), GuidCodec::kNullGuid);
  EXPECT_EQ(GuidCodec::Write("", kLenient), Json(GuidCodec::kNullGuid));
  // Braces around too few digits are refused.
  EXPECT_THROW(ReadAs<GuidCodec>(Json("{0E12B87F}"), std::string()), EROInvalidMessage);
  EXPECT_THROW(GuidCodec::Write("not a guid", kLenient), EROInvalidMessage);
}

TEST(ValuesTest, BinaryIsBase64) {
  std::string bytes;
  // The bytes cover all 256 values, and bytes 0 to 5 encode as "AAECAwQF".
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const Json json = BinaryCodec::Write(bytes, kLenient);
  EXPECT_EQ(json.get<std::string>().substr(0, 8), "AAECAwQF");
  EXPECT_EQ(ReadAs<BinaryCodec>(json, std::string()), bytes);
  // Spaces and "!" are outside the base64 alphabet.
  EXPECT_THROW(ReadAs<BinaryCodec>(Json("not base64!"), std::string()), EROInvalidMessage);
}

TEST(ValuesTest, EnumerationsTravelByMemberName) {
  using KindCodec = EnumCodec<ETSampleKind>;
  EXPECT_EQ(KindCodec::Write(remoting_test::ETSampleKind_Third, kLenient),
            Json("ETSampleKind_Third"));
  EXPECT_EQ(ReadAs<KindCodec>(Json("ETSampleKind_Second")), remoting_test::ETSampleKind_Second);
  // The message quotes the bad text and names the enumeration by its TypeName.
  EXPECT_EQ(ErrorOf([] { ReadAs<KindCodec>(Json("ETSampleKind_Fourth")); }),
            "'ETSampleKind_Fourth' is not a member of ETSampleKind");
  EXPECT_THROW(ReadAs<KindCodec>(Json(1)), EROInvalidMessage);
  // Names are matched case-sensitively.
  EXPECT_THROW(ReadAs<KindCodec>(Json("etsamplekind_second")), EROInvalidMessage);
  // 3 is one past the last enumerator, so there is no name to write.
  EXPECT_THROW(KindCodec::Write(static_cast<ETSampleKind>(3), kLenient), EROInvalidMessage);
  EXPECT_EQ(EnumName(remoting_test::ETSampleKind_First), "ETSampleKind_First");
  // EnumValue throws EConvertError, which differs from the message error the codec throws.
  EXPECT_THROW(EnumValue<ETSampleKind>("Nope"), EConvertError);
}

TEST(ValuesTest, IntegersStayInTheIntegerRange) {
  // -2147483647 - 1 is spelt that way because 2147483648 does not fit an int literal before the
  // minus sign applies.
  EXPECT_EQ(ReadAs<IntegerCodec>(ReadJsonText("2147483647")), 2147483647);
  EXPECT_EQ(ReadAs<IntegerCodec>(ReadJsonText("-2147483648")), -2147483647 - 1);
  // The cases are one past each limit, a fraction, a quoted number and a boolean. Unlike
  // CurrencyCodec, a number inside a string is refused.
  for (const char* bad : {"2147483648", "-2147483649", "1.5", "\"1\"", "true"}) {
    EXPECT_THROW(ReadAs<IntegerCodec>(ReadJsonText(bad)), EROInvalidMessage) << bad;
  }
}

TEST(ValuesTest, RecordsIgnoreUnknownFieldsAndKeepDefaultsForMissingOnes) {
  // The unknown field, nested as it is, is skipped. The Items element lacks Code and Nothing lacks
  // OID, so both keep their defaults.
  const Json json = ReadJsonText(
      R"({"__type":"DTSample","Count":5,"Unknown":{"deep":[1,2]},"Items":[{"OID":9}],"Nothing":{"Code":"n"}})");
  const auto sample = ReadAs<OptionalRecordCodec<DTSample>>(json, std::optional<DTSample>());
  ASSERT_TRUE(sample.has_value());
  DTSample expected;
  expected.Count = 5;
  expected.Items = {DTSampleItem{9, ""}};
  expected.Nothing = DTSampleItem{0, "n"};
  EXPECT_EQ(*sample, expected);
  // JSON null gives an empty optional and replaces the engaged start value.
  EXPECT_FALSE(
      ReadAs<OptionalRecordCodec<DTSample>>(Json(nullptr), std::optional<DTSample>(DTSample{})));

  TROMessageOptions strict = kLenient;
  // With missing fields disallowed, the same JSON throws, because most DTSample fields are absent.
  strict.AllowToReadMissingFields = false;
  DTSample record;
  EXPECT_THROW(RecordCodec<DTSample>::Read(json, record, strict), EROInvalidMessage);
}

TEST(ValuesTest, TypeNamesAreWrittenOnlyWithIncludeTypeName) {
  TROMessageOptions options = kLenient;
  const DTSampleItem item{1, "A"};
  EXPECT_EQ(WriteJsonText(RecordCodec<DTSampleItem>::Write(item, options)),
            R"({"__type":"DTSampleItem","OID":1,"Code":"A"})");
  // Only "__type" goes away, and OID is still written before Code.
  options.IncludeTypeName = false;
  EXPECT_EQ(WriteJsonText(RecordCodec<DTSampleItem>::Write(item, options)),
            R"({"OID":1,"Code":"A"})");
}

TEST(ValuesTest, ErrorsNameThePathOfTheBadValue) {
  const Json json = ReadJsonText(R"({"Items":[{"OID":1},{"OID":"x"}]})");
  // The path joins the record and field names with the index of the bad element, here the second
  // entry of Items.
  EXPECT_EQ(ErrorOf([&] { ReadAs<RecordCodec<DTSample>>(json); }),
            "DTSample.Items: [1]: DTSampleItem.OID: An Integer was expected, not 'x'");
  Json params = Json::object();
  // A plain record parameter that is null is an error, unlike OptionalRecordCodec above, which
  // reads null as empty.
  params["Sample"] = nullptr;
  EXPECT_EQ(ErrorOf([&] {
              DTSample sample;
              ReadParam(params, "Sample", sample, kLenient);
            }),
            "Parameter Sample: DTSample: a record was expected, not null");
}

}  // namespace
}  // namespace kavex::platform::remoting
