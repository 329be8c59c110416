// The facade's case operations against the stand-in server: lists, display with its cache, codes.
#include <gmock/gmock.h>

#include <tuple>
#include <vector>

#include "server/filing/FilingFixture.h"
#include "server/filing/FilingViews.h"
#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intContactInfo.h"

namespace kavex::filing_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using TCaseTexts = std::tuple<std::string, std::string, std::string, std::string>;

// Records each SetCaseInfo call as one four-string tuple and answers GetCaseOID with the OID it
// was built with. Tests compare Shown to see both how many times the facade wrote to the view and
// what it wrote.
struct TCaseView final : ICaseInfoShowable {
  explicit TCaseView(std::int32_t oid) : OID(oid) {}
  std::int32_t GetCaseOID() override { return OID; }
  void SetCaseInfo(const std::string& a, const std::string& b, const std::string& c,
                   const std::string& d) override {
    Shown.emplace_back(a, b, c, d);
  }
  std::int32_t OID;
  std::vector<TCaseTexts> Shown;
};

// An empty Shown after ContactShowInfo means the facade never called SetContactInfo, which is how
// the OID 0 and unknown-contact rows are checked.
struct TContactView final : IContactInfoShowable {
  explicit TContactView(std::int32_t oid) : OID(oid) {}
  std::int32_t GetContactOID() override { return OID; }
  void SetContactInfo(const std::string& code, const std::string& name) override {
    Shown.emplace_back(code, name);
  }
  std::int32_t OID;
  std::vector<std::pair<std::string, std::string>> Shown;
};

// One server serves every test in the suite. Any test that changes its database has to put the
// value back, as at the end of CaseShowInfoAnswersFromTheCacheOnceShown. Facade() builds a new
// facade on each call, each with its own case cache.
class CasesTest : public FilingTest {
 protected:
  // Runs once before the suite's first test and starts the server on a fresh database under the
  // scratch folder named "cases".
  static void SetUpTestSuite() { Server = new TFilingServer("cases"); }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  static std::unique_ptr<TAppServer> Facade() { return MakeFacade("localhost", Server->Port()); }
  static TFilingServer* Server;
};
TFilingServer* CasesTest::Server = nullptr;

// Expected OIDs follow the order the server returns, not numeric order. For example, "my cases"
// lists 1003 before 1001.
TEST_F(CasesTest, CaseListsInTheServersOrder) {
  struct Row {
    const char* Name;
    std::uint8_t Type;
    std::string Search;
    std::vector<std::int32_t> OIDs;
  } rows[] = {
      {"my cases by nickname", kCaseListMyCases, "acme", {1003, 1001}},
      {"recent cases, latest first", kCaseListRecentCases, "", {1003, 1001}},
      {"search by client code", kCaseListSearchCases, "acme", {1001, 1002}},
      {"search by case name", kCaseListSearchCases, "zoning", {1004}},
      {"empty search text lists every case", kCaseListSearchCases, "", {1001, 1002, 1003, 1004}},
      {"search without a match", kCaseListSearchCases, "no such case", {}},
  };
  auto facade = Facade();
  for (const Row& row : rows) {
    TCaseListView view(row.Type, row.Search);
    facade->CaseListReload(view);
    EXPECT_THAT(view.OIDs(), ElementsAreArray(row.OIDs)) << row.Name;
  }
  // A second reload of "my cases" checks every column of the rows, not only the OIDs.
  TCaseListView mine(kCaseListMyCases, "");
  facade->CaseListReload(mine);
  EXPECT_THAT(
      mine.Rows,
      ElementsAre(
          TCaseRow{"BLUE", "0001", "Bluebird Holdings", "Bluebird Merger", 1003, "Merger"},
          TCaseRow{"ACME", "0001", "Acme Corporation", "Acme v. Widget Co.", 1001, "Widget"}));
}

