// The JSON message: the fixed examples both ways, the options, exceptions and the client id.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExampleFiles.h"
#include "SampleRecord.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/Message.h"
#include "platform/windows/system/Guid.h"

namespace kavex::platform::remoting {
namespace {

using remoting_test::DTSample;
using remoting_test::ExampleSample;
using remoting_test::ReadExample;

constexpr char kClientID[] = "{8D0F6A52-3C1B-4E7A-9F21-6B5D2C8E4A10}";

TROMessageOptions SystemOptions() { return {true, true, true, true, true}; }

TROCallInfo ExampleCall() { return {"CoreService", "GetCase", kClientID, kClientID, ""}; }

TEST(MessageTest, WritesTheRequestExampleByteForByte) {
  TROJSONMessage message(SystemOptions());
  message.SetClientID("8d0f6a52-3c1b-4e7a-9f21-6b5d2c8e4a10");
  Json params = Json::object();
  WriteParam(params, "PersonOID", 12, message.Options());
  WriteParam(params, "CaseOID", 1001, message.Options());
  EXPECT_EQ(message.WriteRequest("CoreService", "GetCase", params), ReadExample("request.json"));
}

TEST(MessageTest, ReadsTheRequestExample) {
  const TROJSONMessage server(SystemOptions());
  TROCallInfo call;
  const Json params = server.ReadRequest(ReadExample("request.json"), call);
  EXPECT_EQ(call.Service, "CoreService");
  EXPECT_EQ(call.Operation, "GetCase");
  EXPECT_EQ(call.RequestID, kClientID);
  EXPECT_EQ(call.ClientID, kClientID);
  std::int32_t personOID = 0;
  std::int32_t caseOID = 0;
  ReadParam(params, "PersonOID", personOID, server.Options());
  ReadParam(params, "CaseOID", caseOID, server.Options());
  EXPECT_EQ(personOID, 12);
  EXPECT_EQ(caseOID, 1001);
}

TEST(MessageTest, WritesTheResponseExampleByteForByte) {
  const TROJSONMessage server(SystemOptions());
  Json result = Json::object();
  WriteParam(result, "Result", ExampleSample(), server.Options());
  WriteParam(result, "Note", std::string("out value"), server.Options());
  EXPECT_EQ(server.WriteResponse(ExampleCall(), result), ReadExample("response.json"));
}

TEST(MessageTest, ReadsTheResponseExample) {
  const TROJSONMessage client(SystemOptions());
  const Json values = client.ReadResponse(ReadExample("response.json"));
  std::optional<DTSample> sample;
  std::string note;
  ReadParam(values, "Result", sample, client.Options());
  ReadParam(values, "Note", note, client.Options());
  ASSERT_TRUE(sample.has_value());
  EXPECT_EQ(*sample, ExampleSample());
  EXPECT_EQ(note, "out value");
}

TEST(MessageTest, WritesTheExceptionExampleByteForByte) {
  const TROJSONMessage server(SystemOptions());
  EXPECT_EQ(server.WriteException(ExampleCall(), "EServerError", "Invalid Task Code 'X'"),
            ReadExample("exception.json"));
}

TEST(MessageTest, RaisesTheExceptionExampleAfterTheServerExceptionEvent) {
  TROJSONMessage client(SystemOptions());
  std::vector<std::string> events;
  client.OnServerException = [&](const EROServerException& e) {
    events.push_back(e.ClassName() + ": " + e.what());
  };
  try {
    client.ReadResponse(ReadExample("exception.json"));
    ADD_FAILURE() << "no exception raised";
  } catch (const EROServerException& e) {
    EXPECT_EQ(e.ClassName(), "EServerError");
    EXPECT_STREQ(e.what(), "Invalid Task Code 'X'");
    EXPECT_FALSE(e.IsKnownClass());
    EXPECT_EQ(events, std::vector<std::string>{"EServerError: Invalid Task Code 'X'"});
  }
}

TEST(MessageTest, TheExceptionClassComesFromTheErrorObject) {
  struct Case {
    const char* error;
    const char* className;
    const char* message;
    bool sessionNotFound;
  };
  const std::vector<Case> cases = {
      {R"({"name":"ROJSONException","message":"a","roexception":{"type":"EServerError","message":"b"}})",
       "EServerError", "b", false},
      {R"({"name":"EDatabaseError","message":"m"})", "EDatabaseError", "m", false},
      {R"({"name":"ROJSONException","message":"m"})", "ROJSONException", "m", false},
      {R"({"name":"ROJSONException","message":"m","roexception":{"type":"SessionNotFoundException","message":"gone"}})",
       "SessionNotFoundException", "gone", true},
      {R"({"name":"EROSessionNotFound","message":"gone"})", "EROSessionNotFound", "gone", true},
      {R"({"message":"m"})", "EROServerException", "m", false},
  };
  const TROJSONMessage client(SystemOptions());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      client.ReadResponse(std::string(R"({"version":"1.1","id":null,"error":)") + c.error + "}");
      ADD_FAILURE() << "no exception raised";
    } catch (const EROServerException& e) {
      EXPECT_EQ(e.ClassName(), c.className);
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(dynamic_cast<const EROSessionNotFound*>(&e) != nullptr, c.sessionNotFound);
    }
  }
}

