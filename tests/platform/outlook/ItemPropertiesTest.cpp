// Item properties on both paths: user properties (visible) and the PropertyAccessor (hidden).
#include <gtest/gtest.h>

#include "OutlookTestSupport.h"

namespace kavex::platform::outlook::testing {
namespace {

// The members initialise in declaration order. clock_ exists before app_ takes its address, and
// mail_ is made from app_.
class ItemPropertiesTest : public ::testing::Test {
 protected:
  TDateTime clock_ = EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
  std::shared_ptr<MemoryApplication> app_ = MakeTestApplication(&clock_);
  std::shared_ptr<MailItem> mail_ = NewMail(*app_);
};

TEST_F(ItemPropertiesTest, UserPropertyIsAlsoANamedPropertyButHiddenOneIsNoUserProperty) {
  // The arguments after the type are AddToFolderFields and DisplayFormat, as the type-and-format
  // test checks.
  auto visible = mail_->UserProperties()->Add("KAVEXCASEOID", olText, false, 1);
  visible->SetValue(Variant("42"));
  auto accessor = mail_->PropertyAccessor();
  // This property is written only through the accessor, under the public-strings namespace, so it
  // never appears as a user property.
  accessor->SetProperty(PublicStringsSchemaName("KAVEXFGUID"), Variant("{FIRM}"));

  // A user property can also be read through the accessor under its schema name.
  EXPECT_EQ(accessor->GetProperty(PublicStringsSchemaName("KAVEXCASEOID")), Variant("42"));
  EXPECT_EQ(mail_->UserProperties()->Find("KAVEXFGUID"), nullptr);
  EXPECT_EQ(mail_->UserProperties()->Count(), 1);
  // GetProperties answers one value per name, in the order the names were given.
  const auto values = accessor->GetProperties(
      {PublicStringsSchemaName("KAVEXCASEOID"), PublicStringsSchemaName("KAVEXFGUID")});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], Variant("42"));
  EXPECT_EQ(values[1], Variant("{FIRM}"));

  // The accessor writes the same MAPI property the user property shows.
  accessor->SetProperty(PublicStringsSchemaName("KAVEXCASEOID"), Variant("7"));
  // The lower-case lookup still finds "KAVEXCASEOID", so Find ignores case.
  EXPECT_EQ(mail_->UserProperties()->Find("kavexcaseoid")->Value(), Variant("7"));
}

TEST_F(ItemPropertiesTest, AbsentHiddenPropertyIsAnErrorElementOrAnException) {
  const std::string name = PublicStringsSchemaName("KAVEX");
  auto accessor = mail_->PropertyAccessor();

  // An absent name fills its slot with an error value rather than throwing. The other calls below
  // throw with the same code.
  const auto values = accessor->GetProperties({name});
  ASSERT_EQ(values.size(), 1u);
  ASSERT_TRUE(values[0].IsError());
  EXPECT_EQ(values[0].ErrorCode(), hresult::PropertyNotFound);

  try {
    accessor->GetProperty(name);
    FAIL() << "GetProperty of an absent property did not raise";
  } catch (const EOleException& error) {
    EXPECT_EQ(error.ErrorCode(), hresult::PropertyNotFound);
    EXPECT_EQ(std::string(error.what()),
              "The property \"" + name + "\" is unknown or cannot be found.");
  }
  EXPECT_EQ(ErrorCodeOf([&] { accessor->DeleteProperty(name); }), hresult::PropertyNotFound);
  // Converting that error element to text raises EConvertError.
  EXPECT_THROW(values[0].ToText(), kavex::EConvertError);
}

TEST_F(ItemPropertiesTest, HiddenPropertyDeletesAndTypeSuffixConvertsAndSelects) {
  auto accessor = mail_->PropertyAccessor();
  const std::string plain = PublicStringsSchemaName("KPCount");
  // The 0x001F suffix (Unicode text) turns the integer 12 into the text "12". A read with the
  // 0x0003 (integer) suffix finds nothing, so the suffix also picks the stored type.
  accessor->SetProperty(plain + "/0x0000001F", Variant(std::int32_t{12}));
  EXPECT_EQ(accessor->GetProperty(plain), Variant("12"));
  EXPECT_EQ(ErrorCodeOf([&] { accessor->GetProperty(plain + "/0x00000003"); }),
            hresult::PropertyNotFound);
  accessor->DeleteProperty(plain);
  EXPECT_TRUE(accessor->GetProperties({plain})[0].IsError());
  // An empty Variant cannot be written and is refused as InvalidArg, not taken as a delete.
  EXPECT_EQ(ErrorCodeOf([&] { accessor->SetProperty(plain, Variant()); }), hresult::InvalidArg);
  // On a mail item this tagged name is refused as InvalidArg. The recipient test reads a tagged
  // name successfully.
  EXPECT_EQ(ErrorCodeOf([&] { accessor->GetProperty(ProptagSchemaName(0x0037001F)); }),
            hresult::InvalidArg);
  // A string that is no schema name gives an error element from GetProperties, not an exception.
  EXPECT_EQ(accessor->GetProperties({"not a schema name"})[0].ErrorCode(), hresult::InvalidArg);
}

