// cpp-httplib server on loopback with the remoting dispatcher and the fault modes.
#include "tools/kavex-appserver/HttpServer.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>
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

// Only loopback is ever bound, whichever way the port is chosen, and BaseURL is built from the
// same address.
constexpr const char* kLoopback = "127.0.0.1";
// This is the 512 MiB payload limit handed to cpp-httplib, which refuses larger bodies before
// Answer runs.
constexpr std::size_t kMaxRequestBytes = std::size_t{512} << 20;
// What is deciphered at most for a client without a live session: a login takes a few KiB, email
// data comes after one.
constexpr std::size_t kRequestBytesBeforeLogin = std::size_t{64} << 10;

// The session id a message claims, read from its last blocks alone: "id" is the last member of a
// request as messages write it. Empty when the tail holds none.
std::string ClaimedClientID(const TROAESEncryptionEnvelope& envelope, std::string_view body) {
  constexpr std::string_view kKey = "\"id\":\"";
  // The id is searched for only in the tail that UnwrapTail returns, not in the whole unwrapped
  // body.
  const std::string tail = envelope.UnwrapTail(body, 128);
  // rfind takes the last "id" key in the tail. A tail ending `"id":"abc"}` yields "abc".
  const std::size_t at = tail.rfind(kKey);
  if (at == std::string::npos) return {};
  const std::size_t end = tail.find('"', at + kKey.size());
  // A tail cut before the closing quote yields an empty id.
  if (end == std::string::npos) return {};
  return tail.substr(at + kKey.size(), end - at - kKey.size());
}

// A password no client holds, for the wrong-envelope fault.
std::string StrangerPassword() {
  std::string password = "stranger-";
  // Four draws of random_device make the password different on each run, so no configured client
  // can read what it wraps.
  for (int i = 0; i < 4; ++i) password += std::to_string(std::random_device{}());
  return password;
}

}  // namespace

