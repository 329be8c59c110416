// The entry points of the stand-in Worldox API library and the variable naming its configuration.
#pragma once

#include <cstdint>

namespace kavex::tools::wdapi32 {

// Names the JSON file the library answers from: {"folder": ..., "fileName": ..., "callLog": ...}.
inline constexpr const char* ConfigVariable = "KAVEX_WDAPI_CONFIG";
// Info codes the library answers: the folder of the user's Worldox INI file and its file name.
inline constexpr std::int32_t InfoIniFolder = 9;
inline constexpr std::int32_t InfoIniFileName = 5;

}  // namespace kavex::tools::wdapi32

extern "C" {
// Opens a session; the argument is the caller's date-time text. 0 when not configured.
__attribute__((visibility("default"))) std::uint32_t WDAPI_Init(const char* pInitText);
// 1 with the NUL-terminated ANSI answer in the buffer; 0 for an unknown session or code, a value
// not configured, or an answer that does not fit the buffer (which then stays untouched).
__attribute__((visibility("default"))) std::int32_t WDAPI_GetUserInfo(std::uint32_t pSession,
                                                                      std::int32_t pInfoCode,
                                                                      char* pBuffer,
                                                                      std::int32_t pBufferSize);
}
