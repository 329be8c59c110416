// TToggleSwitch: an on/off switch as Windows draws it (a rounded track with a sliding knob and
// the state's caption), for settings that take effect as a whole.
#pragma once

#include <QAbstractButton>

namespace kavex {

class TToggleSwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TToggleSwitch(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  // The whole widget, caption included, takes the click.
  bool hitButton(const QPoint& pPos) const override { return rect().contains(pPos); }
};

}  // namespace kavex
