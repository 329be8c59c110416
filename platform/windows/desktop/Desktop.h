// The whole desktop windows and messages facility in one include.
#pragma once

#include "platform/windows/desktop/DesktopError.h"
#include "platform/windows/desktop/LastError.h"
#include "platform/windows/desktop/Messages.h"
#include "platform/windows/desktop/Timers.h"
#include "platform/windows/desktop/WinTypes.h"
#include "platform/windows/desktop/Window.h"
