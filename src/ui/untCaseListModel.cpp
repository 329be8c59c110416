// Case rows in SortField order and their panel.
#include "src/ui/untCaseListModel.h"

#include <QPainter>
#include <algorithm>

#include "src/ui/untPanelGrid.h"

namespace kavex {
namespace {

// Both keys are compared through QString ignoring letter case, so "smith" and "Smith" are equal
// and "abc" sorts before "ABD".
bool SortsBefore(const std::string& pLeft, const std::string& pRight) {
  return QString::fromStdString(pLeft).compare(QString::fromStdString(pRight),
                                               Qt::CaseInsensitive) < 0;
}

QString Text(const std::string& pText) { return QString::fromStdString(pText); }

}  // namespace

// This is a flat list: any valid parent has no child rows.
int TCaseListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant TCaseListModel::data(const QModelIndex& index, int role) const {
  // An out-of-range row returns an empty QVariant instead of reaching Row(), whose at() would
  // throw.
  if (!index.isValid() || index.row() >= Count()) return {};
  const TCaseRow& row = Row(index.row());
  switch (role) {
    case Qt::DisplayRole:
      // For example, client code "100", case code "02" and filing name "N" display as "100-02 N".
      return Text(row.ClientCode + "-" + row.CaseCode + " " + row.ClientFileAs);
    case ClientCodeRole:
      return Text(row.ClientCode);
    case CaseCodeRole:
      return Text(row.CaseCode);
    case ClientFileAsRole:
      return Text(row.ClientFileAs);
    case CaseNameRole:
      return Text(row.CaseName);
    case NickNameRole:
      return Text(row.NickName);
    case CaseOIDRole:
      return row.CaseOID;
    default:
      return {};
  }
}

void TCaseListModel::Insert(TCaseRow pRow) {
  // The comparator puts the key on the left, so upper_bound finds the first row that sorts after
  // the key. A row therefore lands after all rows with an equal key; inserting "B" into a, b, b, c
  // goes to position 3. This needs FRows to be sorted already, which Insert and InsertMany keep.
  const auto at = std::upper_bound(
      FRows.begin(), FRows.end(), pRow.SortField,
      [](const std::string& key, const TCaseRow& row) { return SortsBefore(key, row.SortField); });
  const int position = static_cast<int>(at - FRows.begin());
  // Bracketing only the one inserted row lets views update that row instead of resetting.
  beginInsertRows(QModelIndex(), position, position);
  FRows.insert(at, std::move(pRow));
  endInsertRows();
}

void TCaseListModel::InsertMany(std::vector<TCaseRow> pRows) {
  // Because the sort is stable, existing rows stay before new rows with an equal key, and the new
  // rows keep the order they were given in.
  beginResetModel();
  for (TCaseRow& row : pRows) FRows.push_back(std::move(row));
  std::stable_sort(FRows.begin(), FRows.end(), [](const TCaseRow& a, const TCaseRow& b) {
    return SortsBefore(a.SortField, b.SortField);
  });
  endResetModel();
}

void TCaseListModel::Clear() {
  // An empty list returns early, so views are not reset for nothing.
  if (FRows.empty()) return;
  beginResetModel();
  FRows.clear();
  endResetModel();
}

// The rectangles are panel-relative, so pPoint must be too, as the point from CurrentPanelPressed
// is.
bool TCasePanelLayout::HitsText(const QPoint& pPoint) const {
  return ClientFileAs.contains(pPoint) || ClientCode.contains(pPoint) ||
         CaseCode.contains(pPoint) || CaseName.contains(pPoint) || NickName.contains(pPoint);
}

TCasePanelLayout CasePanelLayout(int pWidth) {
  // At the design width of 570 the texts are 493, 353 and 143 wide; wider panels widen the
  // filing name and the case name, and the nickname keeps to the right edge.
  const int grow = std::max(0, pWidth - kCasePanelSize.width());
  TCasePanelLayout layout;
  layout.ClientCode = QRect(8, 6, 49, 19);
  layout.ClientFileAs = QRect(64, 6, 493 + grow, 19);
  layout.CaseCode = QRect(8, 27, 49, 19);
  layout.CaseName = QRect(64, 27, 353 + grow, 19);
  // The nickname ends at 563 + grow, always 7 pixels short of the panel's right edge.
  layout.NickName = QRect(420 + grow, 27, 143, 19);
  return layout;
}

void TCaseListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  painter->save();
  const QRect panel = option.rect;
  const bool current = PaintPanelBackground(*painter, option, index);
  const QPalette& palette = option.palette;

  const TCasePanelLayout layout = CasePanelLayout(panel.width());
  // The layout is relative to the panel, so each rectangle is moved to the row's top-left in the
  // view.
  const auto place = [&panel](const QRect& r) { return r.translated(panel.topLeft()); };
  const auto draw = [&](const QRect& r, int role, Qt::Alignment align) {
    const QString text = index.data(role).toString();
    painter->drawText(place(r), static_cast<int>(align | Qt::AlignVCenter),
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
  };

  // Only the top line is bold, and only for the current row; bold is switched off before the
  // second line.
  QFont font = option.font;
  font.setBold(current);
  painter->setFont(font);
  painter->setPen(palette.color(QPalette::Text));
  draw(layout.ClientCode, TCaseListModel::ClientCodeRole, Qt::AlignLeft);
  draw(layout.ClientFileAs, TCaseListModel::ClientFileAsRole, Qt::AlignLeft);
  font.setBold(false);
  painter->setFont(font);
  draw(layout.CaseCode, TCaseListModel::CaseCodeRole, Qt::AlignLeft);
  draw(layout.CaseName, TCaseListModel::CaseNameRole, Qt::AlignLeft);
  // The red pen applies only to the nickname; restore() at the end puts back the caller's pen and
  // font.
  painter->setPen(QColor(Qt::red));
  draw(layout.NickName, TCaseListModel::NickNameRole, Qt::AlignRight);
  painter->restore();
}

// Every row is the fixed design size, whatever its text, which suits the grid's uniform item
// sizes.
QSize TCaseListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return kCasePanelSize;
}

}  // namespace kavex
