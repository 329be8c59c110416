// The add-in library: its one COM class, its four entry points and the units' load and unload.
#include <exception>
#include <iostream>
#include <memory>

#include "platform/addinhost/ComExports.h"
#include "platform/addinhost/ComServer.h"
#include "src/addin/AddinIdentity.h"
#include "src/addin/KavexPlenwiseOutlookAddin_IMPL.h"
#include "src/addin/untAddinHooks.h"
#include "src/addin/untLibraryUnits.h"
#include "src/diagnostics/untSYSCodeSite.h"
#include "src/emailmanager/untCopyDataDebug.h"

namespace {

namespace addinhost = kavex::platform::addinhost;

// What the units do when the library is loaded and unloaded.
struct TUnitLifetime {
  TUnitLifetime() {
    // An error here would end the host while it loads the library: the add-in loads without it.
    Guarded("trace switches", [] { kavex::InitializeCodeSiteUnit(); });
    Guarded("copy-data debug endpoint", [] { kavex::InitializeCopyDataUnit(); });
    Guarded("prompts and dialogs", [] { kavex::InitializeWindowUnits(); });
  }
  ~TUnitLifetime() {
    Guarded("dialogs", [] { kavex::ClearAddinHooks(); });
    kavex::FinalizeWindowUnits();
    Guarded("copy-data debug endpoint", [] { kavex::FinalizeCopyDataUnit(); });
    Guarded("trace switches", [] { kavex::FinalizeCodeSiteUnit(); });
  }

  template <typename Run>
  static void Guarded(const char* what, Run run) noexcept {
    try {
      run();
    } catch (const std::exception& error) {
      std::cerr << "Kavex add-in: " << what << ": " << error.what() << std::endl;
    } catch (...) {
      std::cerr << "Kavex add-in: " << what << ": unknown error" << std::endl;
    }
  }
};

const TUnitLifetime kUnits;

// The add-in factory: the COM server of this library, class Kavex_Plenwise, module TAddInModule.
const addinhost::TComFactoryRegistration kKavexPlenwiseFactory(
    kavex::KavexPlenwiseOutlookAddinClass(),
    [] { return std::make_unique<kavex::TAddInModule>(); });

}  // namespace

KAVEX_DEFINE_COM_SERVER_EXPORTS()
