// The recording logger's texts.
#include "src/diagnostics/FakeLog.h"

namespace kavex {

std::string TFakeLog::Contents() {
  // Indexed by TKind in the order Log, En, Ex. A new kind needs a tag here too.
  static constexpr const char* kTags[] = {"Log|", "En|", "Ex|"};
  std::string text;
  for (const TCall& call : FCalls) {
    text += kTags[static_cast<int>(call.Kind)] + call.Msg + "\r\n";
  }
  return text;
}

std::vector<std::string> TFakeLog::Messages() const {
  std::vector<std::string> messages;
  for (const TCall& call : FCalls) {
    // En and Ex calls are left out.
    if (call.Kind == TCall::TKind::Log) messages.push_back(call.Msg);
  }
  return messages;
}

}  // namespace kavex
