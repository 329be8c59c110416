// TUIGrowlMessage: the stay-on-top window that collects the notifications no system toast could
// show, one per line, placed in the screen corner next to the end of the taskbar.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TUIGrowlMessage;
}

namespace kavex {

class TUIGrowlMessage final : public QDialog {
  Q_OBJECT

 public:
  // Hidden, centred on the screen; without a parent it is a window of its own.
  explicit TUIGrowlMessage(QWidget* parent = nullptr);
  ~TUIGrowlMessage() override;

  // Whether the process has the widget application a window needs.
  static bool HostShowsWindows();

  // Appends Msg as a new line (earlier lines stay) and shows the window without taking the focus.
  void ShowMessage(const std::string& Msg);

  // Every message shown so far, one per line.
  std::string Messages() const;

 protected:
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  void btnDismissClick();
  // Next to the end of the taskbar; left where it is without a taskbar or its position.
  void PlaceByTaskbar();
  void CentreOnScreen();

  std::unique_ptr<Ui::TUIGrowlMessage> ui;
  bool FCentred = false;
};

}  // namespace kavex
