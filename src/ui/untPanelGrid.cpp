// The panel grid's wheel, press and key handling.
#include "src/ui/untPanelGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QWheelEvent>
#include <algorithm>

namespace kavex {

bool PaintPanelBackground(QPainter& pPainter, const QStyleOptionViewItem& pOption,
                          const QModelIndex& pIndex) {
  // A row can only be current when the option's widget is an item view; otherwise it is never
  // shaded.
  const auto* view = qobject_cast<const QAbstractItemView*>(pOption.widget);
  const bool current = view != nullptr && view->currentIndex() == pIndex;
  const QPalette& palette = pOption.palette;
  // The current row is AlternateBase darkened by 4% through darker(104); every other row uses
  // Base.
  pPainter.fillRect(pOption.rect, current ? palette.color(QPalette::AlternateBase).darker(104)
                                          : palette.color(QPalette::Base));
  pPainter.setPen(palette.color(QPalette::Mid));
  // The separator is the rectangle's bottom pixel row.
  pPainter.drawLine(pOption.rect.bottomLeft(), pOption.rect.bottomRight());
  return current;
}

TPanelGrid::TPanelGrid(QWidget* parent) : QListView(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Uniform sizes let the view skip per-row size queries, which matches the delegates' fixed
  // sizeHint.
  setUniformItemSizes(true);
  // The scroll bar moves by whole panels rather than by pixels.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // The panels show the current row themselves; no focus rectangle.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
}

void TPanelGrid::SetVisiblePanels(int pCount, QSize pPanelSize) {
  // The frame is counted on both sides. For example, 5 panels of 570×52 with a 1-pixel frame give
  // a minimum size of 572×262.
  const int frame = 2 * frameWidth();
  setMinimumSize(pPanelSize.width() + frame, pCount * pPanelSize.height() + frame);
}

void TPanelGrid::MoveCurrentBy(int pDelta) {
  if (model() == nullptr) return;
  const int rows = model()->rowCount(rootIndex());
  if (rows == 0) return;
  // With no current row the move counts from row 0, so a delta of 1 selects row 1.
  const int from = currentIndex().isValid() ? currentIndex().row() : 0;
  // clamp keeps the target within the rows there are: with 3 rows, moving +1 from row 2 stays on
  // row 2.
  const int to = std::clamp(from + pDelta, 0, rows - 1);
  setCurrentIndex(model()->index(to, 0, rootIndex()));
}

void TPanelGrid::wheelEvent(QWheelEvent* pEvent) {
  if (model() == nullptr) {
    QListView::wheelEvent(pEvent);
    return;
  }
  // Towards the user (0 or less) is the next row, away the previous one; the wheel never scrolls.
  MoveCurrentBy(pEvent->angleDelta().y() <= 0 ? 1 : -1);
  // Accepting the event keeps the wheel from reaching the parent as well.
  pEvent->accept();
}

void TPanelGrid::mousePressEvent(QMouseEvent* pEvent) {
  const QModelIndex index = indexAt(pEvent->position().toPoint());
  // Only a left press on the row that is already current is reported. Any other press goes to
  // QListView, which makes that row current, so the first click selects and the second is
  // reported.
  if (pEvent->button() == Qt::LeftButton && index.isValid() && index == currentIndex()) {
    // The point is made panel-relative to match layout rectangles such as those
    // TCasePanelLayout::HitsText checks.
    const QPoint inPanel = pEvent->position().toPoint() - visualRect(index).topLeft();
    emit CurrentPanelPressed(index, inPanel);
    pEvent->accept();
    return;
  }
  QListView::mousePressEvent(pEvent);
}

void TPanelGrid::mouseDoubleClickEvent(QMouseEvent* pEvent) {
  const QModelIndex index = indexAt(pEvent->position().toPoint());
  if (pEvent->button() == Qt::LeftButton && index.isValid()) {
    // The row is made current before the signal, so handlers see the double-clicked row as
    // current.
    setCurrentIndex(index);
    emit CurrentPanelDoubleClicked(index,
                                   pEvent->position().toPoint() - visualRect(index).topLeft());
    pEvent->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(pEvent);
}

void TPanelGrid::keyPressEvent(QKeyEvent* pEvent) {
  // Return and keypad Enter are taken here and reported; every other key keeps the list's own
  // navigation.
  if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
    emit EnterPressed();
    pEvent->accept();
    return;
  }
  QListView::keyPressEvent(pEvent);
}

}  // namespace kavex
