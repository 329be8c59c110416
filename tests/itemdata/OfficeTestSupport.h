// What the item named property tests share: an in-memory Outlook and registry, a recording logger,
// a save counter and items whose property accessor fails on request.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "platform/windows/registry/MemoryRegistryStore.h"
#include "src/diagnostics/untLogger.h"

namespace kavex::testing {

namespace outlook = platform::outlook;

// Records every call as "En|text", "Ex|text" or "Log|text".
class TRecordingLog final : public ILogInterface {
 public:
  void Log(std::string_view pMsg) override { Lines.push_back("Log|" + std::string(pMsg)); }
  void En(std::string_view pMsg) override { Lines.push_back("En|" + std::string(pMsg)); }
  void Ex(std::string_view pMsg) override { Lines.push_back("Ex|" + std::string(pMsg)); }
  void SetActive(bool pActive) override { FActive = pActive; }
  bool GetActive() override { return FActive; }
  std::string Contents() override;

  // The texts of the Log calls only, in order.
  std::vector<std::string> Messages() const;

  std::vector<std::string> Lines;

 private:
  bool FActive = false;
};

// Makes the mail's, appointment's or task's property accessor raise on every call while Failing.
struct TAccessorFault {
  bool Failing = false;
};

std::shared_ptr<outlook::MailItem> WithFaultyAccessor(std::shared_ptr<outlook::MailItem> aMail,
                                                      std::shared_ptr<TAccessorFault> aFault);
std::shared_ptr<outlook::AppointmentItem> WithFaultyAccessor(
    std::shared_ptr<outlook::AppointmentItem> aItem, std::shared_ptr<TAccessorFault> aFault);
std::shared_ptr<outlook::TaskItem> WithFaultyAccessor(std::shared_ptr<outlook::TaskItem> aItem,
                                                      std::shared_ptr<TAccessorFault> aFault);

// A fresh Outlook, registry and logger per test; counts every save of a stored or new item.
class OfficeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes VisibleOfficeProps as a DWORD under HKEY_CURRENT_USER\Software\Kavex\KavexHubMaint.
  void SetVisibleOfficeProps(bool aValue);

  std::shared_ptr<outlook::MailItem> NewMail();
  // A mail delivered to the Inbox; the save of the delivery is not counted.
  std::shared_ptr<outlook::MailItem> ReceivedMail(bool aUnRead = false);
  std::shared_ptr<outlook::AppointmentItem> NewAppointment();
  std::shared_ptr<outlook::TaskItem> NewTask();

  // Sets a user property (as another program of the practice would) or a hidden named property.
  static void SetVisible(outlook::OutlookItem& aItem, const std::string& aName,
                         const std::string& aValue);
  static void SetHidden(outlook::OutlookItem& aItem, const std::string& aName,
                        const std::string& aValue);
  // The hidden property's text, or "<absent>".
  static std::string HiddenOf(outlook::OutlookItem& aItem, const std::string& aName);
  // The user property's text, or "<absent>".
  static std::string VisibleOf(outlook::OutlookItem& aItem, const std::string& aName);

  platform::windows::MemoryRegistryStore FRegistry;
  TRecordingLog FLog;
  std::shared_ptr<outlook::MemoryApplication> FApp;
  TDateTime FClock = 45000.5;
  int FSaves = 0;
};

}  // namespace kavex::testing
