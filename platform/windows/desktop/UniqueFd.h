// The desktop's owned descriptors are the platform's.
#pragma once

#include "platform/windows/files/UniqueFd.h"

namespace kavex::platform::windows::desktop {

using kavex::platform::windows::UniqueFd;

}  // namespace kavex::platform::windows::desktop
