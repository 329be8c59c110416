// Windows' own message boxes behind the prompt service: a real box, its text and buttons, pressed
// from another thread as a user would press them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/PromptService.h"
#include "platform/ui/SystemPromptService.h"
#include "platform/windows/win32/WideText.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>

namespace kavex::platform::ui {
namespace {

// What the user saw and which button they pressed.
struct Seen {
  std::string Text;
  std::vector<int> Buttons;
};

// Waits for the box titled caption, reads it and presses button.
void Press(const std::wstring& caption, int button, Seen& seen, std::atomic<bool>& found) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const HWND box = ::FindWindowW(L"#32770", caption.c_str())) {
      wchar_t text[256] = {};
      // The message's static control has the id 0xFFFF in every message box.
      ::GetDlgItemTextW(box, 0xFFFF, text, 256);
      seen.Text = windows::Utf8Text(text);
      for (const int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (::GetDlgItem(box, id) != nullptr) seen.Buttons.push_back(id);
      found = true;
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TEST(SystemPromptServiceWin32, AMessageBoxShowsTheTextAndAnswersTheButtonPressed) {
  struct Row {
    Buttons Set;
    std::vector<int> Shown;
    int Pressed;
    ModalResult Result;
  } rows[] = {
      {Buttons::OK, {IDOK}, IDOK, ModalResult::OK},
      {Buttons::OKCancel, {IDOK, IDCANCEL}, IDCANCEL, ModalResult::Cancel},
      {Buttons::YesNo, {IDYES, IDNO}, IDYES, ModalResult::Yes},
      {Buttons::YesNoCancel, {IDCANCEL, IDYES, IDNO}, IDNO, ModalResult::No},
  };
  const auto service = MakeSystemPromptService();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(ToString(row.Set)));
    const std::string caption = "Kavex Plenwise " + std::string(ToString(row.Set));
    Seen seen;
    std::atomic<bool> found{false};
    std::thread user(Press, windows::WideText(caption), row.Pressed, std::ref(seen),
                     std::ref(found));
    const ModalResult result = service->messageBox(
        {PromptKind::Confirmation, caption, "Save the journal \xE2\x80\x94 Zo\xC3\xAB?", row.Set});
    user.join();
    ASSERT_TRUE(found) << "no message box was shown";
    EXPECT_EQ(result, row.Result);
    EXPECT_EQ(seen.Text, "Save the journal \xE2\x80\x94 Zo\xC3\xAB?");
    EXPECT_EQ(seen.Buttons, row.Shown);
  }
}

TEST(SystemPromptServiceWin32, WhatIsNoMessageBoxIsRefusedUnshown) {
  const auto service = MakeSystemPromptService();
  EXPECT_THROW(service->messageBox({PromptKind::Information, "Kavex", "text", Buttons::None}),
               std::invalid_argument);
  EXPECT_THROW(service->messageBox({PromptKind::Notification, "Kavex", "text", Buttons::OK}),
               std::invalid_argument);
  // No notification service on Windows yet: the caller's fallback runs.
  EXPECT_FALSE(service->showNotification("Kavex Plenwise", "Login Failed"));
}

}  // namespace
}  // namespace kavex::platform::ui
