// Proxies and server-side dispatch meet over an in-process channel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SampleRecords.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/LocalChannel.h"
#include "src/server/contract/AppServerLibrary_Invk.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"

namespace kavex {
namespace {

using platform::remoting::EROInvalidMessage;
using platform::remoting::EROServerException;
using platform::remoting::Json;
using platform::remoting::TROCallInfo;
using platform::remoting::TRODispatcher;
using platform::remoting::TROJSONMessage;
using platform::remoting::TROLocalChannel;
using platform::remoting::TROMessageOptions;

// The same five options go to every message object in this file, so what the client side writes is
// read by the server side under identical settings.
const TROMessageOptions kSystemOptions{true, true, true, true, true};

// Records what each call received and answers with the sample records.
class RecordingLoginService final : public ILoginService {
 public:
  // Keeps each parameter as text, in call order, so one vector comparison checks them all: the
  // enumeration by its name and ErrorTime through std::to_string. The answer does not depend on
  // the input.
  ETLoginResult AdvancedServerLogin(const std::string& ID, const std::string& PassWord,
                                    ETClientType ClientType, TDateTime ErrorTime,
                                    const std::string& ErrorMsg, const std::string& ErrorDetails,
                                    std::optional<DTLoginInfo>& LoginInfo) override {
    Received = {ID,
                PassWord,
                std::string(platform::remoting::EnumName(ClientType)),
                std::to_string(ErrorTime),
                ErrorMsg,
                ErrorDetails};
    LoginInfo = contract_test::SampleLoginInfo();
    // The answer is a member other than ordinal 0 (Validated, pinned in RecordsTest), so a result
    // lost on the way back and read as the enumeration's default would not compare equal.
    return ETLoginResult_Expired;
  }
  // These fixed answers are what EveryOperationOfBothServicesIsDispatched expects from the proxy.
  std::string GetDSNName() override { return "KavexDemo"; }
  std::int32_t GetAPIVersion() override { return 7; }

