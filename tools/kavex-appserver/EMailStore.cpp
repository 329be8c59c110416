// Email journal data written whole to a temporary file, then renamed into place.
#include "tools/kavex-appserver/EMailStore.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kavex::appserver {
namespace {

// The message reaches the client: it names the file, never the server's folders.
[[noreturn]] void CannotCreate(const std::filesystem::path& file, const std::string& reason) {
  // The message shows only the file's name, so a save of journal 7 into any folder reads `Cannot
  // create file "journal-7.emldata". ` followed by the reason.
  throw EFCreateError("TBOEMailStore: Cannot create file \"" + file.filename().string() + "\". " +
                      reason);
}

}  // namespace

std::filesystem::path EMailDataFolder(const std::filesystem::path& database,
                                      const std::filesystem::path& dataDir) {
  // An empty dataDir gives a sibling of the database, so "db/app.sqlite" becomes
  // "db/app.sqlite.emaildata". The folder is not created here; Save creates it.
  return dataDir.empty() ? std::filesystem::path(database.string() + ".emaildata") : dataDir;
}

std::string TBOEMailStore::Save(std::int32_t journalOID, const std::string& data) const {
  // The name depends only on the OID, so saving a journal again overwrites its one file. Journal
  // 42 gives "journal-42.emldata".
  const std::string name = "journal-" + std::to_string(journalOID) + ".emldata";
  const std::filesystem::path file = FFolder / name;
  std::error_code error;
  // With an error_code, a failure is reported rather than thrown. A folder that already exists is
  // not an error.
  std::filesystem::create_directories(FFolder, error);
  if (error) CannotCreate(file, error.message());
  // The final file is touched only by the rename below, so a failed write never leaves it half
  // written.
  const std::filesystem::path temporary = FFolder / (name + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) CannotCreate(file, std::strerror(errno));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The stream is checked after close, so errors from the final flush are caught too, and the
    // temporary is removed.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      CannotCreate(file, "the data could not be written");
    }
  }
  // The rename replaces any earlier file of the same journal.
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    CannotCreate(file, "the data could not be put in place");
  }
  // The bare name is returned, not the path; Load finds it again under the same folder.
  return name;
}

std::string TBOEMailStore::Load(const std::string& name) const {
  // An empty name stands for no stored data and is answered without touching the disk.
  if (name.empty()) return {};
  std::ifstream in(FFolder / name, std::ios::binary);
  if (!in) throw Exception("TBOEMailStore: Cannot open file \"" + name + "\"");
  std::ostringstream text;
  // The whole file is copied in binary mode, byte for byte.
  text << in.rdbuf();
  return text.str();
}

}  // namespace kavex::appserver
