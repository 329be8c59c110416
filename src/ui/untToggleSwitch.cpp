// The toggle switch's painting: the track filled with the accent colour when on, the knob at the
// side of the state, and "On" or "Off" beside it.
#include "src/ui/untToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kavex {

namespace {

// The track is 40×20, the knob sits 4 pixels inside it, and the caption starts 8 pixels after the
// track.
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 20;
constexpr int kKnobMargin = 4;
constexpr int kCaptionGap = 8;
const QColor kAccent(0x00, 0x78, 0xD7);
const QColor kOffBorder(0x33, 0x33, 0x33);
const QColor kDisabled(0xA0, 0xA0, 0xA0);

QString StateCaption(bool pOn) { return pOn ? QStringLiteral("On") : QStringLiteral("Off"); }

}  // namespace

TToggleSwitch::TToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  // As a checkable QAbstractButton, the switch toggles isChecked() on a click or the Space key.
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TToggleSwitch::sizeHint() const {
  // The wider of "On" and "Off" is used, so the size does not change when the switch toggles.
  const int caption = std::max(fontMetrics().horizontalAdvance(StateCaption(true)),
                               fontMetrics().horizontalAdvance(StateCaption(false)));
  // The width is 40 + 8 + caption + 2; the height is the larger of 20 and the font height, plus 4.
  return {kTrackWidth + kCaptionGap + caption + 2,
          std::max(kTrackHeight, fontMetrics().height()) + 4};
}

void TToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool on = isChecked();
  // The half-pixel offsets and the size shrunk by 1 keep the 1.5-pixel outline inside the 40×20
  // area, centred vertically.
  const QRectF track(1.5, (height() - kTrackHeight) / 2.0 + 0.5, kTrackWidth - 1, kTrackHeight - 1);
  const qreal radius = track.height() / 2;
  // The disabled grey overrides both the on and the off colour.
  const QColor edge = !isEnabled() ? kDisabled : on ? kAccent : kOffBorder;
  painter.setPen(QPen(edge, 1.5));
  painter.setBrush(on ? QBrush(edge) : QBrush(palette().color(QPalette::Base)));
  painter.drawRoundedRect(track, radius, radius);

  // With a track 19 high the knob is 11 across. It sits at 5.5 when off and at 40.5 - 4 - 11 =
  // 25.5 when on.
  const qreal knob = track.height() - 2 * kKnobMargin;
  const qreal knobLeft = on ? track.right() - kKnobMargin - knob : track.left() + kKnobMargin;
  painter.setPen(Qt::NoPen);
  // When on, a white knob sits on the filled track; when off, the knob takes the edge colour on
  // the base.
  painter.setBrush(on ? QColor(Qt::white) : edge);
  painter.drawEllipse(QRectF(knobLeft, track.top() + kKnobMargin, knob, knob));

  painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : kDisabled);
  // The caption starts at 48, just past the track and its gap.
  const QRect caption(kTrackWidth + kCaptionGap, 0, width() - kTrackWidth - kCaptionGap, height());
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, StateCaption(on));

  if (hasFocus()) {
    // Antialiasing is switched off so the dotted focus rectangle keeps crisp single-pixel dots.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

}  // namespace kavex
