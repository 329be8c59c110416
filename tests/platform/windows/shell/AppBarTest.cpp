// The stand-in's taskbar window and the position query that asks it.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/windows/desktop/Desktop.h"
#include "platform/windows/shell/AppBar.h"
#include "platform/windows/shell/AppBarWire.h"
#include "platform/windows/shell/ScreenPanel.h"
#include "platform/windows/shell/TaskbarWindow.h"

namespace kavex::platform::windows {
namespace {

using shell::TaskbarPlace;

// The screen the test panels are laid along; the tests only compare the places made from it.
constexpr RECT kScreen{0, 0, 1920, 1080};

// uEdge is set to 99 first, so a query that gets no answer can be seen to leave the record
// untouched. Any result other than 1 counts as no answer and gives nullopt.
std::optional<TaskbarPlace> Query() {
  APPBARDATA data;
  data.uEdge = 99;
  if (SHAppBarMessage(ABM_GETTASKBARPOS, &data) != 1) {
    EXPECT_EQ(data.uEdge, 99u) << "a query without answer leaves the record as it was";
    return std::nullopt;
  }
  return TaskbarPlace{data.uEdge, data.rc};
}

// PackPlace puts edge and rectangle into one LRESULT that is never 0, so 0 can mean no answer; 0
// and 1 do not unpack to a place. A place with an unknown edge or a coordinate outside
// kMinCoordinate..kMaxCoordinate is not answerable, and TaskbarWindow refuses one with
// invalid_argument.
TEST(AppBarWireTest, EveryAnswerablePlaceComesBackWhole) {
  const std::vector<TaskbarPlace> places = {
      {ABE_LEFT, {0, 0, 0, 0}},
      {ABE_BOTTOM, {-1920, 1040, 0, 1080}},  // a panel on a screen left of the primary one
      {ABE_RIGHT,
       {shell::kMinCoordinate, shell::kMinCoordinate, shell::kMaxCoordinate,
        shell::kMaxCoordinate}},
      {ABE_TOP, {-1, -1, -1, -1}},
  };
  for (const TaskbarPlace& place : places) {
    ASSERT_TRUE(shell::Answerable(place));
    const LRESULT answer = shell::PackPlace(place);
    EXPECT_NE(answer, 0);
    EXPECT_EQ(shell::UnpackPlace(answer), place) << place.rc.left << "," << place.rc.top;
  }
  EXPECT_EQ(shell::UnpackPlace(0), std::nullopt);
  EXPECT_EQ(shell::UnpackPlace(1), std::nullopt);
  EXPECT_FALSE(shell::Answerable({4, {0, 0, 1, 1}}));
  EXPECT_FALSE(shell::Answerable({ABE_TOP, {0, 0, shell::kMaxCoordinate + 1, 1}}));
  EXPECT_THROW(TaskbarWindow({ABE_TOP, {shell::kMinCoordinate - 1, 0, 1, 1}}),
               std::invalid_argument);
}

// The window can be found by its class name only while the TaskbarWindow object lives. Each
// SetPlace changes what the query returns.
TEST(AppBarTest, TaskbarOnEachEdgeThenNone) {
  EXPECT_EQ(FindWindow(kTaskbarClassName, nullptr), 0u);
  EXPECT_EQ(Query(), std::nullopt);
  {
    TaskbarWindow taskbar(shell::PanelAlongEdge(kScreen, ABE_BOTTOM, 40));
    EXPECT_EQ(FindWindow(kTaskbarClassName, nullptr), taskbar.Handle());
    EXPECT_EQ(GetClassName(taskbar.Handle()), "Shell_TrayWnd");
    for (UINT edge : {ABE_BOTTOM, ABE_LEFT, ABE_TOP, ABE_RIGHT}) {
      const TaskbarPlace place = shell::PanelAlongEdge(kScreen, edge, 40);
      taskbar.SetPlace(place);
      EXPECT_EQ(Query(), place) << edge;
    }
    EXPECT_THROW(taskbar.SetPlace({ABE_TOP, {0, 0, 20000, 40}}), std::invalid_argument);
    // The loop ended on ABE_RIGHT; the refused place must leave that one in effect.
    EXPECT_EQ(Query()->uEdge, ABE_RIGHT) << "a refused place leaves the taskbar where it was";
  }
  EXPECT_EQ(FindWindow(kTaskbarClassName, nullptr), 0u);
  EXPECT_EQ(Query(), std::nullopt);
  // A second taskbar of the same process after the first one went.
  TaskbarWindow again(shell::PanelAlongEdge(kScreen, ABE_TOP, 30));
  EXPECT_EQ(Query(), shell::PanelAlongEdge(kScreen, ABE_TOP, 30));
}

// Only ABM_GETTASKBARPOS with a record whose cbSize is exactly sizeof(APPBARDATA) gets 1. A null
// record, another message or a short cbSize gets 0.
TEST(AppBarTest, OnlyTheTaskbarPositionQueryWithAWholeRecordIsAnswered) {
  TaskbarWindow taskbar(shell::PanelAlongEdge(kScreen, ABE_BOTTOM, 40));
  APPBARDATA data;
  EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, nullptr), 0u);
  EXPECT_EQ(SHAppBarMessage(0x00000004 /* ABM_GETSTATE */, &data), 0u);
  data.cbSize = sizeof(APPBARDATA) - 1;
  EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &data), 0u);
  data.cbSize = sizeof(APPBARDATA);
  EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &data), 1u);
}

// A taskbar owned by another thread answers while that thread pumps, and one that does not pump
// leaves the caller without an answer instead of waiting for ever.
TEST(AppBarTest, TaskbarOfAnotherThread) {
  // made reports the owner's thread id once the window exists. pump holds the owner back from its
  // message loop until the first query has been tried.
  const TaskbarPlace place = shell::PanelAlongEdge(kScreen, ABE_LEFT, 50);
  std::promise<DWORD> made;
  std::promise<void> pump;
  std::thread owner([&] {
    TaskbarWindow taskbar(place);
    made.set_value(GetCurrentThreadId());
    pump.get_future().wait();
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
  });
  const DWORD ownerThread = made.get_future().get();
  // The owner is not pumping yet, so the query returns with no answer instead of blocking.
  EXPECT_EQ(Query(), std::nullopt) << "the owner does not pump yet";
  pump.set_value();
  EXPECT_EQ(Query(), place);
  // WM_QUIT ends the GetMessage loop, the taskbar is destroyed when the thread's lambda returns,
  // and the next query finds no taskbar.
  PostThreadMessage(ownerThread, WM_QUIT, 0, 0);
  owner.join();
  EXPECT_EQ(Query(), std::nullopt);
}

}  // namespace
}  // namespace kavex::platform::windows