TFault ParseFault(const std::string& text) {
  TFault fault;
  using K = TFault::TKind;
  // Empty text keeps Kind None and a zero delay, the same as a run with no fault.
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
    // At most seven digits keeps stol in range. "delay:250" gives 250 ms, while "delay:",
    // "delay:-5" and "delay:1e3" are rejected.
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

TFault TakeFaultFile(const std::filesystem::path& file, const TFault& otherwise) {
  // Without a fault file, every request gets the run's fault.
  if (file.empty()) return otherwise;
  // The rename takes the file for one request alone, whichever thread comes first.
  std::filesystem::path taken = file;
  taken += ".taken";
  std::error_code error;
  std::filesystem::rename(file, taken, error);
  // A missing file, or one another thread has already renamed, leaves the request with the run's
  // fault.
  if (error) return otherwise;
  std::ifstream in(taken, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Once read, the file is deleted, so later requests fall back to the run's fault until a test
  // writes a new file.
  std::filesystem::remove(taken, error);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A trailing newline is stripped first, so a file written as "http500\n" still parses. Text that
  // cannot be parsed throws, and Answer turns that into a 500 reply.
  const TFault fault = ParseFault(text);
  // Sessions are kept or not for the whole run.
  if (fault.Kind == TFault::TKind::DropSessions)
    throw std::invalid_argument("drop-sessions is a fault of the whole run, not of one request");
  return fault;
}

struct TAppHttpServer::TImpl {
  // Context holds Store, EMail, Sessions, Secrets and Throttle, and Dispatcher holds Message. The
  // members are declared in that order, so each one is built before anything that uses it.
  TImpl(const TServeOptions& options, const TAppServerSecrets& secrets)
      : Options(options),
        Secrets(secrets),
        Store(options.Database),
        EMail(EMailDataFolder(options.Database, options.DataDir)),
        Sessions(options.SessionIdle),
        Throttle(options.LoginPolicy),
        Context{Store, EMail, Sessions, Secrets, {}, &Throttle},
        Message(AppServerLibraryMessageOptions()),
        Stranger(AppServerLibraryMessageOptions()),
        Dispatcher(Message) {
    Context.Settings.APIVersion = options.APIVersion;
    // DropSessions can be set only for the whole run, because TakeFaultFile refuses it for a
    // single request.
    Context.Settings.DropSessions = options.Fault.Kind == TFault::TKind::DropSessions;
    // Message uses the password that clients share; Stranger exists only to wrap replies for the
    // wrong-envelope fault.
    Message.SetEnvelope(std::make_shared<TROAESEncryptionEnvelope>(secrets.EnvelopePassword));
    Stranger.SetEnvelope(std::make_shared<TROAESEncryptionEnvelope>(StrangerPassword()));
    // The services are registered after Context.Settings is filled in.
    RegisterAppServerServices(Dispatcher, Context);

    // Giving either file asks for HTTPS, and giving only one of the two throws.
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
    // With port 0, bind_to_any_port returns the port it chose. Otherwise bind_to_port's result
    // becomes the port or -1. Listening starts later, in Listen.
    BoundPort = options.Port == 0
                    ? Server->bind_to_any_port(kLoopback)
                    : (Server->bind_to_port(kLoopback, options.Port) ? options.Port : -1);
    if (BoundPort <= 0)
      throw std::runtime_error("cannot listen on " + std::string(kLoopback) + ":" +
                               std::to_string(options.Port));
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    using K = TFault::TKind;
    TFault fault;
    try {
      // The fault is taken before the body is looked at, so it breaks whichever request comes
      // next, logins included.
      fault = TakeFaultFile(Options.FaultFile, Options.Fault);
    } catch (const std::exception& e) {
      // A bad fault file gets a plain-text 500 rather than an enveloped message.
      res.status = 500;
      res.set_content(std::string("Bad fault file: ") + e.what(), "text/plain");
      return;
    }
    switch (fault.Kind) {
      case K::Delay:
        // A delay only holds the reply; the request is then handled as usual.
        std::this_thread::sleep_for(fault.Delay);
        break;
      case K::Http500:
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return;
      case K::Garbage:
        // The body is raw bytes, not a message wrapped in the envelope.
        res.set_content(std::string("\x01\xFFgarbage, not a message\x7F", 26),
                        "application/octet-stream");
        return;
      default:
        break;
    }
    // Small bodies go straight to the dispatcher. For example, a 100 KiB body whose tail names an
    // expired id is refused here.
    if (req.body.size() > kRequestBytesBeforeLogin && !HasLiveSession(req.body)) {
      // Answered as a lost session, so a client whose session ran out logs in and sends it again.
      platform::remoting::TROCallInfo call;
      res.status = 500;
      // The error is written through Message, so the client unwraps it like any other service
      // exception.
      res.set_content(Message.WriteException(call, "SessionNotFoundException",
                                             "A request of more than 64 KiB needs a session: "
                                             "log in first"),
                      "application/octet-stream");
      return;
    }
    const auto reply = Dispatcher.Dispatch(req.body, req.remote_addr);
    // Any exception reply from a service goes out as HTTP 500; everything else goes out as 200.
    res.status = reply.IsException ? 500 : 200;
    std::string body = reply.Body;
    // The request has already been dispatched and its effects stand. Only the reply is rewrapped,
    // under a password the client does not hold.
    if (fault.Kind == K::WrongEnvelope) body = Stranger.Wrap(Message.Unwrap(body));
    res.set_content(std::move(body), "application/octet-stream");
  }

  bool HasLiveSession(const std::string& body) {
    try {
      // Any exception raised while reading the tail counts as having no session, so the large body
      // gets the session error.
      return Sessions.Live(ClaimedClientID(*Message.Envelope(), body));
    } catch (const std::exception&) {
      return false;  // not an envelope this server reads
    }
  }

  TServeOptions Options;
  TAppServerSecrets Secrets;
  TAppServerStore Store;
  TBOEMailStore EMail;
  TSessionTable Sessions;
  TLoginThrottle Throttle;
  TServerContext Context;
  TROJSONMessage Message;
  TROJSONMessage Stranger;
  platform::remoting::TRODispatcher Dispatcher;
  // The base-class pointer holds either a plain or a TLS server.
  std::unique_ptr<httplib::Server> Server;
  std::string Scheme = "http";
  int BoundPort = -1;
};

TAppHttpServer::TAppHttpServer(const TServeOptions& options, const TAppServerSecrets& secrets)
    : FImpl(std::make_unique<TImpl>(options, secrets)) {}

TAppHttpServer::~TAppHttpServer() = default;

// The value is -1 only until binding succeeds, and the constructor throws when binding fails.
int TAppHttpServer::Port() const { return FImpl->BoundPort; }

std::string TAppHttpServer::BaseURL() const {
  return FImpl->Scheme + "://" + kLoopback + ":" + std::to_string(FImpl->BoundPort);
}

// Listen blocks on the socket bound in the constructor until Stop is called.
void TAppHttpServer::Listen() { FImpl->Server->listen_after_bind(); }

// Stop is called from another thread and makes Listen return.
void TAppHttpServer::Stop() { FImpl->Server->stop(); }

}  // namespace kavex::appserver
