// The scratch folders, the demo firm's server and the settings behind a facade.
#include "appserver/AppServerWorld.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "src/server/contract/intConnectionInfo.h"
#include "tools/kavex-appserver/Store.h"

namespace kavex::appserver_test {
namespace {

namespace fs = std::filesystem;

// Stands in for the settings dialog: hands the facade the values it was made with.
class TSettingsView final : public IConnectionInfoEditable {
 public:
  // Keeps its own copy of the values, so whatever the facade reads back through GetValues is
  // exactly the set MakeFacade built.
  explicit TSettingsView(RConnectionInfo values) : FValues(std::move(values)) {}
  // A write replaces the whole copy, and the next GetValues returns it.
  void SetValues(const RConnectionInfo& pValues) override { FValues = pValues; }
  RConnectionInfo GetValues() override { return FValues; }

 private:
  RConnectionInfo FValues;
};

}  // namespace

TScratchWorld::TScratchWorld(const std::string& name, const std::string& toolsDir) {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; unset, empty or relative values fall back to
  // /tmp, e.g. TMPDIR=build/tmp with name "jt" gives /tmp/jt-XXXXXX.
  std::string pattern =
      (fs::path(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") / (name + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so after success pattern holds the real
  // folder path that FRoot takes.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temp folder under " + pattern);
  FRoot = pattern;
  for (const char* sub : {"registry", "desktop", "data", "config", "runtime"}) {
    fs::create_directory(FRoot / sub);
    // Replacing the mode makes each subfolder owner-only (0700) whatever the umask; the XDG base
    // directory rules expect that mode for XDG_RUNTIME_DIR.
    fs::permissions(FRoot / sub, fs::perms::owner_all, fs::perm_options::replace);
  }
  ::setenv("KAVEX_REGISTRY_DIR", (FRoot / "registry").c_str(), 1);
  ::setenv("KAVEX_DESKTOP_DIR", (FRoot / "desktop").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (FRoot / "runtime").c_str(), 1);
  ::setenv("TMPDIR", FRoot.c_str(), 1);
  ::setenv("KAVEX_TOOLS_DIR", toolsDir.c_str(), 0);
}

TScratchWorld::~TScratchWorld() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind silently.
  fs::remove_all(FRoot, ignored);
}

// FScratch is built before the body runs, so the environment already points into the folder;
// FServer is declared after it and is therefore destroyed first.
TAppServerWorld::TAppServerWorld(const std::string& name, const std::string& toolsDir,
                                 const std::string& password, const Seed& seed)
    : FScratch(name, toolsDir) {
  // The server's secrets come first: the store and the server both read them.
  std::string output;
  // A non-zero exit throws, and the printed output is dropped.
  if (RunAppServer({"secrets", "init"}, output) != 0)
    throw std::runtime_error("kavex-appserver secrets init failed");
  const fs::path database = Root() / "firm.db";
  // The store is a temporary, closed at the end of this statement, before seed and the server open
  // the same file.
  appserver::TAppServerStore(database).SetPassword("jdoe", password);
  // An empty Seed converts to false and is skipped.
  if (seed) seed(database);
  FServer = std::make_unique<AppServerProcess>(
      std::vector<std::string>{"--db", database.string(), "--data-dir", DataDir().string()});
}

std::unique_ptr<TAppServer> MakeFacade(const std::string& host, int port, const std::string& user,
                                       const std::string& password, bool wantFees) {
  RConnectionInfo settings;
  settings.ServerIpAddress = host;
  // The port is stored as decimal text, e.g. 8080 becomes "8080".
  settings.ServerPort = std::to_string(port);
  settings.KavexUser = user;
  settings.KavexPassword = password;
  settings.CreateFeesOnMailSend = wantFees;
  // The view lives only until MakeFacade returns, so it serves solely the ConnectionInfoSave call.
  TSettingsView view(settings);
  auto facade = std::make_unique<TAppServer>();
  facade->ConnectionInfoSave(view);
  return facade;
}

}  // namespace kavex::appserver_test
