// TSYSIMailItemWrapper on stand-in mail: constructors, write rules, mail type, hidden fallback,
// journal notes, sent-mail processing, defaults, toolbar removal and the logging kit marks.
#include "src/itemdata/untSYSIMailItemWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "itemdata/OfficeTestSupport.h"
#include "platform/logkit/LogKit.h"
#include "platform/windows/system/TempPath.h"
#include "runtime/Exceptions.h"

namespace kavex::testing {
namespace {

using outlook::MailItem;
using Lines = std::vector<std::string>;
using Wrapper = TSYSIMailItemWrapper;

// Points the logging kit at a file in the temp folder so that tests can check which wrapper
// methods wrote entry and exit marks, and in what order.
class WrapperTest : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    auto& kit = platform::logkit::CodeSiteManager();
    kit.DefaultDestination().SetViewerActive(false);
    kit.DefaultDestination().SetLogFile(
        {true, platform::windows::GetTempPath(), "wrapper-marks.csl", /*Append=*/false});
    FMarkFile = kit.DefaultDestination().LogFileFullPath();
    kit.SetEnabled(true);
  }
  // Switches the kit off and clears its log file settings before the base teardown, so no later
  // test writes into this file.
  void TearDown() override {
    auto& kit = platform::logkit::CodeSiteManager();
    kit.SetEnabled(false);
    kit.DefaultDestination().SetLogFile({});
    OfficeTest::TearDown();
  }

  // The entry and exit marks written since the last call, as "enter|text" and "exit|text".
  Lines Marks() {
    // Rereads the whole file on each call and skips the lines already returned. A line counts as a
    // mark only when it splits into exactly five tab-separated fields with enter or exit as the
    // second one; the mark's text is the fifth.
    std::ifstream in(FMarkFile);
    Lines marks;
    int index = 0;
    for (std::string line; std::getline(in, line); ++index) {
      if (index < FMarksRead) continue;
      std::vector<std::string> fields;
      std::stringstream parts(line);
      for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
      if (fields.size() == 5 && (fields[1] == "enter" || fields[1] == "exit")) {
        marks.push_back(fields[1] + "|" + fields[4]);
      }
    }
    // Every line is counted, mark or not, so the next call resumes just after the last line read.
    FMarksRead = index;
    return marks;
  }

  // Reads and discards the constructor's own marks, so a later Marks() call shows only the calls
  // under test.
  std::unique_ptr<Wrapper> Wrap(std::shared_ptr<MailItem> aMail) {
    auto wrapper = Wrapper::CreateFrom_MailItem(std::move(aMail));
    Marks();
    return wrapper;
  }

  // A sent mail in Sent Items (sent on the clock's now), as the add-in sees it after sending.
  std::shared_ptr<MailItem> SentCopy(const std::string& aSession, const std::string& aMessage) {
    // The session and message GUIDs are set before sending so that the copy carries them. The
    // handler on Sent Items catches the stored copy that Send adds there, and copy stays null if
    // no item is added.
    auto mail = NewMail();
    mail->SetTo("ann@example.com");
    SetVisible(*mail, "KavexSessionGUID", aSession);
    SetVisible(*mail, "KavexMessageGUID", aMessage);
    std::shared_ptr<MailItem> copy;
    FApp->GetNamespace("MAPI")
        ->GetDefaultFolder(outlook::olFolderSentMail)
        ->Items()
        ->ItemAdd()
        .Connect([&](const std::shared_ptr<outlook::OutlookItem>& item) {
          copy = std::dynamic_pointer_cast<MailItem>(item);
        });
    mail->Send();
    return copy;
  }

  // Full path as reported by the kit after the log file is set.
  std::filesystem::path FMarkFile;
  // Count of mark file lines already handed out by Marks().
  int FMarksRead = 0;
};

