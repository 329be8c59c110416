// One QApplication for the widget tests of the add-in pack.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

namespace kavex::platform::addinhost::qttest {

// Answers true, so a fixture can make sure of the application before its widget members exist.
inline bool EnsureApplication() {
  static int argc = 1;
  static char name[] = "kavex-addinhost-qt-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
  (void)app;
  return true;
}

// Runs the deletions that widgets asked for with deleteLater.
inline void RunDeferredDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kavex::platform::addinhost::qttest
