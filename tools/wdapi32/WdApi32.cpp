// The stand-in Worldox API library: sessions and the user's INI file location from its
// configuration, every call recorded in the configured call log.
#include "tools/wdapi32/WdApi32.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "runtime/AnsiText.h"

namespace kavex::tools::wdapi32 {
namespace {

using nlohmann::json;

std::mutex gMutex;
std::set<std::uint32_t> gSessions;
std::uint32_t gNextSession = 1001;  // Worldox reports 100 and below as failures

// Read at every call, so a test can change the answers; unreadable means not configured.
std::optional<json> ReadConfig() {
  const char* file = std::getenv(ConfigVariable);
  if (file == nullptr || *file == '\0') return std::nullopt;
  std::ifstream in(file);
  if (!in) return std::nullopt;
  json config = json::parse(in, nullptr, false);
  if (!config.is_object()) return std::nullopt;
  return config;
}

void Record(const json& aConfig, json aEntry) {
  const auto log = aConfig.find("callLog");
  if (log == aConfig.end() || !log->is_string()) return;
  std::ofstream(log->get<std::string>(), std::ios::app) << aEntry.dump() << '\n';
}

std::optional<std::string> Answer(const json& aConfig, std::int32_t aInfoCode) {
  const char* key = aInfoCode == InfoIniFolder     ? "folder"
                    : aInfoCode == InfoIniFileName ? "fileName"
                                                   : nullptr;
  if (key == nullptr) return std::nullopt;
  const auto value = aConfig.find(key);
  if (value == aConfig.end() || !value->is_string()) return std::nullopt;
  return Utf8ToAnsi(value->get<std::string>());
}

}  // namespace
}  // namespace kavex::tools::wdapi32

using namespace kavex::tools::wdapi32;

std::uint32_t WDAPI_Init(const char* pInitText) {
  const auto config = ReadConfig();
  if (!config) return 0;
  std::lock_guard lock(gMutex);
  const std::uint32_t session = gNextSession++;
  gSessions.insert(session);
  Record(*config, {{"call", "WDAPI_Init"},
                   {"text", kavex::AnsiToUtf8(pInitText != nullptr ? pInitText : "")},
                   {"session", session}});
  return session;
}

std::int32_t WDAPI_GetUserInfo(std::uint32_t pSession, std::int32_t pInfoCode, char* pBuffer,
                               std::int32_t pBufferSize) {
  const auto config = ReadConfig();
  if (!config) return 0;
  std::lock_guard lock(gMutex);
  std::int32_t result = 0;
  if (gSessions.contains(pSession) && pBuffer != nullptr && pBufferSize > 0) {
    const auto answer = Answer(*config, pInfoCode);
    // Text and its terminating NUL must fit; a cut path would name another file.
    if (answer && answer->size() < static_cast<std::size_t>(pBufferSize)) {
      std::memcpy(pBuffer, answer->c_str(), answer->size() + 1);
      result = 1;
    }
  }
  Record(*config, {{"call", "WDAPI_GetUserInfo"},
                   {"session", pSession},
                   {"code", pInfoCode},
                   {"size", pBufferSize},
                   {"result", result}});
  return result;
}
