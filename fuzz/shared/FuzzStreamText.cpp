// Fuzz target for the email-data encoding: its length and alphabet rules, and that decoding gives
// the bytes back (followed by the fill zeros); the decoder on any text refuses or round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/Exceptions.h"
#include "src/shared/StreamText.h"

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string text = kavex::EncodeStreamText(bytes);
  Require(text.size() == 4 * ((size + 2) / 3));
  Require(text.find_first_not_of(kAlphabet) == std::string::npos);
  const std::string back = kavex::DecodeStreamText(text);
  Require(back.size() == text.size() / 4 * 3);
  Require(std::string_view(back).substr(0, size) == bytes);
  Require(back.find_first_not_of('\0', size) == std::string::npos);

  // Four characters and three bytes map one to one, so accepted text encodes back to itself.
  try {
    Require(kavex::EncodeStreamText(kavex::DecodeStreamText(bytes)) == bytes);
  } catch (const kavex::EConvertError&) {
    Require(size % 4 != 0 || bytes.find_first_not_of(kAlphabet) != std::string_view::npos);
  }
  return 0;
}
