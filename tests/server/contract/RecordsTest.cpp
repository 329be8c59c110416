// AppServerLibrary's records and enumerations: every field in order and kind, every member by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleRecords.h"
#include "platform/remoting/Message.h"
#include "src/server/contract/AppServerLibrary_Json.h"

namespace kavex {
namespace {

using platform::remoting::EnumName;
using platform::remoting::EnumValue;
using platform::remoting::Json;
using platform::remoting::ReadJsonText;
using platform::remoting::TROEnumTraits;
using platform::remoting::TROMessageOptions;
using platform::remoting::TRORecordTraits;
using platform::remoting::WriteJsonText;

// The same five options are used for every write and read in this file.
const TROMessageOptions kSystemOptions{true, true, true, true, true};

// Bundles a record type, its expected field count and its sample maker, so one typed test covers
// each record.
template <class R, std::size_t FieldCount, R (*Make)()>
struct RecordCase {
  using Record = R;
  static constexpr std::size_t kFieldCount = FieldCount;
  static R Sample() { return Make(); }
};

using RecordCases = ::testing::Types<
    RecordCase<DTLoginInfo, 38, contract_test::SampleLoginInfo>,
    RecordCase<DTCase, 43, contract_test::SampleCase>,
    RecordCase<DTContact, 33, contract_test::SampleContact>,
    RecordCase<DTFee, 37, contract_test::SampleFee>,
    RecordCase<DTJournal, 20, contract_test::SampleJournal>,
    RecordCase<DTGenericCode, 5, contract_test::SampleGenericCode>,
    RecordCase<DTCaseTask, 6, contract_test::SampleCaseTask>,
    RecordCase<DTValidatedClientCaseCode, 10, contract_test::SampleValidatedClientCaseCode>,
    RecordCase<DTSystemSettings, 10, contract_test::SampleSystemSettings>,
    RecordCase<DTWorldoxProfile, 3, contract_test::SampleWorldoxProfile>,
    RecordCase<DTWorldoxMapping, 3, contract_test::SampleWorldoxMapping>>;

template <class C>
class RecordTest : public ::testing::Test {};
// Each typed test below runs once for every RecordCase in RecordCases.
TYPED_TEST_SUITE(RecordTest, RecordCases);

// Checks the field count, then that the JSON keys are "__type" followed by every field in
// declaration order. It also checks that each sample field differs from its default, that reading
// back gives an equal record, and that writing that record again gives identical text.
TYPED_TEST(RecordTest, EveryFieldTravelsInDeclarationOrderAndComesBackEqual) {
  using R = typename TypeParam::Record;
  const auto& type = TRORecordTraits<R>::Type();
  ASSERT_EQ(type.Fields().size(), TypeParam::kFieldCount);

  const R sample = TypeParam::Sample();
  const std::string text = RecordToJsonText(sample, kSystemOptions);
  const Json written = ReadJsonText(text);
  // The value-initialized record written under the same options gives the default for each field.
  const Json defaults = type.Write(R{}, kSystemOptions);

  std::vector<std::string> names;
  for (const auto& [name, value] : written.items()) names.push_back(name);
  std::vector<std::string> expected{"__type"};
  for (const auto& field : type.Fields()) {
    expected.emplace_back(field.Name);
    // A sample field left at its default would let a lost field pass the round trip.
    EXPECT_NE(WriteJsonText(written.at(std::string(field.Name))),
              WriteJsonText(defaults.at(std::string(field.Name))))
        << field.Name << " is not away from its default in the sample";
  }
  // "__type" must come before every field.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(written.at("__type"), std::string(type.TypeName()));

  const R back = RecordFromJsonText<R>(text, kSystemOptions);
  EXPECT_EQ(back, sample);
  // Writing the read-back record must reproduce the text byte for byte.
  EXPECT_EQ(RecordToJsonText(back, kSystemOptions), text);
}

// Take writes a temporary sample. Its text must equal what RecordToJsonText writes for an equal
// sample.
TYPED_TEST(RecordTest, ARecordGivenUpIsWrittenAsTheSameText) {
  using R = typename TypeParam::Record;
  EXPECT_EQ(WriteJsonText(TRORecordTraits<R>::Type().Take(TypeParam::Sample(), kSystemOptions)),
            RecordToJsonText(TypeParam::Sample(), kSystemOptions));
}

// Every missing field keeps its default, and an empty object is no error.
TYPED_TEST(RecordTest, AnEmptyObjectReadsAsTheDefaultRecord) {
  using R = typename TypeParam::Record;
  EXPECT_EQ(RecordFromJsonText<R>("{}", kSystemOptions), R{});
}

// Compares the GetCase response text with a stored example. The file is found under
// KAVEX_SOURCE_DIR, or under the working directory when that is unset, and is opened binary so its
// bytes are compared as stored.
TEST(RecordTest, TheGetCaseAnswerMatchesItsByteForByteExample) {
  const char* source = std::getenv("KAVEX_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(source != nullptr ? source : ".") /
                       "tests/server/contract/examples/GetCase-response.json",
                   std::ios::binary);
  ASSERT_TRUE(in) << "example missing";
  const std::string example((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const platform::remoting::TROJSONMessage message(kSystemOptions);
  Json result = Json::object();
  // Wrapped in optional, as GetCase returns its case.
  platform::remoting::WriteParam(result, "Result", std::optional(contract_test::SampleCase()),
                                 kSystemOptions);
  const platform::remoting::TROCallInfo call{"CoreService", "GetCase",
                                             "{8D0F6A52-3C1B-4E7A-9F21-6B5D2C8E4A10}",
                                             "{8D0F6A52-3C1B-4E7A-9F21-6B5D2C8E4A10}", {}};
  EXPECT_EQ(message.WriteResponse(call, result), example);

  std::optional<DTCase> read;
  // Reading the example back must give the sample case, so the stored text is checked in both
  // directions.
  platform::remoting::ReadParam(message.ReadResponse(example), "Result", read, kSystemOptions);
  EXPECT_EQ(read, contract_test::SampleCase());
}

// Pairs an enumeration with its expected member count.
template <class E, std::size_t Count>
struct EnumCase {
  using Enum = E;
  static constexpr std::size_t kCount = Count;
};

using EnumCases = ::testing::Types<
    EnumCase<ETClientType, 10>, EnumCase<ETLoginResult, 4>, EnumCase<ETCodeListType, 24>,
    EnumCase<ETTaskCodeUsedFor, 3>, EnumCase<ETSyncInfoType, 4>, EnumCase<ETWorldoxMappingType, 2>,
    EnumCase<ETWorldoxFieldType, 5>, EnumCase<ETObjectType, 5>, EnumCase<ETActionType, 8>,
    EnumCase<ETFeeArrangement, 4>, EnumCase<ETTransStatus, 4>>;

template <class C>
class EnumerationTest : public ::testing::Test {};
TYPED_TEST_SUITE(EnumerationTest, EnumCases);

// Every ordinal from 0 to Count-1 must have a name starting with "TypeName_" that reads back to
// the same value. A name with that prefix but no member must throw EConvertError.
TYPED_TEST(EnumerationTest, EveryMemberHasItsTypedNameAndReadsBack) {
  using E = typename TypeParam::Enum;
  const auto& names = TROEnumTraits<E>::Names;
  ASSERT_EQ(names.size(), TypeParam::kCount);
  const std::string prefix = std::string(TROEnumTraits<E>::TypeName) + "_";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Casting each index assumes the members are numbered from 0 with no gaps.
    const auto value = static_cast<E>(i);
    EXPECT_EQ(std::string(EnumName(value)).rfind(prefix, 0), 0u) << names[i];
    EXPECT_EQ(EnumValue<E>(names[i]), value);
  }
  EXPECT_THROW(EnumValue<E>(prefix + "NoSuchMember"), EConvertError);
}

// One member's ordinal and name as compiled, beside the ordinal and name expected.
struct Pin {
  int ordinal;
  std::string_view name;
  int expectedOrdinal;
  std::string_view expectedName;
};
// Stringizing the member gives the expected name as it is spelled in the source:
// PIN(ETClientType_KWT, 8) expects ordinal 8 and the name "ETClientType_KWT".
#define PIN(member, ordinal) \
  Pin { static_cast<int>(member), EnumName(member), ordinal, #member }

// Reordering an enumeration fails here even when every name still round-trips in the typed test.
TEST(EnumerationTest, TheMembersTheAddInPassesSitAtTheirOrdinals) {
  for (const Pin& pin :
       {PIN(ETClientType_KWT, 8), PIN(ETClientType_Unknown, 9), PIN(ETLoginResult_Validated, 0),
        PIN(ETLoginResult_Disabled, 3), PIN(ETCodeListType_Service, 0),
        PIN(ETCodeListType_JournalAction, 18), PIN(ETCodeListType_VendorRecent, 23),
        PIN(ETTaskCodeUsedFor_Fees, 1), PIN(ETSyncInfoType_Tasks, 1),
        PIN(ETSyncInfoType_Appointments, 2), PIN(ETWorldoxMappingType_EMail, 0),
        PIN(ETWorldoxMappingType_Document, 1), PIN(ETWorldoxFieldType_Person, 4),
        PIN(ETObjectType_Case, 1), PIN(ETObjectType_Event, 2), PIN(ETActionType_None, 7),
        PIN(ETFeeArrangement_NonBillable, 3), PIN(ETTransStatus_Posted, 3)}) {
    EXPECT_EQ(pin.ordinal, pin.expectedOrdinal) << pin.expectedName;
    EXPECT_EQ(pin.name, pin.expectedName);
  }
}
#undef PIN

}  // namespace
}  // namespace kavex
