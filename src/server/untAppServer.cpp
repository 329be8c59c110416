// TAppServer's life cycle, connection settings, client, login and the questions about the person.
#include "src/server/untAppServer.h"

#include <charconv>

#include "platform/remoting/Envelope.h"
#include "platform/remoting/HttpChannel.h"
#include "platform/remoting/Message.h"
#include "platform/remoting/RemotingErrors.h"
#include "platform/ui/PromptService.h"
#include "platform/windows/registry/Registry.h"
#include "platform/windows/system/SecureWipe.h"
#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "src/diagnostics/MsgTransceiver.h"
#include "src/server/contract/AppServerLibrary_Proxy.h"
#include "src/server/untAppServerMessage.h"
#include "src/server/untNetworkInfo.h"
#include "src/server/untSYSEncryption.h"
#include "src/server/untServerSecrets.h"

namespace kavex {

using platform::remoting::EROServerException;
using platform::remoting::TROHTTPChannel;
using platform::remoting::TROJSONMessage;
using platform::remoting::TROTransportChannel;
using platform::windows::TRegistry;

namespace {

// LoadConnectionInfo and ConnectionInfoSave open this same key, so each saved value is what the
// next load reads.
constexpr std::string_view kSettingsKey = "\\Software\\Kavex\\KavexOffice";
constexpr const char* kNotificationTitle = "Kavex Plenwise";
// Login compares the server's API version against this. The notification text in Login spells out
// 7 separately, so the two must change together.
constexpr std::int32_t kRequiredAPIVersion = 7;
// TryLogin clears FLoginLog at the start of an attempt once it holds more than 100 lines (101 or
// more). Between attempts, the log can grow past 100.
constexpr std::size_t kMaxLogLines = 100;

// Strips spaces, tabs, CRs and LFs from both ends; for example, "  8080\n" gives "8080". Empty or
// all-blank text gives an empty string.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// The port of a port text: 0 for an empty text (no port), nullopt for one that is no port.
std::optional<std::int32_t> ParsePort(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return 0;
  std::int32_t value = 0;
  // The whole trimmed text must be consumed. "80a" stops early, "+80" and "-1" fail or fall below
  // 1, and "0" and "70000" are out of range, so each gives nullopt.
  const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  if (error != std::errc() || end != trimmed.data() + trimmed.size() || value < 1 || value > 65535)
    return std::nullopt;
  return value;
}

// The client's channel to baseURL, trusting the CA-file setting when there is one.
std::unique_ptr<TROHTTPChannel> MakeChannel(const std::string& baseURL) {
  // The channel's URL is the base URL with the library's message path appended.
  auto channel =
      std::make_unique<TROHTTPChannel>(baseURL + std::string(TROHTTPChannel::kMessagePath));
  channel->SetCAFile(TEndPointHelper::CAFile());
  return channel;
}

}  // namespace

// True only for an exact match with kUnconfiguredServerAddress; no trimming or case folding is
// done.
bool IsUnconfiguredServerAddress(std::string_view pAddress) {
  return pAddress == kUnconfiguredServerAddress;
}

std::string ServerPortProblem(std::string_view pPort) {
  // An empty port text or any port from 1 to 65535 is acceptable and gives an empty problem text.
  if (ParsePort(pPort)) return {};
  return "Server Port must be a number from 1 to 65535, or empty for the standard port.";
}

// The settings are read from the registry as soon as the object exists, so Connect can be called
// straight away.
TAppServer::TAppServer() : FCaseCache(std::make_unique<TCachedCaseList>()) { LoadConnectionInfo(); }

TAppServer::~TAppServer() {
  // The proxies refer to message and channel: they go first.
  LoginService = nullptr;
  // Both interface pointers are cleared before the proxies they point into are destroyed.
  CoreService = nullptr;
  FLoginServiceProxy.reset();
  FCoreServiceProxy.reset();
  // Channel and message are freed only after both proxies are gone.
  rChannel.reset();
  FROMessage.reset();
}

// ---- Connection settings

void TAppServer::LoadConnectionInfo() {
  TRegistry reg;
  // If the key cannot be opened, FConnectionInfo keeps whatever it held before.
  if (!reg.OpenKey(kSettingsKey, true)) return;
  if (reg.ValueExists("ServerIP")) {
    FConnectionInfo.ServerIpAddress = reg.ReadString("ServerIP");
    // The loopback address is treated as not configured. Connect then sees an empty address and
    // disables itself.
    if (FConnectionInfo.ServerIpAddress == "127.0.0.1") FConnectionInfo.ServerIpAddress.clear();
  }
  if (reg.ValueExists("ServerPort"))
    FConnectionInfo.ServerPort = std::to_string(reg.ReadInteger("ServerPort"));
  if (reg.ValueExists("UseOSID")) FConnectionInfo.UseOSID = reg.ReadBool("UseOSID");
  if (reg.ValueExists("KavexUser")) FConnectionInfo.KavexUser = reg.ReadString("KavexUser");
  // The password stays enciphered in FConnectionInfo and is deciphered only in copies.
  if (reg.ValueExists("KavexW")) FConnectionInfo.KavexPassword = reg.ReadString("KavexW");
  if (reg.ValueExists("WantFees")) FConnectionInfo.CreateFeesOnMailSend = reg.ReadBool("WantFees");
  if (reg.ValueExists("TraceOn")) FConnectionInfo.TraceOn = reg.ReadBool("TraceOn");
  if (reg.ValueExists("AddInBitness")) FConnectionInfo.DllBitness = reg.ReadString("AddInBitness");
}

void TAppServer::ConnectionInfoInit(IConnectionInfoEditable& pItem) {
  RConnectionInfo values = FConnectionInfo;
  // The deciphered text goes only into the copy handed to the view.
  if (!values.KavexPassword.empty()) {
    try {
      values.KavexPassword = DecryptPassword(values.KavexPassword, ReadStoredPasswordKey());
    } catch (const EStoredPasswordKeyError& e) {
      // Without the key the stored password cannot be shown; the user may enter it again.
      AddLog(e.what());
      values.KavexPassword.clear();
    }
  }
  pItem.SetValues(values);
}

void TAppServer::ConnectionInfoSave(IConnectionInfoEditable& pItem) {
  RConnectionInfo values = pItem.GetValues();
  // DllBitness is never written here. The reload at 473 takes the installer's value back from the
  // registry.
  values.DllBitness.clear();
  // Every value is checked before the first is written, so a bad port loses none of the others.
  const std::optional<std::int32_t> port = ParsePort(values.ServerPort);
  // Thrown before any registry write.
  if (!port) throw EConvertError(ServerPortProblem(values.ServerPort));
  // Normalises the port, so " 0443 " becomes "443" and an empty text stays empty.
  values.ServerPort = *port == 0 ? std::string() : std::to_string(*port);
  // Enciphering comes before the key is opened, so a missing password key throws before anything
  // is written.
  values.KavexPassword = EncryptPassword(values.KavexPassword, ReadStoredPasswordKey());
  try {
    TRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
      throw Exception("The settings could not be saved: their registry key cannot be opened.");
    reg.WriteString("ServerIP", values.ServerIpAddress);
    if (*port == 0) {
      reg.DeleteValue("ServerPort");  // no port: the scheme's own
    } else {
      reg.WriteInteger("ServerPort", *port);
    }
    reg.WriteBool("UseOSID", values.UseOSID);
    reg.WriteString("KavexUser", values.KavexUser);
    reg.WriteString("KavexW", values.KavexPassword);
    reg.WriteBool("WantFees", values.CreateFeesOnMailSend);
    reg.WriteBool("TraceOn", values.TraceOn);
  } catch (...) {
    // A failure partway through may leave some new values written, so the in-memory settings are
    // re-read to match the registry before the error is rethrown.
    LoadConnectionInfo();  // the facade shows what the registry holds
    throw;
  }
  // LoadConnectionInfo overwrites only the values that exist. Assigning first means a deleted
  // ServerPort stays empty instead of keeping the old port.
  FConnectionInfo = std::move(values);
  LoadConnectionInfo();
}

std::string TAppServer::ConnectionInfoTest(IConnectionInfoEditable& pItem) {
  // Tried on the view's values alone: the running settings stay as they are until a save.
  const RConnectionInfo values = pItem.GetValues();
  const std::string baseURL =
      TEndPointHelper::SelectBaseURL(values.ServerIpAddress, values.ServerPort);
  // With no base URL, the test sends nothing and returns an empty name, the same result as a
  // server reporting an empty DSN name.
  if (baseURL.empty()) return {};
  AddLog("URL = [" + baseURL + "]");
  // The test uses its own message and channel and leaves the running client untouched. Unlike
  // BuildClient, it attaches no OnServerException or OnLoginNeeded handler.
  const std::unique_ptr<TROJSONMessage> message = TAppServerMessage::CreateJSONMessage();
  TAppServerMessage::AddEncryptedEnvelope(*message);
  const std::unique_ptr<TROHTTPChannel> channel = MakeChannel(baseURL);
  TLoginService_Proxy proxy(*message, *channel);
  const std::string name = proxy.GetDSNName();
  AddLog("DSN = [" + name + "]");
  AddLog("API version = [" + std::to_string(proxy.GetAPIVersion()) + "]");
  return name;
}

// ---- Client

void TAppServer::BuildClient(const std::string& BaseURL) {
  // The old client is torn down in the same order as in the destructor: interface pointers, then
  // proxies, then channel and message.
  LoginService = nullptr;
  CoreService = nullptr;
  FLoginServiceProxy.reset();
  FCoreServiceProxy.reset();
  rChannel.reset();
  FROMessage.reset();

  std::unique_ptr<TROJSONMessage> message = TAppServerMessage::CreateJSONMessage();
  // Both handlers capture this. They live inside the message and channel that this object owns and
  // frees.
  message->OnServerException = [this](const EROServerException& E) { OnServerException(E); };
  TAppServerMessage::AddEncryptedEnvelope(*message);
  std::unique_ptr<TROHTTPChannel> channel = MakeChannel(BaseURL);
  channel->OnLoginNeeded = [this](TROTransportChannel& Channel, const EROServerException& E,
                                  bool& Retry) { OnLoginNeeded(Channel, E, Retry); };
  // The new message and channel are stored only once both are built. If building throws, the old
  // client is already gone and all members are empty.
  FROMessage = std::move(message);
  rChannel = std::move(channel);
  FLoginServiceProxy = std::make_unique<TLoginService_Proxy>(*FROMessage, *rChannel);
  FCoreServiceProxy = std::make_unique<TCoreService_Proxy>(*FROMessage, *rChannel);
  LoginService = FLoginServiceProxy.get();
  CoreService = FCoreServiceProxy.get();
}

void TAppServer::OnServerException(const EROServerException& E) {
  AddLog("AppServer.ROServerExceptionEvent");
  AddLog(E.ClassName());
  AddLog(E.what());
  AddLog("AppServer.ROServerExceptionEvent");
}

// The channel retries the call only when a fresh Login succeeds. A failed Login has already reset
// FLoginInfo.
void TAppServer::OnLoginNeeded(TROTransportChannel&, const EROServerException&, bool& Retry) {
  Retry = false;
  if (Login()) Retry = true;
}

// ---- Session and login

bool TAppServer::Connect(bool ReEnable) {
  // Only Connect(true) lifts an earlier disable.
  if (ReEnable) FIsDisabled = false;
  // Not configured counts as a failed connect: disabled until re-enabled or restarted.
  if (FConnectionInfo.ServerIpAddress.empty() || FIsDisabled) {
    FIsDisabled = true;
    return false;
  }
  bool result = true;
  // An existing login record counts as connected, and no request is made.
  if (!FLoginInfo) {
    result = false;
    try {
      const std::string baseURL = TEndPointHelper::SelectBaseURL(FConnectionInfo.ServerIpAddress,
                                                                 FConnectionInfo.ServerPort);
      if (!baseURL.empty()) {
        BuildClient(baseURL);
        result = Login();
      }
    } catch (const EServerSecretMissing& e) {
      AddLog(std::string("Cannot connect: ") + e.what());
      result = false;
    } catch (const std::exception&) {
      result = false;
    }
  }
  // Any failure disables the object, so later Connect(false) calls return false at once until
  // Connect(true).
  FIsDisabled = !result;
  return result;
}

bool TAppServer::Login() {
  bool result = false;
  try {
    // Thrown so that the catch below turns a missing client into a "Login Failed" notification.
    if (!LoginService) throw EAccessViolation("No client to log in with");
    if (LoginService->GetAPIVersion() != kRequiredAPIVersion) {
      // On a version mismatch, no login request is sent.
      ShowNotification(kNotificationTitle, "Login Failed: Kavex App Server must be version 7");
    } else {
      result = TryLogin();
      if (!result) ShowNotification(kNotificationTitle, "Login Failed");
    }
  } catch (const std::exception& e) {
    ShowNotification(kNotificationTitle, std::string("Login Failed - Exception: ") + e.what());
    result = false;
  }
  // Clearing the record on failure makes a later Connect try a new login instead of treating the
  // session as live.
  if (!result) FLoginInfo.reset();
  return result;
}

// A login counts only when the server validated it and named the person logged in: a validated
// answer without one would leave every later call without a person behind it.
bool TAppServer::TryLogin() {
  AddLog("--- Login --->");
  if (FLoginLog.size() > kMaxLogLines) FLoginLog.clear();
  // Every login sends 9999-12-31 as the error time and empty error texts.
  const TDateTime errorTime = EncodeDate(9999, 12, 31);
  bool success = false;
  if (FConnectionInfo.UseOSID) {
    AddLog("OSID");
    const TNetworkInfo& names = TNetworkInfo::Instance();
    const std::string loginName = names.LoginName();
    const std::string shortLoginName = names.ShortLoginName();
    AddLog("LoginName = [" + loginName + "]");
    AddLog("ShortLoginName = [" + shortLoginName + "]");
    std::optional<TTrustedLoginSecrets> secrets;
    try {
      secrets = ReadTrustedLoginSecrets();
    } catch (const EServerSecretMissing& e) {
      AddLog(std::string("Trusted login not possible: ") + e.what());
    }
    if (secrets) {
      // The id is MarkerBegin, the login name, MarkerEnd and the short login name, joined in that
      // order.
      const std::string id = secrets->MarkerBegin + loginName + secrets->MarkerEnd + shortLoginName;
      // && short-circuits, so HasBeenAuthenticated is checked only after a Validated answer.
      success =
          LoginService->AdvancedServerLogin(id, secrets->Password, ETClientType_KWT, errorTime, "",
                                            "", FLoginInfo) == ETLoginResult_Validated &&
          HasBeenAuthenticated();
    }
    if (success) {
      AddLog("Log in successful.");
      AddLog("Server Version = [" + (FLoginInfo ? FLoginInfo->ServerVersion : std::string()) + "]");
    } else {
      AddLog("All log in attempts failed!");
    }
  } else {
    AddLog("OSID is False");
    AddLog("Username = [" + FConnectionInfo.KavexUser + "]");
    // The optional tells two cases apart. No stored password gives an empty string, and the login
    // is still tried. An unreadable key gives nullopt, and no login request is sent.
    std::optional<std::string> password;
    try {
      password = FConnectionInfo.KavexPassword.empty()
                     ? std::string()
                     : DecryptPassword(FConnectionInfo.KavexPassword, ReadStoredPasswordKey());
    } catch (const EStoredPasswordKeyError& e) {
      AddLog(std::string("Password login not possible: ") + e.what());
    }
    if (password) {
      const platform::windows::TWipeOnExit wipe(*password);
      success = LoginService->AdvancedServerLogin(FConnectionInfo.KavexUser, *password,
                                                  ETClientType_KWT, errorTime, "", "",
                                                  FLoginInfo) == ETLoginResult_Validated &&
                HasBeenAuthenticated();
    }
  }
  AddLog("<--- Login ---");
  return success;
}

void TAppServer::AddLog(const std::string& pLine) { FLoginLog.push_back(pLine); }

bool TAppServer::HasBeenAuthenticated() const {
  // A PersonID of only blanks counts as not authenticated.
  return FLoginInfo && !Trim(FLoginInfo->PersonID).empty();
}

bool TAppServer::IsPersonPM() const { return FLoginInfo && FLoginInfo->PersonIsPM; }

bool TAppServer::IsPersonTimekeeper() const { return FLoginInfo && FLoginInfo->PersonIsTimekeeper; }

bool TAppServer::PersonHasRights() {
  // A timekeeper always has rights. A PM has them only when the firm uses no document management.
  // For a timekeeper, the short-circuit skips the settings request entirely.
  return IsPersonTimekeeper() || (IsPersonPM() && WhatDMisFirmUsing() == dmtNone);
}

TDocumentManagementType TAppServer::WhatDMisFirmUsing() {
  // Settings are fetched at most once per successful answer. A nullopt answer is asked for again
  // on the next call, and no request is made while logged out.
  if (!FDTSystemSettings && FLoginInfo && CoreService)
    FDTSystemSettings = CoreService->GetSystemSettings();
  if (!FDTSystemSettings) return dmtNone;
  // When several flags are set, other document management wins over NetDocuments, which wins over
  // Worldox.
  if (FDTSystemSettings->FirmUsesOtherDocManagment) return dmtOther;
  if (FDTSystemSettings->FirmUsesNetDocuments) return dmtNetDocs;
  if (FDTSystemSettings->FirmUsesWorldox) return dmtWorldox;
  return dmtNone;
}

bool TAppServer::ShouldEmailTaskPaneShow() {
  // Checked first so that a disabled object makes no connect attempt.
  if (FIsDisabled) return false;
  try {
    if (!Connect(false)) return false;
  } catch (const std::exception&) {
    return false;
  }
  try {
    // PersonHasRights may call the server, so its exceptions are turned into false as well.
    return PersonHasRights();
  } catch (const std::exception&) {
    return false;
  }
}

bool TAppServer::ShouldApptTaskPaneShow() {
  if (FIsDisabled || !Connect(false)) return false;
  // A true Connect means a login record exists. IsPersonPM short-circuits, so PersonSyncEnabled is
  // called only for a PM.
  return IsPersonPM() &&
         CoreService->PersonSyncEnabled(FLoginInfo->PersonOID, ETSyncInfoType_Appointments);
}

bool TAppServer::ShouldTaskTaskPaneShow() {
  if (FIsDisabled || !Connect(false)) return false;
  return IsPersonPM() &&
         CoreService->PersonSyncEnabled(FLoginInfo->PersonOID, ETSyncInfoType_Tasks);
}

std::string TAppServer::CaseLabel() {
  // May log in as a side effect. The result is empty when no connection is made.
  return Connect(false) && FLoginInfo ? FLoginInfo->CaseLabel : std::string();
}

std::string TAppServer::CasesLabel() {
  return Connect(false) && FLoginInfo ? FLoginInfo->CasesLabel : std::string();
}

std::string TAppServer::PersonID() {
  return Connect(false) && FLoginInfo ? FLoginInfo->PersonID : std::string();
}

// Unlike the labels and PersonID, this does not connect; it reads only an existing login.
std::string TAppServer::FirmGuid() const {
  return FLoginInfo ? FLoginInfo->FirmGUID : std::string();
}

void TAppServer::ShowNotification(const std::string& Title, const std::string& Text) {
  bool shown = false;
  try {
    shown = platform::ui::ShowNotification(Title, Text);
  } catch (const std::logic_error&) {
    shown = false;  // no prompt service in this process: the bus carries the text
  }
  // When no notification could be shown, the text goes to every group on the message bus instead.
  if (!shown) TorMsgTransceiver::SendMessageToGroup(mgpAll, msgUpdateDataView, nullptr, Text);
}

}  // namespace kavex
