// Recipients: their state strings, the list's state string, Add, AddAddresses and CountForType.
#include "src/itemdata/untSYSRecipient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Exceptions.h"

namespace kavex {
namespace {

// Value snapshot of a recipient's four fields. The defaulted == lets EXPECT_EQ compare whole
// records, and PrintTo makes a mismatch readable.
struct Recipient {
  std::string name;
  std::string address;
  TRecipientType type;
  std::int32_t contactOID;
  bool operator==(const Recipient&) const = default;
};

// gtest finds this by argument-dependent lookup and prints the type as its integer value.
void PrintTo(const Recipient& r, std::ostream* out) {
  *out << "{\"" << r.name << "\", \"" << r.address << "\", type " << static_cast<int>(r.type)
       << ", " << r.contactOID << "}";
}

Recipient Of(const TSYSRecipient& r) {
  return {r.Name(), r.Address(), r.RecipientType(), r.ContactOID()};
}

// Collects items in index order 0..Count()-1, so comparisons also check order.
std::vector<Recipient> RecipientsOf(const TSYSRecipients& list) {
  std::vector<Recipient> recipients;
  for (int i = 0; i < list.Count(); ++i) recipients.push_back(Of(list.GetItem(i)));
  return recipients;
}

// Pairs are comma separated. Name is quoted because it contains a space, Address is not, and rtCC
// is written as 2.
TEST(Recipient, StateWrittenAndReadBack) {
  const TSYSRecipient jane("Jane Roe", "jane@roe.example", rtCC, 12);
  const std::string state =
      "Name,\"Jane Roe\",Address,jane@roe.example,RecipientType,2,FContactOID,12";
  EXPECT_EQ(jane.State(), state);
  TSYSRecipient read;
  read.SetState(state);
  EXPECT_EQ(Of(read), (Recipient{"Jane Roe", "jane@roe.example", rtCC, 12}));
}

// Empty Name and Address pairs are omitted entirely, and rtNone is written as 4.
TEST(Recipient, EmptyNameAndAddressAreLeftOut) {
  EXPECT_EQ(TSYSRecipient("", "", rtNone, 0).State(), "RecipientType,4,FContactOID,0");
}

// Every row starts from the same filled recipient, so any field absent from the text must be reset
// to its default. For example, "" yields rtOriginator and 0. Keys match case-insensitively, while
// "ContactOID" is not recognised and leaves the OID at 0.
TEST(Recipient, ReadingOverwritesEveryField) {
  struct Row {
    const char* text;
    Recipient expected;
  } rows[] = {
      {"Address,a@b.example", {"", "a@b.example", rtOriginator, 0}},
      {"", {"", "", rtOriginator, 0}},
      {"name,N,RECIPIENTTYPE,3,fcontactoid,-4", {"N", "", rtBcc, -4}},
      {"RecipientType,260", {"", "", static_cast<TRecipientType>(4), 0}},
      {"ContactOID,7", {"", "", rtOriginator, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TSYSRecipient recipient("Old", "old@x.example", rtTo, 99);
    recipient.SetState(row.text);
    EXPECT_EQ(Of(recipient), row.expected);
  }
}

// Name is parsed before the faulty value, yet the recipient keeps "Old". Reading a recipient is
// all-or-nothing.
TEST(Recipient, FaultyValueRaisesAndChangesNothing) {
  for (const char* text : {"Name,New,FContactOID,x", "RecipientType,To"}) {
    SCOPED_TRACE(text);
    TSYSRecipient recipient("Old", "old@x.example", rtTo, 99);
    EXPECT_THROW(recipient.SetState(text), EConvertError);
    EXPECT_EQ(Of(recipient), (Recipient{"Old", "old@x.example", rtTo, 99}));
  }
}

// The first Add returns index 0. The address is stored untrimmed, but one that is empty or only
// blanks and control characters forces rtNone, whatever type was passed.
TEST(Recipients, AddKeepsTheAddressAndMarksABlankOneAsNone) {
  TSYSRecipients list;
  EXPECT_EQ(list.Add("A", " a@x.example\t", rtTo, 3), 0);
  list.Add("B", " \r\n", rtCC, 0);
  list.Add("C", "", rtBcc, 0);
  EXPECT_EQ(RecipientsOf(list), (std::vector<Recipient>{{"A", " a@x.example\t", rtTo, 3},
                                                        {"B", " \r\n", rtNone, 0},
                                                        {"C", "", rtNone, 0}}));
}

// name becomes the test-name suffix through the lambda below and is also what PrintTo shows.
struct AddressesCase {
  const char* name;
  std::string items;
  std::vector<Recipient> expected;
  friend void PrintTo(const AddressesCase& row, std::ostream* os) { *os << row.name; }
};

class AddAddresses : public testing::TestWithParam<AddressesCase> {};

TEST_P(AddAddresses, AddsOneRecipientPerPiece) {
  TSYSRecipients list;
  list.AddAddresses(GetParam().items, rtTo);
  EXPECT_EQ(RecipientsOf(list), GetParam().expected);
}

// Empty pieces still add an rtNone entry. "" adds nothing while " " adds one, and pieces are
// trimmed of blanks and control characters but otherwise kept whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddAddresses,
    testing::Values(
        AddressesCase{"SemicolonAndSpace",
                      "a@x.example; b@y.example",
                      {{"", "a@x.example", rtTo, 0}, {"", "b@y.example", rtTo, 0}}},
        AddressesCase{
            "TwoSemicolonsInARow",
            "a@x.example;;b@y.example",
            {{"", "a@x.example", rtTo, 0}, {"", "", rtNone, 0}, {"", "b@y.example", rtTo, 0}}},
        AddressesCase{"TrailingSemicolon",
                      "a@x.example;",
                      {{"", "a@x.example", rtTo, 0}, {"", "", rtNone, 0}}},
        AddressesCase{"Empty", "", {}}, AddressesCase{"OnlyBlanks", " ", {{"", "", rtNone, 0}}},
        AddressesCase{"ControlCharactersTrimmed",
                      "\ta@x.example\r\n;  Jane Roe <j@r.example> ",
                      {{"", "a@x.example", rtTo, 0}, {"", "Jane Roe <j@r.example>", rtTo, 0}}}),
    [](const auto& row) { return std::string(row.param.name); });

// "a;;b;" gives two To recipients plus two rtNone ones (the empty middle and trailing pieces), and
// the rtCC call adds one.
TEST(Recipients, CountForTypeCountsEveryType) {
  TSYSRecipients list;
  list.AddAddresses("a@x.example;;b@x.example;", rtTo);
  list.AddAddresses("c@x.example", rtCC);
  EXPECT_EQ(list.CountForType(rtTo), 2);
  EXPECT_EQ(list.CountForType(rtNone), 2);
  EXPECT_EQ(list.CountForType(rtCC), 1);
  EXPECT_EQ(list.CountForType(rtBcc), 0);
}

// Each recipient's state becomes one quoted CSV field with doubled quotes, so a quote inside a
// name doubles twice: " becomes "" in the recipient state and """" in the list. An empty list
// writes "", and reading "" clears the list.
TEST(Recipients, ListStateWrittenAndReadBack) {
  TSYSRecipients list;
  EXPECT_EQ(list.State(), "");
  list.Add("Jane \"JR\" Roe", "jane@roe.example", rtTo, 12);
  list.Add("", "", rtNone, 0);
  const std::string state =
      "\"Name,\"\"Jane \"\"\"\"JR\"\"\"\" Roe\"\",Address,jane@roe.example,RecipientType,1,"
      "FContactOID,12\",\"RecipientType,4,FContactOID,0\"";
  EXPECT_EQ(list.State(), state);
  TSYSRecipients read;
  read.SetState(state);
  EXPECT_EQ(RecipientsOf(read), RecipientsOf(list));
  read.SetState("");
  EXPECT_EQ(read.Count(), 0);
}

// Items are read and added one by one. The failure at the second item leaves the first in place
// and never reaches the third, so unlike a single recipient, the list setter is not
// all-or-nothing.
TEST(Recipients, ListSetterStopsAtAFaultyItemAndKeepsTheOnesBefore) {
  TSYSRecipients list;
  EXPECT_THROW(list.SetState("\"Name,A,RecipientType,1\",\"FContactOID,1x\",\"Name,C\""),
               EConvertError);
  EXPECT_EQ(RecipientsOf(list), (std::vector<Recipient>{{"A", "", rtTo, 0}}));
}

}  // namespace
}  // namespace kavex
