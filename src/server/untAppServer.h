// TAppServer: the add-in's one facade to the practice-management application server.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/server/contract/AppServerLibrary_Intf.h"
#include "src/server/contract/intConnectionInfo.h"
#include "src/server/untSysMatterCache.h"
#include "src/shared/SharedTypes.h"

namespace kavex {

namespace platform::remoting {
class TROJSONMessage;
class TROHTTPChannel;
class TROTransportChannel;
class EROServerException;
}  // namespace platform::remoting

class ICaseInfoShowable;
class IContactInfoShowable;
class ICasesLoadable;
class IPhaseTaskLoadable;
class IJournalInializable;
class IJournalSavable;
class IFeeInializable;
class IFeeSavable;
class IFeeCalculable;

// Where the server is and whether it answers over HTTP or HTTPS. The probe results are kept for
// the process's life.
// The address that counts as no server: saved, it leaves the facade unconfigured (disabled).
inline constexpr std::string_view kUnconfiguredServerAddress = "127.0.0.1";
bool IsUnconfiguredServerAddress(std::string_view pAddress);
// Why the port text cannot be saved; empty when it can (an empty text saves as no port).
std::string ServerPortProblem(std::string_view pPort);

class TEndPointHelper {
 public:
  static std::string EndPointHost;
  static std::string EndPointPort;
  static bool HttpAvailable;
  static bool HttpsAvailable;

  // Host, then ":" and the port unless the port is empty, "80" or "443".
  static std::string GetEndPointInfo();
  static void TryHTTP();
  static void TryHTTPS();
  // The base URL chosen for host and port: "https://..." when HTTPS answers (a kept HTTPS result
  // is not probed again), else "http://..." when HTTP answers now; empty when neither does.
  static std::string SelectBaseURL(const std::string& pHost, const std::string& pPort);
  // The CA-file setting (HKCU\Software\Kavex\KavexOffice, value CAFile): a PEM file the probe
  // and the client channel trust instead of the system store; empty (the default) keeps the store.
  static std::string CAFile();
  // Forgets the probe results (tests only; the add-in never resets them).
  static void ResetForTesting();
};

// What became of a journal's data sent to the server: stored; refused (the server answered but
// kept nothing, as for a journal it no longer has); failed (no connection, or an error).
enum TUpdateDataResult { udrStored, udrRefused, udrFailed };

class TAppServer {
 public:
  // Makes the login log and the case cache and loads the settings; does not connect.
  TAppServer();
  virtual ~TAppServer();
  TAppServer(const TAppServer&) = delete;
  TAppServer& operator=(const TAppServer&) = delete;

  // ---- Connection settings (registry \Software\Kavex\KavexOffice)
  void LoadConnectionInfo();
  void ConnectionInfoInit(IConnectionInfoEditable& pItem);
  // Checks every value before anything is written: a port that cannot be saved raises
  // EConvertError and nothing changes. A value that cannot be written raises too.
  void ConnectionInfoSave(IConnectionInfoEditable& pItem);
  // The server's database name for the view's values; empty when no endpoint answered. The
  // running settings stay as they are. Server errors reach the caller.
  std::string ConnectionInfoTest(IConnectionInfoEditable& pItem);
  const RConnectionInfo& ConnectionInfo() const { return FConnectionInfo; }

  // ---- Session and login
  bool Connect(bool ReEnable);
  bool Login();
  bool HasBeenAuthenticated() const;
  bool IsPersonPM() const;
  bool IsPersonTimekeeper() const;
  bool PersonHasRights();
  TDocumentManagementType WhatDMisFirmUsing();
  bool ShouldEmailTaskPaneShow();
  bool ShouldApptTaskPaneShow();
  bool ShouldTaskTaskPaneShow();
  std::string CaseLabel();
  std::string CasesLabel();
  std::string PersonID();
  std::string FirmGuid() const;
  static constexpr std::uint32_t Colors_StaticLabel() { return 0xF0F0F0; }
  static constexpr std::uint32_t Colors_Panel() { return 0xFCFAF8; }
  // A system notification; when none can be shown, msgUpdateDataView with Text to mgpAll.
  static void ShowNotification(const std::string& Title, const std::string& Text);

