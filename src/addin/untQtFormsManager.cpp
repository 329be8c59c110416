// The module's forms manager on the widget toolkit, and the module's constructors that choose it:
// the one unit of the module that a build without the toolkit leaves out.
#include <utility>

#include "platform/addinhost/qt/OlFormsManager.h"
#include "platform/logkit/LogKit.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/addin/intFormsManager.h"

namespace kavex {
namespace {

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

 private:
  platform::addinhost::TadxOlFormsManager FManager;
};

}  // namespace

std::unique_ptr<IAddinFormsManager> MakeQtFormsManager(
    platform::addinhost::TadxCOMAddInModule& Owner) {
  return std::make_unique<TQtFormsManager>(Owner);
}

TAddInModule::TAddInModule() : TAddInModule(platform::logkit::CodeSiteManager()) {}

TAddInModule::TAddInModule(platform::logkit::Manager& aKit)
    : TAddInModule(aKit, &MakeQtFormsManager) {}

}  // namespace kavex
