// MessageBoxW behind the prompt service.
#include <stdexcept>
#include <string>

#include "platform/ui/PromptService.h"
#include "platform/ui/SystemNotifier.h"
#include "platform/ui/SystemPromptService.h"
#include "platform/windows/win32/WideText.h"

// After our headers: the system's macros must not rename our functions.
#include <windows.h>
#undef MessageBox

namespace kavex::platform::ui {
namespace {

UINT IconOf(PromptKind kind) {
  switch (kind) {
    case PromptKind::Information:
      return MB_ICONINFORMATION;
    case PromptKind::Warning:
      return MB_ICONWARNING;
    case PromptKind::Error:
      return MB_ICONERROR;
    case PromptKind::Confirmation:
      return MB_ICONQUESTION;
    default:
      return 0;
  }
}

UINT ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::OKCancel:
      return MB_OKCANCEL;
    case Buttons::YesNo:
      return MB_YESNO;
    case Buttons::YesNoCancel:
      return MB_YESNOCANCEL;
    default:
      return MB_OK;
  }
}

class TSystemPromptService final : public PromptService {
 public:
  ModalResult messageBox(const MessageBoxRequest& request) override {
    ValidateMessageBox(request);
    // Modal to the thread's windows (the host's), in front, with the system's texts as they are.
    const int pressed = ::MessageBoxW(
        ::GetActiveWindow(), windows::WideText(request.text).c_str(),
        windows::WideText(request.caption).c_str(),
        ButtonsOf(request.buttons) | IconOf(request.kind) | MB_TASKMODAL | MB_SETFOREGROUND);
    switch (pressed) {
      case IDOK:
        return ModalResult::OK;
      case IDCANCEL:
        return ModalResult::Cancel;
      case IDYES:
        return ModalResult::Yes;
      case IDNO:
        return ModalResult::No;
      default:
        throw std::runtime_error("the message box could not be shown (error " +
                                 std::to_string(::GetLastError()) + ")");
    }
  }

  ModalResult execModal(ModalDialog& dialog) override { return dialog.exec(); }

  bool showNotification(const std::string& title, const std::string& text) override {
    return notifier_.show(title, text);
  }

 private:
  SystemNotifier notifier_;
};

}  // namespace

std::shared_ptr<PromptService> MakeSystemPromptService() {
  // Not make_shared, as with the Qt service: no type tag of the library's own goes out with it.
  return std::shared_ptr<PromptService>(new TSystemPromptService());
}

}  // namespace kavex::platform::ui