  std::vector<std::string> Received;
};

// Answers each core operation from the sample records. Where it can, it folds its inputs into the
// answer, so a test reading the answer also sees that the inputs arrived. It keeps the last fee
// and journal it was sent.
class RecordingCoreService final : public ICoreService {
 public:
  std::optional<DTFee> SaveFee(const DTFee& Fee, const DTFee& OriginalFee,
                               std::string& UserMessage) override {
    // Throws before SavedFee is touched, so a refused fee leaves no record.
    // AServerErrorReachesTheCallerWithItsClassAndMessage expects this class name and message to
    // reach the proxy's caller.
    if (Fee.TaskCode == "X") throw EROServerException("EServerError", "Invalid Task Code 'X'");
    SavedFee = Fee;
    OriginalFeeSeen = OriginalFee;
    // UserMessage is an in/out parameter. The test seeds it with "stale" and expects this text,
    // which shows that the out value is read back from the answer.
    UserMessage = "Saved as unreleased";
    DTFee saved = Fee;
    saved.OID = 5001;
    return saved;
  }
  DTGenericCodeList GetCodeList(ETCodeListType CodeType, std::int32_t Param1) override {
    DTGenericCode second = contract_test::SampleGenericCode();
    // The second code carries both parameters: for example, JournalAction and 0 give
    // "ETCodeListType_JournalAction0".
    second.Code = std::string(platform::remoting::EnumName(CodeType)) + std::to_string(Param1);
    return {contract_test::SampleGenericCode(), second};
  }
  std::optional<DTContact> GetContact(std::int32_t OID) override {
    // A zero or negative OID answers an empty optional, so GetContact(0) checks that "no record"
    // crosses the channel as nullopt.
    if (OID <= 0) return std::nullopt;
    return contract_test::SampleContact();
  }
  std::optional<DTCase> GetCase(std::int32_t PersonOID, std::int32_t CaseOID) override {
    if (CaseOID <= 0) return std::nullopt;
    DTCase found = contract_test::SampleCase();
    // Copies both OIDs into the answer: GetCase(12, 1001) comes back with OID 1001 and ClientOID
    // 12.
    found.OID = CaseOID;
    found.ClientOID = PersonOID;
    return found;
  }
  DTCaseList GetNicknameCaseList(std::int32_t) override { return {contract_test::SampleCase()}; }
  DTCaseList GetRecentCaseList(std::int32_t) override { return {}; }
  // Answers two copies named after the search string. The test reads the second copy with a
  // non-ASCII string, which checks both the list length and the text encoding.
  DTCaseList GetSearchCaseList(std::int32_t, const std::string& SearchStr) override {
    DTCase found = contract_test::SampleCase();
    found.Name = SearchStr;
    return {found, found};
  }
  DTCaseTaskList GetCaseTaskListDetail(std::int32_t, std::int32_t,
                                       ETTaskCodeUsedFor TaskUsedFor) override {
    DTCaseTask task = contract_test::SampleCaseTask();
    // The enumeration's name, for example "ETTaskCodeUsedFor_Fees", shows which member arrived.
    task.Description = platform::remoting::EnumName(TaskUsedFor);
    return {task};
  }
  void GetFeeRateTimeAmount(const DTFee& Fee, Currency& RateAmount, std::string& RateDescription,
                            Currency& Time, Currency& Amount) override {
    // The rate has three decimals, so the product needs four. With EditTime 1.5 the amount is
    // 250.125 × 1.5 = 375.1875, checked in OutParametersWithoutResultArrive.
    RateAmount = Currency::Parse("250.125");
    RateDescription = "Partner rate for " + Fee.ServiceCode;
    Time = Fee.EditTime;
    Amount = RateAmount * Time;
  }
  // The original journal is ignored. Only the saved copy's OID 9001 is set by the server.
  std::optional<DTJournal> SaveJournal(const DTJournal& Journal, const DTJournal&) override {
    SavedJournal = Journal;
    DTJournal saved = Journal;
    saved.OID = 9001;
    return saved;
  }
  std::optional<DTValidatedClientCaseCode> ValidateClientCaseCode(const std::string&,
                                                                  const std::string&) override {
    return contract_test::SampleValidatedClientCaseCode();
  }
  std::optional<DTSystemSettings> GetSystemSettings() override {
    return contract_test::SampleSystemSettings();
  }
  // True only for person 12 with Tasks, so the test can see both a true and a false answer cross.
  bool PersonSyncEnabled(std::int32_t PersonOID, ETSyncInfoType SyncType) override {
    return PersonOID == 12 && SyncType == ETSyncInfoType_Tasks;
  }
  std::optional<DTWorldoxProfile> GetWorldoxFieldMapping(ETWorldoxMappingType) override {
    return contract_test::SampleWorldoxProfile();
  }

  // The tests read these after a call to see what the server side received.
  DTFee SavedFee;
  DTJournal SavedJournal;
  DTFee OriginalFeeSeen;
};

// Client and server each have their own message object with the same options. The local channel
// hands each client request to the dispatcher. Members are built in declaration order, and each
// one takes an earlier member by reference: the dispatcher takes the server message, the channel
// takes the dispatcher, and the proxies take the client message and channel.
class ProxyDispatchTest : public ::testing::Test {
 protected:
  ProxyDispatchTest()
      : FEnvelope(std::make_shared<const platform::remoting::TROAESEncryptionEnvelope>(
            "contract test password")),
        FServerMessage(kSystemOptions),
        FDispatcher(FServerMessage),
        FClientMessage(kSystemOptions),
        FChannel(FDispatcher),
        FLogin(FClientMessage, FChannel),
        FCore(FClientMessage, FChannel) {
    // Both messages hold the one envelope instance, so whatever the client wraps, the server
    // unwraps with the same password.
    FServerMessage.SetEnvelope(FEnvelope);
    FClientMessage.SetEnvelope(FEnvelope);
    // Registration takes the recording services, which are built only once all earlier members
    // exist.
    RegisterLoginService(FDispatcher, FLoginService);
    RegisterCoreService(FDispatcher, FCoreService);
  }

