// The taskbar kept where the screen's panel is: on a screen whose whole area is available there is
// no panel, so no taskbar answers.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "platform/ui/QtScreenTaskbar.h"
#include "platform/windows/desktop/Window.h"
#include "platform/windows/shell/AppBar.h"
#include "platform/windows/shell/TaskbarWindow.h"

namespace kavex::platform::ui {
namespace {

TEST(QtScreenTaskbarTest, AScreenWithoutPanelHasNoTaskbar) {
  int argc = 1;
  char name[] = "kavex_platform_ui_qt_test";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QGuiApplication> app;
  if (QGuiApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The offscreen screen leaves every pixel to windows.
  ASSERT_EQ(screen->availableGeometry(), screen->geometry());
  QtScreenTaskbar taskbar(screen);
  EXPECT_EQ(taskbar.Window(), nullptr);
  EXPECT_EQ(windows::FindWindow(windows::kTaskbarClassName, nullptr), 0u);
  windows::APPBARDATA data;
  EXPECT_EQ(windows::SHAppBarMessage(windows::ABM_GETTASKBARPOS, &data), 0u);
}

}  // namespace
}  // namespace kavex::platform::ui
