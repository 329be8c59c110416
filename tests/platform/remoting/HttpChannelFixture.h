// The HTTP channel tests' fixture: a dispatcher behind a loopback server with echo, failing and
// login operations, and the client's message.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "TestHttpServer.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/Dispatcher.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/Message.h"
#include "platform/remoting/Values.h"

namespace kavex::platform::remoting {

inline TROMessageOptions SystemOptions() { return {true, true, true, true, true}; }

class HttpChannelTest : public ::testing::Test {
 protected:
  HttpChannelTest()
      : FEnvelope(std::make_shared<const TROAESEncryptionEnvelope>("channel test password")),
        FServerMessage(SystemOptions()),
        FDispatcher(FServerMessage),
        FClientMessage(SystemOptions()) {
    FServerMessage.SetEnvelope(FEnvelope);
    FClientMessage.SetEnvelope(FEnvelope);
    FClientMessage.OnServerException = [this](const EROServerException& e) {
      FEvents.push_back(e.ClassName() + ": " + e.what());
    };
    FDispatcher.Register("TestService", "Echo",
                         [](const TROCallInfo&, const Json& params, const TROMessageOptions& o) {
                           std::string text;
                           ReadParam(params, "Text", text, o);
                           Json answer = Json::object();
                           WriteParam(answer, "Result", "echo: " + text, o);
                           return answer;
                         });
    FDispatcher.Register("TestService", "Fail",
                         [](const TROCallInfo&, const Json&, const TROMessageOptions&) -> Json {
                           throw EROServerException("EServerError", "Invalid Task Code 'X'");
                         });
    FDispatcher.Register("LoginService", "Login",
                         [this](const TROCallInfo& call, const Json&, const TROMessageOptions&) {
                           std::lock_guard lock(FMutex);
                           FSessions.insert(call.ClientID);
                           return Json::object();
                         });
    FDispatcher.OnBeforeCall = [this](const TROCallInfo& call) {
      std::lock_guard lock(FMutex);
      FCalls.push_back(call.Service + "." + call.Operation + " " + call.ClientID);
      if (call.Service != "LoginService" && FSessions.count(call.ClientID) == 0) {
        throw EROSessionNotFound("SessionNotFoundException", "Session not found");
      }
    };
  }

 public:
  // The message route's work: records what came and dispatches it.
  TRODispatcher::TROReply Receive(const std::string& body, const std::string& contentType,
                                  int remotePort) {
    {
      std::lock_guard lock(FMutex);
      FContentTypes.push_back(contentType);
      FRemotePorts.push_back(remotePort);
    }
    return FDispatcher.Dispatch(body);
  }

 protected:
  // POST /V7JSON answers messages; /bad-gateway and /empty answer what no server of messages
  // would.
  void AddRoutes(remoting_test::TestHttpServer& server) {
    using remoting_test::TTestRequest;
    using remoting_test::TTestResponse;
    server.Route("POST", "/V7JSON", [this](const TTestRequest& request, TTestResponse& response) {
      const TRODispatcher::TROReply reply =
          Receive(request.Body, request.Header("content-type"), request.RemotePort);
      response.Status = reply.IsException ? 500 : 200;
      response.ContentType = "application/octet-stream";
      response.Body = reply.Body;
    });
    server.Route("POST", "/bad-gateway", [](const TTestRequest&, TTestResponse& response) {
      response.Status = 502;
      response.ContentType = "text/html";
      response.Body = "<html>Bad gateway</html>";
    });
    server.Route("POST", "/empty", [](const TTestRequest&, TTestResponse&) {});
  }

  void LogIn() { FSessions.insert(FClientMessage.ClientID()); }

  std::string Echo(TROTransportChannel& channel, const std::string& text) {
    Json params = Json::object();
    WriteParam(params, "Text", text, FClientMessage.Options());
    const Json answer = channel.Dispatch(FClientMessage, "TestService", "Echo", params);
    std::string result;
    ReadParam(answer, "Result", result, FClientMessage.Options());
    return result;
  }

  std::vector<std::string> Calls() {
    std::lock_guard lock(FMutex);
    return FCalls;
  }

  std::shared_ptr<const TROAESEncryptionEnvelope> FEnvelope;
  TROJSONMessage FServerMessage;
  TRODispatcher FDispatcher;
  TROJSONMessage FClientMessage;
  std::mutex FMutex;
  std::set<std::string> FSessions;
  std::vector<std::string> FCalls;
  std::vector<std::string> FContentTypes;
  std::vector<int> FRemotePorts;
  std::vector<std::string> FEvents;
};

}  // namespace kavex::platform::remoting
