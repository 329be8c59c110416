// The view contracts: the settings record's field order, shared methods across interfaces, sets.
#include <gtest/gtest.h>

#include <string>

#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intConnectionInfo.h"
#include "src/server/contract/intContactInfo.h"
#include "src/server/contract/intFeeEntry.h"
#include "src/server/contract/intJournalEntry.h"
#include "src/server/contract/intPhaseTaskInfo.h"

namespace kavex {
namespace {

// Pins each journal type and fee rate style to its number, and both enums to one byte, so a
// reorder or a wider type fails the build.
static_assert(jtSentEmail == 0 && jtIncomingEmail == 1 && jtDoc == 2);
static_assert(frsPerson == 0 && frsService == 1 && frsOther == 2 && frsCaseFixed == 3);
static_assert(sizeof(TJournalType) == 1 && sizeof(TFeeRateStyle) == 1);

TEST(ViewContracts, ConnectionInfoFieldsAreInTheirOrder) {
  // Designated initialisers must follow declaration order, so this pins it.
  const RConnectionInfo info{.ServerIpAddress = "srv",
                             .ServerPort = "8099",
                             .UseOSID = true,
                             .KavexUser = "jdoe",
                             .KavexPassword = "pw",
                             .CreateFeesOnMailSend = true,
                             .TraceOn = false,
                             .DllBitness = "64"};
  RConnectionInfo copy = info;
  EXPECT_EQ(copy, info);
  // Clearing only the last field makes the copy differ, so equality compares as far as DllBitness.
  copy.DllBitness.clear();
  EXPECT_NE(copy, info);
  // A default record has an empty server address and UseOSID off.
  EXPECT_EQ(RConnectionInfo{}.ServerIpAddress, "");
  EXPECT_FALSE(RConnectionInfo{}.UseOSID);
}

// A fee dialog as the forms implement it: one method bound to every interface that names it.
class FakeFeeForm final : public IFeeInializable,
                          public IFeeSavable,
                          public IFeeCalculable,
                          public IFeeRateAdjustable {
 public:
  // Plain public state that tests set directly and the overrides below read back.
  std::int32_t FCaseOID = 0;
  std::string FActivity;
  Currency FTime;
  std::string FRateDesc;
  Currency FRateAmount;
  TFeeRateStyleSet FAvailable;
  // Stays frsPerson until SetRateStyleInfo replaces it.
  TFeeRateStyle FCurrent = frsPerson;

  std::int32_t GetCaseOID() override { return FCaseOID; }
  // Members no test checks return fixed values or do nothing.
  std::string GetCliCode() override { return "C1"; }
  std::string GetMatCode() override { return "M1"; }
  void SetCliMatInfo(const std::string&, const std::string&, const std::string&,
                     const std::string&) override {}
  void SetTimekeeperDesc(const std::string&) override {}
  void SetShowDollars(bool) override {}
  void SetTimeInHundredths(bool) override {}
  void ClearCaseTaskItems() override {}
  void AddCaseTaskItem(std::int32_t, const std::string&, const std::string&, const std::string&,
                       const std::string&, bool) override {}
  void ClearActivityItems() override {}
  void AddActivityItem(const std::string&, const std::string&) override {}
  std::string GetPhaseCode() override { return "P"; }
  std::string GetTaskCode() override { return "T"; }
  std::string GetActivityCode() override { return FActivity; }
  TFeeRateStyle GetRateMethod() override { return FCurrent; }
  Currency GetTime() override { return FTime; }
  std::string GetNotes() override { return {}; }
  bool GetReleaseOnSave() override { return false; }
  TDateTime GetFeeDate() override { return 0; }
  // Stores the amount that GetActivityRate returns, so a rate set through one interface is read
  // through another.
  void SetRateDescInfo(const std::string& pDesc, Currency pAmount) override {
    FRateDesc = pDesc;
    FRateAmount = pAmount;
  }
  void SetAmount(Currency) override {}
  void SetTime(Currency Value) override { FTime = Value; }
  Currency GetActivityRate() override { return FRateAmount; }
  bool GetActivityFlat() override { return false; }
  // The offered set is kept only in FAvailable; FCurrent is what GetRateMethod answers.
  void SetRateStyleInfo(TFeeRateStyleSet pAvailable, TFeeRateStyle pCurrent) override {
    FAvailable = pAvailable;
    FCurrent = pCurrent;
  }
};

TEST(ViewContracts, SharedMethodsAnswerTheSameThroughEveryInterface) {
  FakeFeeForm form;
  // Four references to one object, one per interface, so each call goes through a different base's
  // override of the same method.
  IFeeInializable& init = form;
  IFeeSavable& save = form;
  IFeeCalculable& calc = form;
  IFeeRateAdjustable& adjust = form;

  form.FCaseOID = 42;
  form.FActivity = "A100";
  EXPECT_EQ(init.GetCaseOID(), 42);
  EXPECT_EQ(save.GetCaseOID(), 42);
  EXPECT_EQ(calc.GetCaseOID(), 42);
  // The save and calculation views must agree on the activity code, here A100.
  EXPECT_EQ(save.GetActivityCode(), calc.GetActivityCode());

  // Time set as 1.25 through the calculation view must read back unchanged through the save view.
  calc.SetTime(Currency::Parse("1.25"));
  EXPECT_EQ(save.GetTime(), Currency::Parse("1.25"));
  calc.SetRateDescInfo("Partner", Currency::Parse("250"));
  EXPECT_EQ(adjust.GetActivityRate(), Currency::Parse("250"));
  // Offers two styles and selects frsService; both the save and rate views must then report it.
  adjust.SetRateStyleInfo({frsService, frsCaseFixed}, frsService);
  EXPECT_EQ(save.GetRateMethod(), frsService);
  EXPECT_EQ(adjust.GetRateMethod(), frsService);
}

TEST(ViewContracts, RateStyleSetHoldsEachStyleOnItsOwn) {
  // Starts with the first and last styles only, so Contains must be false for the two between
  // them.
  TFeeRateStyleSet set{frsPerson, frsCaseFixed};
  EXPECT_TRUE(set.Contains(frsPerson));
  EXPECT_FALSE(set.Contains(frsService));
  EXPECT_FALSE(set.Contains(frsOther));
  EXPECT_TRUE(set.Contains(frsCaseFixed));
  // Swapping frsPerson for frsOther must leave exactly {frsOther, frsCaseFixed}, compared as a
  // whole set.
  set.Exclude(frsPerson);
  set.Include(frsOther);
  EXPECT_EQ(set, (TFeeRateStyleSet{frsOther, frsCaseFixed}));
  set.Exclude(frsOther);
  set.Exclude(frsCaseFixed);
  // Removing every member leaves a set that is both Empty and equal to a default-constructed one.
  EXPECT_TRUE(set.Empty());
  EXPECT_EQ(set, TFeeRateStyleSet{});
}

// A journal dialog: GetParty serves both journal interfaces, the parents travel as a state string.
class FakeJournalForm final : public IJournalInializable, public IJournalSavable {
 public:
  // Backs both GetParty and SetParty, so a party set through one interface is read through the
  // other.
  std::string FParty;
  TSYSJournalInfoList FParents;

