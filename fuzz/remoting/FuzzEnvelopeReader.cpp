// Fuzz target: the envelope reader, and the message readers of both ends behind it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/remoting/Envelope.h"
#include "platform/remoting/Json.h"
#include "platform/remoting/Message.h"
#include "runtime/Exceptions.h"

namespace {

using kavex::platform::remoting::TROAESEncryptionEnvelope;
using kavex::platform::remoting::TROJSONMessage;

// The seed corpus is enveloped with this fuzzing-only password.
constexpr char kFuzzPassword[] = "fuzz corpus envelope password";

TROJSONMessage& Message() {
  static TROJSONMessage* message = [] {
    auto* m = new TROJSONMessage({true, true, true, true, true});
    m->SetEnvelope(std::make_shared<const TROAESEncryptionEnvelope>(kFuzzPassword));
    return m;
  }();
  return *message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const TROJSONMessage& message = Message();
  try {
    message.Unwrap(body);
  } catch (const kavex::Exception&) {
  }
  try {
    message.ReadResponse(body);
  } catch (const kavex::Exception&) {
  }
  try {
    kavex::platform::remoting::TROCallInfo call;
    message.ReadRequest(body, call);
  } catch (const kavex::Exception&) {
  }
  return 0;
}
