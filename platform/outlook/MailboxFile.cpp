// Reading, setting aside and atomically replacing the mailbox store.
#include "platform/outlook/MailboxFile.h"

#include <ctime>
#include <system_error>

#include "platform/outlook/MailboxDocument.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/windows/files/DataFolder.h"
#include "platform/windows/files/FileText.h"
#include "platform/windows/files/PrivateFile.h"
#include "runtime/CalendarTime.h"
#include "runtime/Utf8Path.h"

namespace kavex::platform::outlook {

namespace {

// Renders the current UTC time in the compact form YYYYMMDDTHHMMSSZ, so set-aside names sort by
// time.
std::string utcStamp() {
  const std::tm parts = UtcCalendarTime(std::time(nullptr));
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// A name beside the store that is not taken yet.
std::filesystem::path setAsideName(const std::filesystem::path& path) {
  // Starts with "<store>.damaged-<stamp>" and, while that name is taken, tries "-2", "-3" and so
  // on.
  std::filesystem::path base = path;
  base += ".damaged-" + utcStamp();
  std::filesystem::path candidate = base;
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link counts as a name already taken.
  for (int n = 2; std::filesystem::symlink_status(candidate, error).type() !=
                  std::filesystem::file_type::not_found;
       ++n) {
    candidate = base;
    candidate += "-" + std::to_string(n);
  }
  return candidate;
}

}  // namespace

MailboxFile::MailboxFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path MailboxFile::DefaultPath() {
  return windows::UserDataFolder() / "kavex-outlook" / "mailbox.json";
}

// A missing file (nullopt) returns an empty result, with no application and no problem. A document
// error records its message, and the file is then renamed out of the way so the next Save cannot
// overwrite it.
MailboxOpened MailboxFile::Open(MailboxOptions options) const {
  MailboxOpened opened;
  const std::optional<std::string> text = windows::ReadFileText(path_);
  if (!text) return opened;
  try {
    opened.Application = ReadMailboxDocument(*text, std::move(options));
    return opened;
  } catch (const EMailboxDocumentError& error) {
    opened.Problem = error.what();
  }
  opened.SetAside = setAsideName(path_);
  std::error_code error;
  // The error_code overload is used so that a failure is raised as EFileTextError naming the path,
  // as the header promises.
  std::filesystem::rename(path_, opened.SetAside, error);
  if (error) {
    throw windows::EFileTextError("cannot set aside " + Utf8FromPath(path_) + ": " +
                                  error.message());
  }
  return opened;
}

void MailboxFile::Save(MemoryApplication& application) const {
  // The folder is made first, so a save works even when the data folder has no store directory
  // yet.
  windows::CreatePrivateFolder(path_.parent_path());
  windows::ReplaceFileText(path_, WriteMailboxDocument(application),
                           {.newFileMode = 0600, .keepExistingMode = false});
}

}  // namespace kavex::platform::outlook
