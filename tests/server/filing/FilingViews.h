// Recording views of the case list and the journal and fee dialogs: inputs set by the test, every
// call logged.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "src/itemdata/untSYSJournalInfo.h"
#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intFeeEntry.h"
#include "src/server/contract/intJournalEntry.h"

namespace kavex::filing_test {

// One case row as `AddCaseItem` receives it. The defaulted `==` lets tests compare whole rows, or
// vectors of rows, in a single expectation.
struct TCaseRow {
  std::string ClientCode, CaseCode, ClientName, CaseName;
  std::int32_t OID;
  std::string Nickname;
  bool operator==(const TCaseRow&) const = default;
};

// The list type and search text are fixed when the view is constructed and returned unchanged on
// every call. Each case the facade adds is appended to `Rows` in arrival order, so tests can check
// both content and ordering.
struct TCaseListView final : ICasesLoadable {
  TCaseListView(std::uint8_t type, std::string search) : Type(type), Search(std::move(search)) {}
  std::uint8_t GetCaseListType() override { return Type; }
  std::string GetCaseSearchString() override { return Search; }
  void AddCaseItem(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d, std::int32_t oid, const std::string& nick) override {
    // Aggregate initialisation maps `a` to `d` onto `ClientCode`, `CaseCode`, `ClientName` and
    // `CaseName` in that order. Arguments passed in the wrong order therefore show up as
    // mismatched fields rather than going unnoticed.
    Rows.push_back({a, b, c, d, oid, nick});
  }
  // Projects the recorded rows to their OIDs, keeping arrival order, so a test can check which
  // cases were listed and in what order without spelling out every string.
  std::vector<std::int32_t> OIDs() const {
    std::vector<std::int32_t> oids;
    for (const TCaseRow& row : Rows) oids.push_back(row.OID);
    return oids;
  }
  std::uint8_t Type;
  std::string Search;
  std::vector<TCaseRow> Rows;
};

using TAction = std::tuple<std::int32_t, std::string, std::int32_t>;  // OID, text, seconds
using TCaseContact = std::tuple<std::int32_t, std::string, std::string, std::string>;

// The facade reads `Type`, `CaseOID`, `ContactOID` and `Party` through the getters. Each setter
// logs its name and stores its value in an optional, so `std::nullopt` means "never called", which
// differs from being called with false, zero or an empty string.
struct TJournalInitView final : IJournalInializable {
  TJournalType Type = jtSentEmail;
  std::int32_t CaseOID = 0, ContactOID = 0;
  std::string Party;

  // The setter and list-method names in call order, repeats included. Getters are not logged.
  std::vector<std::string> Calls;
  std::vector<TAction> Actions;
  std::optional<std::int32_t> CurrentAction;
  std::optional<bool> BillTimeVisible;
  std::optional<std::string> PartyShown;
  std::optional<TCaseContact> CaseContact;
  std::optional<TDateTime> JournalDateTime;

  // Besides logging the call, this empties `Actions`, so after a clear and refill the vector holds
  // only the items added since the last clear.
  void ClearActionItems() override {
    Calls.push_back("ClearActionItems");
    Actions.clear();
  }
  void AddActionItem(std::int32_t oid, const std::string& desc, std::int32_t seconds) override {
    Calls.push_back("AddActionItem");
    Actions.emplace_back(oid, desc, seconds);
  }
  void SetCurrentAction(std::int32_t oid) override {
    Calls.push_back("SetCurrentAction");
    CurrentAction = oid;
  }
  void SetBillTimeVisible(bool value) override {
    Calls.push_back("SetBillTimeVisible");
    BillTimeVisible = value;
  }
  TJournalType GetJournalType() override { return Type; }
  std::int32_t GetCaseOID() override { return CaseOID; }
  std::int32_t GetContactOID() override { return ContactOID; }
  std::string GetParty() override { return Party; }
  void SetParty(const std::string& value) override {
    Calls.push_back("SetParty");
    PartyShown = value;
  }
  void SetCaseContact(std::int32_t oid, const std::string& code, const std::string& name,
                      const std::string& fileAs) override {
    Calls.push_back("SetCaseContact");
    CaseContact = TCaseContact{oid, code, name, fileAs};
  }
  void SetJournalDateTime(TDateTime value) override {
    Calls.push_back("SetJournalDateTime");
    JournalDateTime = value;
  }
};

// A pure input view for saving a journal. Every getter returns its field unchanged, except the
// parent OID, which is always 0, and the parent link type, which is always `blContacts`, whatever
// the test sets.
struct TJournalSaveView final : IJournalSavable {
  std::int32_t ActionOID = 0;
  std::string Party, Notes, Data;
  Currency Time;
  bool BillTime = false;
  TDateTime JournalDateTime = 0;
  // The parents a test builds with `Add`. `GetParents` hands their state to the facade's own list.
  TSYSJournalInfoList Parents;
  // Counts `GetParents` calls. The test for a save with no marked parents expects exactly one
  // read.
  int ParentReads = 0;

