// The message options of the AppServerLibrary services: the add-in and the server must agree.
#pragma once

#include "platform/remoting/MessageOptions.h"

namespace kavex {

inline platform::remoting::TROMessageOptions AppServerLibraryMessageOptions() {
  platform::remoting::TROMessageOptions options;
  options.WrapResult = true;
  options.SessionIdAsId = true;
  options.IncludeTypeName = true;
  options.SendExtendedException = true;
  options.AllowToReadMissingFields = true;
  return options;
}

}  // namespace kavex
