// Fonts and colours of the dialogs.
#include "src/ui/untFormStyle.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace kavex {

// The low byte is red, the next green and the third blue; the top byte is ignored. For example,
// 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor WindowsColor(std::uint32_t pColorRef) {
  return QColor(static_cast<int>(pColorRef & 0xFF), static_cast<int>((pColorRef >> 8) & 0xFF),
                static_cast<int>((pColorRef >> 16) & 0xFF));
}

QFont SystemDialogFont() {
  // Windows' "height -13" is a character height of 13 pixels.
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    // The candidates are tried in order, ignoring letter case, and the first one installed wins.
    for (const char* candidate : {"Segoe UI", "Selawik", "Open Sans", "DejaVu Sans"}) {
      if (installed.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
        return QString::fromLatin1(candidate);
    }
    // When none is installed, the empty family leaves QFont's default family in place, steered by
    // the sans-serif hint.
    return QString();
  }();
  QFont font;
  if (!family.isEmpty()) font.setFamily(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  return font;
}

QIcon SearchIcon() {
  // A transparent 32-pixel pixmap means only the drawn strokes show on the button.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x55, 0x5F, 0x6B), 3.5));
  // The lens circle spans 4 to 21. The handle runs diagonally from just inside its lower right to
  // 27, with a round cap.
  painter.drawEllipse(QRectF(4, 4, 17, 17));
  painter.setPen(QPen(QColor(0x55, 0x5F, 0x6B), 5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
  painter.end();
  return QIcon(pixmap);
}

QIcon PaneGlyphIcon(TPaneGlyph pGlyph) {
  // Drawn at twice the buttons' icon size for sharp scaling.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (pGlyph) {
    case TPaneGlyph::Start: {
      QPainterPath triangle;
      triangle.moveTo(9, 6);
      triangle.lineTo(26, 16);
      triangle.lineTo(9, 26);
      triangle.closeSubpath();
      painter.fillPath(triangle, QColor(0x2E, 0x8B, 0x3E));
      break;
    }
    case TPaneGlyph::Stop:
      painter.fillRect(QRectF(8, 8, 16, 16), QColor(0xC4, 0x2B, 0x1C));
      break;
    case TPaneGlyph::Reset: {
      const QColor blue(0x1F, 0x5F, 0xA8);
      painter.setPen(QPen(blue, 3.5, Qt::SolidLine, Qt::RoundCap));
      // Arc angles are in sixteenths of a degree. The arc starts at 100° and sweeps 280° to 20°,
      // leaving an 80° gap at the top right where the arrowhead sits.
      painter.drawArc(QRectF(7, 7, 18, 18), 100 * 16, 280 * 16);
      QPainterPath head;
      head.moveTo(12, 2);
      head.lineTo(20, 7.5);
      head.lineTo(12, 13);
      head.closeSubpath();
      painter.setPen(Qt::NoPen);
      painter.fillPath(head, blue);
      break;
    }
    case TPaneGlyph::Clear:
      painter.setPen(QPen(QColor(0x6B, 0x6B, 0x6B), 3.5, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(9, 9), QPointF(23, 23));
      painter.drawLine(QPointF(23, 9), QPointF(9, 23));
      break;
  }
  painter.end();
  return QIcon(pixmap);
}

QFont TahomaFont() {
  QFont font = SystemDialogFont();
  // The families list tries Tahoma first and falls back to the system dialog family.
  font.setFamilies({"Tahoma", font.family()});
  // This overrides the 13 pixels that came from SystemDialogFont.
  font.setPixelSize(11);
  return font;
}

void ApplyDialogFont(QWidget& pWidget) { pWidget.setFont(SystemDialogFont()); }

void ApplyBackground(QWidget& pWidget, std::uint32_t pColorRef) {
  QPalette palette = pWidget.palette();
  palette.setColor(QPalette::Window, WindowsColor(pColorRef));
  pWidget.setPalette(palette);
  // Without auto-fill the Window colour would not be painted behind the widget.
  pWidget.setAutoFillBackground(true);
}

// Base is the colour that text and list boxes fill their interior with, so no auto-fill is set
// here.
void ApplyInfoBoxColor(QWidget& pWidget, std::uint32_t pColorRef) {
  QPalette palette = pWidget.palette();
  palette.setColor(QPalette::Base, WindowsColor(pColorRef));
  pWidget.setPalette(palette);
}

}  // namespace kavex
