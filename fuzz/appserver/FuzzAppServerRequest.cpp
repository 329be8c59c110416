// Fuzzes the stand-in server behind its envelope: any request text reaches the dispatcher and the
// services over the demo store, with a live session for the seeds' client id. The dispatcher never
// throws, and its answer is one the add-in reads: a result, or the exception it reports. The
// same text is read as a fault mode, which either names one or is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/remoting/Dispatcher.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/Message.h"
#include "runtime/Exceptions.h"
#include "src/server/contract/AppServerLibrary_Options.h"
#include "tools/kavex-appserver/EMailStore.h"
#include "tools/kavex-appserver/HttpServer.h"
#include "tools/kavex-appserver/Services.h"
#include "tools/kavex-appserver/Sessions.h"
#include "tools/kavex-appserver/Store.h"

using namespace kavex::appserver;
using kavex::platform::remoting::TRODispatcher;
using kavex::platform::remoting::TROJSONMessage;

namespace {

// The seeds' id: a session of Jane Doe (person 1 of the demo data) is open under it.
constexpr char kClientID[] = "{8D0F6A52-3C1B-4E7A-9F21-6B5D2C8E4A10}";

const std::filesystem::path& EMailFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = std::filesystem::temp_directory_path() / "kavex-fuzz-emaildata-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void CheckFaultMode(const std::string& text) {
  try {
    (void)ParseFault(text);
  } catch (const std::invalid_argument&) {
  }
}

// The server's parts. A new store costs more than most calls, so one serves a batch of inputs; a
// finding is replayed alone on a new store, which holds for all but a call that needs another
// input's journal.
struct TServer {
  TAppServerStore Store{":memory:"};
  TBOEMailStore EMail{EMailFolder()};
  TSessionTable Sessions{std::chrono::minutes(30)};
  TAppServerSecrets Secrets{"fuzz envelope", "fuzz trusted", "\x01\x02", "\x03\x04",
                            std::string(32, 'k')};
  TServerContext Context{Store, EMail, Sessions, Secrets, {}};
  TROJSONMessage Message{kavex::AppServerLibraryMessageOptions()};
  TRODispatcher Dispatcher{Message};

  TServer() {
    if (!Sessions.Open(kClientID, 1)) std::abort();
    RegisterAppServerServices(Dispatcher, Context);
  }
};

constexpr int kInputsPerStore = 256;

TServer& Server() {
  static std::unique_ptr<TServer> server;
  static int served = 0;
  if (!server || ++served % kInputsPerStore == 0) {
    server.reset();
    server = std::make_unique<TServer>();
  }
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  CheckFaultMode(std::string(body));

  TServer& server = Server();
  const TRODispatcher::TROReply reply = server.Dispatcher.Dispatch(body);
  try {
    (void)server.Message.ReadResponse(reply.Body);
    if (reply.IsException) std::abort();  // an exception answer must read as one
  } catch (const kavex::Exception&) {
    if (!reply.IsException) std::abort();  // a result the add-in cannot read
  }
  return 0;
}
