// An in-memory Outlook with a fixed clock and predictable GUIDs for the Outlook stand-in's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/outlook/MemoryApplication.h"
#include "platform/outlook/Outlook.h"
#include "runtime/DateTime.h"

namespace kavex::platform::outlook::testing {

inline std::shared_ptr<MemoryApplication> MakeTestApplication(TDateTime* clock) {
  MailboxOptions options;
  options.OwnerName = "Ada Owner";
  options.OwnerAddress = "ada@kavex.test";
  options.Now = [clock] { return *clock; };
  options.Guids = std::make_shared<windows::FakeGuidGenerator>();
  return MemoryApplication::Create(options);
}

inline std::shared_ptr<MailItem> NewMail(Application& app) {
  return std::dynamic_pointer_cast<MailItem>(app.CreateItem(olMailItem));
}

// Runs the call and answers the HRESULT of the EOleException it raises (0 when it raises none).
inline HRESULT ErrorCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const EOleException& error) {
    return error.ErrorCode();
  }
  return hresult::Ok;
}

}  // namespace kavex::platform::outlook::testing
