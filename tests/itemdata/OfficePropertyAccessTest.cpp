// TOfficePropertyAccess on stand-in mail, appointment and task items: touching, reads and writes on
// both paths, the saves and every log line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "itemdata/OfficeTestSupport.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/Guid.h"
#include "runtime/Exceptions.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "tests/support/DamagedRegistry.h"

namespace kavex::testing {
namespace {

using outlook::AppointmentItem;
using outlook::MailItem;
using outlook::OutlookItem;
using outlook::TaskItem;
using Lines = std::vector<std::string>;

// This is the first GUID that a FakeGuidGenerator seeded with 1 hands out. The tests expect the
// generator's second GUID to have the same form but end in 2, as the appointment-and-task test
// shows.
constexpr const char* kGuid1 = "{00000000-0000-0000-0000-000000000001}";
// This is a mark that differs from kGuid1. It plays the GUID that an earlier session left on an
// item, and the tests check that TouchItem keeps it and returns it unchanged.
constexpr const char* kOtherGuid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";

// Every NewGuid call on this generator throws. That drives TouchItem down its path with no GUID,
// where it must neither fail nor save.
class ThrowingGuids final : public platform::windows::IGuidGenerator {
 public:
  // The exception never reaches the test. TouchItem catches it and carries on with the empty text
  // (see TouchItemWithoutAGuidWritesTheEmptyText).
  platform::windows::TGUID NewGuid() override { throw std::runtime_error("no entropy"); }
};

// This fixture adds a factory and the Touched helper to OfficeTest. FLog, FSaves, FRegistry and
// the SetVisible, SetHidden, VisibleOf and HiddenOf helpers used below all come from OfficeTest.
class PropertyAccessTest : public OfficeTest {
 protected:
  // Each call builds a new object with its own generator seeded with 1. So the first GUID of every
  // fresh access is kGuid1, and the registry flag is read again as it stands at that moment.
  std::unique_ptr<TOfficePropertyAccess> MakeAccess() {
    return std::make_unique<TOfficePropertyAccess>(
        std::make_shared<platform::windows::FakeGuidGenerator>(1));
  }

