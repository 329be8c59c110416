#pragma once
#include <string>
#include "runtime/Utf8.h"