// OID -1 yields four empty strings and leaves the cache at zero entries. Case 1001 is then shown
// and cached. After the rename on the server, the same facade repeats the cached text, while a new
// facade, with an empty cache, fetches the new name.
TEST_F(CasesTest, CaseShowInfoAnswersFromTheCacheOnceShown) {
  auto facade = Facade();
  TCaseView none(-1);
  facade->CaseShowInfo(none);
  EXPECT_THAT(none.Shown, ElementsAre(TCaseTexts{"", "", "", ""}));
  EXPECT_EQ(facade->CaseCache().Count(), 0u);

  TCaseView first(1001);
  facade->CaseShowInfo(first);
  const TCaseTexts widget{"ACME", "0001", "Acme Corporation", "Acme v. Widget Co."};
  EXPECT_THAT(first.Shown, ElementsAre(widget));

  // Renamed on the server: this facade keeps showing what it cached, a new one sees the change.
  Server->Exec("UPDATE cases SET name = ?1 WHERE oid = 1001", {"Acme v. Gadget Inc."});
  TCaseView again(1001);
  facade->CaseShowInfo(again);
  EXPECT_THAT(again.Shown, ElementsAre(widget));
  TCaseView fresh(1001);
  // The temporary facade lives only until the end of this statement, so its cache does not outlive
  // the check.
  Facade()->CaseShowInfo(fresh);
  EXPECT_THAT(fresh.Shown,
              ElementsAre(TCaseTexts{"ACME", "0001", "Acme Corporation", "Acme v. Gadget Inc."}));
  // Restores the seed name, because later tests on the shared server expect "Acme v. Widget Co.".
  Server->Exec("UPDATE cases SET name = ?1 WHERE oid = 1001", {"Acme v. Widget Co."});
}

// The first show comes from the server and keeps the full text. The second is answered from the
// cache, where Ł and ź become '?' while ó and ü survive.
TEST_F(CasesTest, CachedNamesPassThroughTheAnsiCodePage) {
  Server->Exec("UPDATE cases SET name = ?1 WHERE oid = 1002", {"Marke Łódź für Acme"});
  auto facade = Facade();
  TCaseView first(1002), second(1002);
  facade->CaseShowInfo(first);
  facade->CaseShowInfo(second);
  // The name is restored before the assertions, so the shared database is back to its seed even if
  // at() throws on an empty Shown.
  Server->Exec("UPDATE cases SET name = ?1 WHERE oid = 1002", {"Acme Trademark Filing"});
  EXPECT_EQ(std::get<3>(first.Shown.at(0)), "Marke Łódź für Acme");
  EXPECT_EQ(std::get<3>(second.Shown.at(0)), "Marke ?ód? für Acme");
}

TEST_F(CasesTest, UnknownCaseShowsEmptyTextsAndIsNotCached) {
  auto facade = Facade();
  TCaseView view(999);
  facade->CaseShowInfo(view);
  EXPECT_THAT(view.Shown, ElementsAre(TCaseTexts{"", "", "", ""}));
  EXPECT_EQ(facade->CaseCache().Count(), 0u);
}

// Contact 104 has an empty code but a name. OID 0 and unknown OID 999 both leave the view without
// any call.
TEST_F(CasesTest, ContactShowInfo) {
  struct Row {
    std::int32_t OID;
    std::vector<std::pair<std::string, std::string>> Shown;
  } rows[] = {
      {101, {{"ACME", "Acme Corporation"}}},
      {104, {{"", "John Smith"}}},
      {0, {}},    // no contact: the view is left alone
      {999, {}},  // unknown contact
  };
  auto facade = Facade();
  for (const Row& row : rows) {
    TContactView view(row.OID);
    facade->ContactShowInfo(view);
    EXPECT_EQ(view.Shown, row.Shown) << row.OID;
  }
}

// ACME-0009 finds the client but not the case, so the client OID is 101 and the case OID is 0. An
// unknown or empty client zeroes both.
TEST_F(CasesTest, ValidateClientCaseCode) {
  struct Row {
    std::string Client, Case;
    std::int32_t ClientOID, CaseOID;
  } rows[] = {
      {"ACME", "0002", 101, 1002},
      {"BLUE", "0001", 102, 1003},
      {"ACME", "0009", 101, 0},
      {"NOPE", "0001", 0, 0},
      {"", "", 0, 0},
  };
  auto facade = Facade();
  for (const Row& row : rows) {
    // Starting both outputs at -7 shows that ValidateClientCaseCode writes them on every path,
    // including failures.
    std::int32_t clientOID = -7, caseOID = -7;
    facade->ValidateClientCaseCode(row.Client, row.Case, clientOID, caseOID);
    EXPECT_EQ(clientOID, row.ClientOID) << row.Client << "-" << row.Case;
    EXPECT_EQ(caseOID, row.CaseOID) << row.Client << "-" << row.Case;
  }
}

}  // namespace
}  // namespace kavex::filing_test
