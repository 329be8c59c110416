// The dialogs' wiring.
#include "src/addin/untDialogWiring.h"

#include "src/addin/untAddinHooks.h"
#include "src/addin/untPaneWiring.h"
#include "src/ui/frmTCCaseLookup.h"
#include "src/ui/frmTCConnectionSettings.h"
#include "src/ui/frmTCFeeEntry.h"
#include "src/ui/frmTCJournalEntry.h"
#include "src/ui/frmTCPhaseTaskLookup.h"

namespace kavex {

// Stage 1 wires the settings dialog, stage 2 the case lookup, and stage 4 the task lookup, journal
// and fee dialogs; nothing here uses stage 3. The dialog hook fields are overwritten on each call,
// while the wiring lists grow.
void InitializeDialogWiring() {
  RegisterClassWiring(1, [](const TAddinSharedObjects& Shared) {
    TTCConnectionSettings::SetAppServer(Shared.AppServer);
    TTCConnectionSettings::SetLog(Shared.Log);
    TTCConnectionSettings::SetBuildTime(Shared.BuildTime);
  });
  RegisterClassWiring(
      2, [](const TAddinSharedObjects& Shared) { TTCCaseLookup::SetAppServer(Shared.AppServer); });
  RegisterClassWiring(4, [](const TAddinSharedObjects& Shared) {
    TTCTaskLookup::SetAppServer(Shared.AppServer);
    TTCJournalEntry::SetLogger(Shared.Log);
    TTCJournalEntry::SetAppServer(Shared.AppServer);
    TTCFeeEntry::SetAppServer(Shared.AppServer);
  });
  // One unwiring returns every class-level reference set at stages 1, 2 and 4 to null.
  RegisterClassUnwiring([] {
    TTCConnectionSettings::SetAppServer(nullptr);
    TTCConnectionSettings::SetLog(nullptr);
    // The shared lookup goes with the connection: its window must not outlive the library.
    TTCCaseLookup::FreeSharedInstance();
    TTCCaseLookup::SetAppServer(nullptr);
    TTCTaskLookup::SetAppServer(nullptr);
    TTCJournalEntry::SetLogger(nullptr);
    TTCJournalEntry::SetAppServer(nullptr);
    TTCFeeEntry::SetAppServer(nullptr);
  });
  AddinDialogHooks().EditConnectionSettings = [] { TTCConnectionSettings::DoEdit(); };
  // Case 0, empty notes and 0 seconds make a new fee with nothing filled in.
  AddinDialogHooks().CreateNewFee = [] { TTCFeeEntry::CreateFee(0, std::string(), 0); };
  AddinDialogHooks().CreateSentEmailJournal = [](std::int32_t CaseOID, const std::string& Notes,
                                                 std::int32_t Time, const std::string& JournalInfo,
                                                 const std::string& RecipInfo,
                                                 const std::string& PossibleParty) {
    // The hook has no parameter for the dialog's third string, so the adapter passes an empty one
    // in that position; the contact variant below does the same.
    return TTCJournalEntry::CreateSentEmailJournal(CaseOID, Notes, std::string(), Time, JournalInfo,
                                                   RecipInfo, PossibleParty);
  };
  AddinDialogHooks().CreateSentEmailJournalForContact =
      [](std::int32_t ContactOID, const std::string& Notes, std::int32_t Time,
         const std::string& JournalInfo, const std::string& RecipInfo,
         const std::string& PossibleParty) {
        return TTCJournalEntry::CreateSentEmailJournalForContact(
            ContactOID, Notes, std::string(), Time, JournalInfo, RecipInfo, PossibleParty);
      };
  // The signature matches the hook exactly, so the static member is stored directly, with no
  // adapter.
  AddinDialogHooks().CreateIncomingEmailJournal = &TTCJournalEntry::CreateIncomingEmailJournal;
  AddinDialogHooks().CreateFeeForEmail = [](std::int32_t CaseOID, const std::string& Notes,
                                            std::int32_t Time) {
    return TTCFeeEntry::CreateFee(CaseOID, Notes, Time);
  };
  // Pane wiring is registered by the same call, so the single call at load covers both dialogs and
  // panes.
  InitializePaneWiring();
}

}  // namespace kavex
