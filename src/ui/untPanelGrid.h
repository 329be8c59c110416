// The lookups' panel grid: one painted panel per row, the current row moved by the wheel, a press
// on the current panel's texts reported to the dialog.
#pragma once

#include <QListView>

class QPainter;
class QStyleOptionViewItem;

namespace kavex {

// Fills a row's panel (the current row shaded) with its separator line below; true for the current
// row, which its delegate draws in bold.
bool PaintPanelBackground(QPainter& pPainter, const QStyleOptionViewItem& pOption,
                          const QModelIndex& pIndex);

class TPanelGrid : public QListView {
  Q_OBJECT

 public:
  explicit TPanelGrid(QWidget* parent = nullptr);

  // Sizes the grid to show this many panels of the given size without scrolling.
  void SetVisiblePanels(int pCount, QSize pPanelSize);
  // Moves the current row by pDelta rows, staying within the rows there are.
  void MoveCurrentBy(int pDelta);

 signals:
  // A left press on the current row; pPoint is relative to the row's panel.
  void CurrentPanelPressed(const QModelIndex& pIndex, const QPoint& pPoint);
  void CurrentPanelDoubleClicked(const QModelIndex& pIndex, const QPoint& pPoint);
  void EnterPressed();

 protected:
  void wheelEvent(QWheelEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
};

}  // namespace kavex
