// The explorer window: the ribbon with Home and the add-ins' tabs, the folders and their items.
#include "tools/kavex-outlook/ExplorerWindow.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "platform/addinhost/qt/RibbonBar.h"
#include "platform/addinhost/RibbonModel.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/OutlookEnums.h"
#include "platform/outlook/OutlookItem.h"
#include "platform/ui/PromptService.h"
#include "tools/kavex-outlook/AddinHost.h"
#include "tools/kavex-outlook/InspectorWindow.h"
#include "tools/kavex-outlook/ItemText.h"

namespace kavex::outlookhost {

namespace addinhost = platform::addinhost;
namespace outlook = platform::outlook;
namespace ui = platform::ui;

namespace {

// Folder rows are built from this array in one loop that fills FFolders and FFolderList together,
// so a list row index is also an index into FFolders; the currentRowChanged handler relies on
// that. Row 0 is the Inbox, which the constructor selects first.
constexpr int kFolderOrder[] = {outlook::olFolderInbox,    outlook::olFolderSentMail,
                                outlook::olFolderDrafts,   outlook::olFolderOutbox,
                                outlook::olFolderCalendar, outlook::olFolderTasks};

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A modal error box with the exception's text, so a failed action tells the user and leaves the
// window as it was.
void ShowError(const std::exception& error) {
  ui::MessageDlg(error.what(), ui::PromptKind::Error, ui::Buttons::OK);
}

// The three columns of a row: who, what, when, as the folder's kind shows them.
QStringList RowOf(int folderType, outlook::OutlookItem& item) {
  // The item kinds are tried as mail, then appointment, then task. Any other kind gets only its
  // subject, in the middle column.
  if (auto* mail = dynamic_cast<outlook::MailItem*>(&item)) {
    // Outgoing folders show the recipient and the sent time. A mail in Sent Mail shows To and
    // SentOn, while the same mail in the Inbox shows SenderName and ReceivedTime. This grouping
    // must match the cases in HeaderOf.
    const bool outgoing = folderType == outlook::olFolderSentMail ||
                          folderType == outlook::olFolderDrafts ||
                          folderType == outlook::olFolderOutbox;
    return {Text(outgoing ? mail->To() : mail->SenderName()), Text(mail->Subject()),
            DateText(outgoing ? mail->SentOn() : mail->ReceivedTime())};
  }
  if (auto* appointment = dynamic_cast<outlook::AppointmentItem*>(&item)) {
    return {Text(appointment->Location()), Text(appointment->Subject()),
            DateText(appointment->Start())};
  }
  if (auto* task = dynamic_cast<outlook::TaskItem*>(&item)) {
    return {task->Complete() ? QStringLiteral("Completed") : QStringLiteral("Open"),
            Text(task->Subject()), DateText(task->DueDate())};
  }
  return {QString(), Text(item.Subject()), QString()};
}

// The column titles must match RowOf's column order for the same folder type. The default covers
// the Inbox and any type not listed.
QStringList HeaderOf(int folderType) {
  switch (folderType) {
    case outlook::olFolderSentMail:
    case outlook::olFolderDrafts:
    case outlook::olFolderOutbox:
      return {QStringLiteral("To"), QStringLiteral("Subject"), QStringLiteral("Sent")};
    case outlook::olFolderCalendar:
      return {QStringLiteral("Location"), QStringLiteral("Subject"), QStringLiteral("Start")};
    case outlook::olFolderTasks:
      return {QStringLiteral("Status"), QStringLiteral("Subject"), QStringLiteral("Due date")};
    default:
      return {QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Received")};
  }
}

}  // namespace

// Home is added before anything else, so add-in tabs added later by AddAddinTabs come after it.
TExplorerWindow::TExplorerWindow(std::shared_ptr<outlook::Application> application)
    : FApplication(std::move(application)) {
  setObjectName(QStringLiteral("Explorer"));
  setWindowTitle(QStringLiteral("Inbox - Outlook"));
  resize(1100, 640);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 4);
  FRibbon = new addinhost::TadxRibbonBar(addinhost::msrOutlookExplorer, central);
  FRibbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  FRibbon->addTab(BuildHomeTab(), QStringLiteral("Home"));
  column->addWidget(FRibbon);

