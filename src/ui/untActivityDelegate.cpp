// Painting activities.
#include "src/ui/untActivityDelegate.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

namespace kavex {

// FBandColor starts with 0xF0 in each channel and keeps that value until SetBandColor replaces it.
TActivityDelegate::TActivityDelegate(QObject* parent)
    : QStyledItemDelegate(parent), FBandColor(0xF0, 0xF0, 0xF0) {}

void TActivityDelegate::PaintItem(QPainter& pPainter, const QRect& pRect, const QString& pText,
                                  bool pSelected, const QPalette& pPalette) const {
  // The text before the first tab is the code and everything after it is the description. For
  // example, "A100\tMeeting\tx" gives code "A100" and description "Meeting\tx". A text with no
  // tab, such as "A100", is drawn as the code alone with an empty description.
  const int tab = pText.indexOf(QLatin1Char('\t'));
  const QString code = tab < 0 ? pText : pText.left(tab);
  const QString description = tab < 0 ? QString() : pText.mid(tab + 1);
  // The painter's pen and brush changes are undone by restore() at the end, so the caller's
  // painter is left as it was.
  pPainter.save();
  pPainter.fillRect(pRect, pPalette.color(pSelected ? QPalette::Highlight : QPalette::Base));
  pPainter.setPen(pPalette.color(pSelected ? QPalette::HighlightedText : QPalette::Text));
  // The code column is 46 wide and starts 2 pixels in, so it ends at 48, exactly where the band
  // begins. A longer code is elided with an ellipsis.
  const QRect codeRect(pRect.left() + 2, pRect.top(), 46, pRect.height());
  pPainter.drawText(codeRect, Qt::AlignLeft | Qt::AlignVCenter,
                    pPainter.fontMetrics().elidedText(code, Qt::ElideRight, codeRect.width()));
  // std::max keeps the band's width at 0 rather than negative when the rectangle is narrower than
  // 48 pixels.
  const QRect band(pRect.left() + 48, pRect.top(), std::max(0, pRect.width() - 48), pRect.height());
  pPainter.fillRect(band, FBandColor);
  // The description uses WindowText even for a selected item, because it sits on the band colour
  // rather than the highlight.
  pPainter.setPen(pPalette.color(QPalette::WindowText));
  // The description starts 4 pixels into the band and ends 2 short of the right edge: 52 + (width
  // - 54) = width - 2.
  const QRect descriptionRect(pRect.left() + 52, pRect.top(), std::max(0, pRect.width() - 54),
                              pRect.height());
  pPainter.drawText(
      descriptionRect, Qt::AlignLeft | Qt::AlignVCenter,
      pPainter.fontMetrics().elidedText(description, Qt::ElideRight, descriptionRect.width()));
  pPainter.restore();
}

void TActivityDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The whole display string is passed on, and PaintItem splits it at the tab.
  PaintItem(*painter, option.rect, index.data(Qt::DisplayRole).toString(),
            (option.state & QStyle::State_Selected) != 0, option.palette);
}

QSize TActivityDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  // Every item is 18 pixels high whatever the font; only the width comes from the base class.
  return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 18);
}

TActivityComboBox::TActivityComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void TActivityComboBox::SetActivityDelegate(TActivityDelegate* pDelegate) {
  FDelegate = pDelegate;
  // The same delegate paints the popup's rows through setItemDelegate and the closed box through
  // FDelegate in paintEvent.
  setItemDelegate(pDelegate);
}

void TActivityComboBox::paintEvent(QPaintEvent* pEvent) {
  if (FDelegate == nullptr) {
    QComboBox::paintEvent(pEvent);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // Clearing the text makes the style draw only the frame and arrow; PaintItem then draws the text
  // into the edit-field rectangle.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // With no current item (index -1) the field stays blank. Passing false draws the closed box like
  // an unselected row.
  if (currentIndex() >= 0) FDelegate->PaintItem(painter, field, currentText(), false, palette());
}

}  // namespace kavex
