// The Worldox INI entry of a recipient: address splitting, type codes, section, key and value.
#include <gtest/gtest.h>

#include <string>

#include "src/worldox/untSysWDforEmail.h"

namespace kavex {
namespace {

enum class MappingKind { Example, ShortClient, NoFields, StaticAndPerson };

// Profile 2; the example has client in field 1 and matter in field 2.
TWorldoxMapping MakeMapping(MappingKind aKind) {
  TWorldoxMapping mapping;
  mapping.SetProfileNumber(2);
  switch (aKind) {
    case MappingKind::Example:
    case MappingKind::ShortClient:
      mapping.FieldType[1] = wftClient;
      // ShortClient differs only in the client length of 6, which cuts ACME-000123 to its last six
      // characters, 000123.
      mapping.FieldLength[1] = aKind == MappingKind::ShortClient ? 6 : 10;
      mapping.FieldType[2] = wftMatter;
      mapping.FieldLength[2] = 10;
      break;
    case MappingKind::NoFields:
      break;
    case MappingKind::StaticAndPerson:
      // Profile 0 gives PG>1. The person field's length of 1 does not cut PERSON7, and the static
      // field has no length at all.
      mapping.SetProfileNumber(0);
      mapping.FieldType[3] = wftPerson;
      mapping.FieldLength[3] = 1;
      mapping.FieldType[5] = wftStatic;
      mapping.FieldStaticValue[5] = "EML";
      break;
  }
  return mapping;
}

struct SmtpRow {
  const char* Label;
  MappingKind Mapping;
  const char* Name;
  // Matter 0042 and person PERSON7 are the same for every row, so only the name, address, type and
  // client vary.
  std::string Address;
  TRecipientType Type;
  const char* Client;
  TWDEmailEntry Expected;
  friend void PrintTo(const SmtpRow& row, std::ostream* os) { *os << row.Label; }
};

class WDSmtpEntry : public ::testing::TestWithParam<SmtpRow> {};

TEST_P(WDSmtpEntry, buildsSectionKeyAndValue) {
  const SmtpRow& row = GetParam();
  EXPECT_EQ(WDSmtpEmailEntry(MakeMapping(row.Mapping), row.Name, row.Address, row.Type, row.Client,
                             "0042", "PERSON7"),
            row.Expected);
}

// An at sign followed by 199 characters is 200 characters, exactly the limit the domain is cut to.
// The three extra characters are dropped from the section and from the address inside CN as well.
const std::string LongDomain = "@" + std::string(199, 'd');

// The section is EmailCodes plus the address from its first at sign, and the key is the part
// before that sign, a backslash and the type code. An address with no at sign becomes the whole
// section suffix and leaves the key's name part empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, WDSmtpEntry,
    ::testing::Values(
        SmtpRow{"example_to",
                MappingKind::Example,
                "Jane Roe",
                "jroe@example.test",
                rtTo,
                "ACME",
                {"EmailCodes @example.test", "jroe\\1",
                 "1>ACME\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\"}},
        SmtpRow{"bcc_code",
                MappingKind::NoFields,
                "Jane Roe",
                "jroe@example.test",
                rtBcc,
                "ACME",
                {"EmailCodes @example.test", "jroe\\3",
                 "PG>3\\FL>3\\CN>Jane Roe (jroe@example.test)\\"}},
        SmtpRow{"cc_code",
                MappingKind::NoFields,
                "Jane Roe",
                "jroe@example.test",
                rtCC,
                "ACME",
                {"EmailCodes @example.test", "jroe\\2",
                 "PG>3\\FL>2\\CN>Jane Roe (jroe@example.test)\\"}},
        SmtpRow{"originator_has_empty_type",
                MappingKind::Example,
                "Jane Roe",
                "jroe@example.test",
                rtOriginator,
                "ACME",
                {"EmailCodes @example.test", "jroe\\",
                 "1>ACME\\2>0042\\PG>3\\FL>\\CN>Jane Roe (jroe@example.test)\\"}},
        SmtpRow{
            "none_has_empty_type",
            MappingKind::NoFields,
            "Jane Roe",
            "jroe@example.test",
            rtNone,
            "ACME",
            {"EmailCodes @example.test", "jroe\\", "PG>3\\FL>\\CN>Jane Roe (jroe@example.test)\\"}},
        SmtpRow{"address_without_at",
                MappingKind::NoFields,
                "Ops",
                "postmaster",
                rtTo,
                "ACME",
                {"EmailCodes postmaster", "\\1", "PG>3\\FL>1\\CN>Ops (postmaster)\\"}},
        SmtpRow{"first_at_splits",
                MappingKind::NoFields,
                "X",
                "a@b@c",
                rtTo,
                "ACME",
                {"EmailCodes @b@c", "a\\1", "PG>3\\FL>1\\CN>X (a@b@c)\\"}},
        SmtpRow{"domain_cut_to_200_characters",
                MappingKind::NoFields,
                "X",
                "a" + LongDomain + "zzz",
                rtTo,
                "ACME",
                {"EmailCodes " + LongDomain, "a\\1", "PG>3\\FL>1\\CN>X (a" + LongDomain + ")\\"}},
        SmtpRow{"client_code_cut_at_its_start",
                MappingKind::ShortClient,
                "Jane Roe",
                "jroe@example.test",
                rtTo,
                "ACME-000123",
                {"EmailCodes @example.test", "jroe\\1",
                 "1>000123\\2>0042\\PG>3\\FL>1\\CN>Jane Roe (jroe@example.test)\\"}},
        SmtpRow{"static_and_person_fields_uncut",
                MappingKind::StaticAndPerson,
                "Jane Roe",
                "jroe@example.test",
                rtTo,
                "ACME",
                {"EmailCodes @example.test", "jroe\\1",
                 "3>PERSON7\\5>EML\\PG>1\\FL>1\\CN>Jane Roe (jroe@example.test)\\"}}),
    [](const auto& row) { return std::string(row.param.Label); });

// SectionSuffix runs from the first slash to the next one. CommonName is what follows the last
// /CN=, or the rest after the suffix when there is no marker.
struct X400Row {
  const char* Label;
  const char* Address;
  const char* SectionSuffix;
  const char* CommonName;
  friend void PrintTo(const X400Row& row, std::ostream* os) { *os << row.Label; }
};

class WDX400Entry : public ::testing::TestWithParam<X400Row> {};

TEST_P(WDX400Entry, splitsOrganisationAndCommonName) {
  const X400Row& row = GetParam();
  const TWDX400Address split = SplitWDX400Address(row.Address);
  EXPECT_EQ(split.SectionSuffix, row.SectionSuffix);
  EXPECT_EQ(split.CommonName, row.CommonName);
  const std::string cn = row.CommonName;
  // The X.400 entry uses the common name both as the key's name part and as the whole CN text,
  // with no address in brackets.
  EXPECT_EQ(
      WDX400EmailEntry(MakeMapping(MappingKind::Example), row.Address, rtCC, "ACME", "0042", "P"),
      (TWDEmailEntry{"EmailCodes " + std::string(row.SectionSuffix), cn + "\\2",
                     "1>ACME\\2>0042\\PG>3\\FL>2\\CN>" + cn + "\\"}));
}

// Text before the first slash is ignored. The marker is matched case-sensitively, so a lower-case
// cn= is not found. An address with no slash gives a lone slash and an empty name.
INSTANTIATE_TEST_SUITE_P(
    Rows, WDX400Entry,
    ::testing::Values(
        X400Row{"exchange_form", "/O=ORG/OU=SITE/CN=RECIPIENTS/CN=NAME", "/O=ORG", "NAME"},
        X400Row{"text_before_first_slash_dropped", "EX:/O=ORG/OU=SITE/CN=NAME", "/O=ORG", "NAME"},
        X400Row{"no_common_name_marker_keeps_rest", "/O=ORG/OU=SITE", "/O=ORG", "OU=SITE"},
        X400Row{"marker_is_case_sensitive", "/o=org/ou=site/cn=name", "/o=org", "ou=site/cn=name"},
        X400Row{"organisation_only", "/O=ORG", "/O=ORG", ""},
        X400Row{"no_slash_at_all", "JROE", "/", ""}),
    [](const auto& row) { return std::string(row.param.Label); });

}  // namespace
}  // namespace kavex
