// The system's shell answers where its taskbar is; the query refuses what it cannot fill.
#include <gtest/gtest.h>

#include "platform/windows/shell/AppBar.h"

namespace kavex::platform::windows {
namespace {

TEST(AppBarWin32Test, TheShellAnswersItsTaskbarsEdgeAndRectangle) {
  APPBARDATA data;
  data.uEdge = 99;
  ASSERT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &data), 1u);
  EXPECT_LE(data.uEdge, ABE_BOTTOM);
  EXPECT_LT(data.rc.left, data.rc.right);
  EXPECT_LT(data.rc.top, data.rc.bottom);
}

TEST(AppBarWin32Test, OnlyTheTaskbarPositionQueryWithAWholeRecordIsAnswered) {
  APPBARDATA data;
  data.uEdge = 99;
  EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, nullptr), 0u);
  data.cbSize = sizeof(APPBARDATA) - 1;
  EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &data), 0u);
  data.cbSize = sizeof(APPBARDATA);
  EXPECT_EQ(SHAppBarMessage(0x00000004 /* ABM_GETSTATE */, &data), 0u);
  EXPECT_EQ(data.uEdge, 99u) << "a query without answer leaves the record as it was";
}

}  // namespace
}  // namespace kavex::platform::windows
