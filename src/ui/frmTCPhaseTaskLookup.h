// TTCTaskLookup: the modal pick-list of a fee's phase-tasks, searchable across code and
// description. Each Fee Entry dialog owns one.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "src/server/contract/intPhaseTaskInfo.h"
#include "src/ui/untPhaseTaskListModel.h"

namespace Ui {
class TTCTaskLookup;
}

namespace kavex {

class TAppServer;

class TTCTaskLookup final : public QDialog, public IPhaseTaskLoadable {
  Q_OBJECT

 public:
  explicit TTCTaskLookup(QWidget* parent = nullptr);
  ~TTCTaskLookup() override;

  static void SetAppServer(TAppServer* pAppServer);
  static TAppServer* AppServer();

  void ClearList();
  // IPhaseTaskLoadable: appends one row to the full table.
  void AddItem(const std::string& pCode, const std::string& pPhase, const std::string& pTask,
               const std::string& pDesc, std::int32_t pOID, bool pActivityRequired) override;

  // Shows the list with the given phase and task preselected. On OK: the current row's OID, and
  // the arguments are its code, phase, task, description and flag. Otherwise, or when the grid
  // shows no row, 0 and the arguments stay as they were.
  std::int32_t ChoosePhaseTask(std::string& pPhaseTaskCode, std::string& pPhase, std::string& pTask,
                               std::string& pDesc, bool& pActivityRequired);

  const TPhaseTaskListModel& DataTable() const { return FDataTable; }
  const TPhaseTaskListModel& FilteredDataTable() const { return FFilteredDataTable; }
  // The table the grid shows now.
  const TPhaseTaskListModel& ActiveTable() const;

 protected:
  void showEvent(QShowEvent* pEvent) override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  void SearchBoxInvokeSearch();
  void btnSearchClearClick();
  void BindGrid(TPhaseTaskListModel& pTable);
  void PanelPressed(const QModelIndex& pIndex, const QPoint& pPoint, bool pCodeOnly);

  std::unique_ptr<Ui::TTCTaskLookup> ui;
  TPhaseTaskListModel FDataTable;
  TPhaseTaskListModel FFilteredDataTable;
  TPhaseTaskDelegate FDelegate;
};

}  // namespace kavex
