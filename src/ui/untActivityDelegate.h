// The Fee Entry's activity list: items "code<TAB>description" painted as code, then a band with
// the description.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>
#include <cstdint>

namespace kavex {

// Paints one activity: the code from 2 to 48 pixels, a band from 48 pixels to the right edge in
// the band colour with the description from 52 pixels to 2 short of the edge.
class TActivityDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit TActivityDelegate(QObject* parent = nullptr);
  void SetBandColor(const QColor& pColor) { FBandColor = pColor; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The same painting for an item's text in any rectangle (the closed list shows it too).
  void PaintItem(QPainter& pPainter, const QRect& pRect, const QString& pText, bool pSelected,
                 const QPalette& pPalette) const;

 private:
  QColor FBandColor;
};

// A fixed (not editable) list whose closed box shows the current item the way the list does.
class TActivityComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit TActivityComboBox(QWidget* parent = nullptr);
  void SetActivityDelegate(TActivityDelegate* pDelegate);

 protected:
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  TActivityDelegate* FDelegate = nullptr;
};

}  // namespace kavex
