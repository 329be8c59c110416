// kavex-ui-screenshots OUTPUT_DIR: every dialog and task pane as jdoe sees it on the demo firm,
// saved as PNG.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "appserver/AppServerWorld.h"
#include "platform/addinhost/AddinModule.h"
#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/outlook/Inspector.h"
#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "platform/ui/ScriptedUser.h"
#include "runtime/DateTime.h"
#include "src/addin/untDOTimer.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/itemdata/untSYSRecipient.h"
#include "src/itemdata/untSysOfficePropertyAccess.h"
#include "src/server/untAppServer.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmTCConnectionSettings.h"
#include "src/ui/frmTCFeeEntry.h"
#include "src/ui/frmTCJournalEntry.h"
#include "src/ui/frmTCPhaseTaskLookup.h"
#include "src/ui/frmUIGrowlMessage.h"
#include "src/ui/frmUITaskPaneAppt.h"
#include "src/ui/frmUITaskPaneEmailNew.h"
#include "src/ui/frmUITaskPaneEmailRead.h"
#include "src/ui/frmUITaskPaneTask.h"
#include "src/ui/untCaseListModel.h"
#include "tools/kavex-outlook/InspectorWindow.h"
#include "ui/DialogControls.h"

namespace {

namespace fs = std::filesystem;
using namespace kavex;
using platform::ui::ModalDialog;
using platform::ui::ModalResult;
using ui_test::AsDialog;
using ui_test::Find;
using ui_test::Leave;

// Only this run's server knows it; it dies with the temp folder.
constexpr char kPassword[] = "screenshots 7";
// Acme v. Widget Co.: it has a phase-task set, so every dialog has something to show.
constexpr std::int32_t kCaseOID = 1001;

// Makes the row whose role pRole holds pValue the grid's current row.
void MakeCurrent(QListView& pGrid, int pRole, const QVariant& pValue) {
  QAbstractItemModel& model = *pGrid.model();
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex index = model.index(row, 0);
    if (index.data(pRole) == pValue) {
      pGrid.setCurrentIndex(index);
      return;
    }
  }
  throw std::runtime_error(pGrid.window()->objectName().toStdString() + " lists no row " +
                           pValue.toString().toStdString());
}

// Saves what a dialog shows once its layouts and posted events have run.
class TCamera {
 public:
  explicit TCamera(fs::path pFolder) : FFolder(std::move(pFolder)) {}

  void Take(QWidget& pWidget, const std::string& pFile) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const fs::path file = FFolder / pFile;
    if (!pWidget.grab().save(QString::fromStdString(file.string()), "PNG"))
      throw std::runtime_error("cannot write " + file.string());
    std::cout << file.string() << '\n';
    FTaken.insert(pFile);
  }
  bool Took(const std::string& pFile) const { return FTaken.count(pFile) > 0; }

 private:
  fs::path FFolder;
  std::set<std::string> FTaken;
};

// Two login notifications that no system toast could show.
void PhotographGrowlMessage(TCamera& pCamera) {
  TUIGrowlMessage window;
  window.ShowMessage("Login Failed");
  window.ShowMessage("Login Failed: Kavex App Server must be version 7");
  pCamera.Take(window, "message-window.png");
}

// The Settings dialog as jdoe, logged in, opens it; then the paste window with a code in it.
void PhotographSettings(TAppServer& pAppServer, platform::ui::ScriptedUser& pUser,
                        TCamera& pCamera) {
  pAppServer.Connect(false);
  TTCConnectionSettings::SetBuildTime("2026-12-15 09:05");
  pUser.drive("TTCConnectionSettings", [&pCamera](ModalDialog& dialog) {
    QDialog& settings = AsDialog(dialog);
    pCamera.Take(settings, "settings.png");
    Find<QPushButton>(settings, "btnLoadClipboardSettings").click();
    return ModalResult::Cancel;
  });
  pUser.drive("TUIQRCodePaste", [&pCamera](ModalDialog& dialog) {
    QDialog& paste = AsDialog(dialog);
    Find<QPlainTextEdit>(paste, "mmoQRCode")
        .setPlainText("kavexlawikavex://q1XbV0dYc2k4Zm9yLXRoZS1kZW1vLWZpcm0tb25seQ");
    pCamera.Take(paste, "settings-paste.png");
    return ModalResult::Cancel;
  });
  pUser.answer(platform::ui::PromptKind::Error, "Settings from the clipboard could not be read.",
               ModalResult::OK);
  TTCConnectionSettings::DoEdit();
}

