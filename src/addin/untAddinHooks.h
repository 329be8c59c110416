// Where the later user-interface units plug into the add-in module: the class-level wiring of the
// start-up stages, the dialogs of the ribbon commands and the inspector task-pane classes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kavex {

class TAppServer;
class TOfficePropertyAccess;
class TTimerObjList;
class ILogInterface;

namespace platform::addinhost {
class TadxOlForm;
}

// The shared objects the module hands to dialog and task-pane classes at start-up. Not owned by
// the receivers; null for what the level reached did not create.
struct TAddinSharedObjects {
  TAppServer* AppServer = nullptr;
  TOfficePropertyAccess* PropAccess = nullptr;
  TTimerObjList* TimerList = nullptr;
  ILogInterface* Log = nullptr;
  // The build's date and time, string resource 1001 of the add-in.
  std::string BuildTime;
};

// The class-level setters one form class calls with the shared objects (SetAppServer, SetLog...).
using TClassWiring = std::function<void(const TAddinSharedObjects& Shared)>;

inline constexpr int kFirstWiringStage = 1;
inline constexpr int kLastWiringStage = 4;

// Adds wiring that start-up stage Stage runs, after what was added before for that stage. Stages
// 1 to 4 wire classes; another stage raises std::out_of_range.
void RegisterClassWiring(int Stage, TClassWiring Wiring);
// Runs the wiring of the stage in the order it was added.
void RunClassWiring(int Stage, const TAddinSharedObjects& Shared);

// Clears what a class's wiring handed out (its class-wide references, shared dialogs), so a
// reconnect at a lower level never reaches an object of the previous connection.
using TClassUnwiring = std::function<void()>;
void RegisterClassUnwiring(TClassUnwiring Unwiring);
// Runs every unwiring, the last added first; finalisation calls it before the objects go.
void RunClassUnwiring();

// The modal dialogs the ribbon commands open; each is empty until its unit fills it.
struct TAddinDialogHooks {
  // The Settings dialog (TTCConnectionSettings.DoEdit).
  std::function<void()> EditConnectionSettings;
  // The Fee Entry dialog for a new fee without case, notes or seconds (TTCFeeEntry.CreateFee).
  std::function<void()> CreateNewFee;

  // The dialogs the email controller opens for a mail; each answers the saved journal's or fee's
  // OID, 0 on Cancel. Times in seconds. Empty in a module without forms: nothing is filed then.
  // The Journal Entry dialog for a sent email, filed to a case or to a contact.
  std::function<std::int32_t(std::int32_t CaseOID, const std::string& Notes, std::int32_t Time,
                             const std::string& JournalInfo, const std::string& RecipInfo,
                             const std::string& PossibleParty)>
      CreateSentEmailJournal;
  std::function<std::int32_t(std::int32_t ContactOID, const std::string& Notes, std::int32_t Time,
                             const std::string& JournalInfo, const std::string& RecipInfo,
                             const std::string& PossibleParty)>
      CreateSentEmailJournalForContact;
  // The Journal Entry dialog for a received email with its data.
  std::function<std::int32_t(std::int32_t CaseOID, const std::string& Notes,
                             const std::string& Data, std::int32_t Time)>
      CreateIncomingEmailJournal;
  // The Fee Entry dialog for an email.
  std::function<std::int32_t(std::int32_t CaseOID, const std::string& Notes, std::int32_t Time)>
      CreateFeeForEmail;
};
TAddinDialogHooks& AddinDialogHooks();

// The four inspector task panes of the forms manager.
enum class TTaskPaneKind { Appointment, Task, EmailCompose, EmailRead };
using TTaskPaneClass = std::function<std::unique_ptr<platform::addinhost::TadxOlForm>()>;

// Names the class of a kind's pane; a kind without one gets no pane.
void RegisterTaskPaneClass(TTaskPaneKind Kind, TTaskPaneClass FormClass);
// Empty when none was registered.
TTaskPaneClass TaskPaneClass(TTaskPaneKind Kind);

// Forgets every wiring, dialog and pane class (tests).
void ClearAddinHooks();

}  // namespace kavex
