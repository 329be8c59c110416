// A throw-away world for programs that run kavex-appserver: folders, environment, demo firm,
// facade.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "appserver/AppServerProcess.h"
#include "src/server/untAppServer.h"

namespace kavex::appserver_test {

// A fresh folder under TMPDIR (or /tmp) with private registry, desktop, data, config and runtime
// subfolders; the registry, desktop, XDG and temp variables point into it, so the user's own
// settings are never touched. KAVEX_TOOLS_DIR becomes toolsDir unless already set. Removed at the
// end.
class TScratchWorld {
 public:
  TScratchWorld(const std::string& name, const std::string& toolsDir);
  ~TScratchWorld();
  TScratchWorld(const TScratchWorld&) = delete;
  TScratchWorld& operator=(const TScratchWorld&) = delete;

  const std::filesystem::path& Root() const { return FRoot; }

 private:
  std::filesystem::path FRoot;
};

// A scratch world with kavex-appserver serving the demo firm (Root/firm.db, email data under
// Root/emaildata), jdoe's password set. The server stops before the folder goes.
class TAppServerWorld {
 public:
  // seed, when given, changes the database before the server starts.
  using Seed = std::function<void(const std::filesystem::path& database)>;

  TAppServerWorld(const std::string& name, const std::string& toolsDir, const std::string& password,
                  const Seed& seed = {});

  const std::filesystem::path& Root() const { return FScratch.Root(); }
  std::filesystem::path DataDir() const { return Root() / "emaildata"; }
  const AppServerProcess& Server() const { return *FServer; }
  int Port() const { return FServer->Port(); }

 private:
  TScratchWorld FScratch;
  std::unique_ptr<AppServerProcess> FServer;
};

// A facade whose saved settings point at host:port with this user and password.
std::unique_ptr<TAppServer> MakeFacade(const std::string& host, int port, const std::string& user,
                                       const std::string& password, bool wantFees = false);

}  // namespace kavex::appserver_test
