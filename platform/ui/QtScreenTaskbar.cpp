// The taskbar window made, moved and removed as the screen's available area changes.
#include "platform/ui/QtScreenTaskbar.h"

#include <QGuiApplication>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <stdexcept>

#include "platform/windows/shell/ScreenPanel.h"
#include "platform/windows/shell/TaskbarWindow.h"

namespace kavex::platform::ui {

namespace {

// The right and bottom edges are exclusive: x 0 with width 1920 gives left 0 and right 1920,
// unlike QRect::right, which would give 1919.
windows::RECT ToRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

}  // namespace

// Every connection uses FWatcher as its context object, so Qt drops the connections when FWatcher
// is destroyed together with this object, and the lambdas capturing this cannot run afterwards.
QtScreenTaskbar::QtScreenTaskbar(QScreen* screen)
    : FScreen(screen ? screen : QGuiApplication::primaryScreen()),
      FWatcher(std::make_unique<QObject>()) {
  // Reached only when the given screen is null and there is no primary screen either.
  if (!FScreen) throw std::logic_error("there is no screen to put a taskbar on");
  QObject::connect(FScreen, &QScreen::availableGeometryChanged, FWatcher.get(),
                   [this] { Follow(); });
  QObject::connect(FScreen, &QScreen::geometryChanged, FWatcher.get(), [this] { Follow(); });
  // A screen that goes away takes its panel with it.
  QObject::connect(FScreen, &QObject::destroyed, FWatcher.get(), [this] {
    // FScreen is cleared so that later calls to Follow do nothing.
    FScreen = nullptr;
    FWindow.reset();
  });
  // The first placement happens now; after this, only the screen's signals move the window.
  Follow();
}

QtScreenTaskbar::~QtScreenTaskbar() = default;

void QtScreenTaskbar::Follow() {
  if (!FScreen) return;
  const auto place = windows::shell::PanelOfScreen(ToRect(FScreen->geometry()),
                                                   ToRect(FScreen->availableGeometry()));
  // When there is no place or the place is not answerable, the window is removed. An existing
  // window is moved rather than rebuilt, and one is created only when none exists.
  if (!place || !windows::shell::Answerable(*place)) {
    FWindow.reset();
  } else if (FWindow) {
    FWindow->SetPlace(*place);
  } else {
    FWindow = std::make_unique<windows::TaskbarWindow>(*place);
  }
}

}  // namespace kavex::platform::ui
