// The Case Lookup's in-memory table: case rows kept in SortField order, and the panel that
// paints one row.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <cstdint>
#include <string>
#include <vector>

namespace kavex {

struct TCaseRow {
  std::int32_t CaseOID = 0;
  std::string ClientCode;
  std::string CaseCode;
  std::string ClientFileAs;
  std::string CaseName;
  std::string NickName;
  std::string SortField;
};

class TCaseListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  // The texts of a panel, one role each.
  enum TRole {
    ClientCodeRole = Qt::UserRole + 1,
    CaseCodeRole,
    ClientFileAsRole,
    CaseNameRole,
    NickNameRole,
    CaseOIDRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Inserts the row at its place in SortField order (ignoring letter case), after rows of an
  // equal key.
  void Insert(TCaseRow pRow);
  // Adds many rows at once, sorted the same way.
  void InsertMany(std::vector<TCaseRow> pRows);
  void Clear();
  const TCaseRow& Row(int pRow) const { return FRows.at(static_cast<std::size_t>(pRow)); }
  int Count() const { return static_cast<int>(FRows.size()); }

 private:
  std::vector<TCaseRow> FRows;
};

// Where the five texts of a case panel are drawn, relative to the panel.
struct TCasePanelLayout {
  QRect ClientFileAs, ClientCode, CaseCode, CaseName, NickName;
  // Whether a point falls on one of the texts.
  bool HitsText(const QPoint& pPoint) const;
};
inline constexpr QSize kCasePanelSize{570, 52};
TCasePanelLayout CasePanelLayout(int pWidth);

// Paints a case panel: client code and filing name on the top line (bold for the current row),
// case code and name below, the nickname right-aligned in red.
class TCaseListDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavex
