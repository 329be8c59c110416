// cpp-httplib server on loopback with the remoting dispatcher and the fault modes.
#include "tools/kavex-appserver/HttpServer.h"

#include <httplib.h>

#include <random>
#include <stdexcept>
#include <thread>

#include "platform/remoting/Dispatcher.h"
#include "platform/remoting/Envelope.h"
#include "platform/remoting/Message.h"
#include "src/server/contract/AppServerLibrary_Options.h"
#include "tools/kavex-appserver/Services.h"

namespace kavex::appserver {
namespace {

using platform::remoting::TROAESEncryptionEnvelope;
using platform::remoting::TROJSONMessage;

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::size_t kMaxRequestBytes = std::size_t{512} << 20;

// A password no client holds, for the wrong-envelope fault.
std::string StrangerPassword() {
  std::string password = "stranger-";
  for (int i = 0; i < 4; ++i) password += std::to_string(std::random_device{}());
  return password;
}

}  // namespace

TFault ParseFault(const std::string& text) {
  TFault fault;
  using K = TFault::TKind;
  if (text.empty()) return fault;
  if (text == "http500")
    fault.Kind = K::Http500;
  else if (text == "garbage")
    fault.Kind = K::Garbage;
  else if (text == "wrong-envelope")
    fault.Kind = K::WrongEnvelope;
  else if (text == "drop-sessions")
    fault.Kind = K::DropSessions;
  else if (text.rfind("delay:", 0) == 0) {
    const std::string ms = text.substr(6);
    if (ms.empty() || ms.size() > 7 || ms.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument("the delay of '" + text + "' is not a number of milliseconds");
    fault.Kind = K::Delay;
    fault.Delay = std::chrono::milliseconds(std::stol(ms));
  } else {
    throw std::invalid_argument("unknown fault mode '" + text +
                                "' (delay:MS, http500, garbage, wrong-envelope, drop-sessions)");
  }
  return fault;
}

struct TAppHttpServer::TImpl {
  TImpl(const TServeOptions& options, const TAppServerSecrets& secrets)
      : Options(options),
        Secrets(secrets),
        Store(options.Database),
        EMail(EMailDataFolder(options.Database, options.DataDir)),
        Sessions(options.SessionIdle),
        Context{Store, EMail, Sessions, Secrets, {}},
        Message(AppServerLibraryMessageOptions()),
        Stranger(AppServerLibraryMessageOptions()),
        Dispatcher(Message) {
    Context.Settings.APIVersion = options.APIVersion;
    Context.Settings.DropSessions = options.Fault.Kind == TFault::TKind::DropSessions;
    Message.SetEnvelope(std::make_shared<TROAESEncryptionEnvelope>(secrets.EnvelopePassword));
    Stranger.SetEnvelope(std::make_shared<TROAESEncryptionEnvelope>(StrangerPassword()));
    RegisterAppServerServices(Dispatcher, Context);

    const bool https = !options.CertFile.empty() || !options.KeyFile.empty();
    if (https) {
      if (options.CertFile.empty() || options.KeyFile.empty())
        throw std::invalid_argument("HTTPS needs both --tls-cert and --tls-key");
      auto tls =
          std::make_unique<httplib::SSLServer>(options.CertFile.c_str(), options.KeyFile.c_str());
      if (!tls->is_valid())
        throw std::runtime_error("the TLS certificate or key could not be loaded");
      Server = std::move(tls);
      Scheme = "https";
    } else {
      Server = std::make_unique<httplib::Server>();
    }
    Server->set_payload_max_length(kMaxRequestBytes);
    // Answers go out at once; Nagle would hold each one for the client's delayed ACK.
    Server->set_tcp_nodelay(true);
    Server->Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("Kavex application server\n", "text/plain");
    });
    Server->Post("/V7JSON",
                 [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    BoundPort = options.Port == 0
                    ? Server->bind_to_any_port(kLoopback)
                    : (Server->bind_to_port(kLoopback, options.Port) ? options.Port : -1);
    if (BoundPort <= 0)
      throw std::runtime_error("cannot listen on " + std::string(kLoopback) + ":" +
                               std::to_string(options.Port));
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    using K = TFault::TKind;
    switch (Options.Fault.Kind) {
      case K::Delay:
        std::this_thread::sleep_for(Options.Fault.Delay);
        break;
      case K::Http500:
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return;
      case K::Garbage:
        res.set_content(std::string("\x01\xFFgarbage, not a message\x7F", 26),
                        "application/octet-stream");
        return;
      default:
        break;
    }
    const auto reply = Dispatcher.Dispatch(req.body);
    res.status = reply.IsException ? 500 : 200;
    std::string body = reply.Body;
    if (Options.Fault.Kind == K::WrongEnvelope) body = Stranger.Wrap(Message.Unwrap(body));
    res.set_content(std::move(body), "application/octet-stream");
  }

  TServeOptions Options;
  TAppServerSecrets Secrets;
  TAppServerStore Store;
  TBOEMailStore EMail;
  TSessionTable Sessions;
  TServerContext Context;
  TROJSONMessage Message;
  TROJSONMessage Stranger;
  platform::remoting::TRODispatcher Dispatcher;
  std::unique_ptr<httplib::Server> Server;
  std::string Scheme = "http";
  int BoundPort = -1;
};

TAppHttpServer::TAppHttpServer(const TServeOptions& options, const TAppServerSecrets& secrets)
    : FImpl(std::make_unique<TImpl>(options, secrets)) {}

TAppHttpServer::~TAppHttpServer() = default;

int TAppHttpServer::Port() const { return FImpl->BoundPort; }

std::string TAppHttpServer::BaseURL() const {
  return FImpl->Scheme + "://" + kLoopback + ":" + std::to_string(FImpl->BoundPort);
}

void TAppHttpServer::Listen() { FImpl->Server->listen_after_bind(); }

void TAppHttpServer::Stop() { FImpl->Server->stop(); }

}  // namespace kavex::appserver
