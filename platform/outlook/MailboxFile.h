// The file that keeps the in-memory mailbox between runs of its host, as Outlook keeps its
// mailbox: written whole and atomically, readable by the user alone.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/outlook/MailboxOptions.h"

namespace kavex::platform::outlook {

class MemoryApplication;

struct MailboxOpened {
  // nullptr when there is no store yet, or it was damaged.
  std::shared_ptr<MemoryApplication> Application;
  // A damaged store: why it could not be read, and where it was set aside.
  std::string Problem;
  std::filesystem::path SetAside;
};

class MailboxFile {
 public:
  explicit MailboxFile(std::filesystem::path path);
  // <user's data folder>/kavex-outlook/mailbox.json
  static std::filesystem::path DefaultPath();
  const std::filesystem::path& Path() const { return path_; }

  // Reads the store. A damaged one is renamed to "<name>.damaged-<UTC time>" beside it, so the
  // next save keeps it for a person to look at. Raises EFileTextError when the file cannot be read
  // or set aside.
  MailboxOpened Open(MailboxOptions options = {}) const;
  // Replaces the store by the mailbox as it is now (mode 0600, its folder made 0700 when
  // missing). Raises EFileTextError.
  void Save(MemoryApplication& application) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kavex::platform::outlook
