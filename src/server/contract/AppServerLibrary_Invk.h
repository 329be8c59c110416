// Server-side dispatch of LoginService and CoreService to an implementation of each interface.
#pragma once

#include <functional>

#include "platform/remoting/Dispatcher.h"
#include "src/server/contract/AppServerLibrary_Intf.h"

namespace kavex {

// Gives the implementation that serves a call (for example the one of the call's session); it may
// throw to refuse the call, such as EROSessionNotFound.
using TLoginServiceResolver =
    std::function<ILoginService&(const platform::remoting::TROCallInfo& call)>;
using TCoreServiceResolver =
    std::function<ICoreService&(const platform::remoting::TROCallInfo& call)>;

// Registers every operation of ILoginService / ICoreService with the dispatcher.
void RegisterLoginService(platform::remoting::TRODispatcher& dispatcher,
                          TLoginServiceResolver resolve);
void RegisterCoreService(platform::remoting::TRODispatcher& dispatcher,
                         TCoreServiceResolver resolve);

// The same, with one implementation for every call; it must outlive the dispatcher.
void RegisterLoginService(platform::remoting::TRODispatcher& dispatcher,
                          ILoginService& implementation);
void RegisterCoreService(platform::remoting::TRODispatcher& dispatcher,
                         ICoreService& implementation);

}  // namespace kavex
