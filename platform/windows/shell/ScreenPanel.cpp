// The panel's place from the screen's areas.
#include "platform/windows/shell/ScreenPanel.h"

#include <stdexcept>

namespace kavex::platform::windows::shell {

// The checks run in a fixed order, so the first mismatch wins even if several edges differ. For
// example, full {0,0,1920,1080} with available {0,0,1920,1040} gives ABE_BOTTOM with rc
// {0,1040,1920,1080}, the strip between the two bottoms.
std::optional<TaskbarPlace> PanelOfScreen(const RECT& full, const RECT& available) {
  if (available.bottom < full.bottom)
    return TaskbarPlace{ABE_BOTTOM, {full.left, available.bottom, full.right, full.bottom}};
  if (available.left > full.left)
    return TaskbarPlace{ABE_LEFT, {full.left, full.top, available.left, full.bottom}};
  if (available.top > full.top)
    return TaskbarPlace{ABE_TOP, {full.left, full.top, full.right, available.top}};
  if (available.right < full.right)
    return TaskbarPlace{ABE_RIGHT, {available.right, full.top, full.right, full.bottom}};
  return std::nullopt;
}

TaskbarPlace PanelAlongEdge(const RECT& screen, UINT edge, int thickness) {
  const bool horizontal = edge == ABE_TOP || edge == ABE_BOTTOM;
  const int depth = horizontal ? screen.bottom - screen.top : screen.right - screen.left;
  // Depth is taken before this check, but nothing uses it for a bad edge because the throw comes
  // first.
  if (edge > ABE_BOTTOM) throw std::invalid_argument("no such screen edge");
  if (thickness < 1 || thickness > depth)
    throw std::invalid_argument("a panel must be at least one pixel and at most the screen deep");
  // The place starts as the whole screen, and each case moves one side inward. For example, screen
  // {0,0,1920,1080} with ABE_RIGHT and thickness 40 gives rc {1880,0,1920,1080}.
  TaskbarPlace place{edge, screen};
  switch (edge) {
    case ABE_LEFT:
      place.rc.right = screen.left + thickness;
      break;
    case ABE_TOP:
      place.rc.bottom = screen.top + thickness;
      break;
    case ABE_RIGHT:
      place.rc.left = screen.right - thickness;
      break;
    // Only ABE_BOTTOM reaches this point, since larger edges were rejected above.
    default:
      place.rc.top = screen.bottom - thickness;
      break;
  }
  return place;
}

}  // namespace kavex::platform::windows::shell