void PhotographCaseLookup(platform::ui::ScriptedUser& pUser, TCamera& pCamera) {
  pUser.drive("TTCCaseLookup", [&pCamera](ModalDialog& dialog) {
    QDialog& lookup = AsDialog(dialog);
    // jdoe's own cases by nickname; "Widget" chosen.
    MakeCurrent(Find<QListView>(lookup, "DBCtrlGrid"), TCaseListModel::CaseOIDRole, kCaseOID);
    pCamera.Take(lookup, "case-lookup.png");
    return ModalResult::Cancel;
  });
  TTCCaseLookup::ChooseCaseOID();
}

// One Fee Entry gives two pictures: the Task Lookup opened from it, then the fee with the chosen
// phase-task and an activity.
void PhotographFeeEntry(platform::ui::ScriptedUser& pUser, TCamera& pCamera) {
  pUser.drive("TTCFeeEntry", [&pCamera](ModalDialog& dialog) {
    QDialog& fee = AsDialog(dialog);
    Find<QPushButton>(fee, "btnPhaseTaskLookup").click();
    QComboBox& activity = Find<QComboBox>(fee, "cmbActivity");
    const int draft = activity.findText("A103\t", Qt::MatchStartsWith);
    if (draft < 0) throw std::runtime_error("the activity list has no A103");
    activity.setCurrentIndex(draft);
    // Tabbing on through the activity and the time, as a user does: the activity's words go in
    // front of the notes and the amount is worked out at its rate.
    Leave(activity);
    Leave(Find<QWidget>(fee, "edtTime"));
    pCamera.Take(fee, "fee-entry.png");
    return ModalResult::Cancel;
  });
  pUser.drive("TTCTaskLookup", [&pCamera](ModalDialog& dialog) {
    QDialog& lookup = AsDialog(dialog);
    QListView& grid = Find<QListView>(lookup, "DBCtrlGrid");
    bool found = false;
    for (int row = 0; row < grid.model()->rowCount() && !found; ++row) {
      const QModelIndex index = grid.model()->index(row, 0);
      found = index.data(Qt::DisplayRole).toString().startsWith("L100-L120");
      if (found) grid.setCurrentIndex(index);
    }
    if (!found) throw std::runtime_error("the Task Lookup lists no L100-L120");
    pCamera.Take(lookup, "task-lookup.png");
    // The choice only fills the fee's phase-task; the fee itself is cancelled.
    return ModalResult::OK;
  });
  TTCFeeEntry::CreateFee(kCaseOID, "Reviewed the supply contract and drafted the reply.", 5400);
}

void PhotographJournalEntry(platform::ui::ScriptedUser& pUser, TCamera& pCamera) {
  pUser.drive("TTCJournalEntry", [&pCamera](ModalDialog& dialog) {
    pCamera.Take(AsDialog(dialog), "journal-entry.png");
    return ModalResult::Cancel;
  });
  TSYSRecipients recipients;
  recipients.Add("Walter Widget", "walter@widget.example", rtTo, 0);
  TTCJournalEntry::CreateSentEmailJournal(
      kCaseOID, "Our reply on the supply contract: the delivery dates we can accept.", "", 900, "",
      recipients.State(), "");
}

