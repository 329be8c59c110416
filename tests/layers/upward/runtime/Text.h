#pragma once
#include <string>
#include "runtime/Utf8.h"
#include "platform/windows/Window.h"
