// The message window offscreen: its lines, Dismiss, and its place beside a taskbar on each edge
// of the screen or centred without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <memory>
#include <vector>

#include "platform/windows/shell/ScreenPanel.h"
#include "platform/windows/shell/TaskbarWindow.h"
#include "src/ui/frmUIGrowlMessage.h"

namespace kavex::test {
namespace {

namespace windows = platform::windows;

// The thickness in pixels of the fake taskbar, used both to build it and in the expected
// positions.
constexpr int kBar = 40;

class GrowlMessageTest : public ::testing::Test {
 protected:
  // A QApplication is created only if none exists yet. argc and argv are static because
  // QApplication keeps referring to them for its whole life.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_ui_growl_message";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }

  QRect Screen() const { return QGuiApplication::primaryScreen()->geometry(); }
  // The right and bottom edges are left + width and top + height, one past the last pixel.
  windows::RECT ScreenRect() const {
    const QRect s = Screen();
    return {s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
  }
};

TEST_F(GrowlMessageTest, TwoNotificationsAreTwoLinesInOneWindow) {
  TUIGrowlMessage window;
  EXPECT_EQ(window.windowTitle(), "Kavex Plenwise");
  EXPECT_EQ(window.size(), QSize(313, 94));
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  auto* memo = window.findChild<QPlainTextEdit*>("mmoMessage");
  auto* dismiss = window.findChild<QPushButton*>("btnDismiss");
  ASSERT_TRUE(memo && dismiss);
  EXPECT_EQ(memo->geometry(), QRect(8, 8, 297, 50));
  EXPECT_EQ(dismiss->geometry(), QRect(230, 64, 75, 25));
  EXPECT_EQ(dismiss->text(), "Dismiss");
  // Hidden until the first ShowMessage.
  EXPECT_FALSE(window.isVisible()) << "hidden until the first message";

  window.ShowMessage("Login Failed");
  EXPECT_TRUE(window.isVisible());
  window.ShowMessage("Login Failed: Kavex App Server must be version 7");
  EXPECT_EQ(memo->toPlainText(), "Login Failed\nLogin Failed: Kavex App Server must be version 7");
  EXPECT_EQ(window.Messages(), memo->toPlainText().toStdString());
  // Only one top-level window has that object name, so the second message went into the same
  // window.
  const QWidgetList windows = QApplication::topLevelWidgets();
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](QWidget* w) { return w->objectName() == "TUIGrowlMessage"; }),
            1);

  // Dismiss hides the window. The next ShowMessage shows it again and adds a third line to the two
  // kept.
  dismiss->click();
  EXPECT_FALSE(window.isVisible());
  window.ShowMessage("Login Failed");
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(memo->toPlainText().split('\n').size(), 3) << "Dismiss keeps the lines";
}

TEST_F(GrowlMessageTest, CentredWithoutATaskbar) {
  TUIGrowlMessage window;
  window.ShowMessage("Login Failed");
  // A tolerance of one pixel covers rounding when the frame's size is odd.
  EXPECT_LE((window.frameGeometry().center() - Screen().center()).manhattanLength(), 1);
}

TEST_F(GrowlMessageTest, BesideTheEndOfTheTaskbarOnEachEdge) {
  struct Case {
    windows::UINT edge;
    const char* where;
    // Where the window's outer rectangle must be, for the screen and the window's size.
    std::function<QPoint(const QRect& screen, const QSize& window)> topLeft;
  };
  const std::vector<Case> cases = {
      {windows::ABE_BOTTOM, "bottom right, directly above the taskbar",
       [](const QRect& s, const QSize& w) {
         // The expected points use width and height rather than right and bottom, so they assume
         // the screen's top-left is (0, 0).
         return QPoint(s.width() - w.width(), s.height() - kBar - w.height());
       }},
      {windows::ABE_LEFT, "bottom left, directly right of the taskbar",
       [](const QRect& s, const QSize& w) { return QPoint(kBar, s.height() - w.height()); }},
      {windows::ABE_TOP, "top right, directly below the taskbar",
       [](const QRect& s, const QSize& w) { return QPoint(s.width() - w.width(), kBar); }},
      {windows::ABE_RIGHT, "bottom right, directly left of the taskbar",
       [](const QRect& s, const QSize& w) {
         return QPoint(s.width() - kBar - w.width(), s.height() - w.height());
       }},
  };
  for (const Case& c : cases) {
    // The taskbar lives only for one iteration, so only one taskbar is present per case.
    windows::TaskbarWindow taskbar(windows::shell::PanelAlongEdge(ScreenRect(), c.edge, kBar));
    TUIGrowlMessage window;
    window.ShowMessage("Login Failed");
    // The expected point is computed from the window's outer frame size, not the 313×94 client
    // size.
    EXPECT_EQ(window.frameGeometry().topLeft(), c.topLeft(Screen(), window.frameGeometry().size()))
        << c.where;
  }
}

TEST_F(GrowlMessageTest, FollowsTheTaskbarWhenItMovesBetweenMessages) {
  windows::TaskbarWindow taskbar(
      windows::shell::PanelAlongEdge(ScreenRect(), windows::ABE_BOTTOM, kBar));
  TUIGrowlMessage window;
  window.ShowMessage("Login Failed");
  // The size is taken from the first showing and reused after the move.
  const QSize size = window.frameGeometry().size();
  // The taskbar moves to the top edge between messages; the second ShowMessage places the window
  // against it again.
  taskbar.SetPlace(windows::shell::PanelAlongEdge(ScreenRect(), windows::ABE_TOP, kBar));
  window.ShowMessage("Login Failed");
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(Screen().width() - size.width(), kBar));
}

}  // namespace
}  // namespace kavex::test
