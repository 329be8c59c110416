// The desktop folder's location and safety rules, its table of message names and window records.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/windows/desktop/AtomTable.h"
#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/TextRules.h"
#include "platform/windows/desktop/WindowRecord.h"
#include "platform/windows/desktop/Wire.h"

namespace kavex::platform::windows::desktop {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the test's temporary folder.
fs::path FreshPath(const std::string& name) {
  // Deletes whatever an earlier run left at the path but does not create it. Each test then
  // decides whether the folder exists.
  const fs::path path = fs::temp_directory_path() / name;
  fs::remove_all(path);
  return path;
}

// Sets a variable, or unsets it when value is null, for the object's lifetime. The destructor
// restores the earlier value, or unsets the variable if there was none. name_ keeps the caller's
// pointer, so the string must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied into old_ before setenv can replace the storage getenv pointed to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Reads in binary mode, so the bytes compare exactly with what was written, including a missing
// final newline.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The cases show the order. KAVEX_DESKTOP_DIR is used as it is, else XDG_RUNTIME_DIR plus
// "kavex-desktop", else TMPDIR plus "kavex-desktop-" and the user id, else /tmp with that suffix.
// Null in a row unsets that variable.
TEST(DesktopFolder, LocationFollowsTheEnvironment) {
  struct Case {
    const char* own;
    const char* runtime;
    const char* temp;
    fs::path expected;
  };
  // Only the two temporary-folder paths carry the effective user id, for example
  // /tmp/kavex-desktop-1000 for uid 1000.
  const std::string user = std::to_string(::geteuid());
  const Case cases[] = {
      {"/x/own", "/run/user/1", "/tmp/t", "/x/own"},
      {nullptr, "/run/user/1", "/tmp/t", "/run/user/1/kavex-desktop"},
      {nullptr, nullptr, "/tmp/t", "/tmp/t/kavex-desktop-" + user},
      {nullptr, nullptr, nullptr, "/tmp/kavex-desktop-" + user},
  };
  for (const Case& c : cases) {
    const ScopedEnv own("KAVEX_DESKTOP_DIR", c.own);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    const ScopedEnv temp("TMPDIR", c.temp);
    EXPECT_EQ(DesktopFolder::DefaultPath(), c.expected);
  }
}

// A missing folder is created with mode 0700. An existing one that others may only read or enter
// is narrowed to 0700. A world-writable folder, a symlink, a plain file or a folder of another
// owner throws DesktopError.
TEST(DesktopFolder, IsMadePrivateAndUnsafeFoldersAreRefused) {
  const fs::path made = FreshPath("desktop-made");
  EXPECT_NO_THROW(DesktopFolder{made});
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::mask, fs::perms::owner_all);

  const fs::path readable = FreshPath("desktop-readable");
  fs::create_directory(readable);
  fs::permissions(readable, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  EXPECT_NO_THROW(DesktopFolder{readable});
  EXPECT_EQ(fs::status(readable).permissions() & fs::perms::mask, fs::perms::owner_all);

  const fs::path writable = FreshPath("desktop-writable");
  fs::create_directory(writable);
  fs::permissions(writable, fs::perms::all);
  EXPECT_THROW(DesktopFolder{writable}, DesktopError);
  // The refused folder keeps mode 0777, so refusing changes nothing on disk.
  EXPECT_EQ(fs::status(writable).permissions() & fs::perms::mask, fs::perms::all);

  const fs::path link = FreshPath("desktop-link");
  // The link points at the accepted folder above, so only its being a link can cause the refusal.
  fs::create_directory_symlink(made, link);
  EXPECT_THROW(DesktopFolder{link}, DesktopError);

  const fs::path file = FreshPath("desktop-file");
  std::ofstream(file) << "not a folder";
  EXPECT_THROW(DesktopFolder{file}, DesktopError);

  // Changing a folder's owner needs root, so the foreign-owner case runs only as root. The new
  // folder copies its attributes from made before its owner is changed.
  if (::geteuid() == 0) {
    const fs::path foreign = FreshPath("desktop-foreign");
    fs::create_directory(foreign, made);
    fs::permissions(foreign, fs::perms::owner_all);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_THROW(DesktopFolder{foreign}, DesktopError);
  }
}

// Two objects on one path share one counter file, so values go first, first + 1, first + 2 across
// them. A counter that does not parse throws rather than starting over.
TEST(DesktopFolder, SerialsAreNeverGivenTwice) {
  const DesktopFolder folder(FreshPath("desktop-serials"));
  const DesktopFolder sameFolder(folder.Path());
  const auto first = folder.NextSerial();
  EXPECT_EQ(sameFolder.NextSerial(), first + 1);
  EXPECT_EQ(folder.NextSerial(), first + 2);
  std::ofstream(folder.Path() / "counter") << "zz\n";
  EXPECT_THROW(folder.NextSerial(), DesktopError);
}

// Eight levels of a 24-character name make the endpoint path longer than sun_path holds, and the
// assertion checks this. Listening and connecting must still work, and the peer must be this
// process.
TEST(DesktopFolder, EndpointsWorkInFoldersDeeperThanASocketAddressAllows) {
  fs::path deep = FreshPath("desktop-deep");
  for (int level = 0; level < 8; ++level) deep /= "a-rather-long-folder-name";
  fs::create_directories(deep.parent_path());
  const DesktopFolder folder(deep);
  ASSERT_GT((deep / "p1").string().size(), sizeof(sockaddr_un::sun_path));
  const UniqueFd listener = ListenEndpoint(folder, "p1");
  EXPECT_TRUE(fs::exists(deep / "p1"));
  int error = -1;
  // error receives the reason a connection fails. It is printed if this one does.
  const UniqueFd client = ConnectEndpoint(folder, "p1", error);
  ASSERT_TRUE(client.Valid()) << error;
  const auto peer = PeerOf(client.Get());
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->pid, ::getpid());
  EXPECT_FALSE(ConnectEndpoint(folder, "p2", error).Valid());
  // A name with no endpoint behind it fails with ENOENT.
  EXPECT_EQ(error, ENOENT);
}