  // Marks the item as another session did (KAVEX holds a GUID), stores it and forgets the saves
  // and log lines that took.
  template <class TItem>
  std::shared_ptr<TItem> Touched(std::shared_ptr<TItem> aItem) {
    // A visible KAVEX that holds a GUID is what makes a mail count as touched. Without it, gated
    // mail reads return the empty result.
    SetVisible(*aItem, "KAVEX", kOtherGuid);
    aItem->Save();
    // Clearing the count and log after the Save means the later checks see only the saves and
    // lines of the call under test. Without this, FSaves would start at 1.
    FSaves = 0;
    FLog.Lines.clear();
    return aItem;
  }
};

// The property name is appended unchanged, after a slash, to the fixed schema path of the
// public-strings set. Its case is kept as given.
TEST(PublicStringSchemaName, NamesThePublicStringsPropertySet) {
  EXPECT_EQ(PublicStringSchemaName("KAVEXCASEOID"),
            "http://schemas.microsoft.com/mapi/string/{00020329-0000-0000-C000-000000000046}/"
            "KAVEXCASEOID");
}

// VisibleOfficeProps is read only when the access object is built. Only an integer value of 1
// under the KavexHubMaint key yields true. A missing key, a key with no value, a 0 and the text
// "True" all read as false, so a string value never counts as a Boolean here.
TEST_F(PropertyAccessTest, VisibleOfficePropsIsReadOnceAtConstruction) {
  struct Case {
    const char* name;
    std::function<void(platform::windows::TRegistry&)> seed;
    bool expected;
  };
  const Case cases[] = {
      {"no key", [](platform::windows::TRegistry&) {}, false},
      {"key without value",
       [](platform::windows::TRegistry& r) { r.OpenKey("\\Software\\Kavex\\KavexHubMaint", true); },
       false},
      {"DWORD 1",
       [](platform::windows::TRegistry& r) {
         r.OpenKey("\\Software\\Kavex\\KavexHubMaint", true);
         r.WriteInteger("VisibleOfficeProps", 1);
       },
       true},
      {"DWORD 0",
       [](platform::windows::TRegistry& r) {
         r.OpenKey("\\Software\\Kavex\\KavexHubMaint", true);
         r.WriteInteger("VisibleOfficeProps", 0);
       },
       false},
      {"text is not a Boolean",
       [](platform::windows::TRegistry& r) {
         r.OpenKey("\\Software\\Kavex\\KavexHubMaint", true);
         r.WriteString("VisibleOfficeProps", "True");
       },
       false},
  };
  // Each case builds a fresh access, because a value already read is never looked up again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::windows::TRegistry registry;
    // The key is deleted first so that the value a previous case wrote cannot leak into this one.
    registry.DeleteKey("\\Software\\Kavex\\KavexHubMaint");
    c.seed(registry);
    EXPECT_EQ(MakeAccess()->UseVisiblePropsOnly(), c.expected);
  }
  // This object is built before the flag is set, so it has already captured false.
  const auto access = MakeAccess();
  SetVisibleOfficeProps(true);
  EXPECT_FALSE(access->UseVisiblePropsOnly()) << "a change waits for the next start";
  EXPECT_TRUE(access->ImmediateSave());
  // Only a new object picks the change up.
  EXPECT_TRUE(MakeAccess()->UseVisiblePropsOnly());
}

// A store that cannot be read must not make construction throw. The flag falls back to false, and
// exactly one message with a fixed prefix is logged.
TEST_F(PropertyAccessTest, DamagedRegistryFileReadsAsHiddenPathAndIsLogged) {
  test::DamagedRegistry damaged;
  platform::windows::SetDefaultRegistryStore(&damaged.Store());
  std::unique_ptr<TOfficePropertyAccess> access;
  EXPECT_NO_THROW(access = MakeAccess());
  // The default store is put back before any ASSERT. An ASSERT returns from the test early, which
  // would otherwise leave the damaged store in place for later tests.
  platform::windows::SetDefaultRegistryStore(&FRegistry);
  ASSERT_NE(access, nullptr);
  EXPECT_FALSE(access->UseVisiblePropsOnly());
  // The log line carries the reason after the colon, so only its prefix is compared.
  ASSERT_EQ(FLog.Messages().size(), 1u);
  EXPECT_TRUE(
      FLog.Messages()[0].starts_with("Registry unreadable, VisibleOfficeProps read as False: "))
      << FLog.Messages()[0];
}

// On a new mail, TouchItem generates a GUID, logs it inside the GenerateGuid enter/exit pair,
// writes it as the visible KAVEX and then saves. Lines are tagged "En|" on entry, "Ex|" on exit
// and "Log|" for messages, and FLog.Messages() returns only the messages.
TEST_F(PropertyAccessTest, TouchItemMarksANewMailOnceAndSavesIt) {
  const auto access = MakeAccess();
  const auto mail = NewMail();
  EXPECT_EQ(access->TouchItem(mail), kGuid1);
  EXPECT_EQ(FLog.Lines,
            (Lines{"En|OfficePropertyAccess.TouchItem(Item: MailItem)",
                   "En|OfficePropertyAccess.GenerateGuid", std::string("Log|") + kGuid1,
                   "Ex|OfficePropertyAccess.GenerateGuid", "Log|...MI.UserProperties TouchItem",
                   "Log|...MI.Save", "Ex|OfficePropertyAccess.TouchItem(Item: MailItem)"}));
  EXPECT_EQ(FSaves, 1);
  const auto property = mail->UserProperties()->Find("KAVEX");
  ASSERT_NE(property, nullptr);
  // The mark is a text property shown with display format 1 and kept out of the folder fields.
  EXPECT_EQ(property->Type(), outlook::olText);
  EXPECT_EQ(property->DisplayFormat(), 1);
  EXPECT_FALSE(property->AddToFolderFields());
  // The flag word is read through its dispatch id. After TouchItem it holds only the custom bit,
  // because the bit for print and save-as is removed for mails.
  EXPECT_EQ(property->Invoke(outlook::kDispIdUserPropertyFlags, outlook::DISPATCH_PROPERTYGET_FLAG),
            outlook::Variant(outlook::kUserPropertyFlagCustom))
      << "the print-and-save bit 4 is cleared";

  FLog.Lines.clear();
  // A second touch finds the GUID already there. It returns that GUID, logs nothing and does not
  // save again, so FSaves stays at 1.
  EXPECT_EQ(access->TouchItem(mail), kGuid1);
  EXPECT_EQ(FLog.Messages(), Lines{});
  EXPECT_EQ(FSaves, 1);
}

// An unread received mail gets the mark but is not saved, so there is no "...MI.Save" message and
// Saved() stays false.
TEST_F(PropertyAccessTest, TouchItemDoesNotSaveAnUnreadMail) {
  const auto mail = ReceivedMail(/*aUnRead=*/true);
  EXPECT_EQ(MakeAccess()->TouchItem(mail), kGuid1);
  EXPECT_EQ(FLog.Messages(), (Lines{kGuid1, "...MI.UserProperties TouchItem"}));
  EXPECT_EQ(FSaves, 0);
  EXPECT_FALSE(mail->Saved());
}

// Only an empty value or a single dash counts as unmarked and is replaced by a new GUID. Any other
// text is kept and returned as it is, even text that is not a GUID, such as "legacy-mark".
TEST_F(PropertyAccessTest, TouchItemReplacesOnlyAnEmptyOrDashValue) {
  struct Case {
    const char* value;
    const char* expected;
  };
  for (const Case& c : {Case{"-", kGuid1}, Case{"", kGuid1}, Case{kOtherGuid, kOtherGuid},
                        Case{"legacy-mark", "legacy-mark"}}) {
    SCOPED_TRACE(c.value);
    const auto mail = ReceivedMail();
    SetVisible(*mail, "KAVEX", c.value);
    EXPECT_EQ(MakeAccess()->TouchItem(mail), c.expected);
    EXPECT_EQ(VisibleOf(*mail, "KAVEX"), c.expected);
  }
}

// Appointments and tasks get their mark without being saved. Both draw from the same generator, so
// the second item receives the GUID ending in 2.
TEST_F(PropertyAccessTest, TouchItemOfAppointmentAndTaskNeverSaves) {
  const auto access = MakeAccess();
  const std::vector<std::shared_ptr<OutlookItem>> items = {NewAppointment(), NewTask()};
  EXPECT_EQ(access->TouchItem(std::dynamic_pointer_cast<AppointmentItem>(items[0])), kGuid1);
  EXPECT_EQ(access->TouchItem(std::dynamic_pointer_cast<TaskItem>(items[1])),
            "{00000000-0000-0000-0000-000000000002}");
  // The entry line of the first call and the exit line of the second call show the item type in
  // the operation name.
  EXPECT_EQ(FLog.Lines.front(), "En|OfficePropertyAccess.TouchItem(Item: AppointmentItem)");
  EXPECT_EQ(FLog.Lines.back(), "Ex|OfficePropertyAccess.TouchItem(Item: TaskItem)");
  EXPECT_EQ(FLog.Messages(), (Lines{kGuid1, "{00000000-0000-0000-0000-000000000002}"}));
  EXPECT_EQ(FSaves, 0);
  // The flag word of these items keeps both the custom bit and the print and save-as bit.
  for (const auto& item : items) {
    EXPECT_EQ(
        item->UserProperties()->Find("KAVEX")->Invoke(outlook::kDispIdUserPropertyFlags,
                                                      outlook::DISPATCH_PROPERTYGET_FLAG),
        outlook::Variant(outlook::kUserPropertyFlagCustom | outlook::kUserPropertyFlagPrintSaveAs))
        << "only a mail's flag word changes";
  }
}

TEST_F(PropertyAccessTest, TouchItemLogsAFailedSaveAndGoesOn) {
  const auto mail = NewMail();
  mail->SetTo("ann@example.com");
  mail->Send();  // the original left its folder: saving it fails
  // The save error is captured here so that the log line expected below can be built from its
  // exact text.
  std::string saveError;
  try {
    mail->Save();
  } catch (const outlook::EOleException& error) {
    saveError = error.what();
  }
  // This guard makes sure the mail really fails to save. Otherwise the expected exception message
  // would never appear and the check would mean nothing.
  ASSERT_FALSE(saveError.empty());
  // The failed save is caught inside TouchItem: it still returns the GUID and logs "...EXCEPTION -
  // " followed by the error in place of "...MI.Save".
  EXPECT_EQ(MakeAccess()->TouchItem(mail), kGuid1);
  EXPECT_EQ(FLog.Messages(),
            (Lines{kGuid1, "...MI.UserProperties TouchItem", "...EXCEPTION - " + saveError}));
}

// When GUID generation throws, GenerateGuid logs an empty message. TouchItem then writes and
// returns the empty text, and the exception does not reach the caller.
TEST_F(PropertyAccessTest, TouchItemWithoutAGuidWritesTheEmptyText) {
  TOfficePropertyAccess access(std::make_shared<ThrowingGuids>());
  const auto appointment = NewAppointment();
  EXPECT_EQ(access.TouchItem(appointment), "");
  EXPECT_EQ(VisibleOf(*appointment, "KAVEX"), "");
  EXPECT_EQ(FLog.Lines, (Lines{"En|OfficePropertyAccess.TouchItem(Item: AppointmentItem)",
                               "En|OfficePropertyAccess.GenerateGuid", "Log|",
                               "Ex|OfficePropertyAccess.GenerateGuid",
                               "Ex|OfficePropertyAccess.TouchItem(Item: AppointmentItem)"}));
}

// For a mail, only the visible KAVEX decides the result. A hidden GUID alone gives false, and
// ItemTouched then writes nothing and logs only its enter/exit pair.
TEST_F(PropertyAccessTest, MailIsTouchedOnlyByItsVisibleProperty) {
  const auto access = MakeAccess();
  const auto untouched = ReceivedMail();
  SetHidden(*untouched, "KAVEX", kOtherGuid);
  EXPECT_FALSE(access->ItemTouched(untouched));
  EXPECT_EQ(VisibleOf(*untouched, "KAVEX"), "<absent>");
  EXPECT_EQ(FLog.Lines, (Lines{"En|OfficePropertyAccess.ItemTouched(Item: MailItem)",
                               "Ex|OfficePropertyAccess.ItemTouched(Item: MailItem)"}));

  // A visible dash counts as touched. ItemTouched returns true and replaces the dash with a new
  // GUID, as TouchItem would.
  const auto dashed = ReceivedMail();
  SetVisible(*dashed, "KAVEX", "-");
  EXPECT_TRUE(access->ItemTouched(dashed));
  EXPECT_EQ(VisibleOf(*dashed, "KAVEX"), kGuid1);
}

// For appointments and tasks, a GUID in either the visible or the hidden KAVEX counts as touched.
// A hidden dash also counts and gets a new visible GUID, while a hidden empty value gives false
// and nothing is written.
TEST_F(PropertyAccessTest, AppointmentAndTaskAreTouchedByEitherProperty) {
  struct Case {
    const char* name;
    bool visible;
    const char* value;
    bool expected;
    const char* visibleAfter;
  };
  const Case cases[] = {
      {"visible GUID", true, kOtherGuid, true, kOtherGuid},
      {"hidden GUID", false, kOtherGuid, true, "<absent>"},
      {"hidden dash is touched", false, "-", true, kGuid1},
      {"hidden empty", false, "", false, "<absent>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto appointment = NewAppointment();
    const auto task = NewTask();
    for (OutlookItem* item :
         {static_cast<OutlookItem*>(appointment.get()), static_cast<OutlookItem*>(task.get())}) {
      // The scenario's flag picks which property the value is seeded into. The same seed goes onto
      // both items.
      c.visible ? SetVisible(*item, "KAVEX", c.value) : SetHidden(*item, "KAVEX", c.value);
    }
    // Each item is checked with a fresh access, so both items receive kGuid1 when a new mark is
    // written.
    EXPECT_EQ(MakeAccess()->ItemTouched(appointment), c.expected);
    EXPECT_EQ(MakeAccess()->ItemTouched(task), c.expected);
    EXPECT_EQ(VisibleOf(*appointment, "KAVEX"), c.visibleAfter);
    EXPECT_EQ(VisibleOf(*task, "KAVEX"), c.visibleAfter);
  }
}

// When an appointment or task has neither mark, the read of the hidden KAVEX fails with
// PropertyNotFound and the error passes to the caller. The log then holds only the enter and exit
// lines, with no exception message.
TEST_F(PropertyAccessTest, AbsentHiddenMarkOfAppointmentOrTaskRaisesToTheCaller) {
  const auto access = MakeAccess();
  const std::vector<std::function<void()>> calls = {[&] { access->ItemTouched(NewAppointment()); },
                                                    [&] { access->ItemTouched(NewTask()); }};
  for (const auto& call : calls) {
    FLog.Lines.clear();
    try {
      call();
      ADD_FAILURE() << "an absent hidden KAVEX must raise";
    } catch (const outlook::EOleException& error) {
      EXPECT_EQ(error.ErrorCode(), outlook::hresult::PropertyNotFound);
    }
    EXPECT_EQ(FLog.Lines.size(), 2u);
    EXPECT_TRUE(FLog.Lines.back().starts_with("Ex|OfficePropertyAccess.ItemTouched"));
  }
}

// One read of a mail, with the detail lines the log shows.
struct MailRead {
  const char* op;
  const char* name;
  // The read first calls ItemTouched. On an untouched mail it then returns the empty result
  // without reading (see the "mail not touched" step below).
  bool gated;
  std::function<std::string(TOfficePropertyAccess&, const std::shared_ptr<MailItem>&)> call;
  const char* visibleLine;  // "" when the operation has none
  // This message is logged when neither property exists.
  const char* absentLine;
  // This message is logged when the hidden property supplied the value.
  const char* presentLine;
  // This message is logged when reading the hidden property throws. The read then returns the
  // empty result.
  const char* exceptionLine;
};

// The integer OIDs are rendered as decimal text so that number reads and string reads share one
// table and one comparison. For example, an absent OID read as 0 becomes "0".
std::string Text(std::int32_t aOID) { return std::to_string(aOID); }

// The table is built once and kept. Only GetDesktopJournalGuid is ungated, and only GetCaseCode
// logs no message when it reads the visible property.
const std::vector<MailRead>& MailReads() {
  using A = TOfficePropertyAccess&;
  using M = const std::shared_ptr<MailItem>&;
  static const std::vector<MailRead> reads = {
      {"OfficePropertyAccess.GetCaseOID(Item: MailItem)", "KAVEXCASEOID", true,
       [](A a, M m) { return Text(a.GetCaseOID(m)); }, "...MI.UserProperties.Read GetCaseOID",
       "...MI does NOT have Case OID", "...MI has Case OID",
       "...EXCEPTION - PropertyAccessor.PropNameForCaseOID"},
      {"OfficePropertyAccess.GetContactOID(Item: MailItem)", "KAVEXCONTACTOID", true,
       [](A a, M m) { return Text(a.GetContactOID(m)); },
       "...MI.UserProperties.Read KAVEXCONTACTOID", "...MI does NOT have KAVEXCONTACTOID",
       "...MI has KAVEXCONTACTOID", "...EXCEPTION - PropertyAccessor.PropNameForContactOID"},
      {"OfficePropertyAccess.GetFirmGuid(Item: MailItem)", "KAVEXFGUID", true,
       [](A a, M m) { return a.GetFirmGuid(m); }, "...MI.UserProperties.Read GetFirmGuid",
       "...MI does NOT have KAVEXFGUID", "...MI has KAVEXFGUID",
       "...EXCEPTION - PropertyAccessor.PropNameForFirmGuid"},
      {"OfficePropertyAccess.GetClientCode(Item: MailItem)", "KAVEXCLIENTCODE", true,
       [](A a, M m) { return a.GetClientCode(m); }, "...MI.UserProperties.Read GetClientCode",
       "...MI does NOT have KAVEXCLIENTCODE", "...MI has KAVEXCLIENTCODE",
       "...EXCEPTION - PropertyAccessor.PropNameForClientCode"},
      {"OfficePropertyAccess.GetCaseCode(Item: MailItem)", "KAVEXCASECODE", true,
       [](A a, M m) { return a.GetCaseCode(m); }, "", "...MI does NOT have KAVEXCASECODE",
       "...MI has KAVEXCASECODE", "...EXCEPTION - PropertyAccessor.PropNameForCaseCode"},
      {"OfficePropertyAccess.GetCaseName(Item: MailItem)", "KAVEXCASENAME", true,
       [](A a, M m) { return a.GetCaseName(m); }, "...MI.UserProperties.Read GetCaseName",
       "...MI does NOT have KAVEXCASENAME", "...MI has KAVEXCASENAME",
       "...EXCEPTION - PropertyAccessor.PropNameForCaseName"},
      {"OfficePropertyAccess.GetClientFileAs(Item: MailItem)", "KAVEXCLIENTFILEAS", true,
       [](A a, M m) { return a.GetClientFileAs(m); }, "...MI.UserProperties GetClientFileAs",
       "...MI does NOT have KAVEXCLIENTFILEAS", "...MI has KAVEXCLIENTFILEAS [42]",
       "...EXCEPTION - PropertyAccessor.PropNameForClientFileAs"},
      {"OfficePropertyAccess.GetDesktopOrigClass(MI: MailItem)", "KAVEXADVANCEDOFFICE", true,
       [](A a, M m) { return a.GetDesktopOrigClass(m); },
       "...MI.UserProperties GetDesktopOrigClass", "...MI does NOT have KAVEXADVANCEDOFFICE",
       "...MI has KAVEXADVANCEDOFFICE",
       "...EXCEPTION - PropertyAccessor.PropNameForKAVEXADVANCEDOFFICE"},
      {"OfficePropertyAccess.GetDesktopJournalGuid(MI: MailItem)", "KavexMessageGUID", false,
       [](A a, M m) { return a.GetDesktopJournalGuid(m); },
       "...MI.UserProperties.Read GetDesktopJournalGuid", "...MI does NOT have KavexMessageGUID",
       "...MI has KavexMessageGUID", "...EXCEPTION - PropertyAccessor.PropNameForJournalTrackGuid"},
      {"OfficePropertyAccess.GetJournalInfo(MI: MailItem)", "KavexJournalInfo", true,
       [](A a, M m) { return a.GetJournalInfo(m); }, "...MI.UserProperties KavexJournalInfo",
       "...MI does NOT have Journal Info", "...MI has Journal Info",
       "...EXCEPTION - PropertyAccessor.PropNameForJournalInfo"},
      {"OfficePropertyAccess.GetRecipientsInfo(MI: MailItem)", "KavexRecipientsInfo", true,
       [](A a, M m) { return a.GetRecipientsInfo(m); }, "...MI.UserProperties KavexRecipientsInfo",
       "...MI does NOT have Recipients Info", "...MI has Recipients Info",
       "...EXCEPTION - PropertyAccessor.KAVEXRECIPIENTSINFO"},
  };
  return reads;
}

// Reads whose property name ends in "OID" return 0 and so compare as "0". For example,
// KAVEXCASEOID gives "0", while KAVEXFGUID gives "".
std::string EmptyResult(const MailRead& aRead) {
  return std::string(aRead.name).ends_with("OID") ? "0" : "";
}

// Each read looks at the visible user property first. If that is absent, it tries the hidden
// property through the accessor, and if both are missing it gives the empty result.
TEST_F(PropertyAccessTest, MailReadsTryTheVisibleThenTheHiddenProperty) {
  const auto access = MakeAccess();
  for (const MailRead& read : MailReads()) {
    SCOPED_TRACE(read.op);
    // The visible read logs its own message, or none when the table holds "".
    const Lines visibleLines = *read.visibleLine ? Lines{read.visibleLine} : Lines{};
    struct Scenario {
      const char* name;
      std::function<void(MailItem&)> seed;
      std::string expected;
      Lines messages;
    };
    const Scenario scenarios[] = {
        {"visible", [&](MailItem& m) { SetVisible(m, read.name, "42"); }, "42", visibleLines},
        {"hidden", [&](MailItem& m) { SetHidden(m, read.name, "42"); }, "42", {read.presentLine}},
        {"absent", [](MailItem&) {}, EmptyResult(read), {read.absentLine}},
    };
    for (const Scenario& s : scenarios) {
      SCOPED_TRACE(s.name);
      // Each scenario gets a fresh touched mail, so earlier values cannot leak in. Because Touched
      // clears the log, FLog holds only the read.
      const auto mail = Touched(ReceivedMail());
      s.seed(*mail);
      EXPECT_EQ(read.call(*access, mail), s.expected);
      EXPECT_EQ(FLog.Messages(), s.messages);
      EXPECT_EQ(FLog.Lines.front(), std::string("En|") + read.op);
      EXPECT_EQ(FLog.Lines.back(), std::string("Ex|") + read.op);
      // The second log line is ItemTouched's entry exactly when the read is gated.
      EXPECT_EQ(FLog.Lines[1] == "En|OfficePropertyAccess.ItemTouched(Item: MailItem)", read.gated);
    }

    SCOPED_TRACE("hidden read fails");
    // The fault object is shared with the accessor wrapper, and it is switched on only after the
    // mail has been built and touched.
    const auto fault = std::make_shared<TAccessorFault>();
    const auto mail = WithFaultyAccessor(Touched(ReceivedMail()), fault);
    fault->Failing = true;
    // The failure of the hidden read is caught, so the caller gets the empty result and one
    // exception message.
    EXPECT_EQ(read.call(*access, mail), EmptyResult(read));
    EXPECT_EQ(FLog.Messages(), Lines{read.exceptionLine});

    SCOPED_TRACE("mail not touched");
    // This mail has a visible value but only a hidden KAVEX, so for a mail it is not touched.
    const auto untouched = ReceivedMail();
    SetVisible(*untouched, read.name, "42");
    SetHidden(*untouched, "KAVEX", kOtherGuid);
    FLog.Lines.clear();
    // A gated read returns the empty result, while the ungated journal-GUID read still returns
    // "42".
    EXPECT_EQ(read.call(*access, untouched), read.gated ? EmptyResult(read) : "42");
    // The gating check writes no mark and saves nothing.
    EXPECT_EQ(VisibleOf(*untouched, "KAVEX"), "<absent>");
    EXPECT_EQ(FSaves, 0);
  }
}

// GetItemGuid returns the visible KAVEX of a touched mail. An unmarked mail gives "" and logs only
// the enter and exit lines.
TEST_F(PropertyAccessTest, ItemGuidOfATouchedMailIsItsVisibleMark) {
  const auto access = MakeAccess();
  EXPECT_EQ(access->GetItemGuid(Touched(ReceivedMail())), kOtherGuid);
  EXPECT_EQ(FLog.Messages(), Lines{"...MI.UserProperties.Read KAVEX"});
  FLog.Lines.clear();
  EXPECT_EQ(access->GetItemGuid(ReceivedMail()), "");
  EXPECT_EQ(FLog.Lines.front(), "En|OfficePropertyAccess.GetItemGuid(MI: MailItem)");
  EXPECT_EQ(FLog.Messages(), Lines{});
}

// Appointment and task reads skip ItemTouched. Items with no KAVEX at all are still read, and a
// visible value is returned without any message.
TEST_F(PropertyAccessTest, AppointmentAndTaskReadsAreNotGated) {
  struct Case {
    const char* op;
    const char* name;
    std::function<std::string(TOfficePropertyAccess&, std::shared_ptr<TAccessorFault>)> call;
    const char* absentLine;
    const char* presentLine;
    const char* exceptionLine;
    const char* empty;
  };
  // Each call reads a fresh untouched item whose property was seeded by the scenario.
  std::function<void(OutlookItem&)> seed;
  auto appointment = [&](std::shared_ptr<TAccessorFault> fault) {
    auto item = NewAppointment();
    seed(*item);
    return WithFaultyAccessor(item, fault);
  };
  auto task = [&](std::shared_ptr<TAccessorFault> fault) {
    auto item = NewTask();
    seed(*item);
    return WithFaultyAccessor(item, fault);
  };
  // Each case differs only in the method, the item kind and the log texts, which name the kind as
  // "APPT" or "Task".
  const Case cases[] = {
      {"OfficePropertyAccess.GetCaseOID(Item: AppointmentItem)", "KAVEXCASEOID",
       [&](auto& a, auto f) { return Text(a.GetCaseOID(appointment(f))); },
       "...APPT does NOT have Case OID", "...APPT has Case OID",
       "...EXCEPTION - PropertyAccessor.PropNameForCaseOID", "0"},
      {"OfficePropertyAccess.GetCaseOID(Item: TaskItem)", "KAVEXCASEOID",
       [&](auto& a, auto f) { return Text(a.GetCaseOID(task(f))); },
       "...Task does NOT have Case OID", "...Task has Case OID",
       "...EXCEPTION - PropertyAccessor.PropNameForCaseOID", "0"},
      {"OfficePropertyAccess.GetFirmGuid(Item: AppointmentItem)", "KAVEXFGUID",
       [&](auto& a, auto f) { return a.GetFirmGuid(appointment(f)); },
       "...APPT does NOT have KAVEXFGUID", "...APPT has KAVEXFGUID",
       "...EXCEPTION - PropertyAccessor.PropNameForFirmGuid", ""},
      {"OfficePropertyAccess.GetFirmGuid(Item: TaskItem)", "KAVEXFGUID",
       [&](auto& a, auto f) { return a.GetFirmGuid(task(f)); }, "...Task does NOT have KAVEXFGUID",
       "...Task has KAVEXFGUID", "...EXCEPTION - PropertyAccessor.PropNameForFirmGuid", ""},
  };
  const auto access = MakeAccess();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    struct Scenario {
      const char* name;
      std::function<void(OutlookItem&)> seed;
      bool failing;
      std::string expected;
      Lines messages;
    };
    const Scenario scenarios[] = {
        {"visible", [&](OutlookItem& i) { SetVisible(i, c.name, "42"); }, false, "42", {}},
        {"hidden",
         [&](OutlookItem& i) { SetHidden(i, c.name, "42"); },
         false,
         "42",
         {c.presentLine}},
        {"absent", [](OutlookItem&) {}, false, c.empty, {c.absentLine}},
        {"hidden read fails", [](OutlookItem&) {}, true, c.empty, {c.exceptionLine}},
    };
    for (const Scenario& s : scenarios) {
      SCOPED_TRACE(s.name);
      seed = s.seed;
      FLog.Lines.clear();
      // Every scenario gets a new fault with Failing set before the call. Any use of the accessor
      // during the read then fails, whatever the seed was.
      auto fault = std::make_shared<TAccessorFault>();
      fault->Failing = s.failing;
      EXPECT_EQ(c.call(*access, fault), s.expected);
      EXPECT_EQ(FLog.Lines.front(), std::string("En|") + c.op);
      EXPECT_EQ(FLog.Lines.back(), std::string("Ex|") + c.op);
      EXPECT_EQ(FLog.Messages(), s.messages);
    }
  }
}

// A visible OID that is not a number makes the conversion throw EConvertError to the caller, and
// the exit line is still written. The same text in the hidden property is caught: the read returns
// 0 and logs the accessor exception line.
TEST_F(PropertyAccessTest, OIDTextThatIsNotANumber) {
  const auto access = MakeAccess();
  const auto visible = Touched(ReceivedMail());
  SetVisible(*visible, "KAVEXCASEOID", "12a");
  EXPECT_THROW(access->GetCaseOID(visible), EConvertError) << "a visible OID raises";
  EXPECT_EQ(FLog.Lines.back(), "Ex|OfficePropertyAccess.GetCaseOID(Item: MailItem)");

  const auto hidden = Touched(ReceivedMail());
  SetHidden(*hidden, "KAVEXCONTACTOID", "12a");
  EXPECT_EQ(access->GetContactOID(hidden), 0) << "a hidden OID is caught";
  EXPECT_EQ(FLog.Messages(), Lines{"...EXCEPTION - PropertyAccessor.PropNameForContactOID"});
}

// One write, with the detail lines the log shows ("" for none).
struct Write {
  const char* op;
  // This field picks the factory in TouchedItem and the cast in the call lambda.
  const char* kind;  // "mail", "appointment" or "task"
  const char* name;
  const char* value;
  std::function<void(TOfficePropertyAccess&, const std::shared_ptr<OutlookItem>&)> call;
  // When true, the write goes to the hidden property even while VisibleOfficeProps is on. In the
  // table this holds only for SetCaseOID on appointments and tasks.
  bool hiddenOnly;
  // This is the message logged before a visible write. Only the mail SetCaseOID has one.
  const char* beforeVisible;
  // This is the message logged for a visible write.
  const char* visibleLine;
  // This is the message logged for a hidden write.
  const char* hiddenLine;
  const char* exceptionLine;  // "" when a failure reaches the caller
  const char* saveLine;       // "" when the item is not saved
};

const std::vector<Write>& Writes() {
  using A = TOfficePropertyAccess&;
  using I = const std::shared_ptr<OutlookItem>&;
  // The call lambdas receive the base item and cast it to the type their method takes. TouchedItem
  // builds an item of the matching kind, so the casts do not yield null.
  const auto mail = [](I i) { return std::dynamic_pointer_cast<MailItem>(i); };
  const auto appt = [](I i) { return std::dynamic_pointer_cast<AppointmentItem>(i); };
  const auto task = [](I i) { return std::dynamic_pointer_cast<TaskItem>(i); };
  // The cast lambdas are captured by copy, because this static table outlives the function frame
  // that holds them.
  static const std::vector<Write> writes = {
      {"OfficePropertyAccess.SetCaseOID(Item: MailItem; OID: integer)", "mail", "KAVEXCASEOID", "7",
       [=](A a, I i) { a.SetCaseOID(mail(i), 7); }, false, "UseVisiblePropsOnly", "",
       "...PropertyAccessor.SetCaseOID [7]", "...EXCEPTION - PropertyAccessor.SetCaseOID",
       "MI.Save"},
      {"OfficePropertyAccess.SetCaseOID(Item: AppointmentItem; OID: integer)", "appointment",
       "KAVEXCASEOID", "7", [=](A a, I i) { a.SetCaseOID(appt(i), 7); }, true, "", "",
       "...PropertyAccessor.SetCaseOID [7]", "...EXCEPTION - PropertyAccessor.SetCaseOID",
       "...APPT.Save"},
      {"OfficePropertyAccess.SetCaseOID(Item: TaskItem; OID: integer)", "task", "KAVEXCASEOID", "7",
       [=](A a, I i) { a.SetCaseOID(task(i), 7); }, true, "", "",
       "...PropertyAccessor.SetCaseOID [7]", "...EXCEPTION - PropertyAccessor.SetCaseOID",
       "...TASK.Save"},
      {"OfficePropertyAccess.SetContactOID(Item: MailItem; OID: integer)", "mail",
       "KAVEXCONTACTOID", "9", [=](A a, I i) { a.SetContactOID(mail(i), 9); }, false, "", "",
       "...PropertyAccessor.SetContactOID [9]", "...EXCEPTION - PropertyAccessor.SetContactOID",
       "...MI.Save"},
      {"OfficePropertyAccess.SetFirmGuid(Item: MailItem; GUID: string)", "mail", "KAVEXFGUID",
       "F-1", [=](A a, I i) { a.SetFirmGuid(mail(i), "F-1"); }, false, "",
       "...MI.UserProperties SetFirmGuid [F-1]", "...MI.PropertyAccessor.SetFirmGuid [F-1]",
       "...EXCEPTION - MI.PropertyAccessor.SetFirmGuid", "...MI.Save"},
      {"OfficePropertyAccess.SetFirmGuid(Item: AppointmentItem;GUID: string)", "appointment",
       "KAVEXFGUID", "F-1", [=](A a, I i) { a.SetFirmGuid(appt(i), "F-1"); }, false, "",
       "...APPT.UserProperties SetFirmGuid [F-1]", "...APPT.PropertyAccessor.SetFirmGuid [F-1]",
       "...EXCEPTION - APPT.PropertyAccessor.SetFirmGuid", "...APPT.Save"},
      {"OfficePropertyAccess.SetFirmGuid(Item: TaskItem; GUID: string)", "task", "KAVEXFGUID",
       "F-1", [=](A a, I i) { a.SetFirmGuid(task(i), "F-1"); }, false, "",
       "...TASK.UserProperties SetFirmGuid [F-1]", "...TASK.PropertyAccessor.SetFirmGuid [F-1]",
       "...EXCEPTION - TASK.PropertyAccessor.SetFirmGuid", "...TASK.Save"},
      {"OfficePropertyAccess.SetClientCode(Item: MailItem;  ClientCode: string)", "mail",
       "KAVEXCLIENTCODE", "ACME", [=](A a, I i) { a.SetClientCode(mail(i), "ACME"); }, false, "",
       "...MI.UserProperties SetClientCode [ACME]", "...MI.PropertyAccessor.SetClientCode [ACME]",
       "...EXCEPTION - MI.PropertyAccessor.SetClientCode", "...MI.Save"},
      {"OfficePropertyAccess.SetCaseCode(Item: MailItem; CaseCode: string)", "mail",
       "KAVEXCASECODE", "L-7", [=](A a, I i) { a.SetCaseCode(mail(i), "L-7"); }, false, "",
       "...MI.UserProperties SetCaseCode [L-7]", "...MI.PropertyAccessor.SetCaseCode [L-7]",
       "...EXCEPTION - MI.PropertyAccessor.SetCaseCode", "...MI.Save"},
      {"OfficePropertyAccess.SetCaseName(Item: MailItem; CaseName: string);", "mail",
       "KAVEXCASENAME", "Lease", [=](A a, I i) { a.SetCaseName(mail(i), "Lease"); }, false, "",
       "...MI.PropertyAccessor.SetCaseName [Lease]", "...MI.PropertyAccessor.SetCaseName [Lease]",
       "...EXCEPTION - MI.PropertyAccessor.SetCaseName", "...MI.Save"},
      {"OfficePropertyAccess.SetClientFileAs(Item: MailItem; ClientFileAs: string)", "mail",
       "KAVEXCLIENTFILEAS", "Acme, Inc.",
       [=](A a, I i) { a.SetClientFileAs(mail(i), "Acme, Inc."); }, false, "",
       "...MI.UserProperties SetClientFileAs",
       "...MI.PropertyAccessor.SetClientFileAs [Acme, Inc.]",
       "...EXCEPTION - MI.PropertyAccessor.SetClientFileAs", ""},
      {"OfficePropertyAccess.SetItemGuid(MI: MailItem; Guid: string)", "mail", "KAVEX", kGuid1,
       [=](A a, I i) { a.SetItemGuid(mail(i), kGuid1); }, false, "",
       "...MI.UserProperties SetItemGuid",
       "...PropertyAccessor.SetItemGuid [{00000000-0000-0000-0000-000000000001}]", "",
       "...MI.Save"},
  };
  return writes;
}

// Empty strings are dropped, so a table field of "" means "no line". For example, {"", "X"}
// becomes {"X"}.
Lines Without(Lines aLines) {
  std::erase(aLines, std::string());
  return aLines;
}

class PropertyWriteTest : public PropertyAccessTest {
 protected:
  // A touched, stored item of the write's kind, seen through an accessor that fails on request.
  std::shared_ptr<OutlookItem> TouchedItem(const Write& aWrite,
                                           std::shared_ptr<TAccessorFault> aFault) {
    // Any kind other than the two named here builds a mail.
    const std::string kind = aWrite.kind;
    if (kind == "appointment") return WithFaultyAccessor(Touched(NewAppointment()), aFault);
    if (kind == "task") return WithFaultyAccessor(Touched(NewTask()), aFault);
    return WithFaultyAccessor(Touched(ReceivedMail()), aFault);
  }
};

// With the flag off, every write lands in the hidden property and adds no user property. Each
// write logs its hidden line and, where the table says so, its save line, and causes exactly that
// many saves.
TEST_F(PropertyWriteTest, HiddenPathWhileVisibleOfficePropsIsOff) {
  const auto access = MakeAccess();
  for (const Write& w : Writes()) {
    SCOPED_TRACE(w.op);
    const auto item = TouchedItem(w, std::make_shared<TAccessorFault>());
    // The count is taken after Touched, so the visible KAVEX is already included.
    const int userProperties = item->UserProperties()->Count();
    w.call(*access, item);
    EXPECT_EQ(HiddenOf(*item, w.name), w.value);
    EXPECT_EQ(item->UserProperties()->Count(), userProperties) << "no user property is added";
    EXPECT_EQ(FLog.Messages(), Without({w.hiddenLine, w.saveLine}));
    EXPECT_EQ(FLog.Lines.front(), std::string("En|") + w.op);
    EXPECT_EQ(FLog.Lines.back(), std::string("Ex|") + w.op);
    EXPECT_EQ(FSaves, *w.saveLine ? 1 : 0);
  }
}

// With the flag on, the writes that are not hiddenOnly create a visible text property of the same
// shape as the KAVEX mark. The hiddenOnly writes keep to the hidden path and leave no visible
// copy.
TEST_F(PropertyWriteTest, VisiblePathWhileVisibleOfficePropsIsOn) {
  SetVisibleOfficeProps(true);
  const auto access = MakeAccess();
  for (const Write& w : Writes()) {
    SCOPED_TRACE(w.op);
    const auto item = TouchedItem(w, std::make_shared<TAccessorFault>());
    w.call(*access, item);
    EXPECT_EQ(FSaves, *w.saveLine ? 1 : 0);
    if (w.hiddenOnly) {
      EXPECT_EQ(VisibleOf(*item, w.name), "<absent>");
      EXPECT_EQ(HiddenOf(*item, w.name), w.value);
      EXPECT_EQ(FLog.Messages(), Without({w.hiddenLine, w.saveLine}));
      continue;
    }
    EXPECT_EQ(FLog.Messages(), Without({w.beforeVisible, w.visibleLine, w.saveLine}));
    const auto property = item->UserProperties()->Find(w.name);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->Value(), outlook::Variant(w.value));
    EXPECT_EQ(property->Type(), outlook::olText);
    EXPECT_EQ(property->DisplayFormat(), 1);
    EXPECT_FALSE(property->AddToFolderFields());
  }
}

