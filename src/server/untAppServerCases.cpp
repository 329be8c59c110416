// TAppServer's case operations: case and contact display, the case lists, code validation.
#include <memory>

#include "src/server/contract/intCaseInfo.h"
#include "src/server/contract/intContactInfo.h"
#include "src/server/contract/intPhaseTaskInfo.h"
#include "src/server/untAppServer.h"

namespace kavex {

void TAppServer::CaseShowInfo(ICaseInfoShowable& pShowable) {
  std::string cliCode, matCode, cliName, matName;
  const std::int32_t caseOID = pShowable.GetCaseOID();
  if (caseOID > 0) {
    // A cached case answers without asking the server, even when the server has changed it since.
    if (const TCachedCase* cached = FCaseCache->FindCaseByOID(caseOID)) {
      cliCode = cached->ClientCode();
      matCode = cached->MatterCode();
      cliName = cached->ClientName();
      matName = cached->Name();
    } else if (Connect(false)) {
      if (const std::optional<DTCase> found =
              CoreService->GetCase(FLoginInfo->PersonOID, caseOID)) {
        FCaseCache->Add(std::make_unique<TCachedCase>(*found));
        // The first display shows the server's texts, before the cache's code page touched them.
        cliCode = found->ClientCode;
        matCode = found->MatterCode;
        cliName = found->ClientName;
        matName = found->Name;
      }
    }
  }
  pShowable.SetCaseInfo(cliCode, matCode, cliName, matName);
}

void TAppServer::ContactShowInfo(IContactInfoShowable& pShowable) {
  const std::int32_t contactOID = pShowable.GetContactOID();
  if (contactOID <= 0 || !Connect(false)) return;
  if (const std::optional<DTContact> contact = CoreService->GetContact(contactOID))
    pShowable.SetContactInfo(contact->ClientCode, contact->Name);
}

void TAppServer::CaseListReload(ICasesLoadable& pLoadable) {
  const std::uint8_t listType = pLoadable.GetCaseListType();
  if (!Connect(false)) return;
  DTCaseList cases;
  // A list the server cannot give leaves the view as it was.
  try {
    const std::int32_t personOID = FLoginInfo->PersonOID;
    switch (listType) {
      case kCaseListMyCases:
        cases = CoreService->GetNicknameCaseList(personOID);
        break;
      case kCaseListRecentCases:
        cases = CoreService->GetRecentCaseList(personOID);
        break;
      case kCaseListSearchCases:
        FLastCaseSearchString = pLoadable.GetCaseSearchString();
        cases = CoreService->GetSearchCaseList(personOID, FLastCaseSearchString);
        break;
      default:
        return;
    }
  } catch (...) {
    return;
  }
  for (const DTCase& item : cases)
    pLoadable.AddCaseItem(item.ClientCode, item.MatterCode, item.ClientName, item.Name, item.OID,
                          item.Nickname);
}

// The phase-task list reaches the Task Lookup dialog through the Fee Entry dialog instead.
void TAppServer::TaskListReload(IPhaseTaskLoadable&) {}

void TAppServer::ValidateClientCaseCode(const std::string& pClientCode,
                                        const std::string& pCaseCode, std::int32_t& pClientOID,
                                        std::int32_t& pCaseOID) {
  pClientOID = 0;
  pCaseOID = 0;
  if (!Connect(false)) return;
  // An OID of 0 means not found; the server's validity flags are not consulted.
  if (const std::optional<DTValidatedClientCaseCode> result =
          CoreService->ValidateClientCaseCode(pClientCode, pCaseCode)) {
    pClientOID = result->ContactOID;
    pCaseOID = result->CaseOID;
  }
}

}  // namespace kavex
