// TMessageStream: a memory stream with typed little-endian values, the debug channel's record
// format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"

namespace kavex {

// Reading past the end of a stream, or a stored length that cannot be right.
class EReadError : public Exception {
 public:
  using Exception::Exception;
  std::string ClassName() const override { return "EReadError"; }
};

class TMessageStream {
 public:
  TMessageStream() = default;

  // The memory-stream part.
  const std::uint8_t* Memory() const;
  std::int64_t Size() const { return static_cast<std::int64_t>(FData.size()); }
  // Growing fills with zero bytes; the position is kept unless it falls past the new end.
  void SetSize(std::int64_t NewSize);
  std::int64_t Position() const { return FPosition; }
  // A position past the end is allowed, as for any stream; the next write fills the gap with zeros.
  void SetPosition(std::int64_t NewPosition);
  void Clear();
  // Writes at the position, growing the stream, and moves past the bytes written.
  void WriteBuffer(const void* Buffer, std::size_t Count);
  // Reads exactly Count bytes or raises EReadError and leaves the position where it was.
  void ReadBuffer(void* Buffer, std::size_t Count);
  std::string_view Bytes() const;

  // 1 byte: 1 for True, 0 for False; reads as True only when the byte is 1.
  void WriteInBoolean(bool B);
  bool ReadOutBoolean();
  // 4 bytes, signed.
  void WriteInInteger(std::int32_t I);
  std::int32_t ReadOutInteger();
  // 8 bytes, the IEEE double of the TDateTime.
  void WriteInDateTime(TDateTime D);
  TDateTime ReadOutDateTime();
  // A signed 32-bit count N of UTF-16 units, then 2 x N bytes of UTF-16LE without terminator.
  void WriteInString(std::string_view S);
  // A negative count or one that runs past the end raises EReadError; nothing is consumed then.
  std::string ReadOutString();

 private:
  std::string FData;
  std::int64_t FPosition = 0;
};

}  // namespace kavex