  auto* splitter = new QSplitter(central);
  FFolderList = new QListWidget(splitter);
  FFolderList->setObjectName(QStringLiteral("lstFolders"));
  FItemList = new QTreeWidget(splitter);
  FItemList->setObjectName(QStringLiteral("lstItems"));
  FItemList->setRootIsDecorated(false);
  FItemList->setColumnCount(3);
  FItemList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  FItemList->setColumnWidth(0, 220);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({200, 900});
  column->addWidget(splitter, 1);
  setCentralWidget(central);

  // Add and change events from every default folder, not only the shown one, schedule a refresh.
  // RefreshSoon merges them into one rebuild. The connections are kept in TFolder so the
  // destructor can disconnect them.
  const auto nameSpace = FApplication->GetNamespace("MAPI");
  for (int type : kFolderOrder) {
    TFolder folder{type, nameSpace->GetDefaultFolder(type)};
    auto items = folder.Folder->Items();
    folder.Added = items->ItemAdd().Connect([this](auto) { RefreshSoon(); });
    folder.Changed = items->ItemChange().Connect([this](auto) { RefreshSoon(); });
    auto* entry = new QListWidgetItem(Text(folder.Folder->Name()), FFolderList);
    entry->setData(Qt::UserRole, type);
    FFolders.push_back(std::move(folder));
  }
  // The row is -1 when the list has no current row, so the bounds check keeps the FFolders index
  // valid.
  connect(FFolderList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(FFolders.size())) ShowFolder(FFolders[row].Type);
  });
  // indexOfTopLevelItem matches the FRows index because RefreshItems appends the tree rows and
  // FRows together, in the same order.
  connect(FItemList, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OpenRow(FItemList->indexOfTopLevelItem(item)); });

  // Every inspector the application shows gets a window here, whoever displayed it. Each handler
  // captures this, so the destructor must disconnect it.
  FNewInspector = FApplication->NewInspector().Connect(
      [this](std::shared_ptr<outlook::Inspector> inspector) { InspectorShown(inspector); });
  FInspectorClose = FApplication->InspectorClose().Connect(
      [this](std::shared_ptr<outlook::Inspector> inspector) { InspectorClosed(inspector); });

  FOfflineLabel = new QLabel(QStringLiteral("Working Offline"), this);
  FOfflineLabel->setObjectName(QStringLiteral("lblWorkOffline"));
  statusBar()->addPermanentWidget(FOfflineLabel);
  // FWorkOffline exists only when BuildHomeTab found the in-memory application. Otherwise it is
  // null and the label stays hidden.
  FOfflineLabel->setVisible(FWorkOffline != nullptr && FWorkOffline->isChecked());

  // Selecting row 0 fires currentRowChanged, which runs ShowFolder for the Inbox and so sets the
  // title, the headers and the item list.
  FFolderList->setCurrentRow(0);
}

// The application's handlers are disconnected first, so later events cannot call into this
// destroyed window.
TExplorerWindow::~TExplorerWindow() {
  FApplication->NewInspector().Disconnect(FNewInspector);
  FApplication->InspectorClose().Disconnect(FInspectorClose);
  for (TFolder& folder : FFolders) {
    auto items = folder.Folder->Items();
    items->ItemAdd().Disconnect(folder.Added);
    items->ItemChange().Disconnect(folder.Changed);
  }
  // data() is null for a window that already deleted itself on close, and deleting null does
  // nothing.
  for (auto& [inspector, window] : FInspectors) delete window.data();
}