  std::shared_ptr<const platform::remoting::TROAESEncryptionEnvelope> FEnvelope;
  TROJSONMessage FServerMessage;
  TRODispatcher FDispatcher;
  TROJSONMessage FClientMessage;
  TROLocalChannel FChannel;
  TLoginService_Proxy FLogin;
  TCoreService_Proxy FCore;
  RecordingLoginService FLoginService;
  RecordingCoreService FCoreService;
};

// First checks that the dispatcher has a handler for every operation each interface lists. Then it
// calls each operation that has no record parameter once through the proxies.
TEST_F(ProxyDispatchTest, EveryOperationOfBothServicesIsDispatched) {
  for (const auto operation : ILoginService::Operations) {
    EXPECT_TRUE(FDispatcher.Handles(kLoginServiceName, operation)) << operation;
  }
  for (const auto operation : ICoreService::Operations) {
    EXPECT_TRUE(FDispatcher.Handles(kCoreServiceName, operation)) << operation;
  }
  EXPECT_EQ(FLogin.GetAPIVersion(), 7);
  EXPECT_EQ(FLogin.GetDSNName(), "KavexDemo");
  EXPECT_EQ(FCore.GetNicknameCaseList(12), DTCaseList{contract_test::SampleCase()});
  EXPECT_TRUE(FCore.GetRecentCaseList(12).empty());
  // The check mark tests non-ASCII text in both directions.
  EXPECT_EQ(FCore.GetSearchCaseList(12, "Smith \u2713").at(1).Name, "Smith \u2713");
  EXPECT_EQ(FCore.GetCaseTaskListDetail(12, 1001, ETTaskCodeUsedFor_Fees).at(0).Description,
            "ETTaskCodeUsedFor_Fees");
  EXPECT_EQ(FCore.GetCodeList(ETCodeListType_JournalAction, 0).at(1).Code,
            "ETCodeListType_JournalAction0");
  EXPECT_EQ(FCore.GetContact(3), contract_test::SampleContact());
  // OID 0 falls under the service's rule for zero or negative OIDs and comes back as nullopt.
  EXPECT_EQ(FCore.GetContact(0), std::nullopt);
  EXPECT_EQ(FCore.ValidateClientCaseCode("C1", "M1"),
            contract_test::SampleValidatedClientCaseCode());
  EXPECT_EQ(FCore.GetSystemSettings(), contract_test::SampleSystemSettings());
  // The same person with two sync types gives one true and one false.
  EXPECT_TRUE(FCore.PersonSyncEnabled(12, ETSyncInfoType_Tasks));
  EXPECT_FALSE(FCore.PersonSyncEnabled(12, ETSyncInfoType_Appointments));
  EXPECT_EQ(FCore.GetWorldoxFieldMapping(ETWorldoxMappingType_EMail),
            contract_test::SampleWorldoxProfile());
}

// The password holds a quote and an accented letter to test escaping. The far-future ErrorTime
// must arrive unchanged, since it is compared as the same std::to_string text.
TEST_F(ProxyDispatchTest, TheLoginSendsItsParametersAndReceivesTheLoginInfo) {
  std::optional<DTLoginInfo> info;
  const ETLoginResult result = FLogin.AdvancedServerLogin("jdoe", "pa\"ss\u00e9", ETClientType_KWT,
                                                          EncodeDate(9999, 12, 31), "", "", info);
  EXPECT_EQ(result, ETLoginResult_Expired);
  EXPECT_EQ(info, contract_test::SampleLoginInfo());
  EXPECT_EQ(FLoginService.Received,
            (std::vector<std::string>{"jdoe", "pa\"ss\u00e9", "ETClientType_KWT",
                                      std::to_string(EncodeDate(9999, 12, 31)), "", ""}));
}

// Checks record parameters and answers in both directions, including an empty optional for a
// negative case OID.
TEST_F(ProxyDispatchTest, RecordsGoOutAndComeBackWithEveryField) {
  EXPECT_EQ(FCore.GetCase(12, 1001)->OID, 1001);
  EXPECT_EQ(FCore.GetCase(12, 1001)->ClientOID, 12);
  EXPECT_EQ(FCore.GetCase(12, -1), std::nullopt);

  // Seeded so that an out value left unread would still show "stale".
  std::string userMessage = "stale";
  const std::optional<DTFee> saved =
      FCore.SaveFee(contract_test::SampleFee(), DTFee{}, userMessage);
  EXPECT_EQ(FCoreService.SavedFee, contract_test::SampleFee());
  EXPECT_EQ(FCoreService.OriginalFeeSeen, DTFee{});
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->OID, 5001);
  EXPECT_EQ(userMessage, "Saved as unreleased");

