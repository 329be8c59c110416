// The panel read from a screen's areas, and the panel along an edge.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/windows/shell/ScreenPanel.h"

namespace kavex::platform::windows {
namespace {

using shell::TaskbarPlace;

// Every case in this file is measured against this 1920 by 1080 screen placed at the origin.
constexpr RECT kScreen{0, 0, 1920, 1080};

// PanelOfScreen is expected to return the strip of the screen that the available area leaves out,
// along with its edge. For example, an available bottom of 1040 leaves {0, 1040, 1920, 1080} at
// ABE_BOTTOM. An available area equal to the whole screen leaves nothing, so no panel is expected.
TEST(ScreenPanelTest, PanelIsTheStripTheAvailableAreaLeavesOut) {
  struct Case {
    RECT available;
    std::optional<TaskbarPlace> panel;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1920, 1040}, TaskbarPlace{ABE_BOTTOM, {0, 1040, 1920, 1080}}},
      {{62, 0, 1920, 1080}, TaskbarPlace{ABE_LEFT, {0, 0, 62, 1080}}},
      {{0, 48, 1920, 1080}, TaskbarPlace{ABE_TOP, {0, 0, 1920, 48}}},
      {{0, 0, 1858, 1080}, TaskbarPlace{ABE_RIGHT, {1858, 0, 1920, 1080}}},
      {kScreen, std::nullopt},
  };
  for (const Case& c : cases) {
    // The message prints the available rectangle, so a failing case can be told apart from the
    // others.
    EXPECT_EQ(shell::PanelOfScreen(kScreen, c.available), c.panel)
        << c.available.left << "," << c.available.top << "," << c.available.right << ","
        << c.available.bottom;
  }
}

// PanelAlongEdge builds a strip of the given thickness against one edge. For the right edge with
// 40, the left side is 1920 - 40 = 1880.
TEST(ScreenPanelTest, PanelAlongEachEdgeAndItsLimits) {
  EXPECT_EQ(shell::PanelAlongEdge(kScreen, ABE_BOTTOM, 40),
            (TaskbarPlace{ABE_BOTTOM, {0, 1040, 1920, 1080}}));
  EXPECT_EQ(shell::PanelAlongEdge(kScreen, ABE_LEFT, 40),
            (TaskbarPlace{ABE_LEFT, {0, 0, 40, 1080}}));
  EXPECT_EQ(shell::PanelAlongEdge(kScreen, ABE_TOP, 40), (TaskbarPlace{ABE_TOP, {0, 0, 1920, 40}}));
  EXPECT_EQ(shell::PanelAlongEdge(kScreen, ABE_RIGHT, 40),
            (TaskbarPlace{ABE_RIGHT, {1880, 0, 1920, 1080}}));
  // Edge 4 lies past ABE_BOTTOM, the last of the four edges. A thickness of 0, or 1081 (more than
  // the screen's 1080 height), is also refused with std::invalid_argument.
  EXPECT_THROW(shell::PanelAlongEdge(kScreen, 4, 40), std::invalid_argument);
  EXPECT_THROW(shell::PanelAlongEdge(kScreen, ABE_TOP, 0), std::invalid_argument);
  EXPECT_THROW(shell::PanelAlongEdge(kScreen, ABE_TOP, 1081), std::invalid_argument);
  // Each panel read back from the screen it leaves.
  for (UINT edge : {ABE_LEFT, ABE_TOP, ABE_RIGHT, ABE_BOTTOM}) {
    // This is a round trip: cut the screen back by the panel's inner side, and PanelOfScreen must
    // return the same panel, which shows that the two functions agree on all four edges.
    const TaskbarPlace panel = shell::PanelAlongEdge(kScreen, edge, 40);
    RECT available = kScreen;
    if (edge == ABE_LEFT) available.left = panel.rc.right;
    if (edge == ABE_TOP) available.top = panel.rc.bottom;
    if (edge == ABE_RIGHT) available.right = panel.rc.left;
    if (edge == ABE_BOTTOM) available.bottom = panel.rc.top;
    EXPECT_EQ(shell::PanelOfScreen(kScreen, available), panel) << edge;
  }
}

}  // namespace
}  // namespace kavex::platform::windows