// The task panes as the forms manager docks them in the in-memory Outlook: a composed and a
// received mail, both classified with the demo case, their timers running; and an appointment and
// a task classified with it, each in its item window of the stand-in mail client.
class TPaneStudio {
 public:
  explicit TPaneStudio(TAppServer& pAppServer) {
    for (auto* setAppServer :
         {&TUITaskPaneEmailNew::SetAppServer, &TUITaskPaneEmailRead::SetAppServer})
      setAppServer(&pAppServer);
    TUITaskPaneEmailNew::SetPropertyAccess(&FAccess);
    TUITaskPaneEmailRead::SetPropertyAccess(&FAccess);
    TUITaskPaneEmailNew::SetTimerList(&FTimers);
    TUITaskPaneEmailRead::SetTimerList(&FTimers);
    TUITaskPaneAppt::SetAppServer(&pAppServer);
    TUITaskPaneAppt::SetPropertyAccess(&FAccess);
    TUITaskPaneTask::SetAppServer(&pAppServer);
    TUITaskPaneTask::SetPropertyAccess(&FAccess);
    FManager.SetInspectorContainer([this](platform::outlook::Inspector& pInspector) {
      // An item window made for the inspector docks its pane; a mail's pane gets a frame.
      if (const auto found = FItemWindows.find(&pInspector); found != FItemWindows.end())
        return found->second->TaskPaneContainer();
      auto& window = FWindows.emplace_back(std::make_unique<QWidget>());
      window->resize(960, 120);
      new QVBoxLayout(window.get());
      window->show();
      return window.get();
    });
    FModule.OnConnection(FApp, platform::addinhost::ext_cm_Startup);
    FManager.AddItem<TUITaskPaneEmailNew>(platform::addinhost::insMail,
                                          platform::addinhost::imCompose);
    FManager.AddItem<TUITaskPaneEmailRead>(platform::addinhost::insMail,
                                           platform::addinhost::imRead);
    const unsigned anyMode = platform::addinhost::imCompose | platform::addinhost::imRead;
    FManager.AddItem<TUITaskPaneAppt>(platform::addinhost::insAppointment, anyMode);
    FManager.AddItem<TUITaskPaneTask>(platform::addinhost::insTask, anyMode);
    FManager.Initialize();
  }
  ~TPaneStudio() {
    FManager.Finalize();
    FModule.OnDisconnection(platform::addinhost::ext_dm_HostShutdown);
    for (auto* clear : {&TUITaskPaneEmailNew::SetAppServer, &TUITaskPaneEmailRead::SetAppServer})
      clear(nullptr);
    TUITaskPaneEmailNew::SetPropertyAccess(nullptr);
    TUITaskPaneEmailRead::SetPropertyAccess(nullptr);
    TUITaskPaneEmailNew::SetTimerList(nullptr);
    TUITaskPaneEmailRead::SetTimerList(nullptr);
    TUITaskPaneAppt::SetAppServer(nullptr);
    TUITaskPaneAppt::SetPropertyAccess(nullptr);
    TUITaskPaneTask::SetAppServer(nullptr);
    TUITaskPaneTask::SetPropertyAccess(nullptr);
  }
  TPaneStudio(const TPaneStudio&) = delete;
  TPaneStudio& operator=(const TPaneStudio&) = delete;

  void Photograph(TCamera& pCamera) {
    auto composed = std::dynamic_pointer_cast<platform::outlook::MailItem>(
        FApp->CreateItem(platform::outlook::olMailItem));
    composed->SetTo("walter@widget.example");
    composed->SetSubject("Supply contract: delivery dates");
    FAccess.SetCaseOID(composed, kCaseOID);
    Photograph(pCamera, composed, 754, "task-pane-compose.png");

    platform::outlook::IncomingMail incoming;
    incoming.SenderName = "Walter Widget";
    incoming.SenderEmailAddress = "walter@widget.example";
    incoming.Subject = "Re: Supply contract";
    incoming.UnRead = false;
    auto received = FApp->DeliverMail(incoming);
    FAccess.SetCaseOID(received, kCaseOID);
    Photograph(pCamera, received, 312, "task-pane-read.png");

    const double tomorrow = std::floor(kavex::Now()) + 1.0;
    auto appointment = std::dynamic_pointer_cast<platform::outlook::AppointmentItem>(
        FApp->CreateItem(platform::outlook::olAppointmentItem));
    appointment->SetSubject("Acme v. Widget Co.: preparing the witness");
    appointment->SetLocation("Conference Room B");
    appointment->SetStart(tomorrow + 10.0 / 24.0);
    appointment->SetEnd(tomorrow + 11.5 / 24.0);
    appointment->SetBody("Walk the delivery manager through the shipping records.");
    FAccess.SetCaseOID(appointment, kCaseOID);
    PhotographItemWindow(pCamera, appointment, "task-pane-appointment.png");

    auto task = std::dynamic_pointer_cast<platform::outlook::TaskItem>(
        FApp->CreateItem(platform::outlook::olTaskItem));
    task->SetSubject("Draft the reply on the late deliveries");
    task->SetStartDate(std::floor(kavex::Now()));
    task->SetDueDate(std::floor(kavex::Now()) + 3.0);
    task->SetBody("Widget Co. answered on Monday; our reply is due within 14 days.");
    FAccess.SetCaseOID(task, kCaseOID);
    PhotographItemWindow(pCamera, task, "task-pane-task.png");
  }

 private:
  void Photograph(TCamera& pCamera, const std::shared_ptr<platform::outlook::MailItem>& pMail,
                  std::int32_t pSeconds, const std::string& pFile) {
    auto inspector = pMail->GetInspector();
    inspector->Display();
    auto* pane = dynamic_cast<TUITaskPaneEmailBase*>(FManager.FormOf(*inspector));
    if (pane == nullptr || !pane->isVisible())
      throw std::runtime_error("no email pane was shown for " + pFile);
    Find<QAbstractButton>(*pane, "btnStartTimer").click();
    if (pane->CurrentTimer() == nullptr) throw std::runtime_error("the pane's timer did not start");
    pane->CurrentTimer()->SetAccumulatedSeconds(pSeconds);
    TorMsgTransceiver::SendMessageToGroup(mgpApplicationUI, msgDataChange, nullptr,
                                          TorVariant("TIMERTICK"));
    // The docked frame: the pane under its header.
    pCamera.Take(*pane->parentWidget(), pFile);
  }