// Names are numbered from kFirstRegisteredMessage in first-seen order, and a name differing only
// in case gets the same number. Spaces, '%' and a newline are allowed, while an empty name or
// bytes that are not valid UTF-8 throw std::invalid_argument.
TEST(AtomTable, NamesGetConsecutiveNumbersComparedWithoutCase) {
  const DesktopFolder folder(FreshPath("desktop-atoms"));
  const UINT first = RegisterMessageName(folder, "Vimbo.Ze.Software.CopyData");
  EXPECT_EQ(first, kFirstRegisteredMessage);
  EXPECT_EQ(RegisterMessageName(folder, "Kavex Tracer 100%\n"), first + 1);
  EXPECT_EQ(RegisterMessageName(folder, "VIMBO.ZE.software.copydata"), first);
  EXPECT_EQ(RegisterMessageName(folder, "Kavex Tracer 100%\n"), first + 1);
  // A second view of the same folder (another process) reads the same table.
  const DesktopFolder other(folder.Path());
  // The table lives in the folder on disk, so a separate object on the same path sees the numbers
  // registered through the first.
  EXPECT_EQ(RegisterMessageName(other, "vimbo.ze.software.copydata"), first);
  EXPECT_THROW(RegisterMessageName(folder, ""), std::invalid_argument);
  EXPECT_THROW(RegisterMessageName(folder, "bad \xFF name"), std::invalid_argument);
}

// Each text damages the atoms file with a number that skips one, a line without a number, a bad
// %-escape, or a last line without its newline. The error must name the line, and the file must
// keep its exact bytes, so "New Name" is never appended.
TEST(AtomTable, DamagedTableIsReportedWithItsLineAndLeftAsItWas) {
  const DesktopFolder folder(FreshPath("desktop-damaged-atoms"));
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"c000 First\nc002 Skipped\n", "atoms line 2"},
      {"c000 First\nnonsense\n", "atoms line 2"},
      {"c000 Bad%zzEscape\n", "atoms line 1"},
      {"c000 First\nc001 No line end", "atoms line 2"},
  };
  for (const Case& c : cases) {
    // trunc replaces the whole file for each case, and binary keeps the missing final newline
    // exactly as written.
    std::ofstream(folder.Path() / "atoms", std::ios::binary | std::ios::trunc) << c.text;
    try {
      RegisterMessageName(folder, "New Name");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DesktopError& error) {
      EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadAll(folder.Path() / "atoms"), c.text);
  }
}

// The title mixes a newline, a literal "%0A", control bytes and multibyte UTF-8. All of these must
// survive FormatRecord and then ParseRecord unchanged.
TEST(WindowRecord, RoundTripsAnyTitleAndRefusesMalformedRecords) {
  WindowRecord record;
  record.hwnd = 0x10023;
  record.pid = 4242;
  record.processStart = 987654321;
  record.threadId = 4243;
  record.endpoint = "p1000a";
  record.className = "VimboZe.Mini";
  record.title = "Vimbo Ze Software CopyData: #22\n%0A\x01\x7F K\xC3\xA4se";
  const std::string text = FormatRecord(record);
  const auto parsed = ParseRecord(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->hwnd, record.hwnd);
  EXPECT_EQ(parsed->pid, record.pid);
  EXPECT_EQ(parsed->processStart, record.processStart);
  EXPECT_EQ(parsed->threadId, record.threadId);
  EXPECT_EQ(parsed->endpoint, record.endpoint);
  EXPECT_EQ(parsed->className, record.className);
  EXPECT_EQ(parsed->title, record.title);

  // Replaces the first occurrence of from in the formatted text, so each from must appear in it.
  // For example, "hwnd 00010023" shows hwnd written as eight hex digits.
  auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  // Refused texts are empty text, text missing its last byte, a changed header number, an endpoint
  // that is a path or has an upper-case letter, a negative pid, a zero hwnd, a bad title escape, a
  // missing class line and a repeated title line.
  const std::string malformed[] = {
      "",
      text.substr(0, text.size() - 1),
      replaced("kavex-window 1", "kavex-window 2"),
      replaced("endpoint p1000a", "endpoint ../../etc/x"),
      replaced("endpoint p1000a", "endpoint p1000A"),
      replaced("pid 4242", "pid -1"),
      replaced("hwnd 00010023", "hwnd 0"),
      replaced("title ", "title %G1"),
      replaced("class VimboZe.Mini\n", ""),
      text + "title again\n",
  };
  for (const std::string& bad : malformed) EXPECT_FALSE(ParseRecord(bad)) << bad;
}

// units counts UTF-16 code units. A two-byte or three-byte character counts as one, and a
// four-byte character counts as two, a surrogate pair. Lengths are checked only for valid text.
TEST(TextRules, Utf16LengthsAndChecks) {
  struct Case {
    std::string text;
    bool valid;
    std::size_t units;
  };
  const Case cases[] = {
      {"", true, 0},
      {"Vimbo Ze Software MINI: #1", true, 26},
      {"K\xC3\xA4se", true, 4},
      {"\xE2\x82\xAC", true, 1},
      {"\xF0\x9F\x98\x80", true, 2},
      {"\xC3", false, 0},
      {"\xC0\xAF", false, 0},          // overlong
      {"\xED\xA0\x80", false, 0},      // a lone surrogate
      {"\xF4\x90\x80\x80", false, 0},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
    }
  }
}

}  // namespace
}  // namespace kavex::platform::windows::desktop