// Each of the three constructors keeps the very mail passed in and writes one entry and one exit
// mark under its own name.
TEST_F(WrapperTest, ConstructorsTakeOnlyAMail) {
  const auto mail = NewMail();
  EXPECT_EQ(Wrapper::CreateFrom_MailItem(mail)->MailItemIntf(), mail);
  EXPECT_EQ(Wrapper::CreateFrom_Inspector(mail->GetInspector())->MailItemIntf(), mail);
  EXPECT_EQ(Wrapper::CreateFromOleMailItem(mail)->MailItemIntf(), mail);
  EXPECT_EQ(Marks(), (Lines{"enter|TSYSIMailItemWrapper.CreateFrom_MailItem",
                            "exit|TSYSIMailItemWrapper.CreateFrom_MailItem",
                            "enter|TSYSIMailItemWrapper.CreateFrom_Inspector",
                            "exit|TSYSIMailItemWrapper.CreateFrom_Inspector",
                            "enter|TSYSIMailItemWrapper.CreateFromOleMailItem",
                            "exit|TSYSIMailItemWrapper.CreateFromOleMailItem"}));

  const auto appointment = NewAppointment();
  struct Case {
    const char* name;
    std::function<void()> create;
    const char* message;
  };
  // Anything that is not a mail, a null included, fails with an assertion error that names the
  // constructor and the unit.
  const Case cases[] = {
      {"inspector of an appointment",
       [&] { Wrapper::CreateFrom_Inspector(appointment->GetInspector()); },
       "TSYSIMailItemWrapper.CreateFrom_Inspector - Failed to aquire _MailItem Interface"},
      {"variant holding an appointment", [&] { Wrapper::CreateFromOleMailItem(appointment); },
       "TSYSIMailItemWrapper.CreateFromOleMailItem - Failed to aquire _MailItem Interface"},
      {"empty variant", [] { Wrapper::CreateFromOleMailItem(nullptr); },
       "TSYSIMailItemWrapper.CreateFromOleMailItem - Failed to aquire _MailItem Interface"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.create();
      ADD_FAILURE() << "construction must fail";
    } catch (const EAssertionFailed& error) {
      EXPECT_EQ(error.AssertMessage(), c.message);
      EXPECT_EQ(error.UnitName(), "untSYSIMailItemWrapper");
    }
  }
}

TEST_F(WrapperTest, MailItemType) {
  const auto sentOriginal = NewMail();  // submitted and sent, never stored: no entry id
  sentOriginal->SetTo("ann@example.com");
  sentOriginal->Send();
  struct Case {
    const char* name;
    std::shared_ptr<MailItem> mail;
    TMailItemType expected;
  };
  // A stored mail reads as mitReading, whether received or a sent copy; a mail being composed is
  // mitNew; one with no entry id, or a null mail, is mitInvalid.
  const Case cases[] = {
      {"being composed", NewMail(), mitNew},
      {"received", ReceivedMail(), mitReading},
      {"sent copy", SentCopy("S", "M"), mitReading},
      {"submitted without entry id", sentOriginal, mitInvalid},
      {"no mail", nullptr, mitInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wrap(c.mail)->GetMailItemType(), c.expected);
    EXPECT_EQ(Marks(), (Lines{"enter|TSYSIMailItemWrapper.GetMailItemType:",
                              "exit|TSYSIMailItemWrapper.GetMailItemType:"}));
  }
  // A wrapper over a null mail can be built, but using it raises EAccessViolation.
  EXPECT_THROW(Wrap(nullptr)->GetSubject(), EAccessViolation);
}

// One text property's getter and setter on the wrapper, bound through member pointers.
struct TextProperty {
  const char* name;
  std::function<std::string(Wrapper&)> get;
  std::function<void(Wrapper&, const std::string&)> set;
};