// With a failing accessor, most writes log the exception and still save. SetItemGuid has no
// exception line, so its failure reaches the caller before any save.
TEST_F(PropertyWriteTest, FailedHiddenWriteIsLoggedAndTheItemStillSaved) {
  const auto access = MakeAccess();
  for (const Write& w : Writes()) {
    SCOPED_TRACE(w.op);
    const auto fault = std::make_shared<TAccessorFault>();
    const auto item = TouchedItem(w, fault);
    fault->Failing = true;
    if (*w.exceptionLine == '\0') {
      EXPECT_THROW(w.call(*access, item), outlook::EOleException);
      EXPECT_EQ(FLog.Lines.back(), std::string("Ex|") + w.op);
      EXPECT_EQ(FSaves, 0);
      continue;
    }
    w.call(*access, item);
    EXPECT_EQ(FLog.Messages(), Without({w.exceptionLine, w.saveLine}));
    EXPECT_EQ(FSaves, *w.saveLine ? 1 : 0);
  }
}

// On a new mail, SetCaseOID first calls TouchItem, which saves on its own, and then writes and
// saves again, giving two saves. An OID of 0 is stored, so reading it back reports "has Case OID"
// rather than the absent line.
TEST_F(PropertyAccessTest, SetCaseOIDSavesANewMailTwiceAtMost) {
  const auto access = MakeAccess();
  const auto mail = NewMail();
  access->SetCaseOID(mail, 0);
  EXPECT_EQ(FLog.Lines,
            (Lines{"En|OfficePropertyAccess.SetCaseOID(Item: MailItem; OID: integer)",
                   "En|OfficePropertyAccess.TouchItem(Item: MailItem)",
                   "En|OfficePropertyAccess.GenerateGuid", std::string("Log|") + kGuid1,
                   "Ex|OfficePropertyAccess.GenerateGuid", "Log|...MI.UserProperties TouchItem",
                   "Log|...MI.Save", "Ex|OfficePropertyAccess.TouchItem(Item: MailItem)",
                   "Log|...PropertyAccessor.SetCaseOID [0]", "Log|MI.Save",
                   "Ex|OfficePropertyAccess.SetCaseOID(Item: MailItem; OID: integer)"}));
  EXPECT_EQ(FSaves, 2);
  EXPECT_EQ(HiddenOf(*mail, "KAVEXCASEOID"), "0");
  EXPECT_EQ(VisibleOf(*mail, "KAVEX"), kGuid1);

  FLog.Lines.clear();
  EXPECT_EQ(access->GetCaseOID(mail), 0);
  EXPECT_EQ(FLog.Messages(), Lines{"...MI has Case OID"});
  // The mail is already touched, so this write saves only once.
  access->SetCaseOID(mail, 1234);
  EXPECT_EQ(FSaves, 3) << "a touched mail is saved once per write";
  EXPECT_EQ(access->GetCaseOID(mail), 1234);
}