TEST(MessageTest, AMessageMakesItsClientIdOnceAndKeepsIt) {
  windows::FakeGuidGenerator guids(7);
  const TROJSONMessage first(SystemOptions(), guids);
  const TROJSONMessage second(SystemOptions(), guids);
  EXPECT_EQ(first.ClientID(), "{00000000-0000-0000-0000-000000000007}");
  EXPECT_EQ(second.ClientID(), "{00000000-0000-0000-0000-000000000008}");

  const TROJSONMessage server(SystemOptions());
  for (int i = 0; i < 2; ++i) {
    TROCallInfo call;
    server.ReadRequest(first.WriteRequest("S", "Op", Json::object()), call);
    EXPECT_EQ(call.ClientID, first.ClientID());
  }
  TROJSONMessage fresh(SystemOptions());
  EXPECT_NE(fresh.ClientID(), TROJSONMessage(SystemOptions()).ClientID());
  EXPECT_THROW(fresh.SetClientID("not a guid"), EConvertError);
}

TEST(MessageTest, WithoutSessionIdAsIdTheIdIsNoSession) {
  TROMessageOptions options = SystemOptions();
  options.SessionIdAsId = false;
  const TROJSONMessage client(options);
  const TROJSONMessage server(options);
  TROCallInfo call;
  server.ReadRequest(client.WriteRequest("S", "Op", Json::object()), call);
  EXPECT_FALSE(call.RequestID.empty());
  EXPECT_NE(call.RequestID, client.ClientID());
  EXPECT_EQ(call.ClientID, "");
}

TEST(MessageTest, WithoutWrapResultTheResultIsBareAndOutParametersTravelInParams) {
  TROMessageOptions options = SystemOptions();
  options.WrapResult = false;
  const TROJSONMessage message(options);
  const Json result = {{"Result", 5}, {"Out", "x"}};
  const std::string body = message.WriteResponse(ExampleCall(), result);
  EXPECT_EQ(body, std::string(R"({"version":"1.1","id":")") + kClientID +
                      R"(","result":5,"params":{"Out":"x"}})");
  EXPECT_EQ(message.ReadResponse(body), (Json{{"Out", "x"}, {"Result", 5}}));
}

TEST(MessageTest, WithoutExtendedExceptionsTheErrorNamesTheClass) {
  TROMessageOptions options = SystemOptions();
  options.SendExtendedException = false;
  const TROJSONMessage message(options);
  EXPECT_EQ(message.WriteException(ExampleCall(), "EServerError", "m"),
            std::string(R"({"version":"1.1","id":")") + kClientID +
                R"(","error":{"name":"EServerError","message":"m"}})");
}

