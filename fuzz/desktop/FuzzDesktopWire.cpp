// Fuzzes the readers of what another process of the desktop wrote: a frame header read from a
// peer's socket, a window record and the registered message table read from the desktop folder.
// What reads must write out and read back the same; a damaged table is refused with an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/windows/desktop/AtomTable.h"
#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/DesktopFolder.h"
#include "platform/windows/desktop/WindowRecord.h"
#include "platform/windows/desktop/Wire.h"

using namespace kavex::platform::windows;
using namespace kavex::platform::windows::desktop;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckHeader(const std::uint8_t* data) {
  FrameBytes bytes;
  std::memcpy(bytes.data(), data, kFrameHeaderSize);
  const auto header = DecodeHeader(bytes);
  if (!header) return;
  Check(header->cbData <= kMaxCopyDataBytes && (header->copyData || header->cbData == 0));
  const auto again = DecodeHeader(EncodeHeader(*header));
  Check(again && again->kind == header->kind && again->copyData == header->copyData &&
        again->hwnd == header->hwnd && again->message == header->message &&
        again->wParam == header->wParam && again->lParam == header->lParam &&
        again->dwData == header->dwData && again->cbData == header->cbData &&
        again->status == header->status);
}

void CheckRecord(std::string_view text) {
  const auto record = ParseRecord(text);
  if (!record) return;
  Check(record->hwnd != 0 && record->pid > 0 && IsEndpointName(record->endpoint));
  const auto again = ParseRecord(FormatRecord(*record));
  Check(again && again->hwnd == record->hwnd && again->pid == record->pid &&
        again->processStart == record->processStart && again->threadId == record->threadId &&
        again->endpoint == record->endpoint && again->className == record->className &&
        again->title == record->title);
  const auto hwnd = HandleFromRecordFileName(RecordFileName(record->hwnd));
  Check(hwnd && *hwnd == record->hwnd);
}

const DesktopFolder& Folder() {
  static const DesktopFolder* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavex-fuzz-desktop-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return new DesktopFolder(pattern);
  }();
  return *folder;
}

void CheckAtomTable(std::string_view text) {
  const DesktopFolder& folder = Folder();
  folder.WriteAtomically("atoms", text);
  UINT first = 0;
  try {
    first = RegisterMessageName(folder, "Vimbo.Ze.Software.CopyData");
  } catch (const DesktopError&) {
    // A damaged or full table is refused and left as it was.
    Check(folder.Read("atoms", text.size() + 1) == std::string(text));
    return;
  }
  Check(first >= kFirstRegisteredMessage && first <= kLastRegisteredMessage);
  // The table as it stands now reads back, with the name at the same number.
  Check(RegisterMessageName(folder, "VIMBO.ZE.SOFTWARE.COPYDATA") == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size >= kFrameHeaderSize) CheckHeader(data);
  CheckRecord(text);
  CheckAtomTable(text);
  return 0;
}
