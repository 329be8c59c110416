// Phase-task rows and their panel.
#include "src/ui/untPhaseTaskListModel.h"

#include <QPainter>
#include <algorithm>

#include "src/ui/untPanelGrid.h"

namespace kavex {

// This is a flat list: any valid parent has no child rows.
int TPhaseTaskListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant TPhaseTaskListModel::data(const QModelIndex& index, int role) const {
  // An out-of-range row returns an empty QVariant instead of reaching Row(), whose at() would
  // throw.
  if (!index.isValid() || index.row() >= Count()) return {};
  const TPhaseTaskRow& row = Row(index.row());
  switch (role) {
    case Qt::DisplayRole:
      // The display text is the code and the description joined by one space.
      return QString::fromStdString(row.Code + " " + row.Description);
    case CodeRole:
      return QString::fromStdString(row.Code);
    case DescriptionRole:
      return QString::fromStdString(row.Description);
    default:
      return {};
  }
}

void TPhaseTaskListModel::Append(TPhaseTaskRow pRow) {
  // The new row's position is Count() taken before the push, so it is always appended at the end.
  beginInsertRows(QModelIndex(), Count(), Count());
  FRows.push_back(std::move(pRow));
  endInsertRows();
}

// The contents are replaced as given, with no sorting, so the rows keep the caller's order.
void TPhaseTaskListModel::Assign(std::vector<TPhaseTaskRow> pRows) {
  beginResetModel();
  FRows = std::move(pRows);
  endResetModel();
}

void TPhaseTaskListModel::Clear() {
  // An empty list returns early, so views are not reset for nothing.
  if (FRows.empty()) return;
  beginResetModel();
  FRows.clear();
  endResetModel();
}

TPhaseTaskPanelLayout PhaseTaskPanelLayout(int pWidth) {
  // 65 and 418 wide at the design width of 504; the description takes any growth.
  const int grow = std::max(0, pWidth - kPhaseTaskPanelSize.width());
  return {QRect(6, 5, 65, 20), QRect(78, 5, 418 + grow, 20)};
}

void TPhaseTaskDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  const QRect panel = option.rect;
  const bool current = PaintPanelBackground(*painter, option, index);
  const QPalette& palette = option.palette;

  const TPhaseTaskPanelLayout layout = PhaseTaskPanelLayout(panel.width());
  QFont font = option.font;
  // Only the code is bold, and only for the current row; the description is drawn in the normal
  // weight.
  font.setBold(current);
  painter->setFont(font);
  painter->setPen(palette.color(QPalette::Text));
  const auto draw = [&](const QRect& r, int role) {
    // The layout is relative to the panel, so each rectangle is moved to the row's top-left in the
    // view.
    const QRect placed = r.translated(panel.topLeft());
    painter->drawText(
        placed, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data(role).toString(), Qt::ElideRight, r.width()));
  };
  draw(layout.Code, TPhaseTaskListModel::CodeRole);
  font.setBold(false);
  painter->setFont(font);
  draw(layout.Description, TPhaseTaskListModel::DescriptionRole);
  painter->restore();
}

QSize TPhaseTaskDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Every row is the fixed design size, as the grid's uniform item sizes expect.
  return kPhaseTaskPanelSize;
}

}  // namespace kavex
