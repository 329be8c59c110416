// The module's forms manager on the widget toolkit (task panes, message window, desktop pump), and
// the module's constructors that choose it: the one unit of the module that a build without the
// toolkit leaves out.
#include <memory>
#include <utility>

#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/addinhost/qt/QtDesktopPump.h"
#include "platform/logkit/LogKit.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/addin/intFormsManager.h"
#include "src/ui/frmUIGrowlMessage.h"

namespace kavex {
namespace {

class TQtMessageWindow final : public IAddinMessageWindow {
 public:
  void ShowMessage(const std::string& Msg) override { FWindow->ShowMessage(Msg); }
  TUIGrowlMessage* Window() const { return FWindow.get(); }

 private:
  // Without owner: freed with this, at finalisation, never at the library's unloading.
  std::unique_ptr<TUIGrowlMessage> FWindow = std::make_unique<TUIGrowlMessage>();
};

class TQtFormsManager final : public IAddinFormsManager {
 public:
  explicit TQtFormsManager(platform::addinhost::TadxCOMAddInModule& Owner) : FManager(Owner) {}

  void AddTaskPane(unsigned ItemTypes, unsigned Modes, TTaskPaneClass FormClass) override {
    FManager.AddItem(ItemTypes, Modes, std::move(FormClass)).InspectorLayout =
        platform::addinhost::ilTopSubpane;
  }
  void SetInspectorContainer(platform::addinhost::TadxInspectorContainer Container) override {
    FManager.SetInspectorContainer(std::move(Container));
  }
  void Initialize() override { FManager.Initialize(); }
  void Finalize() noexcept override { FManager.Finalize(); }

  std::unique_ptr<IAddinMessageWindow> CreateMessageWindow() override {
    // A host without windows (a headless one) has nowhere to show it.
    if (!TUIGrowlMessage::HostShowsWindows()) return nullptr;
    return std::make_unique<TQtMessageWindow>();
  }

  void StartDesktopPump(std::function<void()> PumpStep) override {
    if (!FPump) FPump = std::make_unique<platform::addinhost::TQtDesktopPump>(std::move(PumpStep));
  }
  void StopDesktopPump() noexcept override { FPump.reset(); }

 private:
  platform::addinhost::TadxOlFormsManager FManager;
  std::unique_ptr<platform::addinhost::TQtDesktopPump> FPump;
};

}  // namespace

std::unique_ptr<IAddinFormsManager> MakeQtFormsManager(
    platform::addinhost::TadxCOMAddInModule& Owner) {
  return std::make_unique<TQtFormsManager>(Owner);
}

TUIGrowlMessage* UIGrowlMessage() {
  const auto* window = dynamic_cast<const TQtMessageWindow*>(AddinMessageWindow());
  return window != nullptr ? window->Window() : nullptr;
}

TAddInModule::TAddInModule() : TAddInModule(platform::logkit::CodeSiteManager()) {}

TAddInModule::TAddInModule(platform::logkit::Manager& aKit)
    : TAddInModule(aKit, &MakeQtFormsManager) {}

}  // namespace kavex
