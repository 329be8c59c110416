// SHAppBarMessage and the taskbar window's answer format.
#include "platform/windows/shell/AppBar.h"

#include <cstdint>

#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/Window.h"
#include "platform/windows/shell/AppBarWire.h"

namespace kavex::platform::windows {

namespace shell {
namespace {

// Bits 0-1 the edge, then left, top, right, bottom in 15 bits each, bit 62 marks a place.
constexpr int kCoordinateBits = 15;
// This mask is 0x7FFF, the 15 low bits of one coordinate.
constexpr std::uint64_t kCoordinateMask = (1u << kCoordinateBits) - 1;
// A zero answer, such as one from a window that does not handle the message, lacks this bit and so
// is not taken for a place.
constexpr std::uint64_t kPlaceMark = std::uint64_t{1} << 62;

bool InRange(std::int32_t value) { return value >= kMinCoordinate && value <= kMaxCoordinate; }

// Keeps the low 15 bits, and a value v above kMaxCoordinate becomes v - 32768. So 0x7FFF reads as
// -1 whenever kMaxCoordinate is below it.
std::int32_t SignExtend(std::uint64_t bits) {
  const auto value = static_cast<std::int32_t>(bits & kCoordinateMask);
  return value > kMaxCoordinate ? value - (1 << kCoordinateBits) : value;
}

}  // namespace

// Registered once and cached. The same string gives the same message number in every process, so
// the taskbar and its callers agree on it.
UINT TaskbarPositionMessage() {
  static const UINT message = RegisterWindowMessage("KavexShellTaskbarPosition");
  return message;
}

// The edge must fit the 2 edge bits (ABE_BOTTOM is the largest edge), and each coordinate must fit
// the range that survives 15-bit packing.
bool Answerable(const TaskbarPlace& place) {
  return place.uEdge <= ABE_BOTTOM && InRange(place.rc.left) && InRange(place.rc.top) &&
         InRange(place.rc.right) && InRange(place.rc.bottom);
}

// The caller should check Answerable first. The layout is: edge in bits 0-1, left in 2-16, top in
// 17-31, right in 32-46, bottom in 47-61, the mark in bit 62, and bit 63 clear. A negative
// coordinate keeps its low 15 bits, so left = -1 stores 0x7FFF in bits 2-16.
LRESULT PackPlace(const TaskbarPlace& place) {
  std::uint64_t bits = kPlaceMark | place.uEdge;
  int shift = 2;
  for (const std::int32_t value : {place.rc.left, place.rc.top, place.rc.right, place.rc.bottom}) {
    bits |= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) & kCoordinateMask)
            << shift;
    shift += kCoordinateBits;
  }
  return static_cast<LRESULT>(bits);
}

std::optional<TaskbarPlace> UnpackPlace(LRESULT answer) {
  const auto bits = static_cast<std::uint64_t>(answer);
  // A set top bit, meaning a negative LRESULT, or a missing mark means the answer is not a packed
  // place.
  if ((bits >> 63) != 0 || !(bits & kPlaceMark)) return {};
  TaskbarPlace place;
  place.uEdge = static_cast<UINT>(bits & 3);
  place.rc.left = SignExtend(bits >> 2);
  place.rc.top = SignExtend(bits >> (2 + kCoordinateBits));
  place.rc.right = SignExtend(bits >> (2 + 2 * kCoordinateBits));
  place.rc.bottom = SignExtend(bits >> (2 + 3 * kCoordinateBits));
  return place;
}

}  // namespace shell

UINT_PTR SHAppBarMessage(DWORD dwMessage, APPBARDATA* pData) {
  // Only ABM_GETTASKBARPOS is answered. Any other message, a null pData or a short cbSize returns
  // 0 without touching pData.
  if (dwMessage != ABM_GETTASKBARPOS || !pData || pData->cbSize < sizeof(APPBARDATA)) return 0;
  const HWND taskbar = FindWindow(kTaskbarClassName, nullptr);
  if (!taskbar) return 0;
  // A taskbar of another process that hangs must not hang the caller.
  constexpr UINT kAnswerLimitMs = 1000;
  LRESULT answer = 0;
  // If the call fails or the taskbar is hung past one second, the result is 0.
  if (!SendMessageTimeout(taskbar, shell::TaskbarPositionMessage(), 0, 0, SMTO_ABORTIFHUNG,
                          kAnswerLimitMs, &answer)) {
    return 0;
  }
  const std::optional<shell::TaskbarPlace> place = shell::UnpackPlace(answer);
  if (!place) return 0;
  // Only uEdge and rc are written. The other fields of pData keep what the caller put there.
  pData->uEdge = place->uEdge;
  pData->rc = place->rc;
  return 1;
}

}  // namespace kavex::platform::windows
