// The stand-in "KavexWorldoxComServer.GridAccess": answers the late-bound members from its own
// JSON configuration and records every call in the configured call log.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/automation/Dispatch.h"
#include "tools/worldox-com/WorldoxComServer.h"

namespace kavex::tools::worldoxcom {

namespace {

using nlohmann::json;
using platform::automation::DispArgument;
using platform::automation::EOleException;
using platform::automation::InvokeKind;
using platform::automation::OleVariant;
using platform::automation::RequireArguments;
using platform::automation::SetByRef;

// Named as the source of the exceptions the constructor raises when the configuration cannot be
// read or parsed.
constexpr const char* Source = "KavexWorldoxComServer.GridAccess";

// Converts a call argument for the call log: empty becomes null, scalars map directly, and an
// array becomes an object with its low bound and its elements converted one by one, so nested
// arrays recurse; bounds 1..2 holding "a","b" give {"low":1,"items":["a","b"]}.
json ToJson(const OleVariant& value) {
  switch (value.VarType()) {
    case OleVariant::Type::Empty:
      return nullptr;
    case OleVariant::Type::Integer:
      return value.AsInteger();
    case OleVariant::Type::Boolean:
      return value.AsBoolean();
    case OleVariant::Type::Text:
      return value.AsString();
    case OleVariant::Type::Array: {
      json items = json::array();
      for (int i = value.LowBound(); i <= value.HighBound(); ++i)
        items.push_back(ToJson(value.Element(i)));
      return json{{"low", value.LowBound()}, {"items", items}};
    }
  }
  // Reached for any variant type the switch does not list, which is then logged as null.
  return nullptr;
}

// Array elements are JSON texts: configured objects are written out, configured strings are
// passed as they are (so a faulty element can be served).
OleVariant TextArray(const json& elements, std::size_t limit) {
  // The limit caps how many configured elements are served; passing SIZE_MAX serves the whole
  // list.
  const std::size_t count = std::min(elements.size(), limit);
  // An empty list gives bounds 0..-1, an array with no elements.
  OleVariant result = OleVariant::CreateArray(0, static_cast<int>(count) - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const json& element = elements[i];
    result.Element(static_cast<int>(i)) =
        element.is_string() ? element.get<std::string>() : element.dump();
  }
  return result;
}

// The configuration is read once, in the constructor, so later edits to the file are not seen by
// an existing object.
class GridAccess final : public platform::automation::IDispatch {
 public:
  // With the variable unset or empty the object runs on an empty configuration: every lookup takes
  // its default and nothing is logged.
  GridAccess() {
    const char* file = std::getenv(ConfigVariable);
    if (file == nullptr || *file == '\0') return;
    std::ifstream in(file);
    if (!in) throw EOleException(std::string("Cannot read the configuration ") + file, Source);
    try {
      FConfig = json::parse(in);
    } catch (const json::exception& error) {
      throw EOleException(std::string("Bad configuration: ") + error.what(), Source);
    }
  }

  // The answer comes first, so a call that throws is never logged, and a logged by-ref argument
  // already holds the value just set.
  OleVariant Invoke(std::string_view name, InvokeKind kind, std::span<DispArgument> args) override {
    OleVariant result = Answer(name, kind, args);
    Record(name, kind, args);
    return result;
  }