  std::int32_t GetActionOID() override { return ActionOID; }
  std::string GetParty() override { return Party; }
  Currency GetTime() override { return Time; }
  bool GetBillTime() override { return BillTime; }
  std::string GetNotes() override { return Notes; }
  std::string GetData() override { return Data; }
  TDateTime GetJournalDateTime() override { return JournalDateTime; }
  std::int32_t GetParentOID() override { return 0; }
  TBOLinksType GetParentLinkType() override { return blContacts; }
  void GetParents(TSYSJournalInfoList& pParents) override {
    ++ParentReads;
    // Replaces the state of the caller's list with that of `Parents` through `SetState`, rather
    // than appending to whatever the caller's list already held.
    pParents.SetState(Parents.State());
  }
};

using TCaseTask =
    std::tuple<std::int32_t, std::string, std::string, std::string, std::string, bool>;
using TCliMat = std::tuple<std::string, std::string, std::string, std::string>;

// A single object serves as the init, save and calculate view for a fee, so one test can drive all
// three facade steps with one view. The first group of fields is what the facade reads; the second
// is what it wrote back.
struct TFeeView final : IFeeInializable, IFeeSavable, IFeeCalculable {
  // What the user entered.
  std::int32_t CaseOID = 0;
  std::string PhaseCode, TaskCode, ActivityCode, Notes;
  Currency Time;
  bool ReleaseOnSave = false;
  TDateTime FeeDate = 0;

  // What the facade showed.
  std::vector<std::string> Calls;
  // The four strings from `SetCliMatInfo`, in argument order.
  std::optional<TCliMat> CliMat;
  std::optional<std::string> Timekeeper;
  std::optional<bool> ShowDollars, TimeInHundredths;
  std::vector<TCaseTask> Tasks;
  std::vector<std::pair<std::string, std::string>> Activities;
  std::optional<std::pair<std::string, Currency>> RateDesc;
  // `TimeShown` is kept separate from the input `Time`, so a `SetTime` from the facade never
  // changes what `GetTime` returns later in the same test.
  std::optional<Currency> TimeShown, Amount;

  std::int32_t GetCaseOID() override { return CaseOID; }
  // The client and matter codes are always empty, which leaves `CaseOID` as the only way for the
  // facade to identify the case.
  std::string GetCliCode() override { return {}; }
  std::string GetMatCode() override { return {}; }
  void SetCliMatInfo(const std::string& a, const std::string& b, const std::string& c,
                     const std::string& d) override {
    Calls.push_back("SetCliMatInfo");
    CliMat = TCliMat{a, b, c, d};
  }
  void SetTimekeeperDesc(const std::string& value) override {
    Calls.push_back("SetTimekeeperDesc");
    Timekeeper = value;
  }
  void SetShowDollars(bool value) override {
    Calls.push_back("SetShowDollars");
    ShowDollars = value;
  }
  void SetTimeInHundredths(bool value) override {
    Calls.push_back("SetTimeInHundredths");
    TimeInHundredths = value;
  }
  void ClearCaseTaskItems() override {
    Calls.push_back("ClearCaseTaskItems");
    Tasks.clear();
  }
  void AddCaseTaskItem(std::int32_t oid, const std::string& phase, const std::string& task,
                       const std::string& code, const std::string& desc, bool req) override {
    Calls.push_back("AddCaseTaskItem");
    Tasks.emplace_back(oid, phase, task, code, desc, req);
  }
  void ClearActivityItems() override {
    Calls.push_back("ClearActivityItems");
    Activities.clear();
  }
  void AddActivityItem(const std::string& code, const std::string& desc) override {
    Calls.push_back("AddActivityItem");
    Activities.emplace_back(code, desc);
  }
  std::string GetPhaseCode() override { return PhaseCode; }
  std::string GetTaskCode() override { return TaskCode; }
  std::string GetActivityCode() override { return ActivityCode; }
  // The rate method is fixed to `frsPerson`, whatever the test sets.
  TFeeRateStyle GetRateMethod() override { return frsPerson; }
  Currency GetTime() override { return Time; }
  std::string GetNotes() override { return Notes; }
  bool GetReleaseOnSave() override { return ReleaseOnSave; }
  TDateTime GetFeeDate() override { return FeeDate; }
  void SetRateDescInfo(const std::string& desc, Currency amount) override {
    Calls.push_back("SetRateDescInfo");
    RateDesc = {desc, amount};
  }
  void SetAmount(Currency value) override {
    Calls.push_back("SetAmount");
    Amount = value;
  }
  void SetTime(Currency value) override {
    Calls.push_back("SetTime");
    TimeShown = value;
  }
};

}  // namespace kavex::filing_test