// Each button captures its own OlItemType by value, so a click runs NewItem with that type.
QWidget* TExplorerWindow::BuildHomeTab() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabHome"));
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(4, 2, 4, 2);
  const struct {
    const char* Name;
    const char* Caption;
    int ItemType;
  } buttons[] = {{"btnNewEmail", "New Email", outlook::olMailItem},
                 {"btnNewAppointment", "New Appointment", outlook::olAppointmentItem},
                 {"btnNewTask", "New Task", outlook::olTaskItem}};
  for (const auto& entry : buttons) {
    auto* button = new QToolButton(page);
    button->setObjectName(QLatin1String(entry.Name));
    button->setText(QLatin1String(entry.Caption));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const int itemType = entry.ItemType;
    connect(button, &QToolButton::clicked, this, [this, itemType] { NewItem(itemType); });
    row->addWidget(button);
  }
  // Outlook's Work Offline: checked while the mailbox holds sent mail in its Outbox.
  if (auto memory = std::dynamic_pointer_cast<outlook::MemoryApplication>(FApplication)) {
    // The button is made only for the in-memory application. SetWorkOffline and WorkOfflineToggled
    // then find nothing to do for other applications.
    FWorkOffline = new QToolButton(page);
    FWorkOffline->setObjectName(QStringLiteral("btnWorkOffline"));
    FWorkOffline->setText(QStringLiteral("Work Offline"));
    FWorkOffline->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FWorkOffline->setCheckable(true);
    // The initial state is set before toggled is connected, so building the tab does not call
    // SetOffline.
    FWorkOffline->setChecked(memory->Offline());
    connect(FWorkOffline, &QToolButton::toggled, this,
            [this](bool offline) { WorkOfflineToggled(offline); });
    row->addWidget(FWorkOffline);
  }
  row->addStretch(1);
  return page;
}

// setChecked emits toggled only when the state actually changes, and toggled runs
// WorkOfflineToggled. Asking for the current state therefore does nothing to the mailbox, but
// still returns true.
bool TExplorerWindow::SetWorkOffline(bool offline) {
  if (FWorkOffline == nullptr) return false;
  FWorkOffline->setChecked(offline);
  return true;
}

// The label is set from the mailbox's Offline() after the call, not from the toggle's argument. It
// shows the mailbox's actual state even when SetOffline threw.
void TExplorerWindow::WorkOfflineToggled(bool offline) {
  auto memory = std::dynamic_pointer_cast<outlook::MemoryApplication>(FApplication);
  if (!memory) return;
  try {
    memory->SetOffline(offline);
  } catch (const std::exception& error) {
    // An add-in's handler of the sent copies failed; what was not sent stays in the Outbox.
    ShowError(error);
  }
  FOfflineLabel->setVisible(memory->Offline());
}

// Returns null for an inspector that has no window here, such as one already closed.
QWidget* TExplorerWindow::TaskPaneContainer(outlook::Inspector& inspector) const {
  TInspectorWindow* window = WindowOf(inspector);
  return window != nullptr ? window->TaskPaneContainer() : nullptr;
}

// Windows are keyed by the inspector's address, so the lookup needs the same inspector object that
// was shown.
TInspectorWindow* TExplorerWindow::WindowOf(const outlook::Inspector& inspector) const {
  const auto found = FInspectors.find(&inspector);
  return found == FInspectors.end() ? nullptr : found->second.data();
}

// A tab is recorded only when AddRibbonTab returns true, so RemoveAddinTabs removes only tabs that
// were really added. A throw becomes an error line naming the add-in's ProgID. A false return
// without a throw is neither recorded nor reported.
std::vector<std::string> TExplorerWindow::AddAddinTabs(const std::vector<THostedTab>& tabs) {
  std::vector<std::string> errors;
  for (const THostedTab& hosted : tabs) {
    try {
      if (FRibbon->AddRibbonTab(*hosted.Tab, *hosted.Module)) FAddinTabs.push_back(hosted.Tab);
    } catch (const std::exception& error) {
      errors.push_back("the ribbon tab of " + hosted.ProgID + " is not shown: " + error.what());
    }
  }
  return errors;
}

