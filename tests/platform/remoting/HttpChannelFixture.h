// The HTTP channel tests' fixture: a dispatcher behind a loopback server with echo, failing and
// login operations, and the client's message.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

  std::unique_ptr<httplib::Server> WithRoutes(std::unique_ptr<httplib::Server> server) {
    server->Post("/V7JSON", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(FMutex);
        FContentTypes.push_back(request.get_header_value("Content-Type"));
        FRemotePorts.push_back(request.remote_port);
      }
      const TRODispatcher::TROReply reply = FDispatcher.Dispatch(request.body);
      response.status = reply.IsException ? 500 : 200;
      response.set_content(reply.Body, "application/octet-stream");
    });
    server->Post("/bad-gateway", [](const httplib::Request&, httplib::Response& response) {
      response.status = 502;
      response.set_content("<html>Bad gateway</html>", "text/html");
    });
    server->Post("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.status = 200;
    });
    return server;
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