  const DTJournal journal = contract_test::SampleJournal();
  // Compares the blob field of the returned journal with the blob that was sent.
  EXPECT_EQ(FCore.SaveJournal(journal, DTJournal{})->ExtendedDataBlob, journal.ExtendedDataBlob);
}

// The caller that keeps only the OID gives the journal up; the server still receives every field,
// and the echo of a large data, which is not read back, does not upset the answer.
TEST_F(ProxyDispatchTest, SavingAJournalForItsOIDSendsEveryFieldAndReadsTheOID) {
  // Data is tried empty and at one past kLongTextLimit, so both a short and a long value are
  // tested; each ends with a quote and "é".
  for (const std::size_t size : {std::size_t{0}, TCoreService_Proxy::kLongTextLimit + 1}) {
    DTJournal journal = contract_test::SampleJournal();
    journal.Data = std::string(size, 'd') + "\"\u00e9";
    // A copy is kept because the journal is moved into the call.
    const DTJournal sent = journal;
    DTJournal original;
    original.OID = 107;
    // Only the OID comes back to the caller, 9001 from the recording service; the full record
    // still reaches the server, as the next line checks.
    EXPECT_EQ(FCore.SaveJournalForOID(std::move(journal), original), 9001) << size;
    EXPECT_EQ(FCoreService.SavedJournal, sent) << size;
  }
}

// The operation returns void, so all four values come back only through reference parameters:
// 250.125, the description built from "RES", the time 1.5 and 250.125 × 1.5 = 375.1875.
TEST_F(ProxyDispatchTest, OutParametersWithoutResultArrive) {
  DTFee fee;
  fee.ServiceCode = "RES";
  fee.EditTime = Currency::Parse("1.5");
  Currency rate, time, amount;
  std::string description;
  FCore.GetFeeRateTimeAmount(fee, rate, description, time, amount);
  EXPECT_EQ(rate, Currency::Parse("250.125"));
  EXPECT_EQ(description, "Partner rate for RES");
  EXPECT_EQ(time, Currency::Parse("1.5"));
  EXPECT_EQ(amount, Currency::Parse("375.1875"));
}

// The server throws for task code "X". The proxy must raise EROServerException carrying the
// server's class name and message, and IsKnownClass is expected false for that class name.
TEST_F(ProxyDispatchTest, AServerErrorReachesTheCallerWithItsClassAndMessage) {
  DTFee fee;
  fee.TaskCode = "X";
  std::string userMessage;
  try {
    FCore.SaveFee(fee, DTFee{}, userMessage);
    // Reached only when SaveFee returns instead of throwing.
    ADD_FAILURE() << "no exception raised";
  } catch (const EROServerException& e) {
    EXPECT_EQ(e.ClassName(), "EServerError");
    EXPECT_STREQ(e.what(), "Invalid Task Code 'X'");
    EXPECT_FALSE(e.IsKnownClass());
  }
}

// Uses its own dispatcher with a hand-written handler in place of a service, and no envelope is
// set. The answer names a Result member that ETLoginResult lacks, and the proxy must raise
// EROInvalidMessage naming the parameter and the enumeration.
TEST(ProxyAnswerTest, AnUnknownEnumerationNameInTheAnswerFailsTheCall) {
  const TROJSONMessage message(kSystemOptions);
  TRODispatcher dispatcher(message);
  dispatcher.Register(kLoginServiceName, "AdvancedServerLogin",
                      [](const TROCallInfo&, const Json&, const TROMessageOptions&) {
                        return Json{{"Result", "ETLoginResult_Maybe"}, {"LoginInfo", nullptr}};
                      });
  TROLocalChannel channel(dispatcher);
  TLoginService_Proxy proxy(message, channel);
  std::optional<DTLoginInfo> info;
  try {
    proxy.AdvancedServerLogin("u", "p", ETClientType_KWT, 0, "", "", info);
    ADD_FAILURE() << "no exception raised";
  } catch (const EROInvalidMessage& e) {
    EXPECT_STREQ(e.what(),
                 "Parameter Result: 'ETLoginResult_Maybe' is not a member of ETLoginResult");
  }
}

}  // namespace
}  // namespace kavex