// The list is cleared afterwards, so a second call removes nothing.
void TExplorerWindow::RemoveAddinTabs() {
  for (const addinhost::TadxRibbonTab* tab : FAddinTabs) FRibbon->RemoveRibbonTab(*tab);
  FAddinTabs.clear();
}

// The caption match ignores case and the first match wins. For example, "home" selects the Home
// tab.
bool TExplorerWindow::SelectTab(const QString& caption) {
  for (int i = 0; i < FRibbon->count(); ++i) {
    if (FRibbon->tabText(i).compare(caption, Qt::CaseInsensitive) == 0) {
      FRibbon->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

// Writes one line per tab, followed by indented lines for its buttons and separators. A button is
// marked disabled or hidden when it is. A vertical frame counts as a separator only when it has an
// object name, so unnamed frames are left out.
std::vector<std::string> TExplorerWindow::DescribeRibbon() const {
  std::vector<std::string> lines;
  for (int i = 0; i < FRibbon->count(); ++i) {
    QWidget* page = FRibbon->widget(i);
    lines.push_back("ribbon tab \"" + FRibbon->tabText(i).toStdString() + "\" (" +
                    page->objectName().toStdString() + ")");
    // Children in the order the ribbon made them: groups, then their buttons and separators.
    for (QObject* child : page->findChildren<QObject*>()) {
      const std::string name = child->objectName().toStdString();
      if (auto* button = qobject_cast<QToolButton*>(child)) {
        lines.push_back("  button \"" + button->text().toStdString() + "\" (" + name + ")" +
                        (button->isEnabled() ? "" : " disabled") +
                        (button->isHidden() ? " hidden" : ""));
      } else if (auto* line = qobject_cast<QFrame*>(child);
                 line != nullptr && !name.empty() && line->frameShape() == QFrame::VLine) {
        lines.push_back("  separator (" + name + ")");
      }
    }
  }
  return lines;
}

// A type that is not in FFolders leaves the title unchanged and shows an empty list, because
// RefreshItems then matches no folder.
void TExplorerWindow::ShowFolder(int folderType) {
  FShownFolder = folderType;
  for (const TFolder& folder : FFolders) {
    if (folder.Type == folderType) {
      setWindowTitle(Text(folder.Folder->Name()) + QStringLiteral(" - Outlook"));
    }
  }
  FItemList->setHeaderLabels(HeaderOf(folderType));
  RefreshItems();
}

// Several folder events in one pass of the event loop queue only one RefreshItems. The pending
// flag is cleared when that refresh runs, so later events queue another.
void TExplorerWindow::RefreshSoon() {
  if (FRefreshPending) return;
  FRefreshPending = true;
  QMetaObject::invokeMethod(
      this, [this] { RefreshItems(); }, Qt::QueuedConnection);
}

// The list is rebuilt from scratch each time. Items are indexed from 1 to Count inclusive, and
// FRows is kept parallel to the tree's top-level rows.
void TExplorerWindow::RefreshItems() {
  FRefreshPending = false;
  FItemList->clear();
  FRows.clear();
  for (const TFolder& folder : FFolders) {
    if (folder.Type != FShownFolder) continue;
    auto items = folder.Folder->Items();
    for (int i = 1; i <= items->Count(); ++i) {
      auto item = items->Item(i);
      auto* row = new QTreeWidgetItem(FItemList, RowOf(folder.Type, *item));
      // An unread mail is shown bold in all three columns. Other item kinds are never bold.
      if (auto mail = std::dynamic_pointer_cast<outlook::MailItem>(item); mail && mail->UnRead()) {
        QFont bold = row->font(1);
        bold.setBold(true);
        for (int column = 0; column < 3; ++column) row->setFont(column, bold);
      }
      FRows.push_back(std::move(item));
    }
  }
  statusBar()->showMessage(QStringLiteral("Items: %1").arg(FRows.size()));
}

// Returns null for any row outside the rows last built, including -1.
std::shared_ptr<outlook::OutlookItem> TExplorerWindow::ItemAt(int row) const {
  if (row < 0 || row >= static_cast<int>(FRows.size())) return nullptr;
  return FRows[static_cast<std::size_t>(row)];
}

void TExplorerWindow::OpenRow(int row) {
  if (auto item = ItemAt(row)) OpenItem(item);
}

// If CreateItem fails, the error is shown and no inspector is opened.
TInspectorWindow* TExplorerWindow::NewItem(int itemType) {
  std::shared_ptr<outlook::OutlookItem> item;
  try {
    item = FApplication->CreateItem(itemType);
  } catch (const std::exception& error) {
    ShowError(error);
    return nullptr;
  }
  return OpenItem(item);
}

// Only a sent mail that is still unread is marked read and saved. A mail being composed is left
// untouched.
TInspectorWindow* TExplorerWindow::OpenItem(const std::shared_ptr<outlook::OutlookItem>& item) {
  try {
    // Opening a received mail marks it read, as Outlook's reading does.
    if (auto mail = std::dynamic_pointer_cast<outlook::MailItem>(item);
        mail && mail->Sent() && mail->UnRead()) {
      mail->SetUnRead(false);
      mail->Save();
    }
    auto inspector = item->GetInspector();
    inspector->Display();
    // The window is looked up after Display, because InspectorShown makes it when the application
    // raises NewInspector. The result is null if no window was made.
    TInspectorWindow* window = WindowOf(*inspector);
    if (window != nullptr) {
      window->raise();
      window->activateWindow();
    }
    return window;
  } catch (const std::exception& error) {
    ShowError(error);
    return nullptr;
  }
}

void TExplorerWindow::InspectorShown(const std::shared_ptr<outlook::Inspector>& inspector) {
  // A second Display of an inspector that already has a window does not open another; OpenItem
  // then just raises the existing window.
  if (!inspector || WindowOf(*inspector) != nullptr) return;
  auto* window = new TInspectorWindow(inspector, inspector->CurrentItem());
  FInspectors.emplace(inspector.get(), window);
  window->show();
}

// The entry is erased before the window hears of the close, so WindowOf no longer finds it. A
// QPointer copy is used because the window may already have deleted itself.
void TExplorerWindow::InspectorClosed(const std::shared_ptr<outlook::Inspector>& inspector) {
  const auto found = FInspectors.find(inspector.get());
  if (found == FInspectors.end()) return;
  QPointer<TInspectorWindow> window = found->second;
  FInspectors.erase(found);
  // The window goes once the close is done; the add-ins' panes in it hear of the close first.
  if (window) window->InspectorClosed();
  // Closing may have saved or sent the item, so the list is refreshed.
  RefreshSoon();
}

// CloseDiscarding normally leads to InspectorClose, which erases the entry. Comparing the map's
// size before and after ensures that each pass shrinks the map, so the loop always ends.
void TExplorerWindow::CloseInspectors() {
  while (!FInspectors.empty()) {
    QPointer<TInspectorWindow> window = FInspectors.begin()->second;
    if (!window) {
      FInspectors.erase(FInspectors.begin());
      continue;
    }
    const std::size_t before = FInspectors.size();
    window->CloseDiscarding();
    // A close that failed still takes the window off the list.
    if (FInspectors.size() == before) FInspectors.erase(FInspectors.begin());
  }
}

// Closing is emitted before the close is accepted, so listeners can act while the window still
// exists.
void TExplorerWindow::closeEvent(QCloseEvent* event) {
  emit Closing();
  event->accept();
}

}  // namespace kavex::outlookhost
