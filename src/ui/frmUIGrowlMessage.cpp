// The message window: its lines, its showing and its place beside the taskbar.
#include "src/ui/frmUIGrowlMessage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/windows/desktop/Window.h"
#include "platform/windows/shell/AppBar.h"
#include "src/ui/untFormStyle.h"
#include "ui_frmUIGrowlMessage.h"

namespace kavex {

namespace windows = platform::windows;

TUIGrowlMessage::TUIGrowlMessage(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TUIGrowlMessage>()) {
  ui->setupUi(this);
  setObjectName("TUIGrowlMessage");
  setFont(TahomaFont());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setFixedSize(313, 94);
  // Like a toast: the user's typing stays where it is.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Dismissing the last visible window must not end the host.
  setAttribute(Qt::WA_QuitOnClose, false);
  setModal(false);
  connect(ui->btnDismiss, &QPushButton::clicked, this, [this] { btnDismissClick(); });
  CentreOnScreen();
}

TUIGrowlMessage::~TUIGrowlMessage() = default;

bool TUIGrowlMessage::HostShowsWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void TUIGrowlMessage::ShowMessage(const std::string& Msg) {
  ui->mmoMessage->appendPlainText(QString::fromStdString(Msg));
  show();
  // The outer size is known once the window is shown.
  if (!FCentred) {
    FCentred = true;
    CentreOnScreen();
  }
  PlaceByTaskbar();
}

void TUIGrowlMessage::CentreOnScreen() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(pos() + screen->geometry().center() - frameGeometry().center());
}

std::string TUIGrowlMessage::Messages() const {
  return ui->mmoMessage->toPlainText().toStdString();
}

void TUIGrowlMessage::paintEvent(QPaintEvent* pEvent) {
  // The taskbar may have moved since the window was shown.
  PlaceByTaskbar();
  QDialog::paintEvent(pEvent);
}

void TUIGrowlMessage::btnDismissClick() { hide(); }

void TUIGrowlMessage::PlaceByTaskbar() {
  if (!windows::FindWindow(windows::kTaskbarClassName, nullptr)) return;
  windows::APPBARDATA data;
  if (windows::SHAppBarMessage(windows::ABM_GETTASKBARPOS, &data) != 1) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const int barWidth = data.rc.right - data.rc.left;
  const int barHeight = data.rc.bottom - data.rc.top;
  const int screenWidth = screen->geometry().width();
  const int halfScreen = screenWidth / 2;
  const QRect frame = frameGeometry();
  const int w = frame.width();
  const int h = frame.height();
  if (data.rc.left <= 0 && data.rc.top > 0) {  // along the bottom
    move(barWidth - w, data.rc.top - h);
  } else if (data.rc.left <= 0 && data.rc.top <= 0 && barWidth < halfScreen) {  // left side
    move(barWidth, barHeight - h);
  } else if (data.rc.left <= 0 && data.rc.top <= 0 && barWidth > halfScreen) {  // along the top
    move(barWidth - w, barHeight);
  } else if (data.rc.left > halfScreen && data.rc.top <= 0) {  // right side
    move(screenWidth - barWidth - w, barHeight - h);
  }
}

}  // namespace kavex
