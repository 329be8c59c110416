// The per-user desktop folder where windows of different processes meet: its location, its safety
// checks, and the small files kept in it (atomically replaced, serialised by a lock file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/desktop/UniqueFd.h"

namespace kavex::platform::windows::desktop {

class DesktopFolder {
 public:
  // $KAVEX_DESKTOP_DIR, else $XDG_RUNTIME_DIR/kavex-desktop, else <temp>/kavex-desktop-<uid>.
  static std::filesystem::path DefaultPath();

  // Opens the folder, creating it with mode 0700 when missing. Throws DesktopError when it is not a
  // folder, is a symbolic link, belongs to another user or can be written by others; a folder of
  // ours that others can only read is closed to them.
  explicit DesktopFolder(const std::filesystem::path& path);

  const std::filesystem::path& Path() const { return path_; }
  int Fd() const { return fd_.Get(); }

  // A path to the named entry short enough for a Unix socket address.
  std::string SocketPath(std::string_view name) const;

  // The file's text; empty when it does not exist. Throws DesktopError when it is larger than
  // maxBytes or cannot be read.
  std::optional<std::string> Read(std::string_view name, std::size_t maxBytes) const;
  // Replaces the file by a complete new one (temporary file, then rename).
  void WriteAtomically(std::string_view name, std::string_view content) const;
  // True when the file was there.
  bool Remove(std::string_view name) const;
  // Names of the entries that begin with prefix.
  std::vector<std::string> Names(std::string_view prefix) const;

  // Holds the folder's lock file exclusively, between threads and processes.
  class Lock {
   public:
    explicit Lock(const DesktopFolder& folder);

   private:
    UniqueFd fd_;
  };

  // The next number of the desktop's counter: never given twice while the folder lives.
  std::uint64_t NextSerial() const;

 private:
  std::filesystem::path path_;
  UniqueFd fd_;
};

}  // namespace kavex::platform::windows::desktop