  void ClearActionItems() override {}
  void AddActionItem(std::int32_t, const std::string&, std::int32_t) override {}
  void SetCurrentAction(std::int32_t) override {}
  void SetBillTimeVisible(bool) override {}
  TJournalType GetJournalType() override { return jtIncomingEmail; }
  std::int32_t GetCaseOID() override { return 0; }
  std::int32_t GetContactOID() override { return 0; }
  std::string GetParty() override { return FParty; }
  void SetParty(const std::string& Value) override { FParty = Value; }
  void SetCaseContact(std::int32_t, const std::string&, const std::string&,
                      const std::string&) override {}
  void SetJournalDateTime(TDateTime) override {}
  std::int32_t GetActionOID() override { return 0; }
  Currency GetTime() override { return {}; }
  bool GetBillTime() override { return false; }
  std::string GetNotes() override { return {}; }
  std::string GetData() override { return {}; }
  TDateTime GetJournalDateTime() override { return 0; }
  std::int32_t GetParentOID() override { return 0; }
  TBOLinksType GetParentLinkType() override { return blContacts; }
  // Copies through the list's state string, which replaces whatever pParents held.
  void GetParents(TSYSJournalInfoList& pParents) override { pParents.SetState(FParents.State()); }
};

TEST(ViewContracts, JournalViewsShareTheirStateAndCopyTheParents) {
  FakeJournalForm form;
  IJournalInializable& init = form;
  IJournalSavable& save = form;
  init.SetParty("Smith & Co");
  EXPECT_EQ(save.GetParty(), "Smith & Co");

  form.FParents.Add(7, blCase, "Smith v Jones", true);
  form.FParents.Add(9, blContacts, "Smith, Ann", false);
  TSYSJournalInfoList copy;
  // A stale entry placed first; the count of two afterwards shows GetParents replaced it instead
  // of appending.
  copy.Add(1, blEvent, "stale", true);
  save.GetParents(copy);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.State(), form.FParents.State());
  // Index 1 is the second parent added, the contact link, so items count from zero and keep their
  // order.
  EXPECT_EQ(copy.GetItem(1).ParentType(), blContacts);
}

}  // namespace
}  // namespace kavex
