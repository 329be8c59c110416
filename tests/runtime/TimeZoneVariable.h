// Sets the process's TZ variable and has the C library read it again (nullptr: no TZ).
#pragma once

namespace kavex {

void SetTimeZoneVariable(const char* zone);

}  // namespace kavex