TEST_F(ItemPropertiesTest, UserPropertyKeepsTypeFormatAndConvertsValues) {
  struct Case {
    const char* name;
    int type;
    Variant written;
    Variant read;
  };
  const Case cases[] = {
      {"text from integer", olText, Variant(std::int32_t{12}), Variant("12")},
      {"number from text", olNumber, Variant("12.5"), Variant(12.5)},
      {"yes/no from text", olYesNo, Variant("True"), Variant(true)},
      {"integer from number", olInteger, Variant(7.0), Variant(std::int32_t{7})},
  };
  // Each case gets the next DisplayFormat, 1 to 4, so one property's format cannot pass for
  // another's.
  int format = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto property = mail_->UserProperties()->Add(c.name, c.type, true, format);
    property->SetValue(c.written);
    EXPECT_EQ(property->Value(), c.read);
    EXPECT_EQ(property->Type(), c.type);
    EXPECT_EQ(property->DisplayFormat(), format);
    EXPECT_TRUE(property->AddToFolderFields());
    ++format;
  }
  auto number = mail_->UserProperties()->Find("number from text");
  // A value that cannot convert raises TypeMismatch and leaves the earlier 12.5 in place.
  EXPECT_EQ(ErrorCodeOf([&] { number->SetValue(Variant("twelve")); }), hresult::TypeMismatch);
  EXPECT_EQ(number->Value(), Variant(12.5));
  // Adding an existing name with another type is a Collision. The same name in other case with the
  // same type returns the existing property and its value 12.5.
  EXPECT_EQ(ErrorCodeOf([&] { mail_->UserProperties()->Add("number from text", olText); }),
            hresult::Collision);
  EXPECT_EQ(mail_->UserProperties()->Add("Number From Text", olNumber)->Value(), Variant(12.5));
  // Type 5 is not accepted and raises InvalidArg.
  EXPECT_EQ(ErrorCodeOf([&] { mail_->UserProperties()->Add("date", 5); }), hresult::InvalidArg);
}

TEST_F(ItemPropertiesTest, DeletedUserPropertyLeavesBothPaths) {
  auto property = mail_->UserProperties()->Add("KavexEmailManager", olYesNo, false, 3);
  property->SetValue(Variant(true));
  // Deleting removes the property from both the user-property collection and the accessor path.
  property->Delete();
  EXPECT_EQ(mail_->UserProperties()->Find("KavexEmailManager"), nullptr);
  EXPECT_TRUE(mail_->PropertyAccessor()
                  ->GetProperties({PublicStringsSchemaName("KavexEmailManager")})[0]
                  .IsError());
  EXPECT_EQ(ErrorCodeOf([&] { property->Value(); }), hresult::ObjectDeleted);
  // The old object now raises ObjectDeleted. Index 1 is BadIndex because the collection is empty
  // again.
  EXPECT_EQ(ErrorCodeOf([&] { mail_->UserProperties()->Item(1); }), hresult::BadIndex);
}

