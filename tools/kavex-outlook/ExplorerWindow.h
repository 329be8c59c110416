// The main window of the stand-in mail client: ribbon, folder list, item list.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/outlook/Application.h"

class QLabel;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavex::platform::addinhost {
class TadxRibbonBar;
class TadxRibbonTab;
}  // namespace kavex::platform::addinhost

namespace kavex::outlookhost {

class TInspectorWindow;
struct THostedTab;

// Opens one inspector window per shown inspector (whoever displays it: a double-click, "New
// Email", or an add-in), and closes it when the inspector closes. Connect it to the application
// before any add-in connects, so an inspector's window exists when the add-ins hear of it.
class TExplorerWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TExplorerWindow(std::shared_ptr<platform::outlook::Application> application);
  ~TExplorerWindow() override;

  platform::addinhost::TadxRibbonBar& Ribbon() const { return *FRibbon; }
  // Where an inspector's task panes dock, or nullptr for an inspector without a window here.
  QWidget* TaskPaneContainer(platform::outlook::Inspector& inspector) const;
  TInspectorWindow* WindowOf(const platform::outlook::Inspector& inspector) const;
  std::size_t InspectorWindowCount() const { return FInspectors.size(); }

  // Shows the add-ins' tabs after the built-in Home tab; a tab the ribbon refuses is reported by
  // the text of the returned errors and left out.
  std::vector<std::string> AddAddinTabs(const std::vector<THostedTab>& tabs);
  void RemoveAddinTabs();
  // Makes the tab with that caption current; false when there is none.
  bool SelectTab(const QString& caption);
  // Lines describing each tab and its controls as shown (object names and captions).
  std::vector<std::string> DescribeRibbon() const;

  // The folder shown (an OlDefaultFolders number).
  void ShowFolder(int folderType);
  // The item shown in that row of the item list, or nullptr.
  std::shared_ptr<platform::outlook::OutlookItem> ItemAt(int row) const;
  // Opens the item shown in that row of the item list in its inspector.
  void OpenRow(int row);
  // Opens a new item of an OlItemType in its inspector; answers its window, or nullptr when it
  // could not be opened (the user was told).
  TInspectorWindow* NewItem(int itemType);
  // Opens the item in its inspector, or brings its open window to the front; answers the window,
  // or nullptr when it could not be opened (the user was told).
  TInspectorWindow* OpenItem(const std::shared_ptr<platform::outlook::OutlookItem>& item);
  // Closes every inspector window without saving (the host is shutting down).
  void CloseInspectors();
  // Work Offline, as its checkable command sets it; false when the mailbox cannot work offline
  // (an application other than the in-memory one).
  bool SetWorkOffline(bool offline);

 signals:
  void Closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct TFolder {
    int Type;
    std::shared_ptr<platform::outlook::MAPIFolder> Folder;
    platform::outlook::ItemAddEvent::Connection Added = 0;
    platform::outlook::ItemAddEvent::Connection Changed = 0;
  };

  QWidget* BuildHomeTab();
  void InspectorShown(const std::shared_ptr<platform::outlook::Inspector>& inspector);
  void InspectorClosed(const std::shared_ptr<platform::outlook::Inspector>& inspector);
  void RefreshSoon();
  void RefreshItems();
  void WorkOfflineToggled(bool offline);

  std::shared_ptr<platform::outlook::Application> FApplication;
  platform::addinhost::TadxRibbonBar* FRibbon = nullptr;
  QListWidget* FFolderList = nullptr;
  QTreeWidget* FItemList = nullptr;
  QToolButton* FWorkOffline = nullptr;  // only over the in-memory mailbox
  QLabel* FOfflineLabel = nullptr;
  std::vector<TFolder> FFolders;
  int FShownFolder = -1;
  bool FRefreshPending = false;
  std::vector<std::shared_ptr<platform::outlook::OutlookItem>> FRows;
  std::vector<const platform::addinhost::TadxRibbonTab*> FAddinTabs;
  std::map<const platform::outlook::Inspector*, QPointer<TInspectorWindow>> FInspectors;
  platform::outlook::InspectorEvent::Connection FNewInspector = 0;
  platform::outlook::InspectorEvent::Connection FInspectorClose = 0;
};

}  // namespace kavex::outlookhost
