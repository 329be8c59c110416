// The firm and the free port the session tests share.
#include "tests/server/session/SessionSupport.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "appserver/AppServerProcess.h"
#include "src/server/untNetworkInfo.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::session_test {

namespace fs = std::filesystem;

fs::path Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  return fs::path(tmp ? tmp : "/tmp") / "session";
}

// Returns at once when firm.db exists, so the secrets and jdoe's entries are made once per scratch
// folder and a database left by an earlier run is reused as it is; a failing secrets command
// throws with its output.
fs::path PrepareFirm() {
  const fs::path db = Scratch() / "firm.db";
  if (fs::exists(db)) return db;
  std::string output;
  if (appserver_test::RunAppServer({"secrets", "init"}, output) != 0)
    throw std::runtime_error("kavex-appserver secrets init failed: " + output);
  fs::create_directories(Scratch());
  appserver::TAppServerStore store(db);
  store.SetPassword("jdoe", kPassword);
  store.SetOSLogin("jdoe", TNetworkInfo::Instance().ShortLoginName());
  return db;
}

// The zeroed address asks for port 0 on loopback, so the system picks a free port, read back
// through getsockname; the socket is closed before returning, so the port is only known free at
// that moment.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no free port");
  close(s);
  return ntohs(address.sin_port);
}

}  // namespace kavex::session_test
