// The names under which the stand-in Worldox COM server is registered.
#pragma once

namespace kavex::tools::worldoxcom {

inline constexpr const char* ProgID = "KavexWorldoxComServer.GridAccess";
inline constexpr const char* ClassID = "{6C1E0F5A-3B7D-4E29-9A41-2F8D7C5B9E13}";
// Names the JSON file the server reads its answers from.
inline constexpr const char* ConfigVariable = "KAVEX_WORLDOX_COM_CONFIG";

}  // namespace kavex::tools::worldoxcom