  bool IsDisabled() const { return FIsDisabled; }
  void SetIsDisabled(bool pValue) { FIsDisabled = pValue; }
  std::int32_t HostVersion() const { return FHostVersion; }
  void SetHostVersion(std::int32_t pValue) { FHostVersion = pValue; }
  const std::vector<std::string>& InternalLog() const { return FLoginLog; }
  // Adds a line to the login log.
  void AddLog(const std::string& pLine);
  const std::string& GlobalState() const { return FGlobalState; }
  void SetGlobalState(const std::string& pValue) { FGlobalState = pValue; }
  // The login info of the last successful login; null when not logged in.
  const DTLoginInfo* LoginInfo() const { return FLoginInfo ? &*FLoginInfo : nullptr; }

  // ---- Cases and tasks
  void CaseShowInfo(ICaseInfoShowable& pShowable);
  void ContactShowInfo(IContactInfoShowable& pShowable);
  void CaseListReload(ICasesLoadable& pLoadable);
  void TaskListReload(IPhaseTaskLoadable& pLoadable);
  void ValidateClientCaseCode(const std::string& pClientCode, const std::string& pCaseCode,
                              std::int32_t& pClientOID, std::int32_t& pCaseOID);
  TCachedCaseList& CaseCache() { return *FCaseCache; }

  // ---- Journals and fees
  void JournalInit(IJournalInializable& pItem);
  std::int32_t JournalSave(IJournalSavable& pItem);
  // pData is given up: pass it with std::move so the email's data is not copied. Tells whether
  // the server stored the data; callers of the one-try road may ignore it.
  TUpdateDataResult JournalUpdateData(std::int32_t pOID, std::string pData);
  void FeeInit(IFeeInializable& pItem);
  void FeeCalc(IFeeCalculable& pItem);
  std::int32_t FeeSave(IFeeSavable& pItem);
  TFileTimerType HowToFileNewEmail();
  std::string GetWDEmailDataState();

 protected:
  // The proxies of the logged-in client; null before the first Connect finds an endpoint.
  ILoginService* LoginService = nullptr;
  ICoreService* CoreService = nullptr;

 private:
  // Builds message, envelope, channel and proxies for BaseURL, replacing any earlier client.
  void BuildClient(const std::string& BaseURL);
  bool TryLogin();
  void OnServerException(const platform::remoting::EROServerException& E);
  void OnLoginNeeded(platform::remoting::TROTransportChannel& Channel,
                     const platform::remoting::EROServerException& E, bool& Retry);
  void LoadJournalActions();
  std::int32_t SaveFeeWithRetry(DTFee& Fee, const DTFee& OriginalFee);

  std::unique_ptr<ILoginService> FLoginServiceProxy;
  std::unique_ptr<ICoreService> FCoreServiceProxy;
  std::unique_ptr<platform::remoting::TROJSONMessage> FROMessage;
  std::unique_ptr<platform::remoting::TROHTTPChannel> rChannel;
  std::optional<DTLoginInfo> FLoginInfo;
  RConnectionInfo FConnectionInfo;
  DTCaseList FMyCases, FRecentCases, FSearchCases;
  std::string FLastCaseSearchString;
  DTGenericCodeList FActionsEmail, FActionsDoc;
  bool FJournalActionsLoaded = false;
  std::optional<DTSystemSettings> FDTSystemSettings;
  bool FIsDisabled = false;
  std::unique_ptr<TCachedCaseList> FCaseCache;
  std::optional<DTWorldoxProfile> FDTWorldoxProfile;
  std::int32_t FHostVersion = 0;
  std::vector<std::string> FLoginLog;
  std::string FGlobalState;
};

}  // namespace kavex