// Rule A: an empty value creates no property; a non-empty one creates a text property with display
// format 1 that is not added to the folder fields; an empty value then empties the existing
// property rather than deleting it.
TEST_F(WrapperTest, RuleAWritesEmptyTextOnlyIntoAnExistingProperty) {
  const TextProperty properties[] = {
      {"KavexSessionGUID", &Wrapper::GetKavexSessionGUID, &Wrapper::SetKavexSessionGUID},
      {"KavexMessageGUID", &Wrapper::GetKavexMessageGUID, &Wrapper::SetKavexMessageGUID},
      {"KavexID", &Wrapper::GetKavexID, &Wrapper::SetKavexID},
      {"KavexJournalInfo", &Wrapper::GetJournalInfoState, &Wrapper::SetJournalInfoState},
      {"KavexRecipientsInfo", &Wrapper::GetRecipientsInfoState, &Wrapper::SetRecipientsInfoState},
      {"KAVEXFGUID", &Wrapper::GetKavexFirmGuid, &Wrapper::SetKavexFirmGuid},
      {"KAVEXCASEOID", &Wrapper::GetKavexCaseOID, &Wrapper::SetKavexCaseOID},
      {"KAVEXCONTACTOID", &Wrapper::GetKavexContactOID, &Wrapper::SetKavexContactOID},
  };
  for (const TextProperty& p : properties) {
    SCOPED_TRACE(p.name);
    const auto mail = ReceivedMail();
    auto wrapper = Wrap(mail);
    p.set(*wrapper, "");
    EXPECT_EQ(VisibleOf(*mail, p.name), "<absent>") << "nothing to empty";
    EXPECT_EQ(p.get(*wrapper), "");
    p.set(*wrapper, "v-1");
    EXPECT_EQ(p.get(*wrapper), "v-1");
    const auto property = mail->UserProperties()->Find(p.name);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Type(), outlook::olText);
    EXPECT_EQ(property->DisplayFormat(), 1);
    EXPECT_FALSE(property->AddToFolderFields());
    p.set(*wrapper, "");
    EXPECT_EQ(VisibleOf(*mail, p.name), "") << "an existing property is emptied";
  }
}

// The flag reads false when the property is absent. Setting false with no property creates
// nothing, and setting true creates a yes/no property with display format 3.
TEST_F(WrapperTest, SendToEMailManagerIsAYesNoProperty) {
  const auto mail = ReceivedMail();
  auto wrapper = Wrap(mail);
  EXPECT_FALSE(wrapper->GetSendToEMailManager());
  wrapper->SetSendToEMailManager(false);
  EXPECT_EQ(mail->UserProperties()->Find("KavexEmailManager"), nullptr);
  wrapper->SetSendToEMailManager(true);
  const auto property = mail->UserProperties()->Find("KavexEmailManager");
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->Type(), outlook::olYesNo);
  EXPECT_EQ(property->DisplayFormat(), 3);
  // A new wrapper over the same mail reads true, so the flag lives on the mail, not in the
  // wrapper.
  EXPECT_TRUE(Wrap(mail)->GetSendToEMailManager());
  Marks();
  // On an existing property, false is written as a value instead of deleting the property; the
  // marks show the setter finds it through GetSendToEMailManagerUserProp and then GetUserProp.
  wrapper->SetSendToEMailManager(false);
  EXPECT_EQ(property->Value(), outlook::Variant(false));
  EXPECT_EQ(Marks(), (Lines{"enter|TSYSIMailItemWrapper.SetSendToEMailManager",
                            "enter|TSYSIMailItemWrapper.GetSendToEMailManagerUserProp",
                            "enter|TSYSIMailItemWrapper.GetUserProp - KavexEmailManager",
                            "exit|TSYSIMailItemWrapper.GetUserProp - KavexEmailManager",
                            "exit|TSYSIMailItemWrapper.GetSendToEMailManagerUserProp",
                            "exit|TSYSIMailItemWrapper.SetSendToEMailManager"}));
}

