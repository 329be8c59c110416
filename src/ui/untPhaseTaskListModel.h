// The Task Lookup's in-memory tables of phase-tasks (in the order added) and the panel that
// paints one row.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <cstdint>
#include <string>
#include <vector>

namespace kavex {

struct TPhaseTaskRow {
  std::int32_t OID = 0;
  std::string Code;
  std::string Description;
  std::string PhaseCode;
  std::string TaskCode;
  bool ActivityRequired = false;
};

class TPhaseTaskListModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum TRole { CodeRole = Qt::UserRole + 1, DescriptionRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void Append(TPhaseTaskRow pRow);
  void Assign(std::vector<TPhaseTaskRow> pRows);
  void Clear();
  const TPhaseTaskRow& Row(int pRow) const { return FRows.at(static_cast<std::size_t>(pRow)); }
  const std::vector<TPhaseTaskRow>& Rows() const { return FRows; }
  int Count() const { return static_cast<int>(FRows.size()); }

 private:
  std::vector<TPhaseTaskRow> FRows;
};

inline constexpr QSize kPhaseTaskPanelSize{504, 30};

// Where the code and the description are drawn, relative to the panel.
struct TPhaseTaskPanelLayout {
  QRect Code, Description;
};
TPhaseTaskPanelLayout PhaseTaskPanelLayout(int pWidth);

// Paints a phase-task panel: the code (bold for the current row) and the description.
class TPhaseTaskDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kavex
