// A mail classified through TOfficePropertyAccess and saved by the wrapper carries the add-in's
// properties as PS_PUBLIC_STRINGS named properties in the Outlook message file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "itemdata/OfficeTestSupport.h"
#include "platform/outlook/MsgFileReader.h"
#include "platform/windows/system/Guid.h"
#include "platform/windows/system/TempPath.h"
#include "src/itemdata/untSYSIMailItemWrapper.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"

namespace kavex::testing {
namespace {

namespace fs = std::filesystem;

// GUID of the PS_PUBLIC_STRINGS property set; every named property checked below must belong to
// it.
constexpr const char* kPublicStrings = "{00020329-0000-0000-C000-000000000046}";

class ClassifiedMsgFileTest : public OfficeTest {};

TEST_F(ClassifiedMsgFileTest, ClassificationTravelsAsNamedProperties) {
  // The same classification is run along both paths chosen by SetVisibleOfficeProps, and each must
  // produce the same set of named properties in its saved file.
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "visible path" : "hidden path");
    SetVisibleOfficeProps(visible);
    // The fixed GUID generator makes the KAVEX value predictable: the table below expects the GUID
    // ending in 1.
    TOfficePropertyAccess access(std::make_shared<platform::windows::FakeGuidGenerator>(1));
    const auto mail = NewMail();
    mail->SetTo("Ann Lee <ann@example.com>");
    mail->SetSubject("Lease renewal");
    mail->SetBody("Draft attached.");
    access.SetCaseOID(mail, 1234);
    access.SetContactOID(mail, 77);
    access.SetFirmGuid(mail, "{F1E2D3C4-0000-1111-2222-333344445555}");
    access.SetClientCode(mail, "ACME");
    access.SetCaseCode(mail, "L-7");
    access.SetCaseName(mail, "Acme lease");
    access.SetClientFileAs(mail, "Acme, Inc.");
    // Properties set through the wrapper go onto the same mail that the access object has already
    // written.
    auto wrapper = TSYSIMailItemWrapper::CreateFrom_MailItem(mail);
    wrapper->SetKavexSessionGUID("S-1");
    wrapper->SetClientOID(17);
    wrapper->SetSendToEMailManager(true);

    const fs::path path =
        fs::path(platform::windows::GetTempPath()) / (visible ? "visible.msg" : "hidden.msg");
    // Each path saves to its own file in the temp folder, and the file is removed at the end of
    // that pass.
    wrapper->SaveAsMsgFile(path.string());
    const auto file = outlook::testing::ReadMsgFile(path.string());
    EXPECT_TRUE(file.SizeErrors.empty());
    // The property read by tag 0x0037 must give back the subject set above, which shows the file
    // holds the ordinary mail fields as well.
    EXPECT_EQ(file.Message.Text(0x0037), "Lease renewal");

    struct Expected {
      const char* name;
      outlook::Variant value;
    };
    // Values written as text, the OIDs included, stay strings, while the client OID is stored as
    // the double 17.0 and the e-mail manager flag as a boolean.
    const Expected expected[] = {
        {"KAVEX", outlook::Variant("{00000000-0000-0000-0000-000000000001}")},
        {"KAVEXCASEOID", outlook::Variant("1234")},
        {"KAVEXCONTACTOID", outlook::Variant("77")},
        {"KAVEXFGUID", outlook::Variant("{F1E2D3C4-0000-1111-2222-333344445555}")},
        {"KAVEXCLIENTCODE", outlook::Variant("ACME")},
        {"KAVEXCASECODE", outlook::Variant("L-7")},
        {"KAVEXCASENAME", outlook::Variant("Acme lease")},
        {"KAVEXCLIENTFILEAS", outlook::Variant("Acme, Inc.")},
        {"KavexSessionGUID", outlook::Variant("S-1")},
        {"KPClient", outlook::Variant(17.0)},
        {"KavexEmailManager", outlook::Variant(true)},
    };
    // Checking the count means no named property may appear beyond these eleven, and the loop then
    // requires each one to be in the public strings set and in the lookup.
    EXPECT_EQ(file.Named.size(), std::size(expected));
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.name);
      const outlook::testing::MsgNamedValue* named = file.FindNamed(e.name);
      ASSERT_NE(named, nullptr);
      EXPECT_EQ(named->PropertySet, kPublicStrings);
      EXPECT_EQ(named->Value, e.value);
      EXPECT_TRUE(named->InLookup);
    }
    fs::remove(path);
  }
}

}  // namespace
}  // namespace kavex::testing
