// TTCCaseLookup: the modal pick-list of the person's cases, recent cases or a server search.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/server/contract/intCaseInfo.h"
#include "src/ui/untCaseListModel.h"

namespace Ui {
class TTCCaseLookup;
}

namespace kavex {

class TAppServer;

class TTCCaseLookup final : public QDialog, public ICasesLoadable {
  Q_OBJECT

 public:
  explicit TTCCaseLookup(QWidget* parent = nullptr);
  ~TTCCaseLookup() override;

  // The facade every Case Lookup asks; null leaves the lists empty.
  static void SetAppServer(TAppServer* pAppServer);
  static TAppServer* AppServer();
  // Shows the shared dialog; the chosen case's OID on OK, else 0.
  static std::int32_t ChooseCaseOID();
  // As ChooseCaseOID; on OK all five are the choice's, on Cancel CaseOID is 0 and the texts stay.
  static void ChooseCase(std::int32_t& CaseOID, std::string& ClientCode, std::string& CaseCode,
                         std::string& ClientFileAs, std::string& CaseName);
  // The one dialog every lookup reuses, made on first use; null before.
  static TTCCaseLookup* SharedInstance();
  // Frees the shared dialog (the add-in's finalisation; it must go before the library does).
  static void FreeSharedInstance();

  // ICasesLoadable
  std::uint8_t GetCaseListType() override;
  std::string GetCaseSearchString() override;
  void AddCaseItem(const std::string& pClientCode, const std::string& pCaseCode,
                   const std::string& pClientName, const std::string& pCaseName,
                   std::int32_t pCaseOID, const std::string& pNickname) override;

  // Refills the list from the facade and shows the count.
  void CaseListReload();
  const TCaseListModel& DataTable() const { return FDataTable; }

  // Copies the current row into the choice when closed with OK.
  void done(int pResult) override;

 protected:
  void showEvent(QShowEvent* pEvent) override;
  void hideEvent(QHideEvent* pEvent) override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  // Shows the shared dialog (made on first use); true when closed with OK.
  static bool ShowShared();
  void RadioButtonClick();
  void SearchBoxInvokeSearch();
  void PanelPressed(const QModelIndex& pIndex, const QPoint& pPoint);
  void ShowRecordCount();

  std::unique_ptr<Ui::TTCCaseLookup> ui;
  TCaseListModel FDataTable;
  TCaseListDelegate FDelegate;
  // Rows the facade adds during a reload, sorted into the table at its end.
  std::vector<TCaseRow> FPending;
  bool FLoading = false;
};

}  // namespace kavex