TEST(MessageTest, AResponseWithoutResultIsReadFromParams) {
  const TROJSONMessage client(SystemOptions());
  EXPECT_EQ(client.ReadResponse(R"({"version":"1.1","params":{"Result":3,"Out":"x"}})"),
            (Json{{"Result", 3}, {"Out", "x"}}));
  EXPECT_EQ(client.ReadResponse(R"({"version":"1.1","result":{}})"), Json::object());
}

TEST(MessageTest, BodiesThatAreNotMessagesAreRefused) {
  const TROJSONMessage client(SystemOptions());
  for (const char* body : {"", "<html>Bad gateway</html>", "[1,2]", R"({"version":"1.1"})",
                           R"({"result":[1]})", R"({"error":"text"})"}) {
    SCOPED_TRACE(body);
    EXPECT_THROW(client.ReadResponse(body), EROInvalidMessage);
  }
  const TROJSONMessage server(SystemOptions());
  for (const char* body :
       {R"({"params":{}})", R"({"method":"CoreService"})", R"({"method":".GetCase"})",
        R"({"method":"CoreService."})", R"({"method":"S.Op","params":[1]})"}) {
    SCOPED_TRACE(body);
    TROCallInfo call;
    EXPECT_THROW(server.ReadRequest(body, call), EROInvalidMessage);
  }
}

TEST(MessageTest, TheEnvelopeOfBothEndsMustMatch) {
  auto envelope = std::make_shared<const TROAESEncryptionEnvelope>("both ends share this");
  TROJSONMessage enveloped(SystemOptions());
  enveloped.SetEnvelope(envelope);
  const TROJSONMessage plain(SystemOptions());

  const std::string body = enveloped.WriteRequest("S", "Op", Json::object());
  EXPECT_TRUE(TROAESEncryptionEnvelope::IsEnveloped(body));
  TROCallInfo call;
  EXPECT_NO_THROW(enveloped.ReadRequest(body, call));
  EXPECT_THROW(plain.ReadRequest(body, call), EROInvalidEnvelope);
  EXPECT_THROW(enveloped.ReadRequest(plain.WriteRequest("S", "Op", Json::object()), call),
               EROInvalidEnvelope);
}

TEST(MessageTest, LongStringValuesAreCutWhereTheyLieAndNothingElse) {
  struct Case {
    std::string Text;
    std::string Cut;
  };
  const std::vector<Case> cases = {
      {R"({"a":"12345","b":"123"})", R"({"a":"","b":"123"})"},
      {R"({"long key":1, "k" : "1234"})", R"({"long key":1, "k" : ""})"},
      {R"({"long key" :"1234", "k":"12"})", R"({"long key" :"", "k":"12"})"},
      {R"(["ab\"cd\\\\","\\","x\""])", R"(["","\\","x\""])"},
      {R"({"a":["12345",{"b":"x"}],"c":"\\\\\\\\"})", R"({"a":["",{"b":"x"}],"c":""})"},
      {R"({"a":"12345)", R"({"a":"12345)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.Text;
    text.resize(CutLongStringValues(text.data(), text.size(), 3));
    EXPECT_EQ(text, c.Cut) << c.Text;
  }
}

TEST(MessageTest, AnAnswerReadWithoutItsLongTextsKeepsTheRest) {
  auto envelope = std::make_shared<const TROAESEncryptionEnvelope>("both ends share this");
  TROJSONMessage server(SystemOptions());
  TROJSONMessage client(SystemOptions());
  for (TROJSONMessage* message : {&server, &client}) message->SetEnvelope(envelope);
  Json result = Json::object();
  result["Result"] = {{"OID", 7}, {"Data", std::string(100, 'x')}, {"Notes", "short"}};
  const std::string answer = server.WriteResponse(ExampleCall(), result);

  std::string body = answer;
  const Json values = client.ReadResponseInPlace(body, 10);
  EXPECT_EQ(values.at("Result"), Json({{"OID", 7}, {"Data", ""}, {"Notes", "short"}}));
  body = answer;
  EXPECT_EQ(client.ReadResponseInPlace(body), result);
}

}  // namespace
}  // namespace kavex::platform::remoting