// An unread mail is not saved by the touch inside the write. Only the write's own save runs, and
// the mail stays unread.
TEST_F(PropertyAccessTest, UnreadMailIsSavedOnlyByTheWrite) {
  const auto mail = ReceivedMail(/*aUnRead=*/true);
  MakeAccess()->SetCaseOID(mail, 12);
  EXPECT_EQ(FSaves, 1);
  EXPECT_EQ(FLog.Messages(), (Lines{kGuid1, "...MI.UserProperties TouchItem",
                                    "...PropertyAccessor.SetCaseOID [12]", "MI.Save"}));
  EXPECT_TRUE(mail->UnRead());
}

// SetClientFileAs never saves, whichever path the flag selects. The flag is set before each
// MakeAccess because it is read only at construction.
TEST_F(PropertyAccessTest, SetClientFileAsNeverSaves) {
  for (bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "visible" : "hidden");
    SetVisibleOfficeProps(visible);
    const auto mail = Touched(ReceivedMail());
    MakeAccess()->SetClientFileAs(mail, "Acme, Inc.");
    EXPECT_EQ(FSaves, 0);
    EXPECT_FALSE(mail->Saved());
  }
}

// On the visible path, an existing number-typed property with the same name makes the write throw
// to the caller. A save that fails after a write also reaches the caller, unlike the failed save
// inside TouchItem, which is only logged.
TEST_F(PropertyAccessTest, FailuresOfTheVisiblePathAndOfTheSaveReachTheCaller) {
  SetVisibleOfficeProps(true);
  const auto access = MakeAccess();
  const auto numbered = Touched(ReceivedMail());
  numbered->UserProperties()->Add("KAVEXCLIENTCODE", outlook::olNumber, false, 3);
  EXPECT_THROW(access->SetClientCode(numbered, "ACME"), outlook::EOleException);
  EXPECT_EQ(FLog.Lines.back(),
            "Ex|OfficePropertyAccess.SetClientCode(Item: MailItem;  ClientCode: string)");

  const auto sent = NewMail();
  sent->SetTo("ann@example.com");
  SetVisible(*sent, "KAVEX", kOtherGuid);
  sent->Send();
  EXPECT_THROW(access->SetCaseCode(sent, "L-7"), outlook::EOleException);
}

TEST_F(PropertyAccessTest, WorksWithoutALoggerAndRefusesNoItem) {
  // SetLogger is called on the class, so the null logger applies to the access built after it.
  // Writes and reads then still work but log nothing.
  TOfficePropertyAccess::SetLogger(nullptr);
  const auto access = MakeAccess();
  const auto mail = NewMail();
  access->SetCaseOID(mail, 5);
  EXPECT_EQ(access->GetCaseOID(mail), 5);
  EXPECT_TRUE(FLog.Lines.empty());
  // An empty item pointer raises EAccessViolation, both for reads and for TouchItem.
  EXPECT_THROW(access->GetCaseOID(std::shared_ptr<MailItem>()), EAccessViolation);
  EXPECT_THROW(access->TouchItem(std::shared_ptr<TaskItem>()), EAccessViolation);
}

}  // namespace
}  // namespace kavex::testing
