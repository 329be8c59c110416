// Fuzz target: JSON read as each AppServerLibrary record; what reads must write and read back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/remoting/Message.h"
#include "runtime/Exceptions.h"
#include "src/server/contract/AppServerLibrary_Json.h"

namespace {

using kavex::platform::remoting::Json;
using kavex::platform::remoting::TROMessageOptions;

// All five options are on, and the same options are used for every read and write, so the round
// trip never crosses settings.
const TROMessageOptions kOptions{true, true, true, true, true};

template <class R>
void ReadWriteRead(const Json& json) {
  // A kavex::Exception here means the JSON is refused as this record type; only records that read
  // are checked further.
  std::optional<R> first;
  try {
    kavex::platform::remoting::OptionalRecordCodec<R>::Read(json, first, kOptions);
  } catch (const kavex::Exception&) {
    return;
  }
  // The write goes out as JSON text and is read back as text before the second record read. That
  // read is outside any try, so any exception it throws escapes to the fuzzer.
  const Json written = kavex::platform::remoting::OptionalRecordCodec<R>::Write(first, kOptions);
  std::optional<R> second;
  kavex::platform::remoting::OptionalRecordCodec<R>::Read(
      kavex::platform::remoting::ReadJsonText(kavex::platform::remoting::WriteJsonText(written)),
      second, kOptions);
  // This requires R to be equality-comparable; any field lost or changed in the round trip traps.
  if (first != second) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Json json;
  try {
    json = kavex::platform::remoting::ReadJsonText(text);
  } catch (const kavex::Exception&) {
    return 0;
  }
  ReadWriteRead<kavex::DTLoginInfo>(json);
  ReadWriteRead<kavex::DTCase>(json);
  ReadWriteRead<kavex::DTContact>(json);
  ReadWriteRead<kavex::DTFee>(json);
  ReadWriteRead<kavex::DTJournal>(json);
  ReadWriteRead<kavex::DTGenericCode>(json);
  ReadWriteRead<kavex::DTCaseTask>(json);
  ReadWriteRead<kavex::DTValidatedClientCaseCode>(json);
  ReadWriteRead<kavex::DTSystemSettings>(json);
  ReadWriteRead<kavex::DTWorldoxProfile>(json);
  // Response bodies carry the record under "Result", so that member is also tried as a DTCase.
  if (json.is_object() && json.contains("Result")) ReadWriteRead<kavex::DTCase>(json["Result"]);
  try {
    // The raw text is also read as a whole response message; refusals are fine here.
    const kavex::platform::remoting::TROJSONMessage message(kOptions);
    message.ReadResponse(text);
  } catch (const kavex::Exception&) {
  }
  return 0;
}