  // The item's whole window, its pane docked on top.
  void PhotographItemWindow(TCamera& pCamera,
                            const std::shared_ptr<platform::outlook::OutlookItem>& pItem,
                            const std::string& pFile) {
    auto inspector = pItem->GetInspector();
    auto window = std::make_unique<outlookhost::TInspectorWindow>(inspector, pItem);
    window->resize(780, 420);
    window->show();
    FItemWindows.emplace(inspector.get(), window.get());
    inspector->Display();
    QWidget* pane = FManager.FormOf(*inspector);
    if (pane == nullptr || !pane->isVisible())
      throw std::runtime_error("no item pane was shown for " + pFile);
    pCamera.Take(*window, pFile);
    FItemWindowsOwned.push_back(std::move(window));
  }

  std::shared_ptr<platform::outlook::MemoryApplication> FApp =
      platform::outlook::MemoryApplication::Create();
  platform::addinhost::TadxCOMAddInModule FModule;
  platform::addinhost::TadxOlFormsManager FManager{FModule};
  std::vector<std::unique_ptr<QWidget>> FWindows;
  std::map<const platform::outlook::Inspector*, outlookhost::TInspectorWindow*> FItemWindows;
  std::vector<std::unique_ptr<outlookhost::TInspectorWindow>> FItemWindowsOwned;
  TOfficePropertyAccess FAccess;
  TTimerObjList FTimers;
};

// The dialogs' facades are cleared however the photographs end, before the facade goes.
struct TDialogFacades {
  explicit TDialogFacades(TAppServer& pAppServer) {
    TTCCaseLookup::SetAppServer(&pAppServer);
    TTCTaskLookup::SetAppServer(&pAppServer);
    TTCFeeEntry::SetAppServer(&pAppServer);
    TTCJournalEntry::SetAppServer(&pAppServer);
    TTCConnectionSettings::SetAppServer(&pAppServer);
  }
  ~TDialogFacades() {
    TTCCaseLookup::FreeSharedInstance();
    TTCCaseLookup::SetAppServer(nullptr);
    TTCTaskLookup::SetAppServer(nullptr);
    TTCFeeEntry::SetAppServer(nullptr);
    TTCJournalEntry::SetAppServer(nullptr);
    TTCConnectionSettings::SetAppServer(nullptr);
  }
  TDialogFacades(const TDialogFacades&) = delete;
  TDialogFacades& operator=(const TDialogFacades&) = delete;
};

void Photograph(const fs::path& pOutput, int pPort) {
  const std::unique_ptr<TAppServer> facade =
      appserver_test::MakeFacade("localhost", pPort, "jdoe", kPassword);

  // Every dialog reaches the scripted user; a message box nobody expected ends the run.
  platform::ui::ScriptedUser user;
  platform::ui::ScopedPromptService prompts(user);
  TDialogFacades facades(*facade);
  TCamera camera(pOutput);
  PhotographCaseLookup(user, camera);
  PhotographFeeEntry(user, camera);
  PhotographJournalEntry(user, camera);
  TPaneStudio(*facade).Photograph(camera);
  PhotographGrowlMessage(camera);
  PhotographSettings(*facade, user, camera);
  user.verify();
  for (const char* file :
       {"case-lookup.png", "task-lookup.png", "fee-entry.png", "journal-entry.png",
        "task-pane-compose.png", "task-pane-read.png", "task-pane-appointment.png",
        "task-pane-task.png", "message-window.png", "settings.png", "settings-paste.png"})
    if (!camera.Took(file)) throw std::runtime_error(std::string(file) + " was not taken");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "usage: kavex-ui-screenshots OUTPUT_DIR\n";
    return 2;
  }
  try {
    const fs::path output = fs::absolute(argv[1]);
    fs::create_directories(output);
    // The run's own registry, desktop, data and temp folders, so the user's settings are never
    // touched; removed at the end.
    appserver_test::TAppServerWorld world("kavex-ui-screenshots", KAVEX_BUILD_TOOLS_DIR, kPassword);
    // No window appears unless the caller asks for another platform.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    Photograph(output, world.Port());
  } catch (const std::exception& e) {
    std::cerr << "kavex-ui-screenshots: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
