// TUIQRCodePaste: the window the endpoint settings code is pasted into; it has no behaviour of its
// own, the Settings dialog reads its text however it was closed.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TUIQRCodePaste;
}

namespace kavex {

class TUIQRCodePaste final : public QDialog {
  Q_OBJECT

 public:
  explicit TUIQRCodePaste(QWidget* parent = nullptr);
  ~TUIQRCodePaste() override;

  // The memo's text as pasted.
  std::string Text() const;

 private:
  std::unique_ptr<Ui::TUIQRCodePaste> ui;
};

}  // namespace kavex
