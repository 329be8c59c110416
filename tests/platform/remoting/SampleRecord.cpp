// Field tables of the test record types, and the example record.
#include "SampleRecord.h"

#include "runtime/DateTime.h"

namespace kavex::platform::remoting {

using remoting_test::DTSample;
using remoting_test::DTSampleItem;

// The table is built on the first call and kept in a function-local static, so every later call
// returns the same object, and C++ makes that first construction thread-safe. The test in
// ValuesTest expects OID to be written before Code.
const TRORecordType<DTSampleItem>& TRORecordTraits<DTSampleItem>::Type() {
  static const TRORecordType<DTSampleItem> type(
      "DTSampleItem",
      {TROFieldOf<&DTSampleItem::OID>("OID"), TROFieldOf<&DTSampleItem::Code>("Code")});
  return type;
}

const TRORecordType<DTSample>& TRORecordTraits<DTSample>::Type() {
  // When, Key and Blob name their codec explicitly. They go as ISO date text, as a GUID string and
  // as base64. Each other field uses the codec that TROFieldOf picks when none is given.
  static const TRORecordType<DTSample> type("DTSample",
                                            {
                                                TROFieldOf<&DTSample::Count>("Count"),
                                                TROFieldOf<&DTSample::Name>("Name"),
                                                TROFieldOf<&DTSample::Active>("Active"),
                                                TROFieldOf<&DTSample::Ratio>("Ratio"),
                                                TROFieldOf<&DTSample::Amount>("Amount"),
                                                TROFieldOf<&DTSample::Hours>("Hours"),
                                                TROFieldOf<&DTSample::When, DateTimeCodec>("When"),
                                                TROFieldOf<&DTSample::Key, GuidCodec>("Key"),
                                                TROFieldOf<&DTSample::Blob, BinaryCodec>("Blob"),
                                                TROFieldOf<&DTSample::Kind>("Kind"),
                                                TROFieldOf<&DTSample::Items>("Items"),
                                                TROFieldOf<&DTSample::Nothing>("Nothing"),
                                            });
  return type;
}

}  // namespace kavex::platform::remoting

namespace kavex::remoting_test {

// Every field except Nothing gets a value that differs from its default. Nothing stays empty, so
// the null case of an optional record is also covered.
DTSample ExampleSample() {
  DTSample sample;
  sample.Count = -42;
  // The name has non-ASCII letters, a quote, a backslash, a slash, a newline, a tab and a check
  // mark, so each kind of string escape appears in the written text.
  sample.Name = "Caf\u00e9 \"Z\u00fcrich\" \\ a/b\n\t\u2713";
  sample.Active = true;
  sample.Ratio = 0.1;
  sample.Amount = Currency::Parse("-1234.5678");
  // The text keeps two decimals, so a codec that dropped the trailing zero would show up as a
  // difference.
  sample.Hours = platform::remoting::Decimal::Parse("1.50");
  // The date falls on 29 February of a leap year, and the milliseconds are below 100, so they need
  // leading zeros when written.
  sample.When = EncodeDateTime(2024, 2, 29, 13, 45, 7, 89);
  sample.Key = "{0E12B87F-0906-4D9C-8B37-286844EAB6B2}";
  // The explicit length of 4 keeps the leading zero byte. Without it, the string would stop at the
  // first \x00 and be empty.
  sample.Blob = std::string("\x00\x01\xFE\xFF", 4);
  sample.Kind = ETSampleKind_Second;
  sample.Items = {{1, "A"}, {2, "B"}};
  return sample;
}

}  // namespace kavex::remoting_test