TEST_F(ItemPropertiesTest, FlagWordOfDispatchId107IsReadAndWrittenLateBound) {
  auto property = mail_->UserProperties()->Add("KAVEX", olText, false, 1);
  // A freshly added property has the PrintSaveAs bit set in its flag word.
  const Variant flags = property->Invoke(kDispIdUserPropertyFlags, DISPATCH_PROPERTYGET_FLAG);
  ASSERT_EQ(flags.kind(), Variant::Kind::Integer);
  EXPECT_EQ(flags.ToInteger() & kUserPropertyFlagPrintSaveAs, kUserPropertyFlagPrintSaveAs);

  // Writing the flag word back without that bit clears it.
  property->Invoke(kDispIdUserPropertyFlags, DISPATCH_PROPERTYPUT_FLAG,
                   {Variant(flags.ToInteger() & ~kUserPropertyFlagPrintSaveAs)});
  EXPECT_EQ(property->Invoke(kDispIdUserPropertyFlags, DISPATCH_PROPERTYGET_FLAG),
            Variant(flags.ToInteger() & ~kUserPropertyFlagPrintSaveAs));
  // The flag word belongs to the property: a fresh object for it answers the same.
  EXPECT_EQ(mail_->UserProperties()
                    ->Find("KAVEX")
                    ->Invoke(kDispIdUserPropertyFlags, DISPATCH_PROPERTYGET_FLAG)
                    .ToInteger() &
                kUserPropertyFlagPrintSaveAs,
            0);
  // The value can also be written late-bound under its own dispatch id.
  property->Invoke(kDispIdUserPropertyValue, DISPATCH_PROPERTYPUT_FLAG, {Variant("-")});
  EXPECT_EQ(property->Value(), Variant("-"));
  // Dispatch id 108 is unknown, and a put with no argument is an InvalidArg.
  EXPECT_EQ(ErrorCodeOf([&] { property->Invoke(108, DISPATCH_PROPERTYGET_FLAG); }),
            hresult::MemberNotFound);
  EXPECT_EQ(ErrorCodeOf(
                [&] { property->Invoke(kDispIdUserPropertyFlags, DISPATCH_PROPERTYPUT_FLAG, {}); }),
            hresult::InvalidArg);
}

TEST_F(ItemPropertiesTest, RecipientAnswersItsSmtpAddressBySchemaName) {
  // "Name <address>" is split into display name and address, and the type defaults to olTo.
  mail_->Recipients()->Add("Ann Lee <ann@example.com>");
  mail_->Recipients()->Add("Bob");  // a name that did not resolve to an address
  auto ann = mail_->Recipients()->Item(1);
  EXPECT_EQ(ann->Type(), olTo);
  EXPECT_EQ(ann->Name(), "Ann Lee");
  // The Unicode (001F) and 8-bit (001E) tags for the same id both answer the address.
  for (std::uint32_t tag : {0x39FE001Fu, 0x39FE001Eu}) {
    EXPECT_EQ(ann->PropertyAccessor()->GetProperty(ProptagSchemaName(tag)),
              Variant("ann@example.com"));
  }
  auto bob = mail_->Recipients()->Item(2);
  EXPECT_EQ(
      ErrorCodeOf([&] { bob->PropertyAccessor()->GetProperty(ProptagSchemaName(0x39FE001F)); }),
      hresult::PropertyNotFound);
  // Recipient indices start at 1, so 3 is past the two recipients.
  EXPECT_EQ(ErrorCodeOf([&] { mail_->Recipients()->Item(3); }), hresult::BadIndex);
  mail_->Recipients()->Remove(1);
  // After Remove(1), the earlier object for Ann raises ObjectDeleted, and Bob moves to index 1.
  EXPECT_EQ(ErrorCodeOf([&] { ann->Name(); }), hresult::ObjectDeleted);
  EXPECT_EQ(mail_->Recipients()->Item(1)->Name(), "Bob");
}

// The GUID is matched regardless of case: lower-case c000 is accepted. A missing name, a cut GUID,
// an upper-case scheme and a proptag without its four type digits are all refused.
TEST(SchemaNameTest, ReadsBothNamespacesAndRejectsMalformedNames) {
  const auto named = ParseSchemaName(
      "http://schemas.microsoft.com/mapi/string/{00020329-0000-0000-c000-000000000046}/KAVEX");
  ASSERT_TRUE(named);
  const auto& name = std::get<StringPropertyName>(*named);
  EXPECT_EQ(name.PropertySet, kPSPublicStrings);
  EXPECT_EQ(name.Name, "KAVEX");
  // A name without a type suffix leaves Type empty.
  EXPECT_FALSE(name.Type);

  const auto tagged = ParseSchemaName(ProptagSchemaName(0x39FE001F));
  ASSERT_TRUE(tagged);
  EXPECT_EQ(std::get<TaggedPropertyName>(*tagged).Id, 0x39FE);
  EXPECT_EQ(std::get<TaggedPropertyName>(*tagged).Type, 0x001F);

  for (const char* bad :
       {"http://schemas.microsoft.com/mapi/string/{00020329-0000-0000-C000-000000000046}/",
        "http://schemas.microsoft.com/mapi/string/{00020329-0000-0000-C000}/KAVEX",
        "HTTP://schemas.microsoft.com/mapi/string/{00020329-0000-0000-C000-000000000046}/KAVEX",
        "http://schemas.microsoft.com/mapi/proptag/0x39FE", "urn:schemas:httpmail:subject"}) {
    EXPECT_FALSE(ParseSchemaName(bad)) << bad;
  }
}

}  // namespace
}  // namespace kavex::platform::outlook::testing
