// Where a screen's panel (the taskbar) lies, read from the screen's full area and the area left to
// windows, and the rectangle of a panel put along one edge.
#pragma once

#include <optional>

#include "platform/windows/shell/AppBarWire.h"

namespace kavex::platform::windows::shell {

// The panel is the strip of the full area outside the available one, on the first edge where the
// two differ (bottom, left, top, right); none when they are the same.
std::optional<TaskbarPlace> PanelOfScreen(const RECT& full, const RECT& available);

// A panel thickness pixels deep along the edge of the screen. Throws std::invalid_argument for an
// edge that is none of ABE_LEFT..ABE_BOTTOM or a thickness not between 1 and the screen's depth.
TaskbarPlace PanelAlongEdge(const RECT& screen, UINT edge, int thickness);

}  // namespace kavex::platform::windows::shell