// Rule B: a number is stored as a double in a number property with display format 3, and 0 deletes
// the property or creates none.
TEST_F(WrapperTest, RuleBWritesNumbersAndZeroDeletes) {
  struct Case {
    const char* name;
    void (Wrapper::*set)(std::int32_t);
  };
  for (const Case& c :
       {Case{"KPDocType", &Wrapper::SetActionOID}, Case{"KPClient", &Wrapper::SetClientOID},
        Case{"KPMatter", &Wrapper::SetMatterOID}, Case{"KPTimeKeeper", &Wrapper::SetPersonOID}}) {
    SCOPED_TRACE(c.name);
    const auto mail = ReceivedMail();
    auto wrapper = Wrap(mail);
    (wrapper.get()->*c.set)(0);
    EXPECT_EQ(mail->UserProperties()->Count(), 0);
    (wrapper.get()->*c.set)(17);
    const auto property = mail->UserProperties()->Find(c.name);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Type(), outlook::olNumber);
    EXPECT_EQ(property->DisplayFormat(), 3);
    EXPECT_EQ(property->Value(), outlook::Variant(17.0));
    (wrapper.get()->*c.set)(0);
    EXPECT_EQ(mail->UserProperties()->Find(c.name), nullptr);
    (wrapper.get()->*c.set)(18);
    EXPECT_EQ(mail->UserProperties()->Find(c.name)->Value(), outlook::Variant(18.0))
        << "made again after its deletion cleared the cache";
  }
}

// Rule C: empty text deletes the property or creates none, and any other text is stored in a text
// property.
TEST_F(WrapperTest, RuleCWritesTextAndEmptyDeletes) {
  struct Case {
    const char* name;
    void (Wrapper::*set)(const std::string&);
  };
  for (const Case& c : {Case{"KAVEXCLIENTCODE", &Wrapper::SetClientCode},
                        Case{"KAVEXCASECODE", &Wrapper::SetMatterCode},
                        Case{"KAVEXCLIENTFILEAS", &Wrapper::SetKXNClientFileAs},
                        Case{"KAVEXCASENAME", &Wrapper::SetKXNCaseName},
                        Case{"KAVEXADVANCEDOFFICE", &Wrapper::SetKWTSetAdvancedOfficeFlag},
                        Case{"KAVEX", &Wrapper::SetKWTKavexTouchedItemFlag}}) {
    SCOPED_TRACE(c.name);
    const auto mail = ReceivedMail();
    auto wrapper = Wrap(mail);
    (wrapper.get()->*c.set)("");
    EXPECT_EQ(mail->UserProperties()->Count(), 0);
    (wrapper.get()->*c.set)("Acme");
    EXPECT_EQ(VisibleOf(*mail, c.name), "Acme");
    EXPECT_EQ(mail->UserProperties()->Find(c.name)->Type(), outlook::olText);
    (wrapper.get()->*c.set)("");
    EXPECT_EQ(VisibleOf(*mail, c.name), "<absent>");
    const std::string name = c.name;
    // The marks show that an empty value goes straight to RemoveUserProp, while a value is written
    // through GetUserProp, which finds or creates the property.
    EXPECT_EQ(Marks(), (Lines{"enter|TSYSIMailItemWrapper.RemoveUserProp - " + name,
                              "exit|TSYSIMailItemWrapper.RemoveUserProp - " + name,
                              "enter|TSYSIMailItemWrapper.GetUserProp - " + name,
                              "exit|TSYSIMailItemWrapper.GetUserProp - " + name,
                              "enter|TSYSIMailItemWrapper.RemoveUserProp - " + name,
                              "exit|TSYSIMailItemWrapper.RemoveUserProp - " + name}));
  }
}

// The wrapper keeps the property object it found or made and uses it for later reads instead of
// looking it up again.
TEST_F(WrapperTest, CachedPropertyIsUsedForLaterAccesses) {
  const auto mail = ReceivedMail();
  auto wrapper = Wrap(mail);
  wrapper->SetKavexID("first");
  mail->UserProperties()->Find("KavexID")->Delete();  // behind the wrapper's back
  // After a deletion outside the wrapper, the kept object raises an OLE error on read, while a new
  // wrapper that has no kept object finds nothing and returns empty text.
  EXPECT_THROW(wrapper->GetKavexID(), outlook::EOleException);
  EXPECT_EQ(Wrap(mail)->GetKavexID(), "");
}

