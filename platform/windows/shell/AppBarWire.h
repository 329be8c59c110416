// How the taskbar window answers the position query: one registered message whose answer carries
// the edge and the rectangle.
#pragma once

#include <optional>

#include "platform/windows/desktop/WinTypes.h"
#include "platform/windows/shell/AppBar.h"

namespace kavex::platform::windows::shell {

struct TaskbarPlace {
  UINT uEdge = ABE_BOTTOM;
  RECT rc;
  bool operator==(const TaskbarPlace&) const = default;
};

// The registered message the taskbar window answers with its place.
UINT TaskbarPositionMessage();

// Coordinates of a place that can be answered: 15 bits each, with sign.
inline constexpr std::int32_t kMinCoordinate = -16384;
inline constexpr std::int32_t kMaxCoordinate = 16383;
bool Answerable(const TaskbarPlace& place);

// The answer for a place that is Answerable; never 0.
LRESULT PackPlace(const TaskbarPlace& place);
// The place in an answer; none for an answer that is no place (0, or from another window).
std::optional<TaskbarPlace> UnpackPlace(LRESULT answer);

}  // namespace kavex::platform::windows::shell