 private:
  // A get of a cabinet property never put inserts and returns 0; the six properties take only get
  // and put.
  OleVariant Answer(std::string_view name, InvokeKind kind, std::span<DispArgument> args) {
    static constexpr std::string_view properties[] = {"DocCabinetNumber",
                                                      "DocCabinetFieldNumberClientCode",
                                                      "DocCabinetFieldNumberMatterCode",
                                                      "EmailCabinetNumber",
                                                      "EmailCabinetFieldNumberClientCode",
                                                      "EmailCabinetFieldNumberMatterCode"};
    for (std::string_view property : properties) {
      if (name != property) continue;
      if (kind == InvokeKind::PropertyPut) {
        RequireArguments(args, 1);
        FProperties[std::string(property)] = args[0].Value.AsInteger();
        return {};
      }
      if (kind == InvokeKind::PropertyGet) {
        RequireArguments(args, 0);
        return FProperties[std::string(property)];
      }
    }
    // Past the properties only methods remain, so a get or put of any other name fails here.
    if (kind != InvokeKind::Method) platform::automation::RaiseUnknownName(name);
    if (name == "DoInit") {
      RequireArguments(args, 0);
      // Only the log shows this flag; no member here checks it before answering.
      FInitialised = true;
      return {};
    }
    if (name == "UserIniFileName") {
      RequireArguments(args, 1);
      // Answers through the by-ref argument; without a configured name it receives an empty
      // string.
      SetByRef(args, 0, FConfig.value("userIniFileName", std::string()));
      return {};
    }
    if (name == "GetCabinetFieldInfo") {
      RequireArguments(args, 2);
      // The profile number becomes the key, so profile 3 reads cabinets["3"]; a missing key serves
      // an empty array.
      const std::string profile = std::to_string(args[0].Value.AsInteger());
      const json cabinets = FConfig.value("cabinets", json::object());
      SetByRef(args, 1, TextArray(cabinets.value(profile, json::array()), SIZE_MAX));
      return {};
    }
    if (name == "DoSearch") {
      RequireArguments(args, 4);
      // A negative maximum is clamped to 0, which serves an empty array.
      const auto limit = static_cast<std::size_t>(std::max(0, args[0].Value.AsInteger()));
      const std::string client = args[1].Value.AsString();
      const std::string matter = args[2].Value.AsString();
      json found = json::array();
      // Every matching search overwrites found, so the last match wins; with none, an empty array
      // is served.
      for (const json& search : FConfig.value("searches", json::array()))
        if (search.value("client", "") == client && search.value("matter", "") == matter)
          found = search.value("results", json::array());
      SetByRef(args, 3, TextArray(found, limit));
      return {};
    }
    if (name == "SaveAsDialog") {
      RequireArguments(args, 6);
      // Only the first argument's type is checked; the answer goes to the second.
      if (!args[0].Value.IsArray()) throw platform::automation::EOleError("Type mismatch.");
      SetByRef(args, 1, FConfig.value("saveAsResult", std::string()));
      return {};
    }
    platform::automation::RaiseUnknownName(name);
  }

  void Record(std::string_view name, InvokeKind kind, std::span<DispArgument> args) const {
    const std::string log = FConfig.value("callLog", std::string());
    // No configured log path turns recording off.
    if (log.empty()) return;
    json entry{{"member", name},
               {"kind", kind == InvokeKind::Method        ? "method"
                        : kind == InvokeKind::PropertyPut ? "put"
                                                          : "get"},
               {"initialised", FInitialised},
               {"args", json::array()}};
    for (const DispArgument& arg : args)
      entry["args"].push_back(json{{"byRef", arg.ByRef}, {"value", ToJson(arg.Value)}});
    // The file is reopened and appended to on every call, one JSON line per entry.
    std::ofstream out(log, std::ios::app);
    out << entry.dump() << '\n';
  }

  json FConfig = json::object();
  // Values put on the cabinet properties, by name, kept for the object's lifetime.
  std::map<std::string, std::int32_t> FProperties;
  bool FInitialised = false;
};

}  // namespace

}  // namespace kavex::tools::worldoxcom

extern "C" __attribute__((visibility("default"))) void* KavexAutomationCreateObject(
    const char* classId) {
  using namespace kavex::tools::worldoxcom;
  // Any other class ID, or none, yields null.
  if (classId == nullptr || std::string_view(classId) != ClassID) return nullptr;
  return static_cast<kavex::platform::automation::IDispatch*>(new GridAccess());
}