// The user property is used when it holds text. When it is absent or empty, the hidden named
// property is used, and with neither the result is empty.
TEST_F(WrapperTest, CaseAndContactOIDFallBackToTheHiddenProperty) {
  struct Case {
    const char* name;
    std::function<void(MailItem&, const std::string&)> seed;
    const char* expected;
  };
  const Case cases[] = {
      {"user property holds the text",
       [](MailItem& m, const std::string& n) { SetVisible(m, n, "77"); }, "77"},
      {"no user property", [](MailItem& m, const std::string& n) { SetHidden(m, n, "42"); }, "42"},
      {"user property holds the empty text",
       [](MailItem& m, const std::string& n) {
         // Outlook finds user properties whatever their letter case; named properties keep it.
         std::string mixed = n;
         // Only the first letter keeps its case, so the visible name differs from the hidden one,
         // yet it is still found as the same user property.
         std::transform(mixed.begin() + 1, mixed.end(), mixed.begin() + 1,
                        [](char ch) { return static_cast<char>(std::tolower(ch)); });
         SetVisible(m, mixed, "");
         SetHidden(m, n, "42");
       },
       "42"},
      {"neither", [](MailItem&, const std::string&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mail = ReceivedMail();
    c.seed(*mail, "KAVEXCASEOID");
    c.seed(*mail, "KAVEXCONTACTOID");
    auto wrapper = Wrap(mail);
    EXPECT_EQ(wrapper->GetKavexCaseOID(), c.expected);
    EXPECT_EQ(wrapper->GetKavexContactOID(), c.expected);
  }
  Wrap(ReceivedMail())->GetKavexCaseOID();
  // Even when neither property exists, the only marks are those of the user property lookup.
  EXPECT_EQ(Marks(), (Lines{"enter|TSYSIMailItemWrapper.GetKavexCaseOID:",
                            "enter|TSYSIMailItemWrapper.GetKavexCaseOIDUserProp",
                            "enter|TSYSIMailItemWrapper.GetUserProp - KAVEXCASEOID",
                            "exit|TSYSIMailItemWrapper.GetUserProp - KAVEXCASEOID",
                            "exit|TSYSIMailItemWrapper.GetKavexCaseOIDUserProp",
                            "exit|TSYSIMailItemWrapper.GetKavexCaseOID:"}));
}

// The subject is included only when it is not blank, and then exactly as it stands. The body is
// cut to its first 200 UTF-16 units and then trimmed of trailing blanks, with leading blanks kept.
// The two parts are joined by CR LF.
TEST_F(WrapperTest, NotesForJournal) {
  const std::string a199(199, 'a');
  struct Case {
    const char* name;
    std::string subject;
    std::string body;
    std::string expected;
  };
  // The cut comes before the trim. With 199 letters and then a CR, the CR is unit 200 and gets
  // trimmed; 198 letters and then CR LF keep both breaks, which are trimmed. Each accented letter
  // is one unit, so 200 of 201 remain. The emoji would need units 200 and 201, so it is dropped
  // whole rather than split.
  const Case cases[] = {
      {"nothing", "", "", ""},
      {"blank subject", "   ", "Hello", "Description: Hello"},
      {"subject only", "Re: lease", "", "Subject: Re: lease"},
      {"subject kept untrimmed", " Re: lease", "", "Subject:  Re: lease"},
      {"both", "Re: lease", "Draft attached.\r\n\r\n",
       "Subject: Re: lease\r\nDescription: Draft attached."},
      {"leading spaces of the body stay", "", "  Hi", "Description:   Hi"},
      {"blank body", "S", " \r\n\t\r\n", "Subject: S"},
      {"200 units", "", std::string(250, 'b'), "Description: " + std::string(200, 'b')},
      {"200th unit is a CR", "", a199 + "\rtail", "Description: " + a199},
      {"line break at 199 and 200", "", std::string(198, 'a') + "\r\n" + "tail",
       "Description: " + std::string(198, 'a')},
      {"a character past 200 units is cut", "", std::string(200, 'x') + "\xC3\xA9",
       "Description: " + std::string(200, 'x')},
      {"accents count one unit", "",
       [] {
         std::string s;
         for (int i = 0; i < 201; ++i) s += "\xC3\xA9";
         return s;
       }(),
       [] {
         std::string s = "Description: ";
         for (int i = 0; i < 200; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"surrogate pair is not split", "", a199 + "\xF0\x9F\x98\x80", "Description: " + a199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mail = NewMail();
    mail->SetSubject(c.subject);
    mail->SetBody(c.body);
    EXPECT_EQ(Wrap(mail)->NotesForJournal(), c.expected);
  }
  Marks();
  // A blank mail still reads its subject and body once each, and nothing else writes a mark.
  Wrap(NewMail())->NotesForJournal();
  EXPECT_EQ(
      Marks(),
      (Lines{"enter|TSYSIMailItemWrapper.GetSubject:", "exit|TSYSIMailItemWrapper.GetSubject:",
             "enter|TSYSIMailItemWrapper.GetBody:", "exit|TSYSIMailItemWrapper.GetBody:"}));
}

// A sent copy is processed only when its session GUID equals the given one exactly and its message
// GUID is not yet in the list, where letter case is ignored. The GUID is then appended, so a
// second call returns false.
TEST_F(WrapperTest, ToBeProcessedAsSentOncePerMessageOfThisSession) {
  std::vector<std::string> processed = {"{OTHER}"};
  const auto copy = SentCopy("S-1", "{M-1}");
  auto wrapper = Wrap(copy);
  EXPECT_FALSE(wrapper->ToBeProcessedAsSent("s-1", processed)) << "the session is case-sensitive";
  EXPECT_TRUE(wrapper->ToBeProcessedAsSent("S-1", processed));
  EXPECT_EQ(processed, (std::vector<std::string>{"{OTHER}", "{M-1}"}));
  EXPECT_FALSE(wrapper->ToBeProcessedAsSent("S-1", processed));
  EXPECT_EQ(processed.size(), 2u);

  std::vector<std::string> lowerCase = {"{m-1}"};
  EXPECT_FALSE(wrapper->ToBeProcessedAsSent("S-1", lowerCase)) << "the list ignores letter case";

  // A mail whose SentOn is 0 is not processed, even with the right session and an empty list.
  outlook::IncomingMail undated;
  undated.Subject = "no date";
  undated.SentOn = 0;
  const auto mail = FApp->DeliverMail(undated);
  SetVisible(*mail, "KavexSessionGUID", "S-1");
  std::vector<std::string> empty;
  EXPECT_FALSE(Wrap(mail)->ToBeProcessedAsSent("S-1", empty)) << "not sent after the zero date";

  Marks();
  EXPECT_TRUE(Wrap(SentCopy("S-1", "{M-2}"))->ToBeProcessedAsSent("S-1", processed));
  const Lines marks = Marks();
  EXPECT_EQ(marks.front(), "enter|TSYSIMailItemWrapper.ToBeProcessedAsSent");
  // The exit mark writes the result as -1 for true and 0 for false.
  EXPECT_EQ(marks.back(), "exit|TSYSIMailItemWrapper.ToBeProcessedAsSent - result = -1");
  wrapper->ToBeProcessedAsSent("S-1", processed);
  EXPECT_EQ(Marks().back(), "exit|TSYSIMailItemWrapper.ToBeProcessedAsSent - result = 0");
}

// Only properties that already exist are reset: the flag becomes false, the four GUID and state
// texts become empty, and KavexID keeps its value.
TEST_F(WrapperTest, SetDefaultValuesOnNewEmptiesOnlyWhatExists) {
  const auto bare = NewMail();
  Wrap(bare)->SetDefaultValuesOnNew();
  EXPECT_EQ(bare->UserProperties()->Count(), 0);

  const auto used = NewMail();
  auto wrapper = Wrap(used);
  wrapper->SetSendToEMailManager(true);
  wrapper->SetKavexSessionGUID("S");
  wrapper->SetKavexMessageGUID("M");
  wrapper->SetJournalInfoState("J");
  wrapper->SetRecipientsInfoState("R");
  wrapper->SetKavexID("kept");
  wrapper->SetDefaultValuesOnNew();
  EXPECT_EQ(used->UserProperties()->Find("KavexEmailManager")->Value(), outlook::Variant(false));
  for (const char* name :
       {"KavexSessionGUID", "KavexMessageGUID", "KavexJournalInfo", "KavexRecipientsInfo"}) {
    EXPECT_EQ(VisibleOf(*used, name), "") << name;
  }
  EXPECT_EQ(VisibleOf(*used, "KavexID"), "kept");
}

// Reading the plain text turns an HTML mail into a plain-text one, and the text returned equals
// Body as read before the switch.
TEST_F(WrapperTest, BodyPlainTextSwitchesTheMailToPlainText) {
  const auto mail = NewMail();
  mail->SetHTMLBody("<html><body><p>Hello <b>there</b></p></body></html>");
  auto wrapper = Wrap(mail);
  EXPECT_EQ(wrapper->GetBodyFormat(), outlook::olFormatHTML);
  const std::string body = mail->Body();
  EXPECT_EQ(wrapper->GetBodyPlainText(), body);
  EXPECT_EQ(mail->BodyFormat(), outlook::olFormatPlain);
}

// Only a bar named exactly Kavex is removed, letter case included. The test's bars start at index
// 4, so the first three were already there and stay, with Menu Bar first.
TEST_F(WrapperTest, RemoveKavexToolbarDeletesTheBarNamedExactlyKavex) {
  struct Case {
    const char* name;
    Lines added;
    Lines left;
  };
  const Case cases[] = {
      {"exact name", {"Kavex Tools", "Kavex", "Other"}, {"Kavex Tools", "Other"}},
      {"other letter case stays", {"kavex"}, {"kavex"}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mail = NewMail();
    const auto bars = mail->GetInspector()->CommandBars();
    for (const std::string& name : c.added) bars->Add(name);
    Wrap(mail)->RemoveKavexToolbar();
    Lines names;
    for (int i = 4; i <= bars->Count(); ++i) names.push_back(bars->Item(i)->Name());
    EXPECT_EQ(names, c.left);
    EXPECT_EQ(bars->Item(1)->Name(), "Menu Bar");
  }
}

// The getters read the mail's own fields on every call, and both the sent and the received time
// equal the test clock.
TEST_F(WrapperTest, MailFieldsAreReadFromTheMail) {
  const auto mail = ReceivedMail();
  auto wrapper = Wrap(mail);
  EXPECT_EQ(wrapper->GetEntryID(), mail->EntryID());
  EXPECT_EQ(wrapper->GetSubject(), "Lease renewal");
  EXPECT_EQ(wrapper->GetBody(), "Please see the draft.");
  EXPECT_EQ(wrapper->GetSenderName(), "Ben Client");
  EXPECT_EQ(wrapper->GetSenderEmailAddress(), "ben@client.test");
  EXPECT_EQ(wrapper->GetReceivedByName(), mail->ReceivedByName());
  EXPECT_EQ(wrapper->GetSentOn(), FClock);
  EXPECT_EQ(wrapper->GetReceivedTime(), FClock);
  mail->SetSubject("Changed");
  EXPECT_EQ(wrapper->GetSubject(), "Changed") << "nothing is cached";
}

}  // namespace
}  // namespace kavex::testing
