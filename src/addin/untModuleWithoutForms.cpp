// The module's constructors in a build without the widget toolkit: no forms manager, so the forms'
// start-up stages are skipped and the host's own message loop serves the add-in's windows.
#include "platform/logkit/LogKit.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"

namespace kavex {

TAddInModule::TAddInModule() : TAddInModule(platform::logkit::CodeSiteManager()) {}

TAddInModule::TAddInModule(platform::logkit::Manager& aKit)
    : TAddInModule(aKit, TFormsManagerFactory{}) {}

}  // namespace kavex
